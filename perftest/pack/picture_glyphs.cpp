/*
 * Renders the program's picture glyphs, with one drawing routine per character code, kept in a
 * sorted table. PictureGlyph looks a code up, sizes a PropGlyph to the fixed picture dimensions
 * and runs the drawing through IconPen onto a ShapeCanvas. It then turns each pixel's canvas
 * coverage, combined with a per-row shade, into a stored value through GlyphInk. Shapes are
 * written in 24-unit design coordinates, and IconPen shifts them onto the canvas. PictureCodes
 * lists every code the table holds, in ascending order.
 */
#include "picture_glyphs.h"

#include "shape_canvas.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace packgen {
namespace {

// Passed to the ShapeCanvas constructor together with the glyph size; every picture is rendered
// with this same value.
constexpr int kSamples = 8;
// Used by Star and by the gear's tooth angles.
constexpr double kPi = 3.14159265358979323846;

// Draws in a 24 x 24 design square centred in the glyph's box, so that every
// picture keeps the same margins.
class IconPen {
public:
    // Holds the canvas by reference, so the canvas must outlive the pen; PictureGlyph keeps both
    // on its stack for a single drawing.
    explicit IconPen(ShapeCanvas& canvas) : c_(canvas) {}

    // Only positions are shifted. The ink flag goes to the canvas unchanged, and the drawings
    // below lay their inked shapes before the ink-off shapes that sit inside them.
    void Rect(double x0, double y0, double x1, double y1, bool ink = true)
    {
        c_.FillRect(X(x0), Y(y0), X(x1), Y(y1), ink);
    }
    void RoundRect(double x0, double y0, double x1, double y1, double r, bool ink = true)
    {
        c_.FillRoundRect(X(x0), Y(y0), X(x1), Y(y1), r, ink);
    }
    // Only the centre moves; radii, like the stroke widths below, are lengths and need no offset.
    void Circle(double x, double y, double r, bool ink = true) { c_.FillCircle(X(x), Y(y), r, ink); }
    void Ellipse(double x, double y, double rx, double ry, bool ink = true)
    {
        c_.FillEllipse(X(x), Y(y), rx, ry, ink);
    }
    void Ring(double x, double y, double inner, double outer, bool ink = true)
    {
        c_.FillRing(X(x), Y(y), inner, outer, ink);
    }
    void Arc(double x, double y, double inner, double outer, double from, double to, bool ink = true)
    {
        c_.FillArc(X(x), Y(y), inner, outer, from, to, ink);
    }
    // The list is taken by value, so passing the shared kArrowUp copies it, and the shift never
    // alters the original.
    void Polygon(std::vector<Point> points, bool ink = true) { c_.FillPolygon(Moved(std::move(points)), ink); }
    void Line(double x0, double y0, double x1, double y1, double w, bool ink = true)
    {
        c_.StrokeLine(X(x0), Y(y0), X(x1), Y(y1), w, ink);
    }
    void Polyline(std::vector<Point> points, double w, bool ink = true)
    {
        c_.StrokePolyline(Moved(std::move(points)), w, ink);
    }

private:
    // Design point (0, 0) lands at canvas (3.5, 1.0), and (24, 24) lands at (27.5, 25.0).
    static constexpr double kLeft = 3.5;
    static constexpr double kTop = 1.0;
    static double X(double x) { return kLeft + x; }
    static double Y(double y) { return kTop + y; }
    static std::vector<Point> Moved(std::vector<Point> points)
    {
        for (Point& p : points)
            p = {X(p.x), Y(p.y)};
        return points;
    }
    ShapeCanvas& c_;
};

// Quarter turns clockwise about the design square's centre.
std::vector<Point> Turned(std::vector<Point> points, int quarterTurns)
{
    // Each turn maps (x, y) to (24 - y, x) and keeps the centre (12, 12) fixed. The arrow tip (12,
    // 1) goes to (23, 12), so one turn points the arrow right, two point it down and three point
    // it left.
    for (int q = 0; q < quarterTurns; ++q) {
        for (Point& p : points)
            p = {12 - (p.y - 12), 12 + (p.x - 12)};
    }
    return points;
}

// Reflects across x = 12, so the triangle (1.5, 4), (12, 12), (1.5, 20) becomes (22.5, 4), (12,
// 12), (22.5, 20) and points left; the rewind glyph is built this way.
std::vector<Point> Mirrored(std::vector<Point> points)
{
    for (Point& p : points)
        p.x = 24 - p.x;
    return points;
}

// The lens between two circular arcs, as a polygon.
std::vector<Point> Lens(double cx, double cy, double halfWidth, double halfHeight)
{
    // Each arc is a circle through (cx ± halfWidth, cy) and an apex halfHeight away, which gives
    // radius = (w² + h²) / (2h). For the eye's outer lens, w = 11.8 and h = 7.5 give a radius of
    // about 13.03 and an offset of about 5.53. halfHeight must be nonzero.
    const double radius = (halfWidth * halfWidth + halfHeight * halfHeight) / (2 * halfHeight);
    const double offset = radius - halfHeight;
    // For positive sizes the radius is never smaller than halfWidth, since (w - h)² ≥ 0, so asin
    // stays within its domain.
    const double sweep = std::asin(halfWidth / radius);
    std::vector<Point> points;
    // 25 points along the upper arc from left to right. At a = 0 the point is at y = cy -
    // halfHeight, and at ±sweep it is at y = cy.
    for (int i = 0; i <= 24; ++i) {
        const double a = -sweep + 2 * sweep * i / 24;
        points.push_back({cx + radius * std::sin(a), cy + offset - radius * std::cos(a)});
    }
    // Then 25 points along the lower arc, mirrored about cy, from right back to left, so the 50
    // points trace the outline in one direction.
    for (int i = 0; i <= 24; ++i) {
        const double a = sweep - 2 * sweep * i / 24;
        points.push_back({cx + radius * std::sin(a), cy - offset + radius * std::cos(a)});
    }
    return points;
}

std::vector<Point> Star(double cx, double cy, double outer, double inner, int tips)
{
    std::vector<Point> points;
    // Alternates outer tips and inner notches at angle steps of π / tips, starting straight up,
    // since y grows downward. With 5 tips the steps are 36°, and the star glyph's first tip sits
    // at (12, 1.5).
    for (int i = 0; i < 2 * tips; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -kPi / 2 + kPi * i / tips;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

// Upward arrow with its tip at (12, 1); the codes 2 to 4 reuse it through Turned.
const std::vector<Point> kArrowUp = {{12, 1}, {22.5, 12}, {15.5, 12}, {15.5, 23}, {8.5, 23}, {8.5, 12}, {1.5, 12}};

// A smaller speaker body than glyph 6, shifted left so that the waves or the cross fit on its
// right.
void SmallSpeaker(IconPen& p)
{
    p.Rect(1, 8, 6, 16);
    p.Polygon({{6, 8}, {12, 3}, {12, 21}, {6, 16}});
}

// One triangle of fast forward, spanning x0 to x1 with its tip at mid-height, y = 12.
void PlayTriangle(IconPen& p, double x0, double x1)
{
    p.Polygon({{x0, 4}, {x1, 12}, {x0, 20}});
}

using Drawing = std::function<void(IconPen&)>;

// std::map keeps the codes sorted, and PictureCodes relies on that order. The keys run 1 to 31 and
// 128 to 146, 50 pictures in all. Codes 2, 3 and 4 are the arrow turned down, left and right.
const std::map<int, Drawing>& Drawings()
{
    static const std::map<int, Drawing> drawings = {
        {1, [](IconPen& p) { p.Polygon(kArrowUp); }},
        {2, [](IconPen& p) { p.Polygon(Turned(kArrowUp, 2)); }},
        {3, [](IconPen& p) { p.Polygon(Turned(kArrowUp, 3)); }},
        {4, [](IconPen& p) { p.Polygon(Turned(kArrowUp, 1)); }},
        {5, [](IconPen& p) { // going round again
             // A thick arc forms the loop, and the polygon is the arrowhead at its upper right.
             p.Arc(12, 12, 6.5, 10, 300, 220);
             p.Polygon({{12.5, 2}, {20.5, 5.5}, {13.5, 12}});
         }},
        {6, [](IconPen& p) { // speaker
             p.Rect(3, 8, 8, 16);
             p.Polygon({{8, 8}, {16, 1.5}, {16, 22.5}, {8, 16}});
         }},
        {7, [](IconPen& p) { // speaker sounding
             SmallSpeaker(p);
             p.Arc(11, 12, 4.5, 6.8, -50, 50);
             p.Arc(11, 12, 9, 11.3, -55, 55);
         }},
        {8, [](IconPen& p) { // speaker silenced
             SmallSpeaker(p);
             p.Line(15, 8, 23, 16, 2.6);
             p.Line(15, 16, 23, 8, 2.6);
         }},
        {9, [](IconPen& p) { // headphones
             // A half ring over the top joins the two rounded ear cups at the sides.
             p.Arc(12, 13, 8.5, 11, 180, 360);
             p.RoundRect(0.5, 12, 6.5, 22.5, 2);
             p.RoundRect(17.5, 12, 23.5, 22.5, 2);
         }},
        {10, [](IconPen& p) { // two notes on a beam
             p.Ellipse(6, 19, 4, 3);
             p.Ellipse(18.5, 17, 4, 3);
             p.Rect(8.2, 4, 10.2, 19);
             p.Rect(20.7, 2, 22.7, 17);
             // The slanted polygon forms the beam across both stem tops.
             p.Polygon({{8.2, 3}, {22.7, 0.5}, {22.7, 5}, {8.2, 7.5}});
         }},
        {11, [](IconPen& p) { // joystick
             p.RoundRect(1.5, 17, 22.5, 23.5, 2.5);
             p.Line(12, 17, 12, 7, 3);
             p.Circle(12, 5, 4.5);
             p.Ellipse(18.5, 15.3, 2.6, 1.6);
         }},
        {12, [](IconPen& p) { // clock
             // A ring face, two hands from the centre (one straight up to (12, 5)), a hub dot, and
             // four small square ticks about 8.1 units out at the 12, 3, 6 and 9 positions.
             p.Ring(12, 12, 9.3, 11.8);
             p.Line(12, 12, 12, 5, 2.2);
             p.Line(12, 12, 17, 14.5, 2.2);
             p.Circle(12, 12, 1.9);
             p.Rect(11.3, 3.2, 12.7, 4.6);
             p.Rect(19.4, 11.3, 20.8, 12.7);
             p.Rect(11.3, 19.4, 12.7, 20.8);
             p.Rect(3.2, 11.3, 4.6, 12.7);
         }},
        {13, [](IconPen& p) { // hourglass
             p.RoundRect(3.5, 0, 20.5, 2.5, 1);
             p.RoundRect(3.5, 21.5, 20.5, 24, 1);
             p.Polyline({{6, 2.5}, {6, 6}, {11, 12}, {6, 18}, {6, 21.5}}, 2);
             p.Polyline({{18, 2.5}, {18, 6}, {13, 12}, {18, 18}, {18, 21.5}}, 2);
             p.Polygon({{8.3, 6.5}, {15.7, 6.5}, {12, 10.8}});
             p.Polygon({{12, 15}, {16.7, 20.6}, {7.3, 20.6}});
         }},
        {14, [](IconPen& p) { // disk
             // The body's top right corner is clipped from (19, 2) to (22, 5). The shutter window
             // and the label are then laid with ink off, and the shutter slot and the two label
             // lines go back on with ink.
             p.Polygon({{2, 2}, {19, 2}, {22, 5}, {22, 22}, {2, 22}});
             p.Rect(6, 2, 17, 9, false);
             p.Rect(13, 3.5, 15.5, 7.5);
             p.Rect(5, 12.5, 19, 22, false);
             p.Line(7.5, 15.5, 16.5, 15.5, 1.4);
             p.Line(7.5, 18.5, 16.5, 18.5, 1.4);
         }},
        {15, [](IconPen& p) { // processor chip
             p.RoundRect(5, 5, 19, 19, 1.5);
             p.Rect(7.5, 7.5, 16.5, 16.5, false);
             p.Rect(9.5, 9.5, 14.5, 14.5);
             // Four pins per side at 3.5-unit spacing, each 1.8 wide, sixteen in all.
             for (double at : {7.25, 10.75, 14.25, 17.75}) {
                 p.Rect(at - 0.9, 1, at + 0.9, 5);
                 p.Rect(at - 0.9, 19, at + 0.9, 23);
                 p.Rect(1, at - 0.9, 5, at + 0.9);
                 p.Rect(19, at - 0.9, 23, at + 0.9);
             }
         }},
        {16, [](IconPen& p) { // monitor
             p.RoundRect(0.5, 2, 23.5, 17, 2);
             p.Rect(3, 4.5, 21, 14.5, false);
             p.Line(6, 12, 10, 7, 1.4);
             p.Polygon({{10, 17}, {14, 17}, {15, 21}, {9, 21}});
             p.RoundRect(6, 21, 18, 23.5, 1);
         }},
        {17, [](IconPen& p) { // keyboard
             p.RoundRect(0, 6, 24, 19, 2);
             p.Rect(1.7, 7.7, 22.3, 17.3, false);
             // x takes 3.2, 6.2 … 18.2, so each row holds six keys; the last ends at 20.2, inside
             // the inner edge at 22.3.
             for (double y : {9.2, 12.2}) {
                 for (double x = 3.2; x < 20; x += 3)
                     p.Rect(x, y, x + 2, y + 2);
             }
             p.Rect(6, 15, 18, 16.6);
         }},
        {18, [](IconPen& p) { // mouse
             p.Ellipse(12, 14.5, 7.5, 9.5);
             // Two ink-off lines split the body into two buttons, and the cord leaves the top.
             p.Line(12, 5, 12, 11, 1.3, false);
             p.Line(4.5, 11, 19.5, 11, 1.3, false);
             p.Polyline({{12, 5}, {12, 2.5}, {15, 1}, {20, 1.5}}, 1.6);
         }},
        {19, [](IconPen& p) { p.Polygon({{5, 2}, {21, 12}, {5, 22}}); }}, // play
        {20, [](IconPen& p) { // pause
             p.Rect(5, 3, 10, 21);
             p.Rect(14, 3, 19, 21);
         }},
        {21, [](IconPen& p) { p.RoundRect(4, 4, 20, 20, 1.5); }}, // stop
        {22, [](IconPen& p) { p.Circle(12, 12, 9); }},            // record
        {23, [](IconPen& p) { // fast forward
             PlayTriangle(p, 1.5, 12);
             PlayTriangle(p, 12, 22.5);
         }},
        {24, [](IconPen& p) { // rewind
             p.Polygon(Mirrored({{1.5, 4}, {12, 12}, {1.5, 20}}));
             p.Polygon(Mirrored({{12, 4}, {22.5, 12}, {12, 20}}));
         }},
        {25, [](IconPen& p) { p.Polyline({{3, 13}, {9, 19}, {21, 5}}, 4); }}, // check mark
        {26, [](IconPen& p) { // cross mark
             p.Line(4, 4, 20, 20, 4);
             p.Line(20, 4, 4, 20, 4);
         }},
        {27, [](IconPen& p) { // warning
             // The exclamation bar and dot are laid with ink off inside the triangle.
             p.Polygon({{12, 1}, {23.5, 22}, {0.5, 22}});
             p.Rect(10.7, 8, 13.3, 16, false);
             p.Circle(12, 18.8, 1.6, false);
         }},
        {28, [](IconPen& p) { // information
             p.Circle(12, 12, 11.5);
             p.Circle(12, 6.3, 1.9, false);
             p.Rect(10.5, 9.8, 13.5, 18.5, false);
         }},
        {29, [](IconPen& p) { // question
             // The question mark's hook, stem and dot are all laid with ink off over the filled
             // disc.
             p.Circle(12, 12, 11.5);
             p.Arc(12, 9, 2.4, 5, 180, 60, false);
             p.Polyline({{13.6, 12.3}, {12, 14}, {12, 15.5}}, 2.5, false);
             p.Circle(12, 19, 1.7, false);
         }},
        {30, [](IconPen& p) { p.Polygon(Star(12, 13, 11.5, 4.8, 5)); }}, // star
        {31, [](IconPen& p) { // heart
             // The triangle's top edge at y = 10.6 lies below the circle centres at 8.5, so it
             // joins the two lobes without a notch.
             p.Circle(7.5, 8.5, 5.7);
             p.Circle(16.5, 8.5, 5.7);
             p.Polygon({{2.2, 10.6}, {21.8, 10.6}, {12, 21.5}});
         }},
        {128, [](IconPen& p) { // lightning
             p.Polygon({{14, 0}, {4, 13.5}, {11, 13.5}, {8, 24}, {20, 9.5}, {13, 9.5}, {17.5, 0}});
         }},
        {129, [](IconPen& p) { // gear
             p.Circle(12, 12, 8);
             // Eight teeth at 45° steps, each a thick stroke from radius 7 to 10.3, beyond the
             // body's radius of 8. The axle hole comes last, with ink off, so no tooth covers it.
             for (int t = 0; t < 8; ++t) {
                 const double a = kPi * t / 4;
                 p.Line(12 + 7 * std::cos(a), 12 + 7 * std::sin(a), 12 + 10.3 * std::cos(a),
                        12 + 10.3 * std::sin(a), 3.6);
             }
             p.Circle(12, 12, 3.5, false);
         }},
        {130, [](IconPen& p) { // house
             p.Polygon({{12, 1}, {23.5, 11.5}, {20, 11.5}, {20, 22}, {4, 22}, {4, 11.5}, {0.5, 11.5}});
             p.Rect(10, 15, 14, 22, false);
             p.Rect(15.5, 12.5, 18, 15, false);
         }},
        {131, [](IconPen& p) { // magnifier
             p.Ring(10, 10, 5.5, 8.5);
             p.Line(16, 16, 21.5, 21.5, 4);
         }},
        {132, [](IconPen& p) { // lock
             p.Arc(12, 10, 4.5, 7, 180, 360);
             p.Rect(5, 10, 7.5, 12);
             p.Rect(16.5, 10, 19, 12);
             p.RoundRect(3, 11, 21, 23, 2);
             p.Circle(12, 16, 2, false);
             p.Rect(11.2, 16, 12.8, 20, false);
         }},
        {133, [](IconPen& p) { // flag
             p.Rect(3, 1, 5, 24);
             p.Polygon({{5, 2}, {21.5, 4}, {17, 8.5}, {21.5, 13}, {5, 12}});
         }},
        {134, [](IconPen& p) { // bell
             p.Circle(12, 9, 6.5);
             p.Polygon({{5.5, 9}, {18.5, 9}, {20.5, 18}, {3.5, 18}});
             p.RoundRect(2, 17, 22, 20, 1.5);
             p.Circle(12, 21.6, 2.2);
             p.Circle(12, 2.5, 1.6);
         }},
        {135, [](IconPen& p) { // battery
             p.RoundRect(0.5, 6, 21, 18, 1.5);
             p.Rect(2.5, 8, 19, 16, false);
             p.Rect(21, 9.5, 23.5, 14.5);
             for (double x : {4.0, 9.0, 14.0})
                 p.Rect(x, 9.5, x + 3.5, 14.5);
         }},
        {136, [](IconPen& p) { // globe
             // The ring and the wide ellipse minus a narrower one give the outline and the
             // meridian; the lines then add the axis, the equator and two parallels.
             p.Ring(12, 12, 9.7, 11.8);
             p.Ellipse(12, 12, 5.6, 11);
             p.Ellipse(12, 12, 3.8, 9.6, false);
             p.Line(12, 1, 12, 23, 1.6);
             p.Line(1, 12, 23, 12, 1.6);
             p.Line(2.8, 6.5, 21.2, 6.5, 1.4);
             p.Line(2.8, 17.5, 21.2, 17.5, 1.4);
         }},
        {137, [](IconPen& p) { // cube
             p.Polygon({{12, 1}, {22.5, 6.5}, {22.5, 17.5}, {12, 23}, {1.5, 17.5}, {1.5, 6.5}});
             p.Polyline({{1.5, 6.5}, {12, 12}, {22.5, 6.5}}, 1.3, false);
             p.Line(12, 12, 12, 23, 1.3, false);
         }},
        {138, [](IconPen& p) { // eye
             // Outer lens, then an inner lens with ink off to leave the lid outline, then the iris
             // and a pupil hole.
             p.Polygon(Lens(12, 12, 11.8, 7.5));
             p.Polygon(Lens(12, 12, 9.8, 5.6), false);
             p.Circle(12, 12, 4.6);
             p.Circle(12, 12, 1.8, false);
         }},
        {139, [](IconPen& p) { // trophy
             // The ellipse spans y -5.5 to 13.5. The ink-off rectangle from y -6 to 2 removes
             // everything above the rim, including what lies outside the design square, and leaves
             // the bowl.
             p.Ellipse(12, 4, 7, 9.5);
             p.Rect(0, -6, 24, 2, false);
             p.Arc(5.2, 7, 2.2, 3.8, 90, 270);
             p.Arc(18.8, 7, 2.2, 3.8, 270, 90);
             p.Rect(10.8, 12.5, 13.2, 18.5);
             p.RoundRect(7, 18, 17, 20.8, 1);
             p.RoundRect(4.5, 20.8, 19.5, 23.8, 1);
         }},
        {140, [](IconPen& p) { // speed gauge
             // An open arc for the dial, a needle toward the upper right and a hub over their
             // junction.
             p.Arc(12, 15, 8.2, 11.2, 150, 30);
             p.Line(12, 15, 17.5, 7, 2.4);
             p.Circle(12, 15, 2.6);
         }},
        {141, [](IconPen& p) { // bar chart
             p.Polyline({{2, 1}, {2, 22}, {23, 22}}, 2);
             p.Rect(5.5, 13, 9.5, 20);
             p.Rect(11.5, 8, 15.5, 20);
             p.Rect(17.5, 3, 21.5, 20);
         }},
        {142, [](IconPen& p) { // power
             // The arc leaves a gap at the top, and the line stands in that gap.
             p.Arc(12, 13, 7.5, 10.5, 300, 240);
             p.Line(12, 2, 12, 12, 3);
         }},
        {143, [](IconPen& p) { // plus
             p.Circle(12, 12, 11.5);
             p.Rect(10.5, 5, 13.5, 19, false);
             p.Rect(5, 10.5, 19, 13.5, false);
         }},
        {144, [](IconPen& p) { // minus
             p.Circle(12, 12, 11.5);
             p.Rect(5, 10.5, 19, 13.5, false);
         }},
        {145, [](IconPen& p) { // folder
             p.Polygon({{1, 4}, {9, 4}, {11, 6.5}, {23, 6.5}, {23, 21}, {1, 21}});
             p.Line(1, 9.5, 23, 9.5, 1.3, false);
         }},
        {146, [](IconPen& p) { // letter
             p.Rect(1, 5, 23, 19);
             p.Rect(2.5, 6.5, 21.5, 17.5, false);
             p.Polyline({{2.5, 6.5}, {12, 13.5}, {21.5, 6.5}}, 1.8);
         }},
    };
    return drawings;
}

} // namespace

const std::vector<int>& PictureCodes()
{
    // Collected once from the table's keys. Map order makes the list ascending: 1 to 31, then 128
    // to 146.
    static const std::vector<int> codes = [] {
        std::vector<int> out;
        for (const auto& entry : Drawings())
            out.push_back(entry.first);
        return out;
    }();
    return codes;
}

PropGlyph PictureGlyph(int code)
{
    const auto found = Drawings().find(code);
    // An unknown code throws std::out_of_range naming the code instead of giving an empty glyph.
    if (found == Drawings().end())
        throw std::out_of_range("no picture glyph for code " + std::to_string(code));

    // Every picture gets the same above, below and width values, and Rows() then sizes both the
    // canvas and the pixel array.
    PropGlyph glyph;
    glyph.above = kPictureAbove;
    glyph.below = kPictureBelow;
    glyph.width = kPictureWidth;
    ShapeCanvas canvas(glyph.width, glyph.Rows(), kSamples);
    IconPen pen(canvas);
    // Runs the drawing, whose shapes build up on the canvas in call order.
    found->second(pen);

    // Row-major, with width × Rows() values. The width is widened to size_t before multiplying,
    // and every value is overwritten below.
    glyph.pixels.assign(std::size_t(glyph.width) * glyph.Rows(), 0);
    for (int r = 0; r < glyph.Rows(); ++r) {
        // The shade depends only on the row, passed as its offset from above (negative for rows 0
        // to above - 1). It is worked out once per row and combined with each pixel's coverage.
        const double shade = GlyphRowShade(r - glyph.above, glyph.above);
        for (int c = 0; c < glyph.width; ++c)
            glyph.pixels[std::size_t(r) * glyph.width + c] = GlyphInk(canvas.Coverage(c, r), shade);
    }
    return glyph;
}

} // namespace packgen
