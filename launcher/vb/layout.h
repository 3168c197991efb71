// Layout units. Positions and sizes at run time are pixels; the windows'
// stored layouts are in twips, 15 to the pixel, taken to the nearest pixel.
#pragma once

#include <cmath>

namespace vb {

inline constexpr int kTwipsPerPixel = 15;

// The nearest whole pixel; an exact half (impossible with 15 twips to the
// pixel, since 15 is odd) would go away from zero.
constexpr int TwipsToPixels(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// Font sizes are given in points; the screen has 96 pixels to the inch, so
// 8.25 pt is 11 px, 9.75 pt is 13 px and 12 pt is 16 px.
inline int PointsToPixels(double points)
{
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

struct Rect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// A stored layout in pixels.
constexpr Rect Px(int left, int top, int width, int height)
{
    return Rect{left, top, width, height};
}

// A stored layout in twips, converted to the nearest pixel.
constexpr Rect Twips(int left, int top, int width, int height)
{
    return Rect{TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace vb
