#include "logo.h"

#include "shape_canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The emblem: a medallion (gold rims, a blue ring, a purple field with an
// orange star burst) crossed by a red banner that carries "ZARN" in gold
// letters with a dark outline, and the maker's name "ORLEK" beneath.
//
// Every colour is taken from the palette, and every outer edge is gold, so
// the anti-aliased rim fades into the black page along the font ramp instead
// of through colours the palette lacks. The outermost rows and columns stay
// black, so the picture shows no cut edge where it meets the page.

namespace packgen {
namespace {

constexpr int kSamples = 4;
constexpr double kPi = 3.14159265358979323846;
constexpr double kCentreX = 68.0;
constexpr double kCentreY = 62.0;

using Paint = std::function<Rgb(double x, double y)>;

// Colours per sample; a pixel is the average of its samples, matched to the
// nearest palette colour.
class PaintCanvas {
public:
    PaintCanvas(int width, int height, int samples)
        : width_(width), height_(height), samples_(samples),
          colours_(std::size_t(width) * samples * height * samples, Rgb{0, 0, 0})
    {
    }

    void Fill(const ShapeCanvas& mask, const Paint& paint)
    {
        for (int sy = 0; sy < mask.SampleHeight(); ++sy) {
            for (int sx = 0; sx < mask.SampleWidth(); ++sx) {
                if (mask.SampleInked(sx, sy))
                    colours_[std::size_t(sy) * mask.SampleWidth() + sx] = paint(mask.SampleX(sx), mask.SampleY(sy));
            }
        }
    }

    std::vector<std::uint8_t> Indices(const Palette& palette) const
    {
        std::vector<std::uint8_t> out(std::size_t(width_) * height_);
        const int sampleWidth = width_ * samples_;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                double r = 0, g = 0, b = 0;
                for (int sy = y * samples_; sy < (y + 1) * samples_; ++sy) {
                    for (int sx = x * samples_; sx < (x + 1) * samples_; ++sx) {
                        const Rgb& c = colours_[std::size_t(sy) * sampleWidth + sx];
                        r += c.r;
                        g += c.g;
                        b += c.b;
                    }
                }
                const double n = samples_ * samples_;
                out[std::size_t(y) * width_ + x] = NearestColour(palette, r / n, g / n, b / n);
            }
        }
        return out;
    }

private:
    int width_, height_, samples_;
    std::vector<Rgb> colours_;
};

ShapeCanvas NewMask()
{
    return ShapeCanvas(kLogoWidth, kLogoHeight, kSamples);
}

// The palette colour a fraction t (0 to 1) of the way from index `from` to
// index `to`.
Paint IndexGradient(const Palette& palette, int from, int to, double y0, double y1)
{
    return [&palette, from, to, y0, y1](double, double y) {
        const double t = std::clamp((y - y0) / (y1 - y0), 0.0, 1.0);
        return palette[std::size_t(std::lround(from + (to - from) * t))];
    };
}

// Gold on the font ramp, pale at y0 and deeper towards y1.
Paint GoldGradient(const Palette& palette, double y0, double y1, double low = 0.62)
{
    return [&palette, y0, y1, low](double, double y) {
        const double t = std::clamp((y - y0) / (y1 - y0), 0.0, 1.0);
        return palette[FontRampIndex(1.0 - (1.0 - low) * t)];
    };
}

Paint Solid(Rgb colour)
{
    return [colour](double, double) { return colour; };
}

// Stamps a line of text, centred on x, with its baseline on y.
void StampText(ShapeCanvas& mask, FontRenderer& renderer, const std::u32string& text, double capHeight,
               double widthScale, double tracking, double centreX, double baselineY)
{
    // DejaVu Sans capitals stand 0.729 em high.
    const int emHeight = int(std::lround(capHeight / 0.729 * kSamples));
    const int emWidth = int(std::lround(emHeight * widthScale));
    const TextImage image = renderer.RenderLine(text, emWidth, emHeight, int(std::lround(tracking * kSamples)));
    const int sx = int(std::lround(centreX * kSamples)) - image.width / 2;
    const int sy = int(std::lround(baselineY * kSamples)) - image.baseline;
    mask.StampSamples(image.alpha.data(), image.width, image.height, sx, sy);
}

std::vector<Point> Banner(double top, double bottom, double left, double right, double notch)
{
    const double middle = (top + bottom) / 2;
    return {{left, top}, {right, top}, {right - notch, middle}, {right, bottom}, {left, bottom}, {left + notch, middle}};
}

std::vector<Point> Burst(double cx, double cy, double outer, double inner, int tips)
{
    std::vector<Point> points;
    for (int i = 0; i < 2 * tips; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -kPi / 2 + kPi * i / tips;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

} // namespace

std::vector<std::uint8_t> BuildLogo(FontRenderer& renderer, const Palette& palette)
{
    PaintCanvas picture(kLogoWidth, kLogoHeight, kSamples);
    const double top = kCentreY - 60.5, bottom = kCentreY + 60.5;

    // Medallion: outer gold rim, blue ring, inner gold rim, purple field.
    ShapeCanvas rim = NewMask();
    rim.FillCircle(kCentreX, kCentreY, 60.5);
    picture.Fill(rim, GoldGradient(palette, top, bottom, 0.5));
    ShapeCanvas ring = NewMask();
    ring.FillCircle(kCentreX, kCentreY, 58.5);
    picture.Fill(ring, IndexGradient(palette, 150, 104, top, bottom));
    ShapeCanvas groove = NewMask();
    groove.FillRing(kCentreX, kCentreY, 48.5, 50.5);
    picture.Fill(groove, Solid({0, 0, 0}));
    ShapeCanvas innerRim = NewMask();
    innerRim.FillCircle(kCentreX, kCentreY, 48.5);
    picture.Fill(innerRim, GoldGradient(palette, top + 12, bottom - 12, 0.5));
    ShapeCanvas field = NewMask();
    field.FillCircle(kCentreX, kCentreY, 46.5);
    picture.Fill(field, IndexGradient(palette, 70, 98, kCentreY - 46, kCentreY + 46));

    // Star burst behind the banner, orange at the heart and red at the tips;
    // each point is lit on one flank and shaded on the other, so it stands
    // out of the field like a faceted star.
    ShapeCanvas burst = NewMask();
    burst.FillPolygon(Burst(kCentreX, kCentreY, 45, 13, 8));
    picture.Fill(burst, [&palette](double x, double y) {
        const double t = std::clamp(std::hypot(x - kCentreX, y - kCentreY) / 45, 0.0, 1.0);
        // Angle from the nearest tip, in eighths of a turn.
        const double turns = (std::atan2(y - kCentreY, x - kCentreX) / (2 * kPi) + 0.25) * 8;
        const bool lit = turns - std::round(turns) > 0;
        return palette[std::size_t(std::lround(lit ? 4 + 22 * t : 22 + 26 * t))];
    });

    // Banner across the medallion with a gold border.
    const double bannerTop = 44, bannerBottom = 80;
    ShapeCanvas bannerEdge = NewMask();
    bannerEdge.FillPolygon(Banner(bannerTop - 2, bannerBottom + 2, 1.5, 134.5, 9));
    picture.Fill(bannerEdge, GoldGradient(palette, bannerTop, bannerBottom, 0.55));
    ShapeCanvas banner = NewMask();
    banner.FillPolygon(Banner(bannerTop, bannerBottom, 4.5, 131.5, 8));
    picture.Fill(banner, IndexGradient(palette, 24, 50, bannerTop, bannerBottom));

    // "ZARN": dark outline, then the gold letters.
    const double capHeight = 26, baseline = kCentreY + capHeight / 2;
    ShapeCanvas letters = NewMask();
    StampText(letters, renderer, U"ZARN", capHeight, 0.92, 2.5, kCentreX, baseline);
    ShapeCanvas outline = letters;
    outline.Dilate(1.6);
    picture.Fill(outline, Solid({0, 0, 0}));
    picture.Fill(letters, GoldGradient(palette, baseline - capHeight, baseline, 0.6));

    // The maker's name under the medallion, between two gold rules.
    const double nameBaseline = 142, nameCap = 11;
    ShapeCanvas name = NewMask();
    StampText(name, renderer, U"ORLEK", nameCap, 1.0, 3.5, kCentreX, nameBaseline);
    picture.Fill(name, GoldGradient(palette, nameBaseline - nameCap, nameBaseline, 0.62));
    ShapeCanvas rules = NewMask();
    rules.StrokeLine(8, nameBaseline - nameCap / 2, 30, nameBaseline - nameCap / 2, 1.6);
    rules.StrokeLine(106, nameBaseline - nameCap / 2, 128, nameBaseline - nameCap / 2, 1.6);
    picture.Fill(rules, GoldGradient(palette, 0, 1, 0.8));

    return picture.Indices(palette);
}

} // namespace packgen
