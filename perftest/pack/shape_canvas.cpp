/*
 * Implements the sampled canvas. Each fill works out a bounding box, and FillWhere tests the
 * centre of every sample inside it with a predicate for that shape, writing 1 for ink or 0 for a
 * cut-out. Later shapes overwrite earlier ones sample by sample, so the drawing order decides
 * unions and holes. Dilate, Merge and Cut work on whole sample grids, and Coverage reads the
 * result back per pixel.
 */
#include "shape_canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace packgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((px - x0) * dx + (py - y0) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace

ShapeCanvas::ShapeCanvas(int width, int height, int samples)
    : width_(width), height_(height), samples_(samples), sampleWidth_(width * samples),
      sampleHeight_(height * samples)
{
    if (width <= 0 || height <= 0 || samples <= 0)
        throw std::invalid_argument("shape canvas needs a positive size");
    samplesInk_.assign(std::size_t(sampleWidth_) * sampleHeight_, 0);
}

template <class Inside>
void ShapeCanvas::FillWhere(double x0, double y0, double x1, double y1, bool ink, Inside inside)
{
    // Samples whose centres fall inside the bounding box, clipped to the canvas.
    const int sx0 = std::max(0, int(std::floor(std::min(x0, x1) * samples_)));
    const int sy0 = std::max(0, int(std::floor(std::min(y0, y1) * samples_)));
    // Ceil on the far edge can take in one sample past the box, and the predicate rejects it. For
    // x from 1 to 2 at 4 samples, samples 4 to 8 are scanned, and sample 8, centred at 2.125,
    // fails a rectangle's test. A box wholly off the canvas leaves the start beyond the end, so
    // the loops do nothing.
    const int sx1 = std::min(sampleWidth_ - 1, int(std::ceil(std::max(x0, x1) * samples_)));
    const int sy1 = std::min(sampleHeight_ - 1, int(std::ceil(std::max(y0, y1) * samples_)));
    for (int sy = sy0; sy <= sy1; ++sy) {
        for (int sx = sx0; sx <= sx1; ++sx) {
            if (inside(SampleX(sx), SampleY(sy)))
                samplesInk_[std::size_t(sy) * sampleWidth_ + sx] = ink ? 1 : 0;
        }
    }
}

void ShapeCanvas::FillRect(double x0, double y0, double x1, double y1, bool ink)
{
    // The test is half-open, so rectangles that share an edge share no samples; x from 0 to 1 at 4
    // samples inks exactly samples 0-3.
    FillWhere(x0, y0, x1, y1, ink, [&](double x, double y) {
        return x >= std::min(x0, x1) && x < std::max(x0, x1) && y >= std::min(y0, y1) && y < std::max(y0, y1);
    });
}

void ShapeCanvas::FillRoundRect(double x0, double y0, double x1, double y1, double radius, bool ink)
{
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    radius = std::min({radius, (right - left) / 2, (bottom - top) / 2});
    FillWhere(left, top, right, bottom, ink, [&](double x, double y) {
        if (x < left || x >= right || y < top || y >= bottom)
            return false;
        // Clamping finds the nearest point of the rectangle shrunk by the radius. That point is at
        // zero distance except near the corners, where the radius test rounds them off.
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    });
}

void ShapeCanvas::FillCircle(double cx, double cy, double radius, bool ink)
{
    FillEllipse(cx, cy, radius, radius, ink);
}

void ShapeCanvas::FillEllipse(double cx, double cy, double rx, double ry, bool ink)
{
    FillWhere(cx - rx, cy - ry, cx + rx, cy + ry, ink, [&](double x, double y) {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    });
}

void ShapeCanvas::FillRing(double cx, double cy, double inner, double outer, bool ink)
{
    FillWhere(cx - outer, cy - outer, cx + outer, cy + outer, ink, [&](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return d >= inner && d <= outer;
    });
}

void ShapeCanvas::FillArc(double cx, double cy, double inner, double outer, double fromDeg, double toDeg,
                          bool ink)
{
    // The span and each sample's angle past fromDeg are both reduced into 0-360, so an arc can
    // wrap past 0. From 350 to 10 gives a span of 20: a sample at 5 degrees gives 15 and is
    // inside, while one at -30 gives 340 and is not. Equal angles give a span of 0.
    const double span = std::fmod(std::fmod(toDeg - fromDeg, 360.0) + 360.0, 360.0);
    FillWhere(cx - outer, cy - outer, cx + outer, cy + outer, ink, [&](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        if (d < inner || d > outer)
            return false;
        const double angle = std::atan2(y - cy, x - cx) * 180.0 / kPi;
        const double from = std::fmod(std::fmod(angle - fromDeg, 360.0) + 360.0, 360.0);
        return from <= span;
    });
}

void ShapeCanvas::FillPolygon(const std::vector<Point>& corners, bool ink)
{
    if (corners.size() < 3)
        return;
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    FillWhere(x0, y0, x1, y1, ink, [&](double x, double y) {
        bool inside = false;
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const Point& a = corners[i];
            const Point& b = corners[j];
            // A sample is inside when a ray from it to the right crosses an odd number of edges.
            // An edge counts only when it straddles the sample's y, which also keeps b.y - a.y
            // nonzero for the division. j trails i, so the last corner pairs with the first.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    });
}

void ShapeCanvas::StrokeLine(double x0, double y0, double x1, double y1, double lineWidth, bool ink)
{
    const double half = lineWidth / 2;
    FillWhere(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
              std::max(y0, y1) + half, ink,
              [&](double x, double y) { return DistanceToSegment(x, y, x0, y0, x1, y1) <= half; });
}

void ShapeCanvas::StrokePolyline(const std::vector<Point>& points, double lineWidth, bool ink)
{
    // Each segment is stroked on its own, and their round ends make the joints round; fewer than
    // two points draw nothing.
    for (std::size_t i = 1; i < points.size(); ++i)
        StrokeLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, lineWidth, ink);
}

void ShapeCanvas::StampSamples(const std::uint8_t* alpha, int columns, int rows, int sx, int sy, bool ink)
{
    for (int r = 0; r < rows; ++r) {
        const int y = sy + r;
        if (y < 0 || y >= sampleHeight_)
            continue;
        for (int c = 0; c < columns; ++c) {
            const int x = sx + c;
            // Offsets and sizes here are in samples, not pixels, and any part outside the grid is
            // skipped.
            if (x < 0 || x >= sampleWidth_ || alpha[std::size_t(r) * columns + c] < 128)
                continue;
            samplesInk_[std::size_t(y) * sampleWidth_ + x] = ink ? 1 : 0;
        }
    }
}

void ShapeCanvas::Dilate(double radius)
{
    // reach and limit are the radius in samples and its square. Radius 0.5 at 4 samples gives
    // reach 2 and limit 4, so offset (2, 0) or (1, 1) is inked but (2, 1) is not.
    const int reach = int(std::ceil(radius * samples_));
    const double limit = radius * samples_ * radius * samples_;
    // Growth goes into a separate grid so that samples inked during this pass do not spread
    // further; each original sample keeps its ink through offset (0, 0).
    std::vector<std::uint8_t> grown(samplesInk_.size(), 0);
    for (int y = 0; y < sampleHeight_; ++y) {
        for (int x = 0; x < sampleWidth_; ++x) {
            if (!samplesInk_[std::size_t(y) * sampleWidth_ + x])
                continue;
            for (int dy = -reach; dy <= reach; ++dy) {
                const int ty = y + dy;
                if (ty < 0 || ty >= sampleHeight_)
                    continue;
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int tx = x + dx;
                    if (tx >= 0 && tx < sampleWidth_ && dx * dx + dy * dy <= limit)
                        grown[std::size_t(ty) * sampleWidth_ + tx] = 1;
                }
            }
        }
    }
    samplesInk_.swap(grown);
}

void ShapeCanvas::Merge(const ShapeCanvas& other)
{
    if (other.samplesInk_.size() != samplesInk_.size())
        throw std::invalid_argument("shape canvases differ in size");
    for (std::size_t i = 0; i < samplesInk_.size(); ++i)
        samplesInk_[i] |= other.samplesInk_[i];
}

void ShapeCanvas::Cut(const ShapeCanvas& other)
{
    if (other.samplesInk_.size() != samplesInk_.size())
        throw std::invalid_argument("shape canvases differ in size");
    for (std::size_t i = 0; i < samplesInk_.size(); ++i) {
        if (other.samplesInk_[i])
            samplesInk_[i] = 0;
    }
}

double ShapeCanvas::Coverage(int x, int y) const
{
    int inked = 0;
    for (int sy = y * samples_; sy < (y + 1) * samples_; ++sy) {
        for (int sx = x * samples_; sx < (x + 1) * samples_; ++sx)
            inked += samplesInk_[std::size_t(sy) * sampleWidth_ + sx];
    }
    // For example, 6 inked samples out of 16, at 4 per side, give 0.375.
    return double(inked) / (samples_ * samples_);
}

} // namespace packgen
