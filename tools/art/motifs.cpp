/*
 * Draws the shared motifs as Canvas::Shape calls over signed distances. Each call paints over what
 * is already there, so the order of calls decides what covers what. Every call passes a bounding
 * box padded a pixel or two beyond the shape, because Shape paints nothing outside its box.
 */
#include "motifs.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// An ellipse with an outline of the given width around it.
void OutlinedEllipse(Canvas& c, double cx, double cy, double rx, double ry, double outline, const Rgb& fill, const Rgb& edge)
{
    // Padding of 2 and 3 pixels covers the anti-aliased fringe and the truncation of the casts.
    const int left = static_cast<int>(cx - rx - outline) - 2, right = static_cast<int>(cx + rx + outline) + 3;
    const int top = static_cast<int>(cy - ry - outline) - 2, bottom = static_cast<int>(cy + ry + outline) + 3;
    // The outline is a larger ellipse in the edge colour with the fill ellipse drawn over it,
    // leaving a band of width outline; with no outline only the fill is drawn.
    if (outline > 0)
        c.Shape([&](double x, double y) { return EllipseDistance(x, y, cx, cy, rx + outline, ry + outline); }, left, top, right,
                bottom, edge);
    c.Shape([&](double x, double y) { return EllipseDistance(x, y, cx, cy, rx, ry); }, left, top, right, bottom, fill);
}

} // namespace

void DrawListenerFromAbove(Canvas& c, double cx, double cy, double s, const ListenerColours& k)
{
    // The line is at least one pixel, otherwise 4.5% of size: size 40 gives 1.8 and size 20 gives
    // 1.
    const double line = std::max(1.0, s * 0.045);
    // Back to front: shoulders, ears, nose, then the head over their inner
    // edges, the forehead and the hair over the back of the head.
    OutlinedEllipse(c, cx, cy + 0.1 * s, 1.0 * s, 0.3 * s, line, k.shoulders, k.outline);
    OutlinedEllipse(c, cx - 0.42 * s, cy - 0.02 * s, 0.09 * s, 0.16 * s, line, k.skin, k.outline);
    OutlinedEllipse(c, cx + 0.42 * s, cy - 0.02 * s, 0.09 * s, 0.16 * s, line, k.skin, k.outline);
    OutlinedEllipse(c, cx, cy - 0.5 * s, 0.1 * s, 0.13 * s, line, k.skin, k.outline);
    OutlinedEllipse(c, cx, cy, 0.4 * s, 0.5 * s, line, k.skin, k.outline);
    // The box spans ±size, the full width of the shoulders.
    const int left = static_cast<int>(cx - s), right = static_cast<int>(cx + s) + 1;
    const int top = static_cast<int>(cy - s), bottom = static_cast<int>(cy + s) + 1;
    c.Shape(
        [&](double x, double y) {
            // The hair: the head's shape cut by a curve across the crown.
            const double head = EllipseDistance(x, y, cx, cy, 0.4 * s - line * 0.5, 0.5 * s - line * 0.5);
            // The head shrunk by half a line keeps the hair inside the outline. Negating the crown
            // ellipse's distance turns it into its outside, and max intersects the two. The hair
            // therefore fills the head except where this ellipse, 0.56 size towards the nose, cuts
            // it away and leaves skin.
            const double crown = -EllipseDistance(x, y, cx, cy - 0.56 * s, 0.4 * s, 0.2 * s);
            return std::max(head, crown);
        },
        left, top, right, bottom, k.hair);
}

void DrawSource(Canvas& c, double cx, double cy, double radius, const Rgb& colour, const Rgb& rim)
{
    // The rim is at least one pixel or 16% of the radius, and lies outside the radius.
    const double line = std::max(1.0, radius * 0.16);
    OutlinedEllipse(c, cx, cy, radius, radius, line, colour, rim);
    const double hr = radius * 0.32;
    // The highlight has radius 0.32 r and sits up and to the left, spanning cx - 0.67 r to cx -
    // 0.03 r, so a box from the disc's top-left corner to just past its centre holds it; its
    // colour is 60% of the way to white.
    c.Shape([&](double x, double y) { return CircleDistance(x, y, cx - radius * 0.35, cy - radius * 0.35, hr); },
            static_cast<int>(cx - radius), static_cast<int>(cy - radius), static_cast<int>(cx) + 1, static_cast<int>(cy) + 1,
            Mix(colour, FromHex(0xFFFFFF), 0.6));
}

void DrawWaveArcs(Canvas& c, double cx, double cy, double angle, double r0, double step, int count, double width,
                  const Rgb& colour, double opacity)
{
    // Each arc covers angle ± 0.6 radians, about 69 degrees in all.
    constexpr double kHalfSpan = 0.6;
    for (int i = 0; i < count; ++i) {
        const double r = r0 + step * i;
        // Outer arcs fade: with count 3 the arcs get 1, 0.8 and 0.6 times opacity.
        const double fade = 1.0 - 0.6 * i / std::max(1, count);
        c.Shape([&](double x, double y) { return ArcDistance(x, y, cx, cy, r, width, angle - kHalfSpan, angle + kHalfSpan); },
                static_cast<int>(cx - r - width) - 1, static_cast<int>(cy - r - width) - 1, static_cast<int>(cx + r + width) + 2,
                static_cast<int>(cy + r + width) + 2, colour, opacity * fade);
    }
}

void DrawDashedEllipse(Canvas& c, double cx, double cy, double rx, double ry, int dashes, double width, const Rgb& colour,
                       double opacity)
{
    // Each dash is a short segment between two points of the ellipse; half
    // of each step is dash, half gap.
    for (int i = 0; i < dashes; ++i) {
        // Angles are the ellipse's parameter, not polar angles, and each dash is a straight chord.
        // With 24 dashes each step is 15 degrees of parameter, 7.5 of them dash; on an elongated
        // ellipse the dashes along the long sides come out longer.
        const double a0 = kTwoPi * i / dashes, a1 = kTwoPi * (i + 0.5) / dashes;
        const double x0 = cx + rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
        const double x1 = cx + rx * std::cos(a1), y1 = cy + ry * std::sin(a1);
        c.Shape([&](double x, double y) { return SegmentDistance(x, y, x0, y0, x1, y1, width); },
                static_cast<int>(std::min(x0, x1) - width) - 1, static_cast<int>(std::min(y0, y1) - width) - 1,
                static_cast<int>(std::max(x0, x1) + width) + 2, static_cast<int>(std::max(y0, y1) + width) + 2, colour, opacity);
    }
}

} // namespace art
