#include "icon.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// The shapes are laid out on a grid of 32 x 32 units. Small sizes are drawn
// on a canvas of about 256 pixels and averaged down, so that the small shapes
// keep their proportions; 32 x 32 is drawn eight times larger.
constexpr int kUnits = 32;
constexpr int kDrawnSize = 256;

} // namespace

Canvas DrawAppIcon(int size)
{
    const int factor = std::max(1, kDrawnSize / size);
    const int n = size * factor;
    const double s = static_cast<double>(n) / kUnits;
    Canvas big(n, n);

    // Badge: a disc lit from the upper left, with a darker rim.
    const double cx = 16 * s, cy = 16 * s;
    big.Shape([&](double x, double y) { return CircleDistance(x, y, cx, cy, 15.6 * s); }, 0, 0, n, n, FromHex(0x061A44));
    const Rgb light = FromHex(0x3C9BF0), deep = FromHex(0x0B2D78);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double d = CircleDistance(x + 0.5, y + 0.5, cx, cy, 14.4 * s);
            if (d < 1) {
                const double t = std::clamp(std::hypot(x + 0.5 - 10 * s, y + 0.5 - 9 * s) / (24 * s), 0.0, 1.0);
                big.Blend(x, y, Mix(light, deep, t), Coverage(d));
            }
        }
    }
    // Gloss over the upper half.
    big.Shape([&](double x, double y) { return EllipseDistance(x, y, 16 * s, 9.5 * s, 11 * s, 7 * s); }, 0, 0, n, n,
              FromHex(0xFFFFFF), 0.18);

    // The loudspeaker: a box and a cone, white with a dark edge.
    const std::vector<double> speaker = {5.0 * s,  12.5 * s, 9.5 * s,  12.5 * s, 15.0 * s, 7.5 * s,
                                         15.0 * s, 24.5 * s, 9.5 * s,  19.5 * s, 5.0 * s,  19.5 * s};
    big.Shape([&](double x, double y) { return PolygonDistance(x, y, speaker) - 0.9 * s; }, 0, 0, n, n, FromHex(0x04122E));
    big.Shape([&](double x, double y) { return PolygonDistance(x, y, speaker); }, 0, 0, n, n, FromHex(0xF4F8FF));

    // Three waves leaving the cone.
    const double wx = 14.5 * s, wy = 16 * s;
    const double radii[] = {4.6, 8.2, 11.8};
    for (double r : radii) {
        const double span = r < 6 ? 0.95 : 0.8;
        big.Shape([&](double x, double y) { return ArcDistance(x, y, wx, wy, r * s, 3.3 * s, -span, span); }, 0, 0, n, n,
                  FromHex(0x04122E), 0.6);
        big.Shape([&](double x, double y) { return ArcDistance(x, y, wx, wy, r * s, 2.0 * s, -span, span); }, 0, 0, n, n,
                  FromHex(0xFFC23A));
    }
    return factor == 1 ? big : big.Downsampled(factor);
}

} // namespace art
