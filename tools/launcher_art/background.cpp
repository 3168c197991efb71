/*
 * Paints the main window's start picture in layers on one 640 x 480 canvas, in the order
 * DrawMainBackground calls them: sky and floor gradients, stars, two glows, sound waves, the floor
 * grid, the listener's head, three sound sources and the wordmarks. Glows and waves add light, and
 * the other layers are painted over what lies below, so later layers cover earlier ones. kHorizon
 * divides sky from floor for the gradients, glows, waves and grid, and kEarX, kEarY centre both
 * the waves and the drawn ear.
 */
#include "background.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {
namespace {

constexpr int kW = kBackgroundWidth;
constexpr int kH = kBackgroundHeight;

// The horizon: night sky above, a pale floor below on which the window's
// labels (black text) stand.
constexpr double kHorizon = 367;

// The listener's ear: the centre of the sound waves.
constexpr double kEarX = 33, kEarY = 224;

// A colour at a position along one axis. Gradient finds the right pair only if a list's `at`
// values rise.
struct Stop {
    double at;
    std::uint32_t colour;
};

// Interpolates linearly between the two stops around v and stays flat beyond the ends. For the sky
// at y = 185, the pair is 120 and 250, so t = 65 / 130 = 0.5 and the colour lies halfway between
// 0x091B46 and 0x10357A.
Rgb Gradient(const std::vector<Stop>& stops, double v)
{
    if (v <= stops.front().at)
        return FromHex(stops.front().colour);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // Two stops at the same position make a hard step without dividing by zero, because a v
        // equal to that position already returns at the earlier stop.
        if (v <= stops[i].at) {
            const double t = (v - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return Mix(FromHex(stops[i - 1].colour), FromHex(stops[i].colour), t);
        }
    }
    return FromHex(stops.back().colour);
}

double Smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void SkyAndFloor(Canvas& c)
{
    // The sky brightens sharply over its last rows (330 to 367) into a pale haze at the horizon.
    // The floor's stops start at kHorizon and end at the bottom row.
    const std::vector<Stop> sky = {{0, 0x040B20}, {120, 0x091B46}, {250, 0x10357A}, {330, 0x235DAA}, {358, 0x4F93D8}, {kHorizon, 0xCFEBFF}};
    const std::vector<Stop> floor = {{kHorizon, 0xF2F8FF}, {395, 0xDDE9F7}, {480, 0xBFD2EA}};
    c.Fill([&](double x, double y) {
        (void)x;
        return y < kHorizon ? Gradient(sky, y) : Gradient(floor, y);
    });
}

// Adds light that falls off with the square of the distance: the full amount at the centre, zero
// at radius. Rows whose centre lies at or below yLimit get none, so by default a glow stops at the
// horizon and leaves the floor under the labels untouched.
void Glow(Canvas& c, double cx, double cy, double radius, const Rgb& colour, double amount, double yLimit = kHorizon)
{
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (y + 0.5 >= yLimit)
                continue;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d < 1)
                c.AddLight(x, y, colour, amount * (1 - d) * (1 - d));
        }
    }
}

// Sound waves closing in on the listener's ear, fading with distance.
void Waves(Canvas& c)
{
    const Rgb near = FromHex(0x6BE3FF), far = FromHex(0x9A82FF);
    // The rings run from radius 50 to 50 + 23.5 * 23 = 590.5. Their colour moves from near to far,
    // and their strength drops from 0.55 to 0.11.
    constexpr int kRings = 24;
    for (int k = 0; k < kRings; ++k) {
        const double r = 50 + 23.5 * k;
        const double t = static_cast<double>(k) / (kRings - 1);
        const Rgb colour = Mix(near, far, t);
        const double strength = 0.55 * (1 - 0.8 * t);
        // The box leaves room for the rings' 6-pixel halo and stops at the horizon. Its left edge
        // is always 0, because the ear lies 33 pixels in and even the smallest ring is wider than
        // that.
        const int top = std::max(0, static_cast<int>(kEarY - r - 6));
        const int bottom = std::min(static_cast<int>(kHorizon), static_cast<int>(kEarY + r + 6));
        const int right = std::min(kW, static_cast<int>(kEarX + r + 6));
        for (int y = top; y < bottom; ++y) {
            // The waves sink into the horizon's haze.
            const double haze = 1 - Smooth(kHorizon - 40, kHorizon, y + 0.5);
            for (int x = 0; x < right; ++x) {
                // d is the distance from the ring's circle. Pixels more than 6 away are skipped.
                const double d = std::fabs(std::hypot(x + 0.5 - kEarX, y + 0.5 - kEarY) - r);
                if (d > 6)
                    continue;
                const double line = Coverage(d - 0.75);
                // A Gaussian halo around the line. Taking the larger of the two, not their sum,
                // keeps the line's core at its own strength.
                const double halo = std::exp(-d * d / 8) * 0.35;
                c.AddLight(x, y, colour, haze * strength * std::max(line, halo));
            }
        }
    }
}

// A perspective grid on the floor. Lines fade where they crowd together
// towards the horizon, before they could form patterns.
void FloorGrid(Canvas& c)
{
    const Rgb line = FromHex(0x5E88C6);
    // The lines start at the vanishing point (283, kHorizon) and meet the bottom row 70 pixels
    // apart. The floor is 480 - 367 = 113 rows deep.
    const double vx = 283, spacing = 70;
    const double depth = kH - kHorizon;
    constexpr double kStrength = 0.32;
    for (int i = -30; i <= 30; ++i) {
        const double bx = vx + i * spacing;
        // Lines far to the side run flat, and crowd sooner.
        const double steep = depth / std::hypot(bx - vx, depth);
        for (int y = static_cast<int>(kHorizon); y < kH; ++y) {
            const double yc = y + 0.5;
            const double gap = spacing * (yc - kHorizon) / depth * steep; // across to the next line
            // A line is invisible where its neighbours are under 3 pixels apart and at full
            // strength from 10. For the centre line that is about 4.8 and 16.1 rows below the
            // horizon; the outermost lines stay faint even at the bottom, with a gap of about 3.8.
            const double alpha = kStrength * Smooth(3, 10, gap);
            if (alpha <= 0)
                continue;
            for (int x = 0; x < kW; ++x) {
                const double d = SegmentDistance(x + 0.5, yc, vx, kHorizon, bx, kH, 1.0);
                if (d < 1)
                    c.Blend(x, y, line, alpha * Coverage(d));
            }
        }
    }
    // The cross lines crowd towards the horizon as 1 / (j + 0.6). Row 1 falls exactly on the
    // bottom (367 + 180.8 / 1.6 = 480) and is skipped; row 2 sits near 436.5.
    auto rowOf = [&](int j) { return kHorizon + depth * 1.6 / (j + 0.6); };
    for (int j = 1; j < 40; ++j) {
        const double y = rowOf(j);
        const double gap = y - rowOf(j + 1);
        // The same 3-pixel cut-off as for the long lines, measured here as the vertical gap to the
        // next row.
        if (y >= kH || gap < 3)
            continue;
        for (int py = static_cast<int>(y) - 2; py <= static_cast<int>(y) + 2; ++py)
            for (int x = 0; x < kW; ++x)
                c.Blend(x, py, line, kStrength * Smooth(3, 10, gap) * Coverage(std::fabs(py + 0.5 - y) - 0.5));
    }
}

// Faint stars high in the sky.
void Stars(Canvas& c)
{
    // A fixed seed and a linear congruential step give the same stars on every run. Changing the
    // number or order of next() calls moves every star after it.
    std::uint32_t seed = 0x5EED1234u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1).
        return (seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < 140; ++i) {
        const double x = next() * kW, y = next() * 300;
        // Brightness runs from 0.15 to 0.70. The product of two draws makes dim stars more common
        // than bright ones.
        const double bright = 0.15 + 0.55 * next() * next();
        const double size = 0.6 + 0.8 * next();
        // Stars keep full strength above row 120 and fade to nothing at row 300, the lowest a star
        // can be.
        const double fade = 1 - Smooth(120, 300, y);
        c.Shape([&](double px, double py) { return CircleDistance(px, py, x, y, size); }, static_cast<int>(x) - 3,
                static_cast<int>(y) - 3, static_cast<int>(x) + 4, static_cast<int>(y) + 4, FromHex(0xDDEEFF), bright * fade);
    }
}

// A listener seen from the side, facing the menu, lit from the right.
void ListenerHead(Canvas& c)
{
    // Profile outline, in a box of 82 x 112 units facing right.
    const double profile[] = {10, 40, 12, 25, 20, 12, 32, 4,  46, 1,  58, 5,  67, 14, 72, 26, 74, 37, 75, 45,
                              73, 51, 77, 58, 82, 66, 78, 69, 76, 72, 79, 76, 76, 79, 78, 82, 75, 86, 77, 91,
                              73, 96, 62, 98, 60, 120, 22, 120, 22, 97, 14, 80, 9, 62,  8,  50};
    // Scaled by 0.8 and placed at (3, 180), the 28 outline points span rows about 181 to 276 and
    // columns up to about 69, inside the 90-column loop.
    const double scale = 0.8, ox = 3, oy = 180;
    std::vector<double> pts;
    for (std::size_t i = 0; i < std::size(profile); i += 2) {
        pts.push_back(ox + profile[i] * scale);
        pts.push_back(oy + profile[i + 1] * scale);
    }
    // The body is the same outline moved 1.6 pixels left. Blended after the rim, it covers all but
    // a thin bright edge on the right, the lit side.
    std::vector<double> shifted = pts;
    for (std::size_t i = 0; i < shifted.size(); i += 2)
        shifted[i] -= 1.6;

    const int top = static_cast<int>(oy) - 2, bottom = static_cast<int>(oy + 120 * scale) + 2;
    const Rgb rim = FromHex(0x8FEFFF), skin = FromHex(0x0A1A3E), shade = FromHex(0x03091C);
    for (int y = top; y < bottom; ++y) {
        // The neck dissolves into the dark below the head.
        const double fade = 1 - Smooth(oy + 86, oy + 96, y + 0.5);
        for (int x = 0; x < 90; ++x) {
            const double rimCover = Coverage(PolygonDistance(x + 0.5, y + 0.5, pts));
            const double bodyCover = Coverage(PolygonDistance(x + 0.5, y + 0.5, shifted));
            c.Blend(x, y, rim, fade * rimCover);
            // The body shades from dark at the back of the head (left) to the skin colour at the
            // face (right).
            const double t = std::clamp((x - ox) / (82 * scale), 0.0, 1.0);
            c.Blend(x, y, Mix(shade, skin, t), fade * bodyCover);
        }
    }
    // The ear, catching the light of the waves.
    c.Shape([&](double x, double y) { return ArcDistance(x, y, kEarX, kEarY, 5.5, 1.6, -1.9, 1.9); }, 20, 210, 50, 240,
            rim, 0.9);
    // Both arcs are centred on the waves' centre, so the rings close in on the ear. The box 20..50
    // by 210..240 encloses both.
    c.Shape([&](double x, double y) { return ArcDistance(x, y, kEarX + 0.5, kEarY, 2.5, 1.2, -1.6, 1.6); }, 20, 210, 50, 240,
            rim, 0.6);
}

// A sound source: a glowing ball with its own small wave fronts.
void Source(Canvas& c, double cx, double cy, const Rgb& colour)
{
    // A yLimit of kH lets a source's glow reach every row instead of stopping at the horizon.
    Glow(c, cx, cy, 26, colour, 0.55, kH);
    for (int k = 1; k <= 3; ++k) {
        // Three rings at radii 14.5, 21 and 27.5, with opacity 0.45, 0.225 and 0.15.
        const double r = 8 + 6.5 * k;
        c.Shape([&](double x, double y) { return RingDistance(x, y, cx, cy, r, 1.0); }, static_cast<int>(cx - r) - 2,
                static_cast<int>(cy - r) - 2, static_cast<int>(cx + r) + 3, static_cast<int>(cy + r) + 3, colour,
                0.45 / k);
    }
    // The ball is the source colour mixed 35% towards white. The smaller white disc up and to the
    // left of its centre is its highlight.
    c.Shape([&](double x, double y) { return CircleDistance(x, y, cx, cy, 5.5); }, static_cast<int>(cx) - 8,
            static_cast<int>(cy) - 8, static_cast<int>(cx) + 9, static_cast<int>(cy) + 9, Mix(colour, FromHex(0xFFFFFF), 0.35));
    c.Shape([&](double x, double y) { return CircleDistance(x, y, cx - 1.6, cy - 1.8, 2.2); }, static_cast<int>(cx) - 8,
            static_cast<int>(cy) - 8, static_cast<int>(cx) + 9, static_cast<int>(cy) + 9, FromHex(0xFFFFFF), 0.85);
}

Mask TextMask(const Font& font, const std::string& text, double size, double x, double baseline, double tracking = 0,
              double slant = 0)
{
    // The mask covers the whole canvas, so text is drawn at picture coordinates and callers paint
    // it at offset 0, 0.
    Mask m(kW, kH);
    font.Draw(m, text, size, x, baseline, tracking, slant);
    return m;
}

void Wordmarks(Canvas& c, const FontSet& f)
{
    // "VIREO": chrome letters with a cool glow and a drop shadow.
    const Mask vireo = TextMask(f.boldItalic, "VIREO", 40, 13, 41, 3);
    // Each word goes down in three coats: a wide blurred glow, a dark shadow shifted down and
    // right, then the letters on top.
    c.Paint(vireo.Blurred(4), 0, 0, FromHex(0x39B8FF), 0.55);
    c.Paint(vireo.Shifted(2, 2).Blurred(1), 0, 0, FromHex(0x000000), 0.7);
    // The stops at 25 and 27 lie two rows apart, giving the chrome a sharp light-to-dark band
    // across the letters.
    c.Paint(vireo, 0, 0, [](double, double y) {
        return Gradient({{11, 0xFFFFFF}, {25, 0xDDF2FF}, {27, 0x7FBFEF}, {41, 0xE8F6FF}}, y);
    });
    const std::string tagline = "PCI 3D AUDIO ACCELERATOR";
    const double size = 8.5, tracking = 1.1;
    const double width = f.bold.Width(tagline, size, tracking);
    // Centres the tagline within the 150 pixels that start at x = 16. A tagline 130 pixels wide
    // would start at 26.
    const Mask tag = TextMask(f.bold, tagline, size, 16 + (150 - width) / 2, 53, tracking);
    c.Paint(tag, 0, 0, FromHex(0x9FD2FF));

    // "Ambiolux 3D" on the right of the install button.
    const double ax = 392;
    const Mask ambio = TextMask(f.bold, "Ambiolux", 23, ax, 33, 0.3);
    const double aw = f.bold.Width("Ambiolux", 23, 0.3);
    const Mask three = TextMask(f.boldItalic, "3D", 23, ax + aw + 5, 33);
    c.Paint(ambio.Blurred(3), 0, 0, FromHex(0x8D6BFF), 0.5);
    c.Paint(ambio.Shifted(1, 2).Blurred(1), 0, 0, FromHex(0x000000), 0.6);
    c.Paint(ambio, 0, 0, FromHex(0xF4F7FF));
    c.Paint(three.Blurred(3), 0, 0, FromHex(0xFF9A1F), 0.6);
    c.Paint(three.Shifted(1, 2).Blurred(1), 0, 0, FromHex(0x000000), 0.6);
    c.Paint(three, 0, 0, [](double, double y) { return Gradient({{16, 0xFFE08A}, {33, 0xFF9C1A}}, y); });
    const std::string sub = "POSITIONAL AUDIO";
    const double subW = f.bold.Width(sub, 8.5, 1.6);
    // fullW spans both words, so the subline centres under "Ambiolux 3D" as a whole.
    const double fullW = aw + 5 + f.boldItalic.Width("3D", 23);
    c.Paint(TextMask(f.bold, sub, 8.5, ax + (fullW - subW) / 2, 48, 1.6), 0, 0, FromHex(0xB9A8FF));
}

} // namespace

Canvas DrawMainBackground(const FontSet& fonts)
{
    Canvas c(kW, kH);
    // Fills every pixel, so it must come before every other layer.
    SkyAndFloor(c);
    Stars(c);
    // Two broad glows: cyan around the ear, and violet at the top right behind the wordmark.
    Glow(c, kEarX + 10, kEarY, 190, FromHex(0x2FB8FF), 0.35);
    Glow(c, 470, 30, 200, FromHex(0x7A4DFF), 0.25);
    Waves(c);
    FloorGrid(c);
    // Drawn after the waves and the grid, so the head covers them.
    ListenerHead(c);
    Source(c, 528, 100, FromHex(0xFFB12E));
    Source(c, 524, 236, FromHex(0xFF4FC8));
    Source(c, 44, 104, FromHex(0x62FF9E));
    Wordmarks(c, fonts);
    return c;
}

} // namespace art
