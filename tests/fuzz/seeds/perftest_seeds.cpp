/*
 * Builds the starting inputs for two fuzz targets that read little-endian fields. The sprite
 * inputs are a header of form, size, offset position and row count, followed by rows of literal
 * and run commands, each row closed by 0xFE. The triangle inputs are a choice word, texture sizes
 * and three corners whose real values Writer::In encodes as a kind byte plus a fraction of a fixed
 * range. Sprite and Triangle each fill a fresh Writer and return its bytes as a named Seed.
 * SpriteSeeds varies form and clipping, and TriangleSeeds pairs corner sets with textures and
 * choice bits.
 */
#include "seeds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace seeds {

namespace {

// Little-endian words of any width, as both targets read their input.
class Writer {
public:
    void Bits(int n, uint32_t value)
    {
        // Writes n bits rounded up to whole bytes, lowest byte first: Bits(16, 0x1234) gives 34
        // 12. Every caller passes 8, 16 or 32.
        for (int i = 0; i < n; i += 8)
            bytes_.push_back(static_cast<uint8_t>(value >> i));
    }
    void Byte(uint8_t value) { bytes_.push_back(value); }
    const Bytes& bytes() const { return bytes_; }

    // A value in [lo, hi] as the triangle target reads one: a kind byte
    // (0 the low end, 1 the high end, 4 a 32-bit fraction of the span),
    // then the fraction.
    void In(double lo, double hi, double value)
    {
        if (value <= lo) {
            Byte(0);
        } else if (value >= hi) {
            Byte(1);
        } else {
            Byte(4);
            // Scales the position within the span to 2^32. For example, 1.0 in [0, 4] gives 0.25 *
            // 4294967296 = 1073741824. A value just under hi can round to 2^32, which does not fit
            // in 32 bits, hence the clamp to 0xFFFFFFFF.
            const double fraction = std::nearbyint((value - lo) / (hi - lo) * 4294967296.0);
            Bits(32, fraction >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(fraction));
        }
    }

private:
    Bytes bytes_;
};

// --- Sprites: the form, width - 1, height - 1, x + 700, y + 500 and the
// number of rows, then each row's commands closed by 0xFE.

using RowFn = std::function<void(Writer&, int row, int width)>;

Seed Sprite(std::string name, int form, int width, int height, int x, int y, int rows, const RowFn& row)
{
    Writer w;
    w.Byte(static_cast<uint8_t>(form));
    // Width and height are stored less one, so 600 becomes 599.
    w.Bits(16, static_cast<uint32_t>(width - 1));
    w.Bits(16, static_cast<uint32_t>(height - 1));
    // The offsets let negative positions fit the unsigned 16-bit fields: x of -20 goes out as 680,
    // and y of -5 as 495.
    w.Bits(16, static_cast<uint32_t>(x + 700));
    w.Bits(16, static_cast<uint32_t>(y + 500));
    // The row count may be below the height. The 256-wide mirrored-flipped seed gives 5 rows of
    // 30.
    w.Bits(16, static_cast<uint32_t>(rows));
    for (int r = 0; r < rows; ++r) {
        row(w, r, width);
        w.Byte(0xFE);
    }
    return {std::move(name), w.bytes()};
}

// Pixels given one by one (1 to 128 of them; 0 is transparent).
void Literal(Writer& w, int count, const std::function<uint8_t(int)>& value)
{
    // The command byte holds count - 1, so counts 1 to 128 become 0x00 to 0x7F.
    w.Byte(static_cast<uint8_t>(count - 1));
    for (int i = 0; i < count; ++i)
        w.Byte(value(i));
}

// One value repeated 4 to 129 times.
void Run(Writer& w, int count, uint8_t value)
{
    // Counts 4 to 129 become 0x80 to 0xFD. This stays clear of the literal range below it and of
    // the 0xFE row end above it.
    w.Byte(static_cast<uint8_t>(count + 0x7C));
    w.Byte(value);
}

// A row of a transparent gap, a run and a gradient, filling the width.
void MixedRow(Writer& w, int r, int width)
{
    int k = 0;
    const int gap = 1 + r % 3;
    Literal(w, gap, [](int) { return uint8_t{0}; });
    k += gap;
    // Only a run of at least 4 can be coded, so a shorter remainder is left to the literal loop.
    // Example for row 1, width 40: a gap of 2, then a run of 4 + 5 = 9, then one literal of 29.
    const int run = std::min(width - k, 4 + (r * 5) % 30);
    if (run >= 4) {
        Run(w, run, static_cast<uint8_t>(16 + r));
        k += run;
    }
    while (k < width) {
        const int count = std::min(width - k, 128);
        // Sets to 0 every pixel where (k + i + r) is a multiple of 7, so literals also carry
        // scattered transparent pixels.
        Literal(w, count, [k, r](int i) { return static_cast<uint8_t>((k + i + r) % 7 == 0 ? 0 : 32 + (k + i) % 64); });
        k += count;
    }
}

// --- Triangles.

struct Corner {
    double x, y;
    double mantissa;  // depth = mantissa * 2^exponent, mantissa in [1, 2]
    int exponent;     // -20 to 20
    double u, v;
};

struct Texture {
    int shift, widthLog, heightLog;
};

// Flag bits of the 16-bit word that opens each triangle input. They can be combined, as in kTiled
// | kTransparent | kPentiumPro | kAffine.
enum Choice : uint32_t {
    kTransparent = 1,
    kTiled = 2,
    kPentiumPro = 4,
    kSpanEnds = 8,
    kAffineOff = 16,
    kAffine = 32,
};

Seed Triangle(std::string name, uint32_t choice, Texture t, const Corner (&corners)[3], double minDepth = 10,
              double tolerance = 0.5)
{
    Writer w;
    w.Bits(16, choice);
    // Only with kAffine set do two more ranged values, 1.0 in [0, 4] and 2.0 in [0.01, 4], come
    // before the texture bytes.
    if (choice & kAffine) {
        w.In(0.0, 4.0, 1.0);
        w.In(0.01, 4.0, 2.0);
    }
    w.Bits(8, static_cast<uint32_t>(t.shift));
    w.Bits(8, static_cast<uint32_t>(t.widthLog));
    w.Bits(8, static_cast<uint32_t>(t.heightLog));
    w.In(0.0, 50.0, minDepth);
    w.In(0.0, 2.0, tolerance);
    const bool tiled = (choice & kTiled) != 0;
    for (const Corner& c : corners) {
        // Each corner begins with the same three constant words in every seed.
        w.Bits(32, 0x11111111u);
        w.Bits(32, 0x22222222u);
        w.Bits(32, 0x33333333u);
        w.In(0.0, 599.0, c.x);
        w.In(0.0, 360.0, c.y);
        w.In(1.0, 2.0, c.mantissa);
        // The exponent is stored offset by 20, so -20 to 20 becomes the byte 0 to 40.
        w.Bits(8, static_cast<uint32_t>(c.exponent + 20));
        if (tiled) {
            w.In(-5000.0, 5000.0, c.u);
            w.In(-5000.0, 5000.0, c.v);
        } else {
            // Untiled coordinates stay within the texture's size, for example [0, 256] for
            // widthLog 8. Tiled ones range over ±5000, far beyond any texture here.
            w.In(0.0, std::ldexp(1.0, t.widthLog), c.u);
            w.In(0.0, std::ldexp(1.0, t.heightLog), c.v);
        }
    }
    w.Bits(32, 0x00012345u);  // the ripple's phase
    return {std::move(name), w.bytes()};
}

}  // namespace

std::vector<Seed> SpriteSeeds()
{
    std::vector<Seed> corpus;
    const char* forms[] = {"plain", "mirrored", "flipped", "mirrored-flipped"};
    for (int form = 0; form < 4; ++form)
        corpus.push_back(Sprite(std::string(forms[form]) + "-inside", form, 40, 12, 100, 60, 12, MixedRow));
    corpus.push_back(Sprite("plain-past-left-and-top", 0, 48, 20, -20, -5, 20, MixedRow));
    corpus.push_back(Sprite("mirrored-past-right-and-bottom", 1, 60, 16, 570, 350, 16, MixedRow));
    corpus.push_back(Sprite("flipped-whole-width", 2, 600, 3, 0, 0, 3, MixedRow));
    // At x -100, this 256-wide sprite crosses the left edge. Only 5 of its 30 rows are given.
    corpus.push_back(Sprite("mirrored-flipped-256-wide-fewer-rows", 3, 256, 30, -100, 340, 5, MixedRow));
    corpus.push_back(Sprite("plain-rows-ending-early", 0, 30, 6, 300, 200, 6, [](Writer& w, int r, int) {
        Run(w, 4 + r, static_cast<uint8_t>(200 + r));  // the rest of each row is left alone
    }));
    return corpus;
}

std::vector<Seed> TriangleSeeds()
{
    const Texture big{8, 8, 8};
    const Texture small{6, 5, 6};
    const Texture dot{0, 0, 0};
    // Each corner is x, y, mantissa, exponent, u, v.
    const Corner wide[3] = {{50, 20, 1.0, 0, 0, 0}, {550, 100, 1.5, 0, 255, 30}, {300, 340, 1.0, 1, 128, 255}};
    const Corner tiledWide[3] = {{20, 5, 1.2, 2, -3000, 1200}, {580, 180, 1.7, 3, 2500, -800}, {100, 355, 1.1, 2, 0, 4000}};
    const Corner flatTop[3] = {{100, 50, 1.0, 0, 0, 0}, {500, 50, 1.0, 0, 31, 0}, {300, 300, 1.9, 0, 16, 63}};
    const Corner flatBottom[3] = {{300, 10, 1.0, 0, 16, 0}, {10, 300, 1.5, 0, 0, 63}, {590, 300, 1.5, 0, 31, 63}};
    // A sliver whose y spans only from 200 to 201 across the whole width.
    const Corner sliver[3] = {{0, 200, 1.0, 0, 0, 0}, {599, 200.5, 1.0, 0, 255, 1}, {300, 201, 1.0, 0, 128, 2}};
    // All three corners are the same point with the same depth and texel.
    const Corner point[3] = {{250, 150, 1.0, 0, 5, 5}, {250, 150, 1.0, 0, 5, 5}, {250, 150, 1.0, 0, 5, 5}};
    const Corner far[3] = {{60, 30, 1.0, 10, 0, 0}, {560, 60, 1.1, 10, 200, 10}, {200, 350, 1.2, 10, 40, 250}};
    // Exponents of -19 and -20 give depths around 2^-20, far below the default minimum depth of
    // 10.
    const Corner nearClamp[3] = {{10, 10, 1.0, -20, 0, 0}, {590, 40, 1.0, -19, 255, 0}, {320, 359, 1.0, -20, 0, 255}};
    // With the dot texture, 2^0 = 1, so u and v of 0.99 stay just inside its single texel.
    const Corner edges[3] = {{0, 0, 1.0, 0, 0, 0}, {599, 0, 1.0, 0, 0.99, 0}, {599, 360, 2.0, 0, 0.99, 0.99}};

    std::vector<Seed> corpus;
    corpus.push_back(Triangle("plain-pentium", 0, big, wide));
    corpus.push_back(Triangle("plain-pentium-pro", kPentiumPro, big, wide));
    corpus.push_back(Triangle("transparent-span-ends", kTransparent | kSpanEnds, big, wide));
    corpus.push_back(Triangle("tiled", kTiled, small, tiledWide));
    corpus.push_back(Triangle("tiled-transparent-affine", kTiled | kTransparent | kPentiumPro | kAffine, small, tiledWide, 0,
                              1.5));
    corpus.push_back(Triangle("far-affine", kAffine, big, far, 5, 1.0));
    corpus.push_back(Triangle("near-clamp-affine-off", kAffineOff, big, nearClamp));
    corpus.push_back(Triangle("flat-top", kPentiumPro, small, flatTop));
    corpus.push_back(Triangle("flat-bottom", kTransparent, small, flatBottom));
    corpus.push_back(Triangle("sliver", kSpanEnds | kPentiumPro, big, sliver));
    corpus.push_back(Triangle("one-point", 0, big, point));
    corpus.push_back(Triangle("one-texel-texture-at-the-edges", kTiled, dot, edges));
    return corpus;
}

}  // namespace seeds
