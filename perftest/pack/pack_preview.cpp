// pack_preview: draws everything in the resource pack into PNG pictures for
// people to judge: the palette, the benchmark texture, both proportional
// fonts, the 8 x 8 font, the logo, and mock-ups of the two pages drawn from
// the pack's own texts.
//
//   pack_preview <output directory>
// writes respack_preview.png (the whole pack, actual size) and
// respack_pages.png (the two pages at twice their size).

#include "respack_data.h"

#include "png_write.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::uint32_t ReadU32(const unsigned char* p)
{
    // Reads little-endian whatever the host byte order is.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Looks an entry up by its exact 8-byte name.
const unsigned char* Entry(const char* name)
{
    // Names are padded with zeros to 8 bytes, and strnlen caps the copy, so a longer name is cut
    // to its first 8.
    char key[8] = {};
    std::memcpy(key, name, strnlen(name, sizeof key));
    // The pack starts with a 4-byte entry count, followed by that many 12-byte slots: an 8-byte
    // name, then a 4-byte offset from the pack's start.
    const std::uint32_t count = ReadU32(ResPackData);
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* slot = ResPackData + 4 + 12 * i;
        if (std::memcmp(slot, key, 8) == 0)
            return ResPackData + ReadU32(slot + 8);
    }
    // main catches this and exits with status 1.
    throw std::runtime_error(std::string("pack has no entry ") + name);
}

const char* Text(const char* name)
{
    // Callers pass the result on as a C string and as a printf format.
    return reinterpret_cast<const char*>(Entry(name));
}

// An 8-bit picture of palette indices, 0 black.
class Sheet {
public:
    Sheet(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height, 0) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint8_t* Pixels() const { return pixels_.data(); }

    void Put(int x, int y, std::uint8_t colour)
    {
        // Put drops pixels outside the sheet, so every drawing routine may reach past the edges;
        // At does no such check.
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[std::size_t(y) * width_ + x] = colour;
    }
    std::uint8_t At(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

    void Fill(int x0, int y0, int x1, int y1, std::uint8_t colour)
    {
        // Both corners are inclusive, so Fill(x, y, x, y) sets one pixel.
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                Put(x, y, colour);
        }
    }
    void Box(int x0, int y0, int x1, int y1, std::uint8_t colour)
    {
        // Four one-pixel lines along the inclusive corners.
        Fill(x0, y0, x1, y0, colour);
        Fill(x0, y1, x1, y1, colour);
        Fill(x0, y0, x0, y1, colour);
        Fill(x1, y0, x1, y1, colour);
    }
    void Blit(int x, int y, int w, int h, const unsigned char* src, int scale = 1)
    {
        // Nearest-neighbour scaling: each source pixel becomes a scale by scale block, and src
        // must hold w * h bytes.
        for (int r = 0; r < h * scale; ++r) {
            for (int c = 0; c < w * scale; ++c)
                Put(x + c, y + r, src[std::size_t(r / scale) * w + c / scale]);
        }
    }
    Sheet Cropped(int height) const
    {
        // Copying the whole sheet is enough, since Put discards the rows past the new height.
        Sheet out(width_, std::min(height, height_));
        out.CopyFrom(*this, 0, 0, 1);
        return out;
    }
    void CopyFrom(const Sheet& other, int x, int y, int scale)
    {
        for (int r = 0; r < other.height_ * scale; ++r) {
            for (int c = 0; c < other.width_ * scale; ++c)
                Put(x + c, y + r, other.At(c / scale, r / scale));
        }
    }

private:
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
};

// --- The 8 x 8 font -------------------------------------------------------

void DrawChar8(Sheet& s, unsigned char code, std::uint8_t colour, int x, int y, int scale = 1)
{
    // The F8 entry holds 128 glyphs of 8 bytes; masking with 127 folds codes 128-255 onto them.
    const unsigned char* glyph = Entry("F8") + 8 * (code & 127);
    for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 8; ++b) {
            // Bit 7 is the leftmost column, and each set bit becomes a scale by scale block.
            if (glyph[r] & (0x80 >> b))
                s.Fill(x + b * scale, y + r * scale, x + b * scale + scale - 1, y + r * scale + scale - 1, colour);
        }
    }
}

void DrawText8(Sheet& s, std::uint8_t colour, int x, int y, const std::string& text)
{
    for (unsigned char c : text) {
        DrawChar8(s, c, colour, x, y);
        // Every character advances a fixed 8 pixels.
        x += 8;
    }
}

// --- Proportional fonts ---------------------------------------------------

struct PropFontView {
    const unsigned char* font;
    int blankAdvance;

    const unsigned char* Glyph(unsigned char code) const
    {
        // A font entry begins with 256 four-byte offsets from its own start, one per code, where 0
        // means no glyph.
        const std::uint32_t offset = ReadU32(font + 4 * code);
        return offset == 0 ? nullptr : font + offset;
    }
    int Width(const std::string& text) const
    {
        int w = 0;
        for (unsigned char c : text) {
            const unsigned char* g = Glyph(c);
            // A glyph starts with signed rows above and below the baseline row, then its width,
            // then width-wide rows of palette indices.
            w += g ? g[2] : blankAdvance;
        }
        return w;
    }
    // Pen at x, baseline row y; returns the pen after the text.
    int Draw(Sheet& s, int x, int y, const std::string& text) const
    {
        for (unsigned char c : text) {
            const unsigned char* g = Glyph(c);
            if (!g) {
                x += blankAdvance;
                continue;
            }
            const int above = static_cast<std::int8_t>(g[0]);
            const int below = static_cast<std::int8_t>(g[1]);
            const int width = g[2];
            const unsigned char* pixels = g + 3;
            // above + below + 1 rows with row 0 at y - above, so the baseline row lands on y.
            for (int r = 0; r < above + below + 1; ++r) {
                for (int col = 0; col < width; ++col) {
                    const unsigned char p = pixels[r * width + col];
                    // Index 0 is transparent, so the glyphs leave the page beneath them showing.
                    if (p)
                        s.Put(x + col, y - above + r, p);
                }
            }
            x += width;
        }
        return x;
    }
    // Centres on the 600-pixel page; an odd leftover width rounds the start down.
    void DrawCentred(Sheet& s, int y, const std::string& text) const { Draw(s, (600 - Width(text)) / 2, y, text); }
};

// Neither font lists code 32, so a space advances by these blank widths.
PropFontView BigFont() { return {Entry("FONTBIG"), 6}; }
PropFontView SmallFont() { return {Entry("FONTSML"), 4}; }

// Every glyph of a font, wrapped into lines; returns the y below the block.
int DrawAllGlyphs(Sheet& s, const PropFontView& font, int x0, int y, int right, int lineHeight, int ascent)
{
    int x = x0;
    // y moves from the block's top to its first baseline.
    y += ascent;
    for (int code = 0; code < 256; ++code) {
        const unsigned char* g = font.Glyph(static_cast<unsigned char>(code));
        if (!g)
            continue;
        // Wraps before a glyph that would pass right; a glyph wider than a whole line is still
        // drawn from x0.
        if (x + g[2] > right) {
            x = x0;
            y += lineHeight;
        }
        // 2 pixels between glyphs, so their edges stay apart.
        x = font.Draw(s, x, y, std::string(1, char(code))) + 2;
    }
    // Turns the last baseline back into the top of the next block.
    return y + lineHeight - ascent;
}

// --- Pages ----------------------------------------------------------------

void BlinkFrame(Sheet& s, int x1, int y1, int x2, int y2, bool swapped)
{
    // Colours 1 and 2 trade places between the frame's two boxes when swapped; this preview draws
    // only the unswapped state.
    const std::uint8_t inner = swapped ? 1 : 2, outer = swapped ? 2 : 1;
    // The inner box lies one pixel inside the outer on every side, and both sit one row lower than
    // the given corners.
    s.Box(x1 - 1, y1 + 1, x2 + 1, y2 + 1, inner);
    s.Box(x1 - 2, y1, x2 + 2, y2 + 2, outer);
}

void ScoreBar(Sheet& s, const PropFontView& small, int row, double value)
{
    const double score = 125.0 / value;
    // Bars start at x 140 with 270 pixels per 125 points, capped at x 410: value 1.25 scores 100
    // and ends at 356, value 2.83 scores 44.2 and ends at 235.
    const int xEnd = std::min(410, int(score * 270 / 125 + 140));
    const int y = 100 + 22 * row;
    // Thirteen rows high, ending on the label's baseline row.
    s.Fill(140, y - 12, xEnd, y, 2);
    // Rounds to the nearest whole score, e.g. 89.29 prints 89.
    small.Draw(s, xEnd + 10, y, std::to_string(int(float(score) + 0.5f)));
}

// The benchmark scene at one angle: 96 triangles of the texture
// (texel (u, v) = (7u + 3v) mod 256) in perspective over the lower part of
// the page, set up as the program sets them up, filled by a plain
// barycentric loop instead of the program's rasteriser.
struct SceneVertex {
    double depth, x, y, u, v;
};

void FillTexturedTriangle(Sheet& s, const SceneVertex& a, const SceneVertex& b, const SceneVertex& c)
{
    // Twice the signed area; the weights below are divided by it, so either winding works, and a
    // flat triangle is skipped.
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (area == 0)
        return;
    const int x0 = int(std::floor(std::min({a.x, b.x, c.x}))), x1 = int(std::ceil(std::max({a.x, b.x, c.x})));
    const int y0 = int(std::floor(std::min({a.y, b.y, c.y}))), y1 = int(std::ceil(std::max({a.y, b.y, c.y})));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
            const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
            const double wc = 1 - wa - wb;
            // Pixel centres outside any edge are skipped; those exactly on an edge shared by two
            // triangles are drawn by both.
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            // Perspective-correct mapping: u/depth, v/depth and 1/depth vary linearly across the
            // screen, so the quotients give the texel.
            const double w = wa / a.depth + wb / b.depth + wc / c.depth;
            const int u = int((wa * a.u / a.depth + wb * b.u / b.depth + wc * c.u / c.depth) / w);
            const int v = int((wa * a.v / a.depth + wb * b.v / b.depth + wc * c.v / c.depth) / w);
            s.Put(x, y, static_cast<std::uint8_t>((7 * u + 3 * v) & 255));
        }
    }
}

void DrawScene(Sheet& s, float angle)
{
    constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
    double dx[3], dy[3];
    for (int k = 0; k < 3; ++k) {
        // The three corners lie 120 degrees apart on an 80 by 50 ellipse around each cell's
        // centre.
        dx[k] = 80 * std::sin((angle + 120.0 * k) * kDegToRad);
        dy[k] = 50 * std::cos((angle + 120.0 * k) * kDegToRad);
    }
    // The swaps below move whole vertices and are never undone, so which depth and texel corner
    // goes with each position k depends on the sorts of the cells before it.
    SceneVertex slot[3] = {{100, 0, 0, 1, 1}, {75, 0, 0, 254, 1}, {50, 0, 0, 1, 254}};
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 12; ++c) {
            for (int k = 0; k < 3; ++k) {
                // Cell centres: 12 columns 48.33 apart from x 34.17 and 8 rows 18.25 apart from y
                // 219.125, with each corner held inside x 10-590 and y 210-356.
                slot[k].x = std::clamp(34.166668 + 48.333332 * c + dx[k], 10.0, 590.0);
                slot[k].y = std::clamp(219.125 + 18.25 * r + dy[k], 210.0, 356.0);
            }
            // Three compare-swaps sort the corners by y, top first.
            if (slot[0].y > slot[1].y)
                std::swap(slot[0], slot[1]);
            if (slot[0].y > slot[2].y)
                std::swap(slot[0], slot[2]);
            if (slot[1].y > slot[2].y)
                std::swap(slot[1], slot[2]);
            FillTexturedTriangle(s, slot[0], slot[1], slot[2]);
        }
    }
}

Sheet ResultsPage()
{
    Sheet page(600, 360);
    const PropFontView small = SmallFont();
    // 600 - 136 = 464 puts the logo flush with the top-right corner.
    page.Blit(464, 0, 136, 146, Entry("LOGO"));
    small.DrawCentred(page, 16, Text("PRF_TST1"));
    char line[188];
    // The sample version "1.4" fills the string slot of PRF_TST2's format.
    std::snprintf(line, sizeof line, Text("PRF_TST2"), "1.4");
    small.DrawCentred(page, 32, line);

    DrawScene(page, 30.0f);

    const char* labels[] = {"PRF_P90", "PRF_P166", "PRF_P200", "PRF_THIS"};
    // Frame times in units: three reference machines and a sample for this one, scoring 44, 65,
    // 100 and 89.
    const double values[] = {2.83, 1.93, 1.25, 1.4};
    for (int row = 0; row < 4; ++row) {
        // Draw returns the pen after the label, which becomes the right edge of the blinking frame
        // around the last row.
        const int right = small.Draw(page, 10, 100 + 22 * row, Text(labels[row]));
        if (row == 3)
            BlinkFrame(page, 10, 100 + 22 * row - 14, right, 100 + 22 * row + 2, false);
        ScoreBar(page, small, row, values[row]);
    }
    std::snprintf(line, sizeof line, "Raw: %.4f", 1.4);
    DrawText8(page, 4, 10, 200, line);
    // PRF_ELAP takes an integer and a double; 1 and 5.3 are sample values.
    std::snprintf(line, sizeof line, Text("PRF_ELAP"), 1, 5.3);
    small.Draw(page, 2, 350, line);
    return page;
}

Sheet DiagnosticsPage()
{
    Sheet page(600, 360);
    const PropFontView small = SmallFont();
    const PropFontView big = BigFont();
    small.DrawCentred(page, 16, Text("DIAG95A"));
    small.DrawCentred(page, 32, Text("DIAG95B"));
    char line[80];
    std::snprintf(line, sizeof line, "%s v%s", Text("DG_VW95"), "1.4");
    struct Row {
        int y;
        const char* label;
        int x;
        std::string value;
    };
    // Headings start at x 80 and their sub-rows at x 100, while all values line up at x 200.
    const Row rows[] = {
        {64, "DG_VERS", 80, line},
        {87, "DG_PROC", 80, Text("DG_PIPP")},
        {105, "DG_MMX", 100, Text("DG_MMXY")},
        {123, "DG_FPU", 100, Text("DG_FPUN")},
        {146, "DG_VID", 80, "Xvfb virtual display"},
        {164, "DG_VMEM", 100, "8.0Mb"},
        {182, "DG_VDRIV", 100, Text("DG_VDX")},
        {200, "DG_VTYPE", 100, Text("DG_BANK")},
    };
    for (const Row& row : rows) {
        small.Draw(page, row.x, row.y, Text(row.label));
        small.Draw(page, 200, row.y, row.value);
    }
    small.DrawCentred(page, 270, Text("DGW_FPU"));
    small.DrawCentred(page, 293, Text("DGW_BANK"));
    // The big-font lines come last, so they draw over anything small that overlaps them.
    big.DrawCentred(page, 240, Text("DG_WARN"));
    big.DrawCentred(page, 340, Text("DG_OPT"));
    return page;
}

// --- The sheet of everything ----------------------------------------------

Sheet Overview()
{
    // Made tall enough for everything, then cropped to the height actually used.
    Sheet s(1240, 1400);
    const PropFontView small = SmallFont();
    const PropFontView big = BigFont();

    // Palette: 16 x 16 swatches, index 0 top left.
    for (int i = 0; i < 256; ++i)
        s.Fill(10 + (i % 16) * 28, 10 + (i / 16) * 16, 10 + (i % 16) * 28 + 25, 10 + (i / 16) * 16 + 13,
               static_cast<std::uint8_t>(i));
    DrawText8(s, 1, 10, 270, "SYS_PAL 0-255");

    // Texture at actual size and a quarter of it at twice the size.
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) {
            const auto texel = static_cast<std::uint8_t>((7 * u + 3 * v) & 255);
            s.Put(470 + u, 10 + v, texel);
            // The upper-left 128 by 128 quarter is repeated at twice the size, each texel as a 2
            // by 2 block.
            if (u < 128 && v < 128)
                s.Fill(740 + 2 * u, 10 + 2 * v, 741 + 2 * u, 11 + 2 * v, texel);
        }
    }

    s.Blit(1010, 10, 136, 146, Entry("LOGO"));
    int y = 290;

    // 8 x 8 font, all 128 codes, at actual size and three times the size.
    for (int code = 0; code < 128; ++code) {
        // 32 codes per row: 10 pixels apart at actual size, 26 apart at three times the size (24
        // of glyph plus 2 of gap).
        DrawChar8(s, static_cast<unsigned char>(code), 4, 10 + (code % 32) * 10, y + (code / 32) * 12);
        DrawChar8(s, static_cast<unsigned char>(code), 1, 350 + (code % 32) * 26, y + (code / 32) * 28, 3);
    }
    // Moves past the four rows of the large grid, 28 pixels each, plus a 10-pixel gap.
    y += 4 * 28 + 10;

    // The line heights and ascents fit each font's tallest glyphs: 48 and 38 for the big one, 32
    // and 22 for the small one.
    y = DrawAllGlyphs(s, big, 10, y, 1230, 48, 38);
    y = DrawAllGlyphs(s, small, 10, y, 1230, 32, 22);
    // The literal is split after "\xc7" so that the hex escape cannot swallow the following "a".
    big.Draw(s, 10, y + 34, "The quick brown fox jumps: 0123456789 Zo\xeb \xc9t\xe9 \xab\xc7" "a\xbb");
    small.Draw(s, 10, y + 62, "CPU/Video  Gamers Performance Test v1.4  Pentium 166  P-Pro 200  Elapsed: 1:5.3  Quiz@#$%&*");
    y += 80;

    // The logo again at twice its size, to judge its edges.
    s.Blit(10, y, 136, 146, Entry("LOGO"), 2);
    // Keeps everything down to 10 rows below the doubled logo.
    return s.Cropped(y + 2 * 146 + 10);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pack_preview <output directory>\n");
        // Status 2 for wrong usage, 1 for any failure once running.
        return 2;
    }
    const std::string dir = argv[1];
    try {
        // The first 768 bytes of SYS_PAL are 256 RGB triples.
        std::vector<std::uint8_t> palette(Entry("SYS_PAL"), Entry("SYS_PAL") + 768);
        palette[0] = palette[1] = palette[2] = 0;  // as the program shows colour 0

        const Sheet overview = Overview();
        const Sheet results = ResultsPage();
        const Sheet diagnostics = DiagnosticsPage();
        // Both pages at twice their size side by side: the first fills x 0-1199 and, after a
        // 20-pixel gap, the second starts at 1220.
        Sheet pages(2 * 600 * 2 + 20, 360 * 2);
        pages.CopyFrom(results, 0, 0, 2);
        pages.CopyFrom(diagnostics, 1220, 0, 2);

        const std::string overviewPath = dir + "/respack_preview.png";
        const std::string pagesPath = dir + "/respack_pages.png";
        // The stride equals the width because the sheets' rows are packed.
        if (!korrin::WritePngIndexed(overviewPath, overview.Width(), overview.Height(), overview.Width(),
                                     overview.Pixels(), palette.data()) ||
            !korrin::WritePngIndexed(pagesPath, pages.Width(), pages.Height(), pages.Width(), pages.Pixels(),
                                     palette.data())) {
            std::fprintf(stderr, "pack_preview: cannot write into %s\n", dir.c_str());
            return 1;
        }
        // On success the two written paths are printed, one per line.
        std::printf("%s\n%s\n", overviewPath.c_str(), pagesPath.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pack_preview: %s\n", e.what());
        return 1;
    }
    return 0;
}
