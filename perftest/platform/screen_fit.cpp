/*
 * Places a picture inside a window, scaled by one factor and centred, and maps points from window
 * to picture and back. FitPicture yields the rectangle that WindowToPicture and PictureToWindow
 * take, so both must get the same place for their mappings to agree.
 */
#include "platform/screen_fit.h"

#include <algorithm>
#include <cmath>

PicturePlace FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
{
    // A non-positive size gives an empty place, which WindowToPicture maps to point 0,0.
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return PicturePlace{0, 0, 0, 0};
    if (windowWidth == pictureWidth && windowHeight == pictureHeight)
        return PicturePlace{0, 0, pictureWidth, pictureHeight};
    // The smaller ratio keeps the aspect: 640 x 480 in 1920 x 1080 gives min(3, 2.25) = 2.25, so
    // 1440 x 1080 at x 240.
    const double scale = std::min(static_cast<double>(windowWidth) / pictureWidth,
                                  static_cast<double>(windowHeight) / pictureHeight);
    // The cap stops rounding from making the picture wider than the window.
    const int w = std::min(windowWidth, static_cast<int>(std::lround(pictureWidth * scale)));
    const int h = std::min(windowHeight, static_cast<int>(std::lround(pictureHeight * scale)));
    return PicturePlace{(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

void WindowToPicture(const PicturePlace& place, int pictureWidth, int pictureHeight, int windowX, int windowY,
                     int* pictureX, int* pictureY)
{
    if (place.width <= 0 || place.height <= 0) {
        *pictureX = 0;
        *pictureY = 0;
        return;
    }
    // Floor division, so that the bar left of the picture maps to column 0.
    const long long dx = static_cast<long long>(windowX - place.x) * pictureWidth;
    const long long dy = static_cast<long long>(windowY - place.y) * pictureHeight;
    const long long px = dx >= 0 ? dx / place.width : -1;
    const long long py = dy >= 0 ? dy / place.height : -1;
    *pictureX = static_cast<int>(std::clamp<long long>(px, 0, pictureWidth - 1));
    *pictureY = static_cast<int>(std::clamp<long long>(py, 0, pictureHeight - 1));
}

void PictureToWindow(const PicturePlace& place, int pictureWidth, int pictureHeight, int pictureX, int pictureY,
                     int* windowX, int* windowY)
{
    // Zero picture sizes would divide by zero below. Otherwise, at 2.25, picture column 0 maps to
    // 240 + 1440 / 1280 = 241.
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        *windowX = place.x;
        *windowY = place.y;
        return;
    }
    // The centre of the window pixels that show the picture pixel.
    *windowX = place.x + static_cast<int>((2LL * pictureX + 1) * place.width / (2LL * pictureWidth));
    *windowY = place.y + static_cast<int>((2LL * pictureY + 1) * place.height / (2LL * pictureHeight));
}
