// A drawing surface for the pack's pictures (picture glyphs, logo): shapes are
// decided per sample on a grid finer than the pixels, and a pixel's coverage
// is the share of its samples that are inked. That gives anti-aliased edges
// with exact unions and cut-outs.
#pragma once

#include <cstdint>
#include <vector>

namespace packgen {

struct Point {
    double x, y;
};

class ShapeCanvas {
public:
    // width x height pixels, each sampled samples x samples times.
    ShapeCanvas(int width, int height, int samples);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Samples() const { return samples_; }

    // Coordinates are pixels as floats: (0, 0) is the top-left corner of pixel
    // (0, 0) and (0.5, 0.5) its centre. ink = false cuts the shape out.
    void FillRect(double x0, double y0, double x1, double y1, bool ink = true);
    void FillRoundRect(double x0, double y0, double x1, double y1, double radius, bool ink = true);
    void FillCircle(double cx, double cy, double radius, bool ink = true);
    void FillEllipse(double cx, double cy, double rx, double ry, bool ink = true);
    void FillRing(double cx, double cy, double inner, double outer, bool ink = true);
    // The band of a ring between two angles in degrees, 0 pointing right and
    // angles growing clockwise on screen (y grows downwards).
    void FillArc(double cx, double cy, double inner, double outer, double fromDeg, double toDeg, bool ink = true);
    // Even-odd rule, so a polygon may be any simple or self-touching outline.
    void FillPolygon(const std::vector<Point>& corners, bool ink = true);
    // A line of the given width with round ends.
    void StrokeLine(double x0, double y0, double x1, double y1, double lineWidth, bool ink = true);
    void StrokePolyline(const std::vector<Point>& points, double lineWidth, bool ink = true);

    // Inks (or cuts) every sample where `alpha` (rows of `columns` bytes, one
    // byte per sample) is at least 128, with the alpha's top-left sample at
    // sample (sx, sy).
    void StampSamples(const std::uint8_t* alpha, int columns, int rows, int sx, int sy, bool ink = true);
    // Grows the inked area by `radius` pixels in every direction.
    void Dilate(double radius);
    // Inks every sample that is inked in `other` (same size) as well.
    void Merge(const ShapeCanvas& other);
    // Cuts every sample that is inked in `other` (same size).
    void Cut(const ShapeCanvas& other);

    bool SampleInked(int sx, int sy) const { return samplesInk_[std::size_t(sy) * sampleWidth_ + sx] != 0; }
    // The position of a sample's centre in pixel coordinates.
    double SampleX(int sx) const { return (sx + 0.5) / samples_; }
    double SampleY(int sy) const { return (sy + 0.5) / samples_; }
    int SampleWidth() const { return sampleWidth_; }
    int SampleHeight() const { return sampleHeight_; }

    // Share of the pixel's samples that are inked, 0 to 1.
    double Coverage(int x, int y) const;

private:
    template <class Inside>
    void FillWhere(double x0, double y0, double x1, double y1, bool ink, Inside inside);

    int width_, height_, samples_;
    int sampleWidth_, sampleHeight_;
    std::vector<std::uint8_t> samplesInk_;
};

} // namespace packgen
