#include "button_pictures.h"

#include "motifs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The grey of a button's face, into which the game pictures fade.
const Rgb kFace = FromHex(0xC0C0C0);

double Smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void Glow(Canvas& c, double cx, double cy, double radius, const Rgb& colour, double amount)
{
    for (int y = std::max(0, static_cast<int>(cy - radius)); y < std::min(c.Height(), static_cast<int>(cy + radius) + 1); ++y) {
        for (int x = std::max(0, static_cast<int>(cx - radius)); x < std::min(c.Width(), static_cast<int>(cx + radius) + 1); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d < 1)
                c.AddLight(x, y, colour, amount * (1 - d) * (1 - d));
        }
    }
}

// Text with a soft dark shadow, for titles over pictures.
void ShadowedText(Canvas& c, const Font& font, const std::string& text, double size, double cx, double baseline,
                  const Rgb& colour, double tracking = 0)
{
    Mask m(c.Width(), c.Height());
    const double width = font.Width(text, size, tracking);
    font.Draw(m, text, size, std::round(cx - width / 2), baseline, tracking);
    c.Paint(m.Shifted(1, 2).Blurred(1), 0, 0, FromHex(0x000000), 0.75);
    c.Paint(m, 0, 0, colour);
}

// The bottom rows blend into the button's face, so that its caption reads
// wherever the button draws it.
void FadeIntoFace(Canvas& c, double from)
{
    for (int y = static_cast<int>(from); y < c.Height(); ++y) {
        const double t = Smooth(from, c.Height() - 4, y + 0.5);
        for (int x = 0; x < c.Width(); ++x)
            c.Blend(x, y, kFace, t);
    }
}

} // namespace

ButtonView ViewThroughButton(int buttonWidth, int buttonHeight, int pictureWidth, int pictureHeight)
{
    // The toolkit's own figures: the frame the button keeps, and the line
    // its caption takes in the windows' font.
    constexpr int kFrame = 3, kCaptionLine = 19, kCaptionDescent = 4;
    const int insideWidth = buttonWidth - 2 * kFrame, insideHeight = buttonHeight - 2 * kFrame;
    const int above = std::max(0, insideHeight - kCaptionLine);
    ButtonView v{};
    v.pictureX = kFrame + (insideWidth - pictureWidth) / 2;
    v.pictureY = kFrame + (above - pictureHeight) / 2;
    v.left = std::clamp(kFrame - v.pictureX, 0, pictureWidth);
    v.top = std::clamp(kFrame - v.pictureY, 0, pictureHeight);
    v.right = std::clamp(kFrame + insideWidth - v.pictureX, v.left, pictureWidth);
    v.bottom = std::clamp(kFrame + insideHeight - v.pictureY, v.top, pictureHeight);
    v.captionBaseline = kFrame + insideHeight - kCaptionDescent - v.pictureY;
    return v;
}

// ---- The 3D listening demonstration ------------------------------------------

namespace {

// Where the listener stands and the path the sources circle on. The button
// shows x 59..581 and y 105..395 of the picture (ViewThroughButton).
constexpr double kCentreX = 321, kCentreY = 280;
constexpr double kOrbitX = 200, kOrbitY = 62;

struct Circling {
    double angle; // on the orbit, radians, y down
    std::uint32_t colour;
};

} // namespace

Canvas DrawDemo4Play(const FontSet& f, Lettering lettering)
{
    Canvas c(kDemo4PlayWidth, kDemo4PlayHeight);
    c.Fill([](double, double y) { return Mix(FromHex(0xF6F9FF), FromHex(0xCFDDF1), Smooth(60, 460, y)); });
    Glow(c, kCentreX, kCentreY, 260, FromHex(0xFFFFFF), 0.5);

    // Rings on the floor around the listener: the room's depth.
    for (int i = 1; i <= 5; ++i) {
        const double rx = 62.0 * i;
        c.Shape([&](double x, double y) { return std::fabs(EllipseDistance(x, y, kCentreX, kCentreY + 8, rx, rx * 0.29)) - 0.7; },
                0, 0, c.Width(), c.Height(), FromHex(0x9DB4D6), 0.55 - 0.08 * i);
    }
    DrawDashedEllipse(c, kCentreX, kCentreY, kOrbitX, kOrbitY, 56, 2.2, FromHex(0x5D77A3), 0.8);

    const Circling sources[] = {
        {kPi * 1.5, 0x2D7FF9},  // behind
        {kPi * 0.95, 0xE0409A}, // left, coming forward
        {kPi * 0.2, 0x2EB872},  // right front
        {kPi * 1.93, 0xFF9F1C}, // right, going back
    };
    // Nearer sources (lower on the picture) are larger; draw the far ones
    // first.
    std::vector<Circling> order(std::begin(sources), std::end(sources));
    std::sort(order.begin(), order.end(), [](const Circling& a, const Circling& b) { return std::sin(a.angle) < std::sin(b.angle); });

    const ListenerColours listener{FromHex(0x1B2F5C), FromHex(0xF1C7A1), FromHex(0x4A3426), FromHex(0x3E6FB8)};
    bool listenerDrawn = false;
    for (const Circling& s : order) {
        const double sx = kCentreX + kOrbitX * std::cos(s.angle), sy = kCentreY + kOrbitY * std::sin(s.angle);
        if (!listenerDrawn && sy > kCentreY) {
            DrawListenerFromAbove(c, kCentreX, kCentreY - 6, 46, listener);
            listenerDrawn = true;
        }
        const double depth = (std::sin(s.angle) + 1) / 2; // 0 far, 1 near
        const double radius = 11 + 7 * depth;
        const Rgb colour = FromHex(s.colour);
        // A trail along the orbit behind the source: the sources circle
        // counter-clockwise as seen from above.
        for (int k = 1; k <= 14; ++k) {
            const double a = s.angle + 0.045 * k;
            const double tx = kCentreX + kOrbitX * std::cos(a), ty = kCentreY + kOrbitY * std::sin(a);
            const double r = radius * (0.62 - 0.03 * k);
            c.Shape([&](double x, double y) { return CircleDistance(x, y, tx, ty, r); }, static_cast<int>(tx - r) - 1,
                    static_cast<int>(ty - r) - 1, static_cast<int>(tx + r) + 2, static_cast<int>(ty + r) + 2, colour,
                    0.32 * (1 - k / 15.0));
        }
        const double towards = std::atan2(kCentreY - sy, kCentreX - sx);
        DrawWaveArcs(c, sx, sy, towards, radius + 7, 7, depth < 0.3 ? 2 : 3, 2.2, colour, 0.85);
        Glow(c, sx, sy, radius * 2.6, colour, 0.25);
        DrawSource(c, sx, sy, radius, colour, FromHex(0x1B2F5C));
    }
    if (!listenerDrawn)
        DrawListenerFromAbove(c, kCentreX, kCentreY - 6, 46, listener);
    if (lettering == Lettering::LeftOut)
        return c;

    const Rgb ink = FromHex(0x1B2F5C);
    ShadowedText(c, f.bold, "3D LISTENING", 36, kCentreX, 150, FromHex(0x1E4FA0), 2);
    PaintText(c, f.boldItalic, "Sounds in a 3D World", 17, kCentreX, 175, Align::Centre, ink);
    PaintText(c, f.regular, "Illustration, not a screenshot", 11, kCentreX, 194, Align::Centre, FromHex(0x4E6288));

    // The plate the caption stands on, centred under it with room to spare
    // beside "<Click to Play Demo>" (about 160 pixels wide) and above its
    // letters. The caption's baseline lies 4 rows above the last row shown,
    // so the plate ends where the baseline does and its frame, smoothing
    // included, keeps off the last two rows (the focus rectangle's dots run
    // along the last but one); the tail of the "y" and the underline reach
    // past the white onto the frame and the floor, both light enough for
    // black.
    const ButtonView view = ViewThroughButton(kDemo4ButtonWidth, kDemo4ButtonHeight, kDemo4PlayWidth, kDemo4PlayHeight);
    constexpr double kHalfWidth = 118, kAboveBaseline = 18, kRadius = 8, kFrame = 1.2, kSmoothing = 0.5, kClear = 2;
    const double cx = (view.left + view.right) / 2.0;
    const double left = cx - kHalfWidth, right = cx + kHalfWidth;
    const double top = view.captionBaseline - kAboveBaseline, bottom = view.bottom - kClear - kFrame - kSmoothing;
    const int areaTop = static_cast<int>(top) - 4, areaBottom = static_cast<int>(bottom) + 4;
    c.Shape([&](double x, double y) { return RoundedRectDistance(x, y, left, top, right, bottom, kRadius) - kFrame; }, 0, areaTop,
            c.Width(), areaBottom, FromHex(0x7F97BF), 0.9);
    c.Shape([&](double x, double y) { return RoundedRectDistance(x, y, left, top, right, bottom, kRadius); }, 0, areaTop, c.Width(),
            areaBottom, FromHex(0xFFFFFF), 0.95);
    return c;
}

// ---- The game demos -------------------------------------------------------------

namespace {

// A ridge of hills: the polygon under the line through the given heights,
// evenly spaced across the width.
void Ridge(Canvas& c, const std::vector<double>& heights, const Rgb& colour)
{
    std::vector<double> pts;
    const double step = static_cast<double>(c.Width()) / static_cast<double>(heights.size() - 1);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        pts.push_back(static_cast<double>(i) * step);
        pts.push_back(heights[i]);
    }
    pts.insert(pts.end(), {static_cast<double>(c.Width()) + 2, static_cast<double>(c.Height()) + 2, -2.0,
                           static_cast<double>(c.Height()) + 2});
    c.Shape([&](double x, double y) { return PolygonDistance(x, y, pts); }, 0, 0, c.Width(), c.Height(), colour);
}

void FullRings(Canvas& c, double cx, double cy, double r0, double step, int count, const Rgb& colour, double opacity)
{
    for (int i = 0; i < count; ++i) {
        const double r = r0 + step * i;
        c.Shape([&](double x, double y) { return RingDistance(x, y, cx, cy, r, 1.6); }, static_cast<int>(cx - r) - 3,
                static_cast<int>(cy - r) - 3, static_cast<int>(cx + r) + 4, static_cast<int>(cy + r) + 4, colour,
                opacity * (1 - static_cast<double>(i) / count));
    }
}

struct CardText {
    const char* title;
    const char* subtitle;
    std::uint32_t maker, titleColour, subtitleColour, note;
};

// The words of a game's title card: the maker, the title and a line under
// it at the top; at the bottom, above the fade into the button's face, the
// note that this is an illustration.
void CardTitles(Canvas& c, const FontSet& f, const CardText& t, Lettering lettering)
{
    const double cx = c.Width() / 2.0, bottom = c.Height();
    if (lettering == Lettering::LeftOut) {
        FadeIntoFace(c, bottom - 20);
        return;
    }
    PaintText(c, f.bold, "HARROWGATE", 10, cx, 22, Align::Centre, FromHex(t.maker), 1.0, 3);
    ShadowedText(c, f.boldItalic, t.title, 29, cx, 54, FromHex(t.titleColour));
    PaintText(c, f.bold, t.subtitle, 13, cx, 74, Align::Centre, FromHex(t.subtitleColour));
    PaintText(c, f.regular, "Illustration, not a game screenshot", 10, cx, bottom - 26, Align::Centre, FromHex(t.note));
    FadeIntoFace(c, bottom - 20);
}

} // namespace

Canvas DrawDemo5Play1(const FontSet& f, Lettering lettering)
{
    Canvas c(kDemo5Play1Width, kDemo5Play1Height);
    c.Fill([](double, double y) {
        return y < 90 ? Mix(FromHex(0x140B33), FromHex(0x3A1F63), Smooth(0, 90, y)) : Mix(FromHex(0x3A1F63), FromHex(0x6B3A7A), Smooth(90, 140, y));
    });
    Glow(c, 236, 98, 70, FromHex(0xC9A8FF), 0.5);
    c.Shape([](double x, double y) { return CircleDistance(x, y, 236, 98, 14); }, 200, 60, 270, 130, FromHex(0xF3E9FF));
    Ridge(c, {128, 112, 118, 101, 109, 96, 114, 104, 121, 110, 126}, FromHex(0x2B1C4E));
    // A sound source on the near ridge, heard across the valley.
    FullRings(c, 86, 134, 10, 9, 6, FromHex(0xFFC46B), 0.75);
    Ridge(c, {150, 141, 134, 138, 146, 140, 150, 144, 152, 147, 155}, FromHex(0x120B22));
    DrawSource(c, 86, 134, 5, FromHex(0xFFB347), FromHex(0x120B22));

    CardTitles(c, f, {"Orrin Rezezi", "Game Demo with 3D Audio", 0xC9B8FF, 0xFFE3A3, 0xEDE4FF, 0xD8CEF2}, lettering);
    return c;
}

Canvas DrawDemo5Play2(const FontSet& f, Lettering lettering)
{
    Canvas c(kDemo5Play2Width, kDemo5Play2Height);
    const double cx = kDemo5Play2Width / 2.0;
    constexpr double kHorizon = 128;
    c.Fill([&](double, double y) {
        if (y < kHorizon)
            return y < 80 ? Mix(FromHex(0x2A0A12), FromHex(0x7A2418), Smooth(0, 80, y))
                          : Mix(FromHex(0x7A2418), FromHex(0xE27A2C), Smooth(80, kHorizon, y));
        return Mix(FromHex(0x3B1410), FromHex(0x160707), Smooth(kHorizon, 180, y));
    });
    Glow(c, cx, kHorizon, 110, FromHex(0xFFB45A), 0.45);
    c.Shape([&](double x, double y) { return std::max(CircleDistance(x, y, cx, kHorizon, 30), y - kHorizon); }, 100, 90, 200,
            static_cast<int>(kHorizon) + 1, FromHex(0xFFD27A));
    // The sun's reflection on the water: short glints that thin out towards
    // the viewer's edges.
    for (int row = 0; row < 9; ++row) {
        const double y = kHorizon + 5 + row * 5.0;
        const double half = 30 - row * 2.2;
        c.Shape([&](double x, double py) { return SegmentDistance(x, py, cx - half, y, cx + half, y, 1.6); }, 0,
                static_cast<int>(y) - 3, c.Width(), static_cast<int>(y) + 4, FromHex(0xFFC06A), 0.7 - row * 0.06);
    }
    // Sound spreading out both ways from the sun.
    DrawWaveArcs(c, cx, kHorizon - 10, kPi, 44, 12, 4, 2.0, FromHex(0xFFE2B0), 0.7);
    DrawWaveArcs(c, cx, kHorizon - 10, 0, 44, 12, 4, 2.0, FromHex(0xFFE2B0), 0.7);

    CardTitles(c, f, {"Game Demo 2", "with 3D Audio", 0xFFD7B0, 0xFFF0D2, 0xFFE4C8, 0xF2CDB5}, lettering);
    return c;
}

} // namespace art
