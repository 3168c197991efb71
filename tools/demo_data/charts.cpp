/*
 * Draws a chart picture that holds no data. It has centred titles from the subject, a plot frame
 * with unnumbered grid lines, a category axis for 0 to kMostBuffers buffers, a legend of every
 * chip in kChips in its row colour, and a notice box saying no values are shown. Line and Box wrap
 * the canvas's distance-based Shape calls. Later calls paint over earlier ones, so the notice
 * lands on top of the grid.
 */
#include "charts.h"

#include "cells.h"

#include <algorithm>
#include <string>

namespace demo_data {
namespace {

using art::Align;
using art::Canvas;
using art::FromHex;
using art::Rgb;

// The plot's frame; the legend stands to its right.
constexpr double kPlotLeft = 66, kPlotRight = 372, kPlotTop = 108, kPlotBottom = 326;
constexpr double kLegendLeft = 390;
constexpr int kGridLines = 5;

const Rgb kInk = FromHex(0x2E3B52);
const Rgb kGrid = FromHex(0xE1E7F0);

void Line(Canvas& c, double x0, double y0, double x1, double y1, double width, const Rgb& colour)
{
    // The area handed to Shape is the segment's bounding box grown by its width and a margin of
    // one or two pixels, so thick ends are not cut off.
    c.Shape([&](double x, double y) { return art::SegmentDistance(x, y, x0, y0, x1, y1, width); },
            static_cast<int>(std::min(x0, x1) - width) - 1, static_cast<int>(std::min(y0, y1) - width) - 1,
            static_cast<int>(std::max(x0, x1) + width) + 2, static_cast<int>(std::max(y0, y1) + width) + 2, colour);
}

void Box(Canvas& c, double left, double top, double right, double bottom, double radius, const Rgb& fill, const Rgb& edge)
{
    // The edge goes first and one unit wider, then the fill covers all of it but a one-pixel rim;
    // both passes scan the whole canvas.
    c.Shape([&](double x, double y) { return art::RoundedRectDistance(x, y, left, top, right, bottom, radius) - 1; }, 0, 0,
            c.Width(), c.Height(), edge);
    c.Shape([&](double x, double y) { return art::RoundedRectDistance(x, y, left, top, right, bottom, radius); }, 0, 0,
            c.Width(), c.Height(), fill);
}

} // namespace

Canvas DrawChart(const art::FontSet& f, const ChartSubject& s)
{
    Canvas c(kChartWidth, kChartHeight);
    c.Fill([](double, double) { return FromHex(0xFFFFFF); });
    const double cx = kChartWidth / 2.0;
    art::PaintText(c, f.bold, s.test, 17, cx, 28, Align::Centre, kInk);
    art::PaintText(c, f.bold, s.board, 14, cx, 48, Align::Centre, kInk);
    art::PaintText(c, f.regular, "Vireo with Ambiolux 3D vs. Competitors, Pentium II 266 MMX", 12, cx, 68, Align::Centre, kInk);

    // Value axis: grid lines without numbers, since there are no values.
    for (int i = 1; i <= kGridLines; ++i) {
        // Evenly spaced from the bottom: with a 218-pixel plot, i = 1 lies at 282.4 and i =
        // kGridLines at the top, 108.
        const double y = kPlotBottom - (kPlotBottom - kPlotTop) * i / kGridLines;
        Line(c, kPlotLeft, y, kPlotRight, y, 1, kGrid);
    }
    Line(c, kPlotLeft, kPlotTop - 6, kPlotLeft, kPlotBottom, 1.6, kInk);
    Line(c, kPlotLeft, kPlotBottom, kPlotRight, kPlotBottom, 1.6, kInk);
    art::PaintText(c, f.regular, std::string(s.measure) + " (higher is better)", 12, kPlotLeft - 8, kPlotTop - 14, Align::Left, kInk);

    // Category axis: the number of 3D buffers playing.
    const double slot = (kPlotRight - kPlotLeft) / (kMostBuffers + 1);
    for (int n = 0; n <= kMostBuffers; ++n) {
        // Each category sits in the middle of its slot: slot = 306 / 5 = 61.2, so n = 0 is at 96.6
        // and n = 4 at 341.4.
        const double x = kPlotLeft + slot * (n + 0.5);
        Line(c, x, kPlotBottom, x, kPlotBottom + 5, 1.2, kInk);
        art::PaintText(c, f.bold, std::to_string(n), 12, x, kPlotBottom + 20, Align::Centre, kInk);
    }
    art::PaintText(c, f.regular, "3D buffers playing", 12, (kPlotLeft + kPlotRight) / 2, kPlotBottom + 40, Align::Centre, kInk);

    // The chips the chart would compare.
    art::PaintText(c, f.bold, "Chips", 12, kLegendLeft, kPlotTop + 4, Align::Left, kInk);
    for (std::size_t i = 0; i < kChips.size(); ++i) {
        // Legend rows are 24 pixels apart, each with a 14 x 10 swatch ending one pixel below the
        // label's y.
        const double y = kPlotTop + 26 + 24.0 * static_cast<double>(i);
        Box(c, kLegendLeft, y - 9, kLegendLeft + 14, y + 1, 2, FromHex(kChips[i].colour), FromHex(kChips[i].colour));
        art::PaintText(c, f.regular, kChips[i].name, 11, kLegendLeft + 20, y, Align::Left, kInk);
    }

    // The notice in the middle of the empty plot.
    const double px = (kPlotLeft + kPlotRight) / 2, py = (kPlotTop + kPlotBottom) / 2;
    // A 236 x 68 box centred on the plot, at (219, 217).
    Box(c, px - 118, py - 34, px + 118, py + 34, 8, FromHex(0xFFF6DA), FromHex(0xD9A92E));
    art::PaintText(c, f.bold, "Illustration", 17, px, py - 6, Align::Centre, kInk);
    art::PaintText(c, f.regular, "No measured values are shown", 12.5, px, py + 16, Align::Centre, kInk);

    art::PaintText(c, f.regular, "Drawn for this package: the axes, subjects and labels of a chart, without results.", 11, cx,
                   kChartHeight - 16, Align::Centre, FromHex(0x56657D));
    return c;
}

} // namespace demo_data
