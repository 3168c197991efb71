#include "cells.h"

#include "motifs.h"

#include <cmath>
#include <string>

namespace demo_data {
namespace {

using art::Align;
using art::Canvas;
using art::FromHex;
using art::Rgb;

constexpr double kTwoPi = 6.283185307179586;

// Layout of the 321 x 241 area: a band in the chip's colour naming the cell,
// the listener with the sources circling it, and a footer with the note.
constexpr double kBandBottom = 46;
constexpr double kFooterTop = 216;
constexpr double kListenerX = 160.5, kListenerY = 133;
constexpr double kListenerSize = 38;
constexpr double kOrbit = 66;
constexpr double kSourceRadius = 12;

const Rgb kPaper = FromHex(0xF3F6FB);
const Rgb kFooter = FromHex(0xDFE6F0);
const Rgb kInk = FromHex(0x2E3B52);
const Rgb kOrbitColour = FromHex(0x9AA9C0);

// The sources in the order they join, each in a colour of its own.
constexpr std::uint32_t kSourceColours[kMostBuffers] = {0xF28C0F, 0xD6338A, 0x1FA463, 0x2D6FE8};

const art::ListenerColours kListener{FromHex(0x2E3B52), FromHex(0xF1C7A1), FromHex(0x4A3426), FromHex(0x6C7F9E)};

std::string BuffersLine(int buffers)
{
    if (buffers == 0)
        return "No 3D buffers playing";
    return std::to_string(buffers) + (buffers == 1 ? " 3D buffer playing" : " 3D buffers playing");
}

// The paper, the band with the chip's name (or another title) and the number
// of buffers, the badge with that number, and the footer.
Canvas Frame(const art::FontSet& f, const std::string& title, int buffers, const Rgb& band)
{
    Canvas c(kCellWidth, kCellHeight);
    c.Fill([&](double, double y) { return y < kBandBottom ? band : y >= kFooterTop ? kFooter : kPaper; });
    const Rgb white = FromHex(0xFFFFFF);
    art::PaintText(c, f.bold, title, 17, 10, 21, Align::Left, white);
    art::PaintText(c, f.regular, BuffersLine(buffers), 13, 10, 38, Align::Left, white);
    const double bx = kCellWidth - 27, by = kBandBottom / 2;
    c.Shape([&](double x, double y) { return art::CircleDistance(x, y, bx, by, 16); }, static_cast<int>(bx) - 18,
            static_cast<int>(by) - 18, static_cast<int>(bx) + 19, static_cast<int>(by) + 19, white);
    art::PaintText(c, f.bold, std::to_string(buffers), 22, bx, by + 8, Align::Centre, band);
    art::PaintText(c, f.regular, "Illustration, not a captured measurement", 11.5, kCellWidth / 2.0, kFooterTop + 16.5,
                   Align::Centre, kInk);
    return c;
}

// A sound source on the orbit at angle a (radians, y down: clockwise), its
// number on it and its waves travelling towards the listener; wave is the
// waves' phase, 0..1.
void Source(Canvas& c, const art::FontSet& f, int index, double a, double wave)
{
    const double sx = kListenerX + kOrbit * std::cos(a), sy = kListenerY + kOrbit * std::sin(a);
    const Rgb colour = FromHex(kSourceColours[index]);
    const double towards = std::atan2(kListenerY - sy, kListenerX - sx);
    for (int k = 0; k < 2; ++k) {
        const double t = wave + k * 0.5; // two fronts half a period apart
        const double r = kSourceRadius + 3 + 14 * (t - std::floor(t));
        const double fade = 1 - (t - std::floor(t));
        art::DrawWaveArcs(c, sx, sy, towards, r, 0, 1, 2.0, colour, 0.9 * fade);
    }
    art::DrawSource(c, sx, sy, kSourceRadius, colour, FromHex(0x2E3B52), false);
    art::PaintText(c, f.bold, std::to_string(index + 1), 14, sx, sy + 5, Align::Centre, FromHex(0xFFFFFF));
}

// The sources, evenly spaced, turned by `turn` (0..1 of a circle), then the
// listener over their waves.
void Circling(Canvas& c, const art::FontSet& f, int buffers, double turn, double wave)
{
    art::DrawDashedEllipse(c, kListenerX, kListenerY, kOrbit, kOrbit, 40, 1.6, kOrbitColour, 1.0);
    for (int i = 0; i < buffers; ++i) {
        // The first source starts straight ahead of the listener (up).
        const double a = -kTwoPi / 4 + kTwoPi * (turn + static_cast<double>(i) / buffers);
        Source(c, f, i, a, wave);
    }
    art::DrawListenerFromAbove(c, kListenerX, kListenerY, kListenerSize, kListener);
}

void SilenceNote(Canvas& c, const art::FontSet& f)
{
    art::PaintText(c, f.regular, "Silence: no sound sources", 12, kListenerX, kBandBottom + 15, Align::Centre, kInk);
}

} // namespace

std::string CellFileName(const Chip& chip, int buffers, const char* extension)
{
    return std::string(chip.stem) + std::to_string(buffers) + extension;
}

Canvas DrawCellPicture(const art::FontSet& fonts, const Chip& chip, int buffers)
{
    Canvas c = Frame(fonts, chip.name, buffers, FromHex(chip.colour));
    // A sixteenth of a turn on from the clips' start: sources off the axes
    // look under way. The waves are half way to the listener.
    Circling(c, fonts, buffers, 1.0 / 16, 0.5);
    if (buffers == 0)
        SilenceNote(c, fonts);
    return c;
}

Canvas DrawCellClipFrame(const art::FontSet& fonts, const Chip& chip, int buffers, int frame)
{
    Canvas c = Frame(fonts, chip.name, buffers, FromHex(chip.colour));
    // Four pairs of wave fronts leave each source per turn.
    const double turn = static_cast<double>(frame) / kCircleFrames;
    Circling(c, fonts, buffers, turn, 4 * turn);
    return c;
}

Canvas DrawNoBuffersFrame(const art::FontSet& fonts, int frame)
{
    Canvas c = Frame(fonts, "Any of the five chips", 0, FromHex(0x5B6B82));
    const double phase = static_cast<double>(frame) / kCalmFrames;
    // The empty path turns slowly by two of its dashes per loop, and a ring
    // round the listener breathes once.
    constexpr int kDashes = 40;
    const double turn = 2.0 / kDashes * phase;
    for (int i = 0; i < kDashes; ++i) {
        const double a0 = kTwoPi * (i / static_cast<double>(kDashes) + turn), a1 = a0 + kTwoPi * 0.5 / kDashes;
        c.Shape([&](double x, double y) { return art::ArcDistance(x, y, kListenerX, kListenerY, kOrbit, 1.6, a0, a1); },
                static_cast<int>(kListenerX - kOrbit) - 3, static_cast<int>(kListenerY - kOrbit) - 3,
                static_cast<int>(kListenerX + kOrbit) + 4, static_cast<int>(kListenerY + kOrbit) + 4, kOrbitColour);
    }
    const double r = kListenerSize * 1.25 + 4 * std::sin(kTwoPi * phase);
    c.Shape([&](double x, double y) { return art::RingDistance(x, y, kListenerX, kListenerY, r, 1.6); },
            static_cast<int>(kListenerX - r) - 3, static_cast<int>(kListenerY - r) - 3, static_cast<int>(kListenerX + r) + 4,
            static_cast<int>(kListenerY + r) + 4, kOrbitColour);
    art::DrawListenerFromAbove(c, kListenerX, kListenerY, kListenerSize, kListener);
    SilenceNote(c, fonts);
    return c;
}

} // namespace demo_data
