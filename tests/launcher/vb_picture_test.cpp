/*
 * Checks how pictures are loaded from bitmap files and how program-wide pictures are kept.
 * LoadPicture must find files whatever the case of the name or the kind of slash, and report
 * missing paths, folders and bad contents by error number. A file followed by a gigabyte-long
 * sparse hole checks that loading reads little past what the headers describe. Picture values
 * share their pixels, so equality means the same picture rather than equal bytes. The application
 * icon, its size list and the hand cursor are program-wide: a later test sees what an earlier one
 * set.
 */
#include "vb/bmp.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include "vb_bmp_test_support.h"
#include "vb_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using vbtest::TempDir;
using vbtest::WriteFile;

// Returns the number of the vb::Error the call throws, or 0 when it returns normally; any other
// exception passes through.
int32_t ErrorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e.Number;
    }
    return 0;
}

// A 2 x 2 bitmap with 24 bits: red, green on the top row; blue, white below.
std::vector<uint8_t> SmallBitmap()
{
    // 54 header bytes (14 file, 40 info) plus two rows of 2 × 3 = 6 pixel bytes, each padded to 8
    // for four-byte alignment: 70 bytes in all.
    std::vector<uint8_t> f(54 + 16, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    // Pixel data begins right after both headers, at offset 54.
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    // A positive height means the rows are stored bottom row first.
    put32(22, 2);
    // One plane at offset 26 and 24 bits per pixel at offset 28.
    f[26] = 1;
    f[28] = 24;
    // Each row is two B, G, R triples followed by two zero padding bytes.
    const uint8_t rows[16] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   // bottom: blue, white (B, G, R)
                              0, 0, 0xFF, 0, 0xFF, 0, 0, 0};        // top: red, green
    std::copy(rows, rows + 16, f.begin() + 54);
    return f;
}

TEST(LoadPicture, ReadsABitmapFile)
{
    TempDir dir;
    WriteFile(dir / "Demo1/vireo0.bmp", SmallBitmap());
    vbtest::CwdGuard cwd;
    vbtest::fs::current_path(dir / "Demo1");
    // The file is written in lower case under "Demo1", so each name differs in case or separator
    // and must still be matched.
    for (const std::string& name : {dir.path() + "\\demo1\\VIREO0.BMP", std::string("vireo0.bmp"), std::string("Vireo0.bmp")}) {
        const vb::Picture picture = vb::LoadPicture(name);
        ASSERT_FALSE(picture.IsEmpty()) << name;
        EXPECT_EQ(picture.Width(), 2);
        EXPECT_EQ(picture.Height(), 2);
        // PixelAt gives 0xRRGGBBAA and counts y from the top, so the first stored row lands at y =
        // 1.
        EXPECT_EQ(picture.PixelAt(0, 0), 0xFF0000FFu) << name;
        EXPECT_EQ(picture.PixelAt(1, 0), 0x00FF00FFu) << name;
        EXPECT_EQ(picture.PixelAt(0, 1), 0x0000FFFFu) << name;
        EXPECT_EQ(picture.PixelAt(1, 1), 0xFFFFFFFFu) << name;
        // A point outside the picture reads as 0 rather than raising.
        EXPECT_EQ(picture.PixelAt(2, 0), 0u) << "outside the picture";
    }
}

TEST(LoadPicture, FailuresOfTheLoadingStep)
{
    TempDir dir;
    WriteFile(dir / "Demo2/chart1.bmp", std::string("GIF89a not a bitmap"));
    WriteFile(dir / "Demo2/empty.bmp", std::string());
    std::vector<uint8_t> truncated = SmallBitmap();
    // 60 bytes keep both headers but only 6 of the 16 pixel bytes.
    truncated.resize(60);
    WriteFile(dir / "Demo2/cut.bmp", truncated);
    const std::string app = dir.path() + "\\";
    // A missing file is 53 whether or not its folder exists; a folder is 75; unreadable, empty or
    // short contents are 481.
    const std::pair<std::string, int32_t> cases[] = {
        {app + "Demo2\\chart3.bmp", 53},
        {app + "Demo9\\chart3.bmp", 53},
        {app + "Demo2", 75},
        {app + "Demo2\\chart1.bmp", 481},
        {app + "Demo2\\empty.bmp", 481},
        {app + "Demo2\\cut.bmp", 481},
    };
    for (const auto& [path, number] : cases)
        EXPECT_EQ(ErrorNumberOf([&] { vb::LoadPicture(path); }), number) << path;
}

// A file of the given bytes followed by a hole up to one gigabyte more: it
// costs no disk, and reading it would cost a gigabyte.
void WriteWithSparseTail(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteFile(path, bytes);
    // Extending the file by 1 << 30 bytes leaves a hole that reads as zeros and takes no disk
    // space.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.size()) + (off_t{1} << 30)), 0);
}

TEST(LoadPicture, AFileIsReadNoFurtherThanItsHeadersAllow)
{
    TempDir dir;
    constexpr uint64_t kEnough = 64 * 1024;  // the largest picture here is far smaller
    // Every kind of picture the reader takes, each followed by a gigabyte:
    // the picture is the same, and little more than it is read.
    for (const bmptest::GoodCase& c : bmptest::GoodCases()) {
        // An RLE stream that stops without its end mark would take the
        // zeros after it for commands: such a file has no room after it.
        std::vector<uint8_t> withZeros = c.file;
        // The sparse tail supplies exactly such zeros, so any case that fails once they are
        // appended is skipped.
        withZeros.resize(withZeros.size() + 64);
        if (!vb::bmp::Decode(withZeros))
            continue;
        const std::string path = dir / "picture.bmp";
        WriteWithSparseTail(path, c.file);
        // BytesRead counts up over the whole run; only the difference belongs to this load.
        const uint64_t before = vbtest::BytesRead();
        vb::Picture picture;
        EXPECT_EQ(ErrorNumberOf([&] { picture = vb::LoadPicture(path); }), 0) << c.name;
        const uint64_t read = vbtest::BytesRead() - before;
        EXPECT_LE(read, kEnough) << c.name;
        ASSERT_FALSE(picture.IsEmpty()) << c.name;
        ASSERT_EQ(picture.Width(), c.width) << c.name;
        ASSERT_EQ(picture.Height(), c.height) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(picture.PixelAt(x, y), c.expected(x, y)) << c.name << " at " << x << ", " << y;
    }
    // Headers that would have the whole gigabyte read: pixels said to begin
    // deep inside it, or a picture larger than the reader takes.
    std::vector<uint8_t> lateOffset = SmallBitmap();
    // A pixel offset of 1 << 29 points half a gigabyte into the hole.
    bmptest::Put32(lateOffset, 10, 1u << 29);
    std::vector<uint8_t> huge = SmallBitmap();
    // A width of 16385 must be refused before any pixel is read.
    bmptest::Put32(huge, 18, 16385);
    for (const auto& [what, file] : {std::pair{"pixels half a gigabyte in", lateOffset}, std::pair{"too large", huge}}) {
        const std::string path = dir / "lying.bmp";
        WriteWithSparseTail(path, file);
        const uint64_t before = vbtest::BytesRead();
        EXPECT_EQ(ErrorNumberOf([&] { vb::LoadPicture(path); }), 481) << what;
        EXPECT_LE(vbtest::BytesRead() - before, kEnough) << what;
    }
}

TEST(LoadPicture, WithoutANameIsTheEmptyPicture)
{
    const vb::Picture empty = vb::LoadPicture();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Rgba(), nullptr);
    EXPECT_EQ(empty, vb::Picture());
}

TEST(LoadPicture, TheHeadlessToolkitCanMakeItFail)
{
    TempDir dir;
    WriteFile(dir / "a.bmp", SmallBitmap());
    vb::HeadlessToolkit tk;
    tk.FailNext(vb::Service::LoadPicture, 481);
    EXPECT_EQ(ErrorNumberOf([&] { vb::LoadPicture(dir / "a.bmp"); }), 481);
    EXPECT_EQ(vb::LoadPicture(dir / "a.bmp").Width(), 2);
}

TEST(Picture, SharesItsPixelsAndChecksItsSize)
{
    const vb::Picture a = vb::Picture::FromRgba(1, 1, {1, 2, 3, 4});
    const vb::Picture b = a;
    const vb::Picture c = vb::Picture::FromRgba(1, 1, {1, 2, 3, 4});
    EXPECT_EQ(a, b);
    // Equality compares the shared pixel storage: the copy b matches a, while c with the same
    // bytes does not.
    EXPECT_FALSE(a == c) << "equal pixels, another picture";
    // The four bytes are read in memory order as R, G, B, A.
    EXPECT_EQ(a.PixelAt(0, 0), 0x01020304u);
    // A 2 × 2 picture needs 16 bytes, so 15 gives error 5, as do zero and negative sizes.
    EXPECT_EQ(ErrorNumberOf([] { vb::Picture::FromRgba(2, 2, std::vector<uint8_t>(15)); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { vb::Picture::FromRgba(0, 0, {}); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { vb::Picture::FromRgba(-1, -4, std::vector<uint8_t>(16)); }), 5);
}

TEST(ProgramPictures, BuiltInIconAndHandUntilTheProgramGivesItsOwn)
{
    const vb::CursorImage& hand = vb::HandCursor();
    EXPECT_EQ(hand.Image.Width(), 32);
    EXPECT_EQ(hand.Image.Height(), 32);
    EXPECT_EQ(hand.HotX, 5);
    EXPECT_EQ(hand.HotY, 0);
    // The low byte is alpha: opaque at the hot spot, clear in the corner.
    EXPECT_EQ(hand.Image.PixelAt(5, 0) & 0xFF, 0xFFu) << "the finger tip is drawn at the hot spot";
    EXPECT_EQ(hand.Image.PixelAt(31, 31) & 0xFF, 0u) << "the corner is clear";
    EXPECT_EQ(vb::ApplicationIcon().Width(), 32);
    EXPECT_EQ(vb::ApplicationIcon().Height(), 32);

    const vb::Picture icon = vb::Picture::FromRgba(32, 32, std::vector<uint8_t>(32 * 32 * 4, 9));
    vb::SetApplicationIcon(icon);
    EXPECT_EQ(vb::ApplicationIcon(), icon);
    const vb::CursorImage cursor{icon, 31, 31};
    vb::SetHandCursor(cursor);
    EXPECT_EQ(vb::HandCursor().Image, icon);
    EXPECT_EQ(vb::HandCursor().HotX, 31);

    EXPECT_EQ(ErrorNumberOf([&] { vb::SetHandCursor(vb::CursorImage{icon, 32, 0}); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { vb::SetHandCursor(vb::CursorImage{vb::Picture(), 0, 0}); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { vb::SetApplicationIcon(vb::Picture()); }), 5);
    EXPECT_EQ(vb::HandCursor().HotX, 31) << "a refused cursor leaves the last one";
}

TEST(ProgramPictures, TheIconAtEverySizeIsTheOneIconUntilGiven)
{
    // Until sizes are given, the list holds only the current icon, which the previous test may
    // have replaced.
    const std::vector<vb::Picture> before = vb::ApplicationIconSizes();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before.front(), vb::ApplicationIcon());

    const vb::Picture small = vb::Picture::FromRgba(16, 16, std::vector<uint8_t>(16 * 16 * 4, 1));
    const vb::Picture large = vb::Picture::FromRgba(64, 64, std::vector<uint8_t>(64 * 64 * 4, 2));
    // An empty list, or one holding an empty picture, gives error 5 and keeps the previous list.
    EXPECT_EQ(ErrorNumberOf([&] { vb::SetApplicationIconSizes({}); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { vb::SetApplicationIconSizes({small, vb::Picture()}); }), 5);
    EXPECT_EQ(vb::ApplicationIconSizes().size(), 1u) << "a refused list leaves the one icon";
    vb::SetApplicationIconSizes({small, large});
    const std::vector<vb::Picture> given = vb::ApplicationIconSizes();
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0], small);
    EXPECT_EQ(given[1], large);
}

}  // namespace
