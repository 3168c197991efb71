/*
 * Tests the back buffer routines on top of the tracked memory manager: BackBufferCreate takes one
 * tracked block holding the frame and a guard row on each side, and BackBufferDestroy frees it and
 * nulls BackBuffer. The drawing routines are checked pixel by pixel against a copy of the frame
 * with the expected changes made on it. ResetManager frees leftover blocks directly so each test
 * starts with an empty, uninitialised manager. The fixture runs in a fresh temporary directory, so
 * a debug.err file there shows that the manager reported an error.
 */
#include "gfwrite.h"

#include "errlog.h"
#include "memory.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using coretest::ReadFile;
using coretest::ScopedCwd;
using coretest::TempDir;

// Filled over the cleared frame, so writes of colour 0 are visible too.
constexpr std::uint8_t kBackground = 0x11;

// Frees whatever the tests left on the tracked list and forgets the manager.
void ResetManager()
{
    // The tracked list is walked only when the manager was set up with non-zero flags; it is
    // circular and ends back at the sentinel.
    if (MemState.initialised && MemState.flags != 0) {
        for (MemPacket* p = MemState.sentinel.next; p != &MemState.sentinel;) {
            // next is read first, because p is freed in this step.
            MemPacket* next = p->next;
            std::free(p);
            p = next;
        }
    }
    // Cleared so the next MemInit starts from scratch.
    MemState.initialised = 0;
    MemState.flags = 0;
}

class BackBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetManager();
        // errorCount is global and is reset so each test starts from zero.
        errorCount = 0;
        MemInit(0xFFFFFFFF);
        // Created and cleared through the routines under test, then filled with kBackground.
        BackBufferCreate();
        BackBufferClear();
        std::memset(BackBuffer, kBackground, kFrameBytes);
    }
    void TearDown() override
    {
        // Some tests destroy the frame themselves, which leaves BackBuffer null.
        if (BackBuffer != nullptr)
            BackBufferDestroy();
        ResetManager();
    }

    // The frame as a copy, with the pixels a test expects changed on it.
    static std::vector<std::uint8_t> Frame() { return {BackBuffer, BackBuffer + kFrameBytes}; }
    static void Set(std::vector<std::uint8_t>& f, int x, int y, int colour)
    {
        f[static_cast<std::size_t>(y * kFrameWidth + x)] = static_cast<std::uint8_t>(colour);
    }
    static void ExpectFrame(const std::vector<std::uint8_t>& expected)
    {
        int wrong = 0;
        for (int i = 0; i < kFrameBytes && wrong < 10; ++i) {
            if (BackBuffer[i] != expected[static_cast<std::size_t>(i)]) {
                ADD_FAILURE() << "pixel (" << i % kFrameWidth << ", " << i / kFrameWidth << ") is "
                              << int(BackBuffer[i]) << ", expected " << int(expected[static_cast<std::size_t>(i)]);
                ++wrong;
            }
        }
    }
    // Reads the row just before the frame and the row just after it; the negative index is valid
    // because the block begins one row earlier.
    static void ExpectGuardRows()
    {
        for (int x = 0; x < kFrameWidth; ++x) {
            ASSERT_EQ(BackBuffer[x - kFrameWidth], kGuardRowAbove) << x;
            ASSERT_EQ(BackBuffer[kFrameBytes + x], kGuardRowBelow) << x;
        }
    }

    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

TEST_F(BackBufferTest, CreationMakesOneTrackedBlockWithGuardRows)
{
    ASSERT_NE(BackBuffer, nullptr);
    ASSERT_EQ(MemState.currentAllocs, 1u);
    MemPacket* block = MemState.sentinel.next;
    // 217200 is 600 x 362, the frame plus one guard row above and one below; the frame begins one
    // row past the manager's header and its front guard.
    EXPECT_EQ(block->size, 217200u);
    EXPECT_STREQ(block->file, "gfwrite");
    EXPECT_EQ(block->line, 132u);
    EXPECT_EQ(BackBuffer - kFrameWidth,
              reinterpret_cast<std::uint8_t*>(block) + sizeof(MemPacket) + kMemGuardSize);
    ExpectGuardRows();
}

TEST_F(BackBufferTest, ClearingZeroesTheFrameAndLeavesTheGuardRows)
{
    for (int i = 0; i < 3; ++i)
        BackBufferClear();
    for (int i = 0; i < kFrameBytes; ++i)
        ASSERT_EQ(BackBuffer[i], 0) << i;
    ExpectGuardRows();
}

TEST_F(BackBufferTest, DestroyFreesTheBlockAndForgetsTheFrame)
{
    BackBufferDestroy();
    EXPECT_EQ(BackBuffer, nullptr);
    EXPECT_EQ(MemState.currentAllocs, 0u);
    // An empty circular list points back at its own sentinel.
    EXPECT_EQ(MemState.sentinel.next, &MemState.sentinel);
    // The block was intact: nothing reported.
    EXPECT_FALSE(coretest::FileExists("debug.err"));

    // Without a frame there is nothing to free.
    BackBufferDestroy();
    // No new allocation and no error, so the second destroy did nothing.
    EXPECT_EQ(MemState.totalAllocs, 1u);
    EXPECT_EQ(MemState.currentAllocs, 0u);
    EXPECT_FALSE(coretest::FileExists("debug.err"));
}

// Outside the fixture, so BackBuffer is null here; destroying must not free some other tracked
// block.
TEST(BackBufferNoFrame, DestroyWithoutCreateFreesNothing)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    ResetManager();
    MemInit(0xFFFFFFFF);
    void* other = MemAlloc(32, "t", "x", 1);
    ASSERT_EQ(BackBuffer, nullptr);
    BackBufferDestroy();
    EXPECT_EQ(MemState.currentAllocs, 1u);
    EXPECT_EQ(MemState.sentinel.next->size, 32u);
    EXPECT_FALSE(coretest::FileExists("debug.err"));
    // Freed through the manager before ResetManager, so the list is empty again.
    MemFree(other, "x", 2);
    ResetManager();
}

TEST_F(BackBufferTest, PutPixelSetsOnePixel)
{
    std::vector<std::uint8_t> expected = Frame();
    PutPixel(0, 0, 7);
    PutPixel(599, 359, 200);
    PutPixel(123, 45, 255);
    Set(expected, 0, 0, 7);
    Set(expected, 599, 359, 200);
    Set(expected, 123, 45, 255);
    ExpectFrame(expected);
    ExpectGuardRows();
}

struct Box {
    const char* label;
    int x1, y1, x2, y2;
};

TEST_F(BackBufferTest, DrawBoxDrawsTheInclusiveOutline)
{
    // Boxes of one, two and three rows, a column, a single pixel and the whole frame, where edges
    // can coincide; the outline must still stay within the inclusive corners.
    const Box boxes[] = {
        {"h=1", 10, 20, 30, 20},       {"h=2", 10, 20, 30, 21},     {"h=3", 10, 20, 30, 22},
        {"column", 40, 5, 40, 50},     {"one pixel", 7, 7, 7, 7},   {"w=2", 50, 60, 51, 70},
        {"whole frame", 0, 0, 599, 359},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.label);
        std::memset(BackBuffer, kBackground, kFrameBytes);
        std::vector<std::uint8_t> expected = Frame();
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x)
                if (y == b.y1 || y == b.y2 || x == b.x1 || x == b.x2)
                    Set(expected, x, y, 9);
        DrawBox(9, b.x1, b.y1, b.x2, b.y2);
        ExpectFrame(expected);
        ExpectGuardRows();
    }
}

// With three rows, the middle row holds only the two side pixels, not a filled span.
TEST_F(BackBufferTest, DrawBoxOfThreeRowsHasExactlyTwoSidePixels)
{
    DrawBox(5, 100, 200, 110, 202);
    int set = 0;
    for (int x = 0; x < kFrameWidth; ++x)
        set += BackBuffer[201 * kFrameWidth + x] == 5;
    EXPECT_EQ(set, 2);
    EXPECT_EQ(BackBuffer[201 * kFrameWidth + 100], 5);
    EXPECT_EQ(BackBuffer[201 * kFrameWidth + 110], 5);
}

TEST_F(BackBufferTest, FillBoxFillsRowsY1ToY2)
{
    // With y2 = y1 - 1, the expected fill loop runs no rows, so FillBox must draw nothing.
    const Box boxes[] = {
        {"block", 10, 20, 30, 25},  {"column", 40, 5, 40, 50}, {"one pixel", 599, 359, 599, 359},
        {"y2 = y1 - 1", 10, 20, 30, 19}, {"whole frame", 0, 0, 599, 359},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.label);
        std::memset(BackBuffer, kBackground, kFrameBytes);
        std::vector<std::uint8_t> expected = Frame();
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x)
                Set(expected, x, y, 0xC3);
        FillBox(0xC3, b.x1, b.y1, b.x2, b.y2);
        ExpectFrame(expected);
        ExpectGuardRows();
    }
}

TEST_F(BackBufferTest, BlitOpaqueCopiesEveryByteUpToTheRightEdge)
{
    // The logo's size and place; a pattern with many zeros.
    const int w = 136, h = 146;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(w * h));
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>((i * 7 + i / w) % 5 == 0 ? 0 : i * 13 + 1);
    std::vector<std::uint8_t> expected = Frame();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Set(expected, 464 + x, y, picture[static_cast<std::size_t>(y * w + x)]);
    BlitOpaque(464, 0, w, h, picture.data());
    ExpectFrame(expected);
    ExpectGuardRows();
}

TEST_F(BackBufferTest, BlitOpaqueOfNothingDrawsNothing)
{
    // A zero or negative height, or a zero width, copies nothing.
    const std::uint8_t pixels[4] = {1, 2, 3, 4};
    const std::vector<std::uint8_t> before = Frame();
    BlitOpaque(10, 10, 4, 0, pixels);
    BlitOpaque(10, 10, 4, -3, pixels);
    BlitOpaque(10, 10, 0, 1, pixels);
    ExpectFrame(before);
}

TEST_F(BackBufferTest, RemapBoxLooksEveryPixelUp)
{
    // A pattern that differs from pixel to pixel and row to row, so a misplaced lookup shows.
    for (int i = 0; i < kFrameBytes; ++i)
        BackBuffer[i] = static_cast<std::uint8_t>(i * 31 + i / 600);
    std::uint8_t identity[256], zero[256] = {}, next[256];
    for (int i = 0; i < 256; ++i) {
        identity[i] = static_cast<std::uint8_t>(i);
        next[i] = static_cast<std::uint8_t>(i + 1);
    }
    const std::vector<std::uint8_t> original = Frame();

    // The arguments are x, y, width and height, not corner coordinates; the identity table over
    // the whole frame must change nothing.
    RemapBox(identity, 0, 0, kFrameWidth, kFrameHeight);
    ExpectFrame(original);

    RemapBox(next, 300, 100, 0, 50); // a width of 0 touches nothing
    ExpectFrame(original);

    std::vector<std::uint8_t> expected = original;
    for (int y = 100; y < 150; ++y)
        for (int x = 300; x < 340; ++x)
            Set(expected, x, y, expected[static_cast<std::size_t>(y * kFrameWidth + x)] + 1);
    RemapBox(next, 300, 100, 40, 50);
    ExpectFrame(expected);

    for (int y = 0; y < 3; ++y)
        for (int x = 590; x < 600; ++x)
            Set(expected, x, y, 0);
    // The zero table over the top-right 10 x 3 corner, up to the last column.
    RemapBox(zero, 590, 0, 10, 3);
    ExpectFrame(expected);
    ExpectGuardRows();
}

TEST_F(BackBufferTest, ClearRowsZeroesAStripFromAnyPointer)
{
    std::vector<std::uint8_t> expected = Frame();
    for (int y = 37; y < 40; ++y)
        for (int x = 598; x < 603; ++x) // runs over into the next row, as memory lies
            Set(expected, x % kFrameWidth, y + x / kFrameWidth, 0);
    // ClearRows zeros the given count of bytes on each of the given rows, stepping one frame width
    // per row; starting at x 598, the five bytes run into x 0 to 2 of the next row. Zero rows
    // clear nothing.
    ClearRows(BackBuffer + 37 * kFrameWidth + 598, 5, 3);
    ExpectFrame(expected);
    ClearRows(BackBuffer, 600, 0);
    ExpectFrame(expected);
}

TEST(BackBufferDeathTest, AFailedFrameAllocationIsFatalWithoutTouchingTheFrame)
{
    if (coretest::kAddressSanitizer)
        GTEST_SKIP() << "address-space limits do not mix with AddressSanitizer";
    TempDir dir;
    // In the child, the address space is capped so the frame's allocation fails; the manager logs
    // the request size with the block's file tag and line, prints the hint and exits with 231.
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            MemInit(0xFFFFFFFF);
            // Room for the log's small blocks but not for the frame.
            coretest::LimitAddressSpace(96u << 10);
            BackBufferCreate();
        },
        ::testing::ExitedWithCode(231), "");
    EXPECT_EQ(ReadFile(dir.File("debug.err")), "No memory for gm (217200 bytes)(..\\zarn\\gfwrite:132)\n");
    EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "Debug error messages in debug.err file\n");
}

} // namespace
