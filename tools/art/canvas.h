// A floating-point RGBA drawing surface (premultiplied alpha, 0..1) with
// anti-aliased shapes. Shapes take their coverage from a signed distance in
// pixels, so edges are smooth without supersampling.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

struct Rgb {
    double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t);
Rgb FromHex(std::uint32_t rrggbb);

// A grey level per pixel: how much of a pixel a shape or a glyph covers.
class Mask {
public:
    Mask(int width, int height) : width_(width), height_(height), v_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    double At(int x, int y) const;
    double& Ref(int x, int y) { return v_[Index(x, y)]; }
    // Largest of the existing and the new value.
    void Max(int x, int y, double v);
    // A blurred copy (three box passes approximate a Gaussian of that radius).
    Mask Blurred(int radius) const;
    // A copy moved by (dx, dy) whole pixels.
    Mask Shifted(int dx, int dy) const;

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x); }
    int width_, height_;
    std::vector<double> v_;
};

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Sets every pixel from a function of its centre.
    void Fill(const std::function<Rgb(double x, double y)>& colour);
    // Paints colour over the pixel with the given opacity.
    void Blend(int x, int y, const Rgb& colour, double alpha);
    // Adds light (screen-like, saturating): glows and highlights.
    void AddLight(int x, int y, const Rgb& colour, double amount);
    // Paints colour through a mask placed at (left, top).
    void Paint(const Mask& mask, int left, int top, const Rgb& colour, double opacity = 1.0);
    // Paints a colour that depends on the position through a mask.
    void Paint(const Mask& mask, int left, int top, const std::function<Rgb(double x, double y)>& colour, double opacity = 1.0);

    // Shapes: the colour is painted with opacity times the shape's coverage.
    // Distances are in pixels; pixel (x, y) has its centre at (x + 0.5, y + 0.5).
    void Shape(const std::function<double(double x, double y)>& signedDistance, int left, int top, int right, int bottom,
               const Rgb& colour, double opacity = 1.0);

    Rgb At(int x, int y) const;
    double Alpha(int x, int y) const;
    // 8-bit red, green, blue, alpha (straight, not premultiplied).
    std::vector<std::uint8_t> ToRgba8() const;
    std::vector<std::uint8_t> ToRgb8() const;
    // Averages factor x factor blocks: for pictures drawn larger than shown.
    Canvas Downsampled(int factor) const;

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x); }
    int width_, height_;
    std::vector<double> r_, g_, b_, a_;
};

// Coverage of a pixel by a shape whose signed distance at its centre is d.
double Coverage(double d);

// Signed distances (negative inside).
double CircleDistance(double x, double y, double cx, double cy, double radius);
double RingDistance(double x, double y, double cx, double cy, double radius, double width);
double EllipseDistance(double x, double y, double cx, double cy, double rx, double ry);
double RoundedRectDistance(double x, double y, double left, double top, double right, double bottom, double radius);
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by, double width);
// A closed polygon given as x0, y0, x1, y1, ...
double PolygonDistance(double x, double y, const std::vector<double>& points);
// A stroke along a circle from angle a0 to a1 (radians, y down, clockwise
// from +x) with round ends.
double ArcDistance(double x, double y, double cx, double cy, double radius, double width, double a0, double a1);

} // namespace art
