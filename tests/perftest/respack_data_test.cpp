// The resource pack as linked into the program: its layout, its texts, and
// the properties its palette, fonts and logo were designed to have. The pack
// is parsed here directly from ResPackData.

#include "respack_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads four bytes of the pack as a little-endian unsigned number, low byte first: the bytes 0x31,
// 0x00, 0x00, 0x00 give 49. The caller must keep at + 3 inside ResPackData.
std::uint32_t U32At(std::size_t at)
{
    return std::uint32_t(ResPackData[at]) | std::uint32_t(ResPackData[at + 1]) << 8 |
           std::uint32_t(ResPackData[at + 2]) << 16 | std::uint32_t(ResPackData[at + 3]) << 24;
}

// One slot of the pack's directory: 12 bytes made of an 8-byte name followed by a 4-byte offset.
struct DirEntry {
    std::string name;   // up to the first NUL of the 8 name bytes
    std::string raw;    // all 8 name bytes
    // Counted in bytes from the start of ResPackData, not from the end of the directory.
    std::size_t offset;
    std::size_t size;   // distance to the next entry, or to the end for the last
};

// Rebuilds the directory on each call from the count at byte 0 and the 12-byte slots that follow
// it. Each entry's size comes from the next entry's offset, so sizes are only meaningful while
// offsets increase; a smaller next offset would wrap the unsigned subtraction.
std::vector<DirEntry> Directory()
{
    std::vector<DirEntry> entries;
    const std::uint32_t count = U32At(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Slot i starts at 4 + 12 * i, so entry 2's name is at byte 28 and its offset at byte 36.
        const std::size_t slot = 4 + 12 * std::size_t(i);
        DirEntry e;
        e.raw.assign(reinterpret_cast<const char*>(ResPackData + slot), 8);
        // find returns npos when all 8 bytes are name characters, and substr(0, npos) then keeps
        // the whole 8.
        e.name = e.raw.substr(0, e.raw.find('\0'));
        e.offset = U32At(slot + 8);
        entries.push_back(e);
    }
    // A second pass is needed because an entry's size depends on the offset of the entry read
    // after it.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].size = (i + 1 < entries.size() ? entries[i + 1].offset : ResPackSize) - entries[i].offset;
    return entries;
}

// Returns the first entry whose name matches exactly. A missing name throws, which fails the
// calling test instead of letting it read elsewhere in the pack.
DirEntry Find(const std::vector<DirEntry>& dir, const std::string& name)
{
    const auto it = std::find_if(dir.begin(), dir.end(), [&](const DirEntry& e) { return e.name == name; });
    if (it == dir.end())
        throw std::runtime_error("no entry " + name);
    return *it;
}

// text is stored without its terminating NUL; the layout test appends one before comparing.
struct ExpectedText {
    const char* name;
    const char* text;
};

// The pages' texts in pack order, after the five pictures.
const ExpectedText kTexts[] = {
    {"PRF_TST1", "CPU/Video"},
    {"PRF_TST2", "Gamers Performance Test v%s"},
    {"PRF_P90", "Pentium 90"},
    {"PRF_P166", "Pentium 166"},
    {"PRF_P200", "P-Pro 200"},
    {"PRF_THIS", "This Machine"},
    {"PRF_ELAP", "Elapsed: %d:%.1f"},
    {"DIAG", "Diagnostics"},
    {"DIAG95A", "Following Information is not reliable"},
    {"DIAG95B", "with DirectX under Windows 95"},
    {"DG_VERS", "Version:"},
    {"DG_VW95", "Windows 95"},
    {"DG_VDOS", "DOS"},
    {"DG_PROC", "Processor:"},
    {"DG_P486", "486 or unknown"},
    {"DG_PIP", "Intel Pentium"},
    {"DG_PIPP", "Intel Pentium Pro or better"},
    {"DG_P5", "586 or better"},
    {"DG_P6", "686 or better"},
    {"DG_PC5", "Cyrix 586"},
    {"DG_PC6", "Cyrix 686 or better"},
    {"DG_PAMD5", "AMD/NexGen 586"},
    {"DG_PAMD6", "AMD/NexGen 686 or better"},
    {"DG_MMX", "MMX:"},
    {"DG_MMXY", "Present"},
    {"DG_MMXN", "Not present"},
    {"DG_FPU", "FPU:"},
    {"DG_FPUY", "Present"},
    {"DG_FPUN", "Not present"},
    {"DG_VID", "Video:"},
    {"DG_VMEM", "Memory:"},
    {"DG_VDRIV", "Driver:"},
    {"DG_VESA", "VESA v"},
    {"DG_VDX", "Direct X"},
    {"DG_VTYPE", "Buffer:"},
    {"DG_LFB", "Linear framebuffer"},
    {"DG_REAL", "Real mode bank switch"},
    {"DG_PROT", "Protected mode bank switch"},
    {"DG_BANK", "Bank switched"},
    {"DGW_REAL", "Real mode bank switching is very slow.\\nTry installing a VESA 2.0 driver"},
    {"DGW_BANK", "Bank switching will reduce overall performance"},
    {"DGW_FPU", "Onboard FPU required for optimal speed."},
    {"DG_WARN", "Warnings:"},
    {"DG_OPT", "No performance warnings"},
};

// Five pictures followed by the 44 texts of kTexts make the 49 directory entries.
const char* const kPictureNames[] = {"SYS_PAL", "F8", "FONTBIG", "FONTSML", "LOGO"};

// ---------------------------------------------------------------------------
// Layout

TEST(ResPackLayout, DirectoryHoldsTheFortyNineEntriesInOrder)
{
    const std::vector<DirEntry> dir = Directory();
    ASSERT_EQ(dir.size(), 49u);
    std::vector<std::string> expected(std::begin(kPictureNames), std::end(kPictureNames));
    for (const ExpectedText& t : kTexts)
        expected.push_back(t.name);
    for (std::size_t i = 0; i < dir.size(); ++i) {
        EXPECT_EQ(dir[i].name, expected[i]) << "entry " << i;
        // Padded with NULs after the name; an 8-character name has none.
        EXPECT_EQ(dir[i].raw, expected[i] + std::string(8 - expected[i].size(), '\0')) << "entry " << i;
    }
}

TEST(ResPackLayout, DataFollowsTheDirectoryBackToBack)
{
    const std::vector<DirEntry> dir = Directory();
    ASSERT_FALSE(dir.empty());
    // The data starts right after the 49 slots, at byte 4 + 12 * 49 = 592.
    EXPECT_EQ(dir.front().offset, 4 + 12 * dir.size());
    for (std::size_t i = 1; i < dir.size(); ++i)
        EXPECT_GT(dir[i].offset, dir[i - 1].offset) << dir[i].name;
    EXPECT_LT(dir.back().offset, ResPackSize);
}

TEST(ResPackLayout, PicturesHaveTheirFixedSizes)
{
    const std::vector<DirEntry> dir = Directory();
    // 768 bytes is 256 colours of 3 bytes, 1024 is 128 glyphs of 8 bytes, and the logo is one byte
    // per pixel at 136 by 146.
    EXPECT_EQ(Find(dir, "SYS_PAL").size, 768u);
    EXPECT_EQ(Find(dir, "F8").size, 1024u);
    EXPECT_EQ(Find(dir, "LOGO").size, 136u * 146u);
}

TEST(ResPackLayout, TextsAreExactWithTheirNulsAndNoGaps)
{
    const std::vector<DirEntry> dir = Directory();
    for (const ExpectedText& t : kTexts) {
        const DirEntry e = Find(dir, t.name);
        // Taking exactly the entry's size means any byte between the text's NUL and the next entry
        // would break the match.
        const std::string stored(reinterpret_cast<const char*>(ResPackData + e.offset), e.size);
        EXPECT_EQ(stored, std::string(t.text) + '\0') << t.name;
    }
    // The pack ends with the last text's NUL.
    EXPECT_EQ(ResPackData[ResPackSize - 1], 0);
    EXPECT_EQ(dir.back().name, "DG_OPT");
}

TEST(ResPackLayout, LineBreakMarkerIsTwoPlainCharacters)
{
    const DirEntry e = Find(Directory(), "DGW_REAL");
    // Building the string from a char pointer stops at the first NUL, so the stored terminator is
    // left out.
    const std::string text(reinterpret_cast<const char*>(ResPackData + e.offset));
    const std::size_t marker = text.find('\\');
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ(text[marker + 1], 'n');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // 38 characters, the 2-character marker and 32 characters give 72; a real newline would give
    // 71.
    EXPECT_EQ(text.size(), 72u);
}

TEST(ResPackLayout, PackIsAlignedAndWritable)
{
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ResPackData) % 4, 0u);
    // The palette's first colour is patched in place at start-up.
    const std::size_t at = Find(Directory(), "SYS_PAL").offset;
    // The old byte is restored afterwards so that later tests reading the palette see the pack
    // unchanged. XOR with 0x5a always yields a different value, so the check proves that the write
    // landed.
    const unsigned char saved = ResPackData[at];
    ResPackData[at] = static_cast<unsigned char>(saved ^ 0x5a);
    EXPECT_EQ(ResPackData[at], saved ^ 0x5a);
    ResPackData[at] = saved;
}

// ---------------------------------------------------------------------------
// Palette

struct Colour {
    // Signed ints let channel differences go negative before std::abs.
    int r, g, b;
};

// Reads colour index as three bytes at offset 3 * index, so colour 255 occupies bytes 765 to 767
// of the entry. The index must lie between 0 and 255.
Colour PaletteColour(int index)
{
    // Colour 0 is shown black whatever the pack holds.
    if (index == 0)
        return {0, 0, 0};
    const std::size_t at = Find(Directory(), "SYS_PAL").offset + 3 * std::size_t(index);
    return {ResPackData[at], ResPackData[at + 1], ResPackData[at + 2]};
}

double Luma(const Colour& c)
{
    // Weights the channels 0.299, 0.587 and 0.114. These sum to 1, so white at 255, 255, 255 gives
    // 255.0.
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

int MaxChannelStep(const Colour& a, const Colour& b)
{
    // For (10, 20, 30) against (14, 10, 31), the largest of 4, 10 and 1 is 10.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(ResPackPalette, CycleFromColourFourRoundToBlackIsSmooth)
{
    // Every neighbour in the texture's colour cycle, including 255 into the
    // black of colour 0, is a small step away.
    for (int i = 4; i < 256; ++i) {
        // At i = 255 this wraps to 0, which PaletteColour reports as black. Colour 255 must
        // therefore lie within 12 of black.
        const int next = (i + 1) % 256;
        EXPECT_LE(MaxChannelStep(PaletteColour(i), PaletteColour(next)), 12) << "colours " << i << " and " << next;
    }
}

TEST(ResPackPalette, InterfaceColoursStandOutOnBlack)
{
    struct Case {
        int index;
        const char* use;
    };
    // A luma of at least 128 is half of the brightest possible value.
    const Case cases[] = {{1, "highlight frame, first"}, {2, "score bars and highlight frame"}, {4, "Raw: line"}};
    for (const Case& c : cases)
        EXPECT_GE(Luma(PaletteColour(c.index)), 128.0) << "colour " << c.index << " (" << c.use << ")";
}

TEST(ResPackPalette, HighlightFrameColoursDifferClearly)
{
    const Colour a = PaletteColour(1), b = PaletteColour(2);
    // Adds the three channel distances, so a difference of 96 in red alone would pass.
    EXPECT_GE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 96);
}

// ---------------------------------------------------------------------------
// 8 x 8 font

TEST(ResPackFont8x8, OnlyCodesZeroAndSpaceAreBlank)
{
    // Glyph c occupies 8 bytes at 8 * c, so 'A' (65) is bytes 520 to 527.
    const unsigned char* font = ResPackData + Find(Directory(), "F8").offset;
    for (int code = 0; code < 128; ++code) {
        const bool blank = std::all_of(font + 8 * code, font + 8 * code + 8, [](unsigned char b) { return b == 0; });
        EXPECT_EQ(blank, code == 0 || code == 32) << "code " << code;
    }
}

TEST(ResPackFont8x8, NoTwoGlyphsAreAlike)
{
    const unsigned char* font = ResPackData + Find(Directory(), "F8").offset;
    std::set<std::string> seen;
    for (int code = 1; code < 128; ++code) {
        // Codes 0 and 32 are both blank, so they would match each other; they are skipped here and
        // checked in the test above.
        if (code == 32)
            continue;
        const std::string glyph(reinterpret_cast<const char*>(font + 8 * code), 8);
        EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats an earlier glyph";
    }
}

// ---------------------------------------------------------------------------
// Proportional fonts

struct Glyph {
    // above and below are row counts on either side of the baseline row, and Rows() counts that
    // row too. With above 13 and below -1 the glyph has 13 rows and ends just above the baseline.
    // Pixels are stored row-major, width bytes per row.
    int code, above, below, width;
    std::size_t offset;  // within the font
    // Points into ResPackData, just past the record's 3-byte header.
    const unsigned char* pixels;
    int Rows() const { return above + below + 1; }
};

struct ParsedFont {
    std::vector<Glyph> glyphs;  // in code order
    // The furthest byte, relative to the entry, reached by any record that was accepted.
    std::size_t recordsEnd = 0;
};

// Reads a font entry, failing the test when a record leaves the entry.
ParsedFont ParseFont(const DirEntry& entry)
{
    // A font entry opens with 256 little-endian offsets, 1024 bytes in all. Each offset points to
    // a record made of a signed above, a signed below, an unsigned width and then the pixels. An
    // offset of 0 marks a code without a glyph.
    ParsedFont font;
    const unsigned char* base = ResPackData + entry.offset;
    EXPECT_GE(entry.size, 1024u) << entry.name;
    for (int code = 0; code < 256; ++code) {
        // Code 65's offset is read at byte 260 of the entry.
        const std::uint32_t offset = U32At(entry.offset + 4 * std::size_t(code));
        if (offset == 0)
            continue;
        if (offset + 3 > entry.size) {
            // ADD_FAILURE records the failure without stopping, so one bad record does not hide
            // problems in later ones.
            ADD_FAILURE() << entry.name << " code " << code << ": record header outside the entry";
            continue;
        }
        // The int8_t casts make a stored 0xFF read as -1, as FONTSML's capitals need for below.
        Glyph g{code, static_cast<std::int8_t>(base[offset]), static_cast<std::int8_t>(base[offset + 1]),
                base[offset + 2], offset, base + offset + 3};
        // Clamping the row count at 0 keeps a negative count from becoming a huge size_t product
        // before the check below rejects it.
        const std::size_t end = offset + 3 + std::size_t(g.width) * std::max(g.Rows(), 0);
        if (g.Rows() < 1 || end > entry.size) {
            ADD_FAILURE() << entry.name << " code " << code << ": pixels outside the entry";
            continue;
        }
        font.recordsEnd = std::max(font.recordsEnd, end);
        font.glyphs.push_back(g);
    }
    return font;
}

// Expands inclusive ranges; a pair such as {156, 156} adds one code, and overlapping ranges
// collapse in the set.
std::set<int> Codes(std::initializer_list<std::pair<int, int>> ranges)
{
    std::set<int> out;
    for (const auto& [first, last] : ranges) {
        for (int c = first; c <= last; ++c)
            out.insert(c);
    }
    return out;
}

// 94 printable ASCII codes plus 43 codes above 127 give 137.
const std::set<int> kBigCodes = Codes({{33, 126}, {156, 156}, {163, 163}, {171, 171}, {187, 187}, {192, 196},
                                       {199, 199}, {201, 201}, {203, 203}, {206, 207}, {209, 209}, {211, 211},
                                       {213, 214}, {218, 220}, {223, 228}, {231, 235}, {238, 239}, {241, 244},
                                       {246, 246}, {249, 252}});
// 31 + 94 + 19 gives 144.
const std::set<int> kSmallCodes = Codes({{1, 31}, {33, 126}, {128, 146}});

struct FontCase {
    const char* name;
    const std::set<int>* codes;
    std::size_t glyphCount;
    int minWidth, maxWidth, maxAbove, maxBelow;
};

const FontCase kFonts[] = {
    {"FONTBIG", &kBigCodes, 137, 9, 37, 37, 6},
    {"FONTSML", &kSmallCodes, 144, 4, 31, 24, 5},
};

// In FONTSML, codes below 32 and from 128 upward are pictures rather than letters, and other tests
// treat them separately.
bool IsPicture(const FontCase& f, int code)
{
    return std::string(f.name) == "FONTSML" && (code < 32 || code >= 128);
}

TEST(ResPackPropFont, ExactlyTheListedCodesHaveGlyphs)
{
    const std::vector<DirEntry> dir = Directory();
    for (const FontCase& f : kFonts) {
        std::set<int> found;
        for (const Glyph& g : ParseFont(Find(dir, f.name)).glyphs)
            found.insert(g.code);
        EXPECT_EQ(found, *f.codes) << f.name;
        EXPECT_EQ(found.size(), f.glyphCount) << f.name;
        // ' ' is code 32, so the space glyph must be absent.
        EXPECT_EQ(found.count(' '), 0u) << f.name << ": space has no glyph";
    }
}

TEST(ResPackPropFont, RecordsFollowTheTableBackToBackAndArePadded)
{
    const std::vector<DirEntry> dir = Directory();
    for (const FontCase& f : kFonts) {
        const DirEntry entry = Find(dir, f.name);
        const ParsedFont font = ParseFont(entry);
        // Records begin right after the 1024-byte table and appear in code order. Each one starts
        // where the previous one's 3 + width * rows bytes end.
        std::size_t expectedOffset = 1024;
        for (const Glyph& g : font.glyphs) {
            EXPECT_EQ(g.offset, expectedOffset) << f.name << " code " << g.code;
            expectedOffset = g.offset + 3 + std::size_t(g.width) * g.Rows();
        }
        // The entry is the records rounded up to a multiple of 4: a recordsEnd of 5001 gives an
        // entry of 5004 bytes.
        EXPECT_EQ(entry.size, (font.recordsEnd + 3) / 4 * 4) << f.name;
        for (std::size_t i = font.recordsEnd; i < entry.size; ++i)
            EXPECT_EQ(ResPackData[entry.offset + i], 0) << f.name << " padding byte " << i;
    }
}

TEST(ResPackPropFont, MetricsStayWithinTheFontsRanges)
{
    const std::vector<DirEntry> dir = Directory();
    for (const FontCase& f : kFonts) {
        for (const Glyph& g : ParseFont(Find(dir, f.name)).glyphs) {
            EXPECT_GE(g.width, f.minWidth) << f.name << " code " << g.code;
            EXPECT_LE(g.width, f.maxWidth) << f.name << " code " << g.code;
            EXPECT_LE(g.above, f.maxAbove) << f.name << " code " << g.code;
            EXPECT_LE(g.below, f.maxBelow) << f.name << " code " << g.code;
            if (IsPicture(f, g.code)) {
                EXPECT_EQ(g.width, 31) << f.name << " picture " << g.code;
            }
        }
    }
}

TEST(ResPackPropFont, CapitalsStandAtTheirHeights)
{
    const std::vector<DirEntry> dir = Directory();
    for (const Glyph& g : ParseFont(Find(dir, "FONTBIG")).glyphs) {
        if (g.code >= 'A' && g.code <= 'Z') {
            EXPECT_GE(g.above, 27) << "FONTBIG " << char(g.code);
            EXPECT_LE(g.above, 29) << "FONTBIG " << char(g.code);
        }
        // Accented capitals carry their marks above the capitals; the
        // cedilla of C (199) hangs below instead.
        if (g.code >= 192 && g.code <= 222 && g.code != 199) {
            EXPECT_GT(g.above, 29) << "FONTBIG code " << g.code;
        }
    }
    for (const Glyph& g : ParseFont(Find(dir, "FONTSML")).glyphs) {
        if (g.code < 'A' || g.code > 'Z')
            continue;
        EXPECT_TRUE(g.above == 13 || g.above == 14) << "FONTSML " << char(g.code) << " above " << g.above;
        if (g.code == 'Q') {
            EXPECT_GE(g.below, 0) << "Q's tail reaches the baseline row";
        } else {
            // A below of -1 makes the bottom row the one directly above the baseline row.
            EXPECT_EQ(g.below, -1) << "FONTSML " << char(g.code);
        }
    }
}

TEST(ResPackPropFont, TextGlyphBoxesAreTightAroundTheirInk)
{
    // above and below describe the ink: the first and last rows are not empty.
    const std::vector<DirEntry> dir = Directory();
    for (const FontCase& f : kFonts) {
        for (const Glyph& g : ParseFont(Find(dir, f.name)).glyphs) {
            if (IsPicture(f, g.code))
                continue;
            const unsigned char* first = g.pixels;
            // The last row starts at (Rows() - 1) * width bytes into the pixels.
            const unsigned char* last = g.pixels + std::size_t(g.Rows() - 1) * g.width;
            const auto inked = [&](const unsigned char* row) {
                return std::any_of(row, row + g.width, [](unsigned char p) { return p != 0; });
            };
            EXPECT_TRUE(inked(first)) << f.name << " code " << g.code << ": empty top row";
            EXPECT_TRUE(inked(last)) << f.name << " code " << g.code << ": empty bottom row";
        }
    }
}

TEST(ResPackPropFont, GlyphColoursComeFromOneRampFromBlackToBright)
{
    const std::vector<DirEntry> dir = Directory();
    // Pixel values are palette indices, collected over both fonts together.
    std::set<int> used;
    for (const FontCase& f : kFonts) {
        for (const Glyph& g : ParseFont(Find(dir, f.name)).glyphs) {
            const std::size_t n = std::size_t(g.width) * g.Rows();
            const bool anyInk = std::any_of(g.pixels, g.pixels + n, [](unsigned char p) { return p != 0; });
            EXPECT_TRUE(anyInk) << f.name << " code " << g.code << " is empty";
            for (std::size_t i = 0; i < n; ++i) {
                if (g.pixels[i] != 0)
                    used.insert(g.pixels[i]);
            }
        }
    }
    ASSERT_GE(used.size(), 16u) << "anti-aliased glyphs use many shades";
    const int lo = *used.begin(), hi = *used.rbegin();
    // Whichever end of the used index range is darker becomes the start, so the ramp may run up or
    // down the palette.
    const int darkEnd = Luma(PaletteColour(lo)) < Luma(PaletteColour(hi)) ? lo : hi;
    const int brightEnd = darkEnd == lo ? hi : lo;
    const int step = brightEnd > darkEnd ? 1 : -1;
    EXPECT_LT(Luma(PaletteColour(darkEnd)), 16.0);
    EXPECT_GT(Luma(PaletteColour(brightEnd)), 200.0);
    // Every index between the two ends is checked, including any that no glyph uses. If 200 to 231
    // are used and 200 is darker, the check steps from 200 up through 231.
    for (int i = darkEnd; i != brightEnd; i += step)
        EXPECT_LT(Luma(PaletteColour(i)), Luma(PaletteColour(i + step))) << "ramp colours " << i << " and " << i + step;
}

// ---------------------------------------------------------------------------
// Logo

TEST(ResPackLogo, EdgeIsBlackAndTheMiddleIsDrawn)
{
    constexpr int kWidth = 136, kHeight = 146;
    const unsigned char* logo = ResPackData + Find(Directory(), "LOGO").offset;
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_EQ(logo[x], 0) << "top row, x " << x;
        EXPECT_EQ(logo[(kHeight - 1) * kWidth + x], 0) << "bottom row, x " << x;
    }
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_EQ(logo[y * kWidth], 0) << "left column, y " << y;
        EXPECT_EQ(logo[y * kWidth + kWidth - 1], 0) << "right column, y " << y;
    }
    int drawn = 0;
    // The middle region covers rows 36 to 108 and columns 34 to 101, 73 * 68 = 4964 pixels.
    for (int y = kHeight / 4; y < 3 * kHeight / 4; ++y) {
        for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x)
            drawn += logo[y * kWidth + x] != 0;
    }
    // The threshold is 19856 / 4 * 9 / 10 = 4467, so about 90 percent of the middle must be
    // non-zero.
    EXPECT_GT(drawn, kWidth * kHeight / 4 * 9 / 10) << "the emblem fills the middle of the picture";
}

} // namespace
