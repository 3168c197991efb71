/*
 * Implements masks and the canvas. A mask holds coverage that Blurred and Shifted can soften and
 * offset before Paint blends it onto the canvas; Shape turns a signed-distance function into
 * coverage through Coverage, so every drawing call ends in Blend. The canvas keeps four planes of
 * premultiplied values that start as transparent black. ToRgb8 writes them as if over black, and
 * ToRgba8 divides by alpha. The free distance functions return pixels, negative inside, so lambdas
 * passed to Shape can combine them with min and max.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    // No clamping: t = 0 gives a, t = 1 gives b, and t outside 0..1 extrapolates; t = 0.6 towards
    // white moves each channel 60% of the way to 1.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb FromHex(std::uint32_t rrggbb)
{
    // Bits above the lowest 24 are ignored; 0xFF8000 gives (1, 128/255, 0).
    return {((rrggbb >> 16) & 0xFF) / 255.0, ((rrggbb >> 8) & 0xFF) / 255.0, (rrggbb & 0xFF) / 255.0};
}

double Mask::At(int x, int y) const
{
    // Reading outside as zero lets Blurred and Shifted read past the edges as empty coverage.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0.0;
    return v_[Index(x, y)];
}

void Mask::Max(int x, int y, double v)
{
    // Writes outside the mask are dropped, so callers can splat values near the edge without
    // clipping.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    double& cell = v_[Index(x, y)];
    cell = std::max(cell, v);
}

Mask Mask::Blurred(int radius) const
{
    Mask out = *this;
    // A radius of zero or less returns an unchanged copy.
    if (radius <= 0)
        return out;
    Mask tmp(width_, height_);
    // Each pass averages 2r+1 neighbours horizontally into tmp, then vertically back into out;
    // with radius 2 each sample weighs 1/5. Neighbours past the edge read as zero, so coverage
    // near the border fades rather than being repeated.
    const double scale = 1.0 / (2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                double s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += out.At(x + k, y);
                tmp.Ref(x, y) = s * scale;
            }
        }
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                double s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += tmp.At(x, y + k);
                out.Ref(x, y) = s * scale;
            }
        }
    }
    return out;
}

Mask Mask::Shifted(int dx, int dy) const
{
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            out.Ref(x, y) = At(x - dx, y - dy);
    return out;
}

// All four planes start at zero (transparent black); g_, b_ and a_ are copied from r_, which works
// because r_ is declared before them.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), r_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0), g_(r_), b_(r_), a_(r_)
{
}

void Canvas::Fill(const std::function<Rgb(double, double)>& colour)
{
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb c = colour(x + 0.5, y + 0.5);
            const std::size_t i = Index(x, y);
            r_[i] = c.r;
            g_[i] = c.g;
            b_[i] = c.b;
            // Every filled pixel becomes opaque and replaces what was drawn before.
            a_[i] = 1.0;
        }
    }
}

void Canvas::Blend(int x, int y, const Rgb& c, double alpha)
{
    // Out-of-range pixels and non-positive alpha are ignored, so shapes and masks may extend past
    // the canvas.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0)
        return;
    alpha = std::min(alpha, 1.0);
    const std::size_t i = Index(x, y);
    // Premultiplied over: the stored colour already carries its alpha, so the new colour is
    // weighted by alpha and the old by 1 - alpha; white at alpha 0.25 over transparent black
    // stores 0.25 in every channel and in alpha.
    r_[i] = c.r * alpha + r_[i] * (1 - alpha);
    g_[i] = c.g * alpha + g_[i] * (1 - alpha);
    b_[i] = c.b * alpha + b_[i] * (1 - alpha);
    a_[i] = alpha + a_[i] * (1 - alpha);
}

void Canvas::AddLight(int x, int y, const Rgb& c, double amount)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || amount <= 0)
        return;
    // Example: red 0.5 lit by white at amount 0.5 becomes 1 - 0.5 × 0.5 = 0.75.
    const std::size_t i = Index(x, y);
    // Screen blend: bright light saturates towards white instead of clipping.
    r_[i] = 1 - (1 - r_[i]) * (1 - c.r * amount);
    g_[i] = 1 - (1 - g_[i]) * (1 - c.g * amount);
    b_[i] = 1 - (1 - b_[i]) * (1 - c.b * amount);
    // Alpha rises to at least the amount, capped at 1, so light on a transparent pixel also makes
    // it visible.
    a_[i] = std::max(a_[i], std::min(1.0, amount));
}

void Canvas::Paint(const Mask& mask, int left, int top, const Rgb& colour, double opacity)
{
    // Mask pixel (x, y) lands on canvas pixel (left + x, top + y); zero coverage does nothing
    // because Blend skips non-positive alpha.
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            Blend(left + x, top + y, colour, opacity * mask.At(x, y));
}

void Canvas::Paint(const Mask& mask, int left, int top, const std::function<Rgb(double, double)>& colour, double opacity)
{
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x) {
            const double m = mask.At(x, y);
            // Skipping empty mask pixels avoids calling the colour function where nothing would be
            // painted; it receives the canvas coordinates of the pixel centre, not mask
            // coordinates.
            if (m > 0)
                Blend(left + x, top + y, colour(left + x + 0.5, top + y + 0.5), opacity * m);
        }
    }
}

void Canvas::Shape(const std::function<double(double, double)>& signedDistance, int left, int top, int right, int bottom,
                   const Rgb& colour, double opacity)
{
    // The rectangle is the caller's bounding box, right and bottom exclusive, clamped to the
    // canvas; it must also hold the shape's anti-aliased fringe, since nothing outside it is
    // painted.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            Blend(x, y, colour, opacity * Coverage(signedDistance(x + 0.5, y + 0.5)));
}

Rgb Canvas::At(int x, int y) const
{
    // No bounds check, and the values are premultiplied.
    const std::size_t i = Index(x, y);
    return {r_[i], g_[i], b_[i]};
}

double Canvas::Alpha(int x, int y) const
{
    return a_[Index(x, y)];
}

namespace {

std::uint8_t To8(double v)
{
    // Values are clamped to 0..1 first; 0.5 maps to lround(127.5) = 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

} // namespace

std::vector<std::uint8_t> Canvas::ToRgba8() const
{
    std::vector<std::uint8_t> out;
    out.reserve(r_.size() * 4);
    for (std::size_t i = 0; i < r_.size(); ++i) {
        const double a = a_[i];
        // Dividing by alpha restores the straight colour: r 0.25 at alpha 0.5 gives 0.5, byte 128.
        // Fully transparent pixels become black.
        const double k = a > 0 ? 1.0 / a : 0.0;
        out.push_back(To8(r_[i] * k));
        out.push_back(To8(g_[i] * k));
        out.push_back(To8(b_[i] * k));
        out.push_back(To8(a));
    }
    return out;
}

std::vector<std::uint8_t> Canvas::ToRgb8() const
{
    std::vector<std::uint8_t> out;
    out.reserve(r_.size() * 3);
    for (std::size_t i = 0; i < r_.size(); ++i) {
        // Premultiplied values are written as they are: the picture as seen over black, which
        // equals the colour wherever alpha is 1, as after Fill.
        out.push_back(To8(r_[i]));
        out.push_back(To8(g_[i]));
        out.push_back(To8(b_[i]));
    }
    return out;
}

Canvas Canvas::Downsampled(int factor) const
{
    // Integer division drops leftover rows and columns: width 101 at factor 2 gives 50, and the
    // last source column is never read.
    Canvas out(width_ / factor, height_ / factor);
    const double n = static_cast<double>(factor) * factor;
    for (int y = 0; y < out.height_; ++y) {
        for (int x = 0; x < out.width_; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    const std::size_t s = Index(x * factor + i, y * factor + j);
                    // Averaging premultiplied values weights each sample's colour by its coverage,
                    // so transparent samples do not darken edge colours after ToRgba8.
                    r += r_[s];
                    g += g_[s];
                    b += b_[s];
                    a += a_[s];
                }
            }
            const std::size_t d = out.Index(x, y);
            out.r_[d] = r / n;
            out.g_[d] = g / n;
            out.b_[d] = b / n;
            out.a_[d] = a / n;
        }
    }
    return out;
}

double Coverage(double d)
{
    // A one-pixel ramp: d = 0 (edge through the centre) gives 0.5, d ≤ -0.5 full coverage and d ≥
    // 0.5 none.
    return std::clamp(0.5 - d, 0.0, 1.0);
}

double CircleDistance(double x, double y, double cx, double cy, double radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

double RingDistance(double x, double y, double cx, double cy, double radius, double width)
{
    // A band of total width width centred on the circle.
    return std::fabs(std::hypot(x - cx, y - cy) - radius) - width / 2;
}

double EllipseDistance(double x, double y, double cx, double cy, double rx, double ry)
{
    // Distance scaled by the gradient: close to exact near the edge, which is
    // all that anti-aliasing needs.
    const double nx = (x - cx) / rx, ny = (y - cy) / ry;
    const double f = std::hypot(nx, ny);
    const double gx = nx / rx, gy = ny / ry;
    const double g = std::hypot(gx, gy);
    // This is (f - 1) divided by |∇f| = g / f. For a circle of radius 10 and a point 12 away, f =
    // 1.2 and g = 0.12, giving 0.2 × 1.2 / 0.12 = 2, which is exact. At the centre the gradient
    // vanishes, so a value well inside is returned instead.
    return g > 0 ? (f - 1) * f / g : -std::min(rx, ry);
}

double RoundedRectDistance(double x, double y, double left, double top, double right, double bottom, double radius)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // The box is shrunk by the radius, and the distance to it minus the radius rounds the corners.
    // Beside an edge only one of qx and qy is positive, which gives the plain edge distance;
    // inside, the larger negative component is the distance to the nearest side.
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double x, double y, double ax, double ay, double bx, double by, double width)
{
    const double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t projects the point onto the segment, clamped to its ends; a zero-length segment measures
    // from point a. Width 0 gives the distance to the line itself, as PolygonDistance uses.
    const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy) - width / 2;
}

double PolygonDistance(double x, double y, const std::vector<double>& p)
{
    const std::size_t n = p.size() / 2;
    double best = 1e300;
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge from the last point back to
    // the first is included.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        best = std::min(best, SegmentDistance(x, y, xi, yi, xj, yj, 0));
        // Counts edges crossed by a horizontal ray to the right, and an odd count means inside.
        // The division runs only when yi and yj differ, because the first test must pass first.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside ? -best : best;
}

double ArcDistance(double x, double y, double cx, double cy, double radius, double width, double a0, double a1)
{
    const double kTwoPi = 6.283185307179586;
    double a = std::atan2(y - cy, x - cx);
    // Measure the angle from a0 so the span test needs no wrap-around.
    double rel = std::fmod(a - a0, kTwoPi);
    if (rel < 0)
        rel += kTwoPi;
    // The span is a1 - a0, so points fall in the arc only when a1 ≥ a0; a span of 2π or more
    // covers the whole ring.
    if (rel <= a1 - a0)
        return RingDistance(x, y, cx, cy, radius, width);
    const double e0 = std::hypot(x - (cx + radius * std::cos(a0)), y - (cy + radius * std::sin(a0)));
    const double e1 = std::hypot(x - (cx + radius * std::cos(a1)), y - (cy + radius * std::sin(a1)));
    // Outside the span, the distance to the nearer end point minus half the width gives round
    // caps. With a0 = -0.6 and a1 = 0.6, a point at angle 1.0 has rel 1.6 > 1.2 and is measured
    // from the end at 0.6.
    return std::min(e0, e1) - width / 2;
}

} // namespace art
