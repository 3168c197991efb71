/*
 * Exercises the debug heap manager from memory.h through its public calls, and by reading its
 * global MemState directly. It checks the list of MemPacket headers hung off a sentinel, the guard
 * bytes around each user block, the counters, and the text written to debug.err, stderr and dump
 * files. Each MemoryTest runs in a fresh temporary directory that is made current, and SetUp and
 * TearDown wipe MemState and errorCount so no test inherits blocks or an initialised state. Death
 * tests run the fatal paths in a child process that enters its own directory, then read the files
 * the child left behind. MemInit must precede any other manager call for its flags to take effect.
 */
#include "memory.h"

#include "errlog.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using coretest::ReadFile;
using coretest::ScopedCwd;
using coretest::SplitLines;
using coretest::TempDir;

// Every bit set, so guards, statistics and the leak report are all on together.
constexpr std::uint32_t kAllFlags = 0xFFFFFFFF;
// The sixteen bytes each guard is expected to hold; checks compare exactly 16 bytes, so the
// terminating NUL never takes part.
constexpr char kPattern[] = "0123456789ABCDEF";

// Formats an address as the manager's messages are expected to: upper-case hex, full pointer
// width, no prefix and no padding, e.g. 0x7f00 gives "7F00".
std::string Hex(const void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRIXPTR, reinterpret_cast<std::uintptr_t>(p));
    return buffer;
}

// Inverse of Hex; strtoull stops at the first non-hex character, so text after the number is
// ignored.
std::uintptr_t ParseHex(const std::string& text)
{
    return static_cast<std::uintptr_t>(std::strtoull(text.c_str(), nullptr, 16));
}

// Gives every block still on the list back to the heap and returns the
// manager to its uninitialised state.
void ResetManager()
{
    // With flags 0 the manager hands out plain heap blocks that never join the list (see
    // FirstUseWithoutInitStartsUntrackedAndStaysSo), so there is nothing to walk.
    if (MemState.initialised && MemState.flags != 0) {
        MemPacket* sentinel = &MemState.sentinel;
        for (MemPacket* p = sentinel->next; p != sentinel;) {
            // The successor is read before free because it lives in the header being released.
            MemPacket* next = p->next;
            std::free(p);
            p = next;
        }
    }
    // The sentinel links are nulled, not self-linked; setting them up is left to the next
    // initialisation.
    MemState.initialised = 0;
    MemState.flags = 0;
    MemState.sentinel.next = nullptr;
    MemState.sentinel.prev = nullptr;
}

// Collects headers from the sentinel's next pointer onward, so index 0 is the oldest live block;
// an empty list yields an empty vector.
std::vector<MemPacket*> LiveBlocks()
{
    std::vector<MemPacket*> blocks;
    for (MemPacket* p = MemState.sentinel.next; p != &MemState.sentinel; p = p->next)
        blocks.push_back(p);
    return blocks;
}

// cwd_ is built from dir_, so dir_ must stay declared before it.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetManager();
        // errorCount is cleared with the manager so log bookkeeping starts from zero in every
        // test.
        errorCount = 0;
    }
    void TearDown() override
    {
        ResetManager();
        errorCount = 0;
    }

    // The manager's error messages go to debug.err in the current directory, here the test's own
    // temporary one.
    std::string Log() const { return ReadFile("debug.err"); }
    std::vector<std::string> LogLines() const { return SplitLines(Log()); }

    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

TEST_F(MemoryTest, SecondInitLogsAndKeepsTheFirstFlags)
{
    // A second MemInit is only logged; the first call's flags stay in force.
    MemInit(kMemFlagGuards);
    MemInit(kAllFlags);
    EXPECT_EQ(MemState.flags, kMemFlagGuards);
    EXPECT_EQ(Log(), "MemInit: Multiple calls to initialization\n");
}

// Any manager call before MemInit initialises it with flags 0, after which MemInit counts as a
// repeated call.
TEST_F(MemoryTest, FirstUseWithoutInitStartsUntrackedAndStaysSo)
{
    struct Case {
        const char* label;
        void (*firstCall)();
    };
    const Case cases[] = {
        {"MemFree(NULL)", [] { MemFree(nullptr, "x", 1); }},
        {"MemAllocRaw", [] { std::free(MemAllocRaw(8, "x", 1)); }},
        {"MemAlloc", [] { std::free(MemAlloc(8, "t", "x", 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResetManager();
        // The log is removed per case so Log() holds only this case's message.
        std::filesystem::remove("debug.err");
        c.firstCall();
        EXPECT_EQ(MemState.initialised, 1);
        EXPECT_EQ(MemState.flags, 0u);

        MemInit(kAllFlags); // too late: only logged
        EXPECT_EQ(MemState.flags, 0u);
        EXPECT_EQ(Log(), "MemInit: Multiple calls to initialization\n");

        // With flags 0, MemAlloc returns a plain heap block: no header joins the list and nothing
        // is counted.
        void* p = MemAlloc(100, "t", "..\\zarn\\optperf", 98);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(LiveBlocks().empty());
        EXPECT_EQ(MemState.totalAllocs, 0u);
        std::memset(p, 0xAB, 100); // a plain heap block of 100 bytes
        // MemFree still releases the untracked block, and the counters stay at zero.
        MemFree(p, "x", 2);
        EXPECT_EQ(MemState.currentAllocs, 0u);
    }
}

TEST_F(MemoryTest, FreeOfNullDoesNothingWhenTracked)
{
    MemInit(kAllFlags);
    void* p = MemAlloc(10, "t", "a", 1);
    // Freeing NULL is a no-op: no log is written, and the live block is untouched.
    MemFree(nullptr, "a", 2);
    EXPECT_EQ(MemState.currentAllocs, 1u);
    EXPECT_EQ(LiveBlocks().size(), 1u);
    EXPECT_FALSE(coretest::FileExists("debug.err"));
    MemFree(p, "a", 3);
}

// A tracked block is laid out as header, 16-byte start guard, the request, then a 16-byte end
// guard, the last two only with the guard flag. For 100 bytes with guards, the user pointer sits
// sizeof(MemPacket) + 16 bytes past the header.
TEST_F(MemoryTest, TrackedBlockLayout)
{
    struct Case {
        std::uint32_t flags;
        std::size_t lead; // header, plus the start guard when guards are on
        bool guards;
    };
    const Case cases[] = {
        {kAllFlags, sizeof(MemPacket) + 16, true},
        {kMemFlagGuards, sizeof(MemPacket) + 16, true},
        {kMemFlagStats | kMemFlagLeakReport, sizeof(MemPacket), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ResetManager();
        MemInit(c.flags);
        auto* user = static_cast<unsigned char*>(MemAlloc(100, "wibble", "..\\zarn\\optperf", 98));
        // The user pointer is 16-byte aligned under every flag set tried.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(user) % 16, 0u);
        // Stepping back by lead reaches the header only because lead matches the flags in force.
        auto* header = reinterpret_cast<MemPacket*>(user - c.lead);
        EXPECT_EQ(header->magic, kMemMagicBlock);
        EXPECT_EQ(header->size, 100u);
        // The header keeps only the base name, with folders and extension dropped.
        EXPECT_STREQ(header->file, "optperf");
        EXPECT_EQ(header->line, 98u);
        // With a single block, the header and the sentinel point at each other in both directions.
        EXPECT_EQ(header->next, &MemState.sentinel);
        EXPECT_EQ(header->prev, &MemState.sentinel);
        EXPECT_EQ(MemState.sentinel.next, header);
        EXPECT_EQ(MemState.sentinel.prev, header);
        if (c.guards) {
            EXPECT_EQ(std::memcmp(user - 16, kPattern, 16), 0);
            // The end guard starts right at user + 100, with no padding, even though 100 is not a
            // multiple of 16.
            EXPECT_EQ(std::memcmp(user + 100, kPattern, 16), 0);
        }
        std::memset(user, 0, 100); // the whole request is usable, guards untouched
        MemFree(user, "..\\zarn\\optperf", 141);
        EXPECT_TRUE(LiveBlocks().empty());
        EXPECT_EQ(MemState.sentinel.next, &MemState.sentinel);
        EXPECT_FALSE(coretest::FileExists("debug.err"));
    }
}

// Blocks are appended at the tail, so a walk from the sentinel gives allocation order.
// MemAllocLevel tags its block with kMemMagicLevel.
TEST_F(MemoryTest, ListKeepsAgeOrderAndCountersFollowRequests)
{
    MemInit(kAllFlags);
    void* a = MemAlloc(10, "a", "a.c", 1);
    void* b = MemAlloc(300, "b", "b.c", 2);
    void* c = MemAllocLevel(20, "c", "c.c", 3);
    std::vector<MemPacket*> blocks = LiveBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_STREQ(blocks[0]->file, "a");
    EXPECT_STREQ(blocks[1]->file, "b");
    EXPECT_STREQ(blocks[2]->file, "c");
    EXPECT_EQ(blocks[2]->magic, kMemMagicLevel);

    MemFree(b, "b.c", 9);
    blocks = LiveBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]->next, blocks[1]);
    EXPECT_EQ(blocks[1]->prev, blocks[0]);
    EXPECT_EQ(MemState.sentinel.prev, blocks[1]);

    // Worked numbers: totals 10 + 300 + 20 = 330; after b is freed, 30 bytes and two blocks
    // remain. The max fields are high-water marks.
    EXPECT_EQ(MemState.totalAllocs, 3u);
    EXPECT_EQ(MemState.maxAllocs, 3u);
    EXPECT_EQ(MemState.currentAllocs, 2u);
    EXPECT_EQ(MemState.totalBytes, 330u);
    EXPECT_EQ(MemState.maxBytes, 330u);
    EXPECT_EQ(MemState.currentBytes, 30u);
    EXPECT_EQ(MemState.largestAlloc, 300u);

    // d brings live bytes to 35, below the 330 peak, and live blocks back to 3, equal to the old
    // peak, so neither maximum moves.
    void* d = MemAlloc(5, "d", "d.c", 4);
    EXPECT_EQ(MemState.maxBytes, 330u); // 35 now alive
    EXPECT_EQ(MemState.maxAllocs, 3u);
    EXPECT_EQ(MemState.totalAllocs, 4u);
    // MemFreeWrap takes MemFree's arguments and releases d here, lowering the counters the same
    // way.
    MemFreeWrap(d, "d.c", 70000);
    MemFree(a, "a.c", 9);
    MemFree(c, "c.c", 9);
    EXPECT_EQ(MemState.currentAllocs, 0u);
    EXPECT_EQ(MemState.currentBytes, 0u);
    EXPECT_TRUE(LiveBlocks().empty());
}

// Only the low 16 bits of the line are stored: 70000 = 65536 + 4464 gives 4464, and -1 has all 16
// low bits set, giving 65535.
TEST_F(MemoryTest, LineNumbersKeepTheirLow16Bits)
{
    struct Case {
        int line;
        std::uint32_t stored;
    };
    const Case cases[] = {{98, 98}, {65535, 65535}, {65536, 0}, {65536 + 132, 132}, {70000, 4464}, {-1, 65535}};
    MemInit(kAllFlags);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        void* viaAlloc = MemAlloc(4, "t", "x.c", c.line);
        void* viaRaw = MemAllocRaw(4, "x.c", c.line);
        void* viaLevelRaw = MemAllocLevelRaw(4, "x.c", c.line);
        std::vector<MemPacket*> blocks = LiveBlocks();
        ASSERT_EQ(blocks.size(), 3u);
        for (MemPacket* b : blocks)
            EXPECT_EQ(b->line, c.stored);
        // Each round frees its three blocks, so the next round's walk sees exactly three.
        MemFree(viaAlloc, "x.c", 0);
        MemFree(viaRaw, "x.c", 0);
        MemFree(viaLevelRaw, "x.c", 0);
    }
}

// The raw allocators return NULL for zero bytes, where MemAlloc exits (see
// ARequestOfZeroBytesIsFatal).
TEST_F(MemoryTest, RawAllocatorsGiveNullForZeroBytesAndCountNothing)
{
    MemInit(kAllFlags);
    EXPECT_EQ(MemAllocRaw(0, "x", 1), nullptr);
    EXPECT_EQ(MemAllocLevelRaw(0, "x", 1), nullptr);
    EXPECT_EQ(MemState.totalAllocs, 0u);
    EXPECT_TRUE(LiveBlocks().empty());
}

// Each damaged guard adds two log lines naming the user pointer, with the start guard reported
// before the end guard. The block is released regardless.
TEST_F(MemoryTest, DamagedGuardsAreReportedRepairedAndTheBlockStillFreed)
{
    struct Case {
        const char* label;
        bool start, end;
    };
    const Case cases[] = {{"end", false, true}, {"start", true, false}, {"both", true, true}};
    MemInit(kAllFlags);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove("debug.err");
        auto* p = static_cast<unsigned char*>(MemAlloc(100, "wibble", "..\\zarn\\optperf", 98));
        if (c.start)
            p[-1] = 0;
        if (c.end)
            p[100] = 0; // one byte past the end
        MemFree(p, "..\\zarn\\optperf", 141);

        std::string expected;
        if (c.start)
            expected += "Crpt strt pkt sz/ad 100/" + Hex(p) + "\n  from optperf line 98\n";
        if (c.end)
            expected += "Crpt end pkt sz/ad 100/" + Hex(p) + "\n  from optperf line 98\n";
        EXPECT_EQ(Log(), expected);
        EXPECT_EQ(MemState.currentAllocs, 0u);
        EXPECT_TRUE(LiveBlocks().empty());
    }
}

// MemVfyAll writes the pattern back after reporting, so the second pass and MemFree find nothing.
// The end guard spans p[7]..p[22], so both writes land in it, yet there is only one report.
TEST_F(MemoryTest, DamageIsReportedOnceBecauseTheGuardIsRepaired)
{
    MemInit(kAllFlags);
    auto* p = static_cast<unsigned char*>(MemAlloc(7, "t", "src\\tex.c", 12));
    p[7] = 'X';
    p[20] = 'Y';
    MemVfyAll();
    EXPECT_EQ(std::memcmp(p + 7, kPattern, 16), 0);
    MemVfyAll();
    MemFree(p, "src\\tex.c", 13);
    // The name "src\\tex.c" is reported as "tex".
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Crpt end pkt sz/ad 7/" + Hex(p), "  from tex line 12"}));
}

// Without the guard flag the block has no guards, so even filling it completely causes no report.
TEST_F(MemoryTest, GuardsAreNotCheckedWithoutTheGuardFlag)
{
    MemInit(kMemFlagStats | kMemFlagLeakReport);
    auto* p = static_cast<unsigned char*>(MemAlloc(16, "t", "x.c", 1));
    std::memset(p, 0x5A, 16);
    MemVfyAll();
    MemFree(p, "x.c", 2);
    EXPECT_FALSE(coretest::FileExists("debug.err"));
}

// MemFree on a pointer whose header magic is not a live block kind, including the freed and
// sentinel kinds and zero, logs the user address and leaves the header as it was.
TEST_F(MemoryTest, BadMagicIsReportedWithTheUserAddressAndNothingIsReleased)
{
    struct Case {
        std::uint32_t magic;
    };
    const Case cases[] = {{0xDEADBEEF}, {kMemMagicFreed}, {kMemMagicSentinel}, {0}};
    MemInit(kAllFlags);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magic);
        std::filesystem::remove("debug.err");
        // A header that the manager never made.
        alignas(16) unsigned char fake[sizeof(MemPacket) + 16 + 32] = {};
        auto* header = reinterpret_cast<MemPacket*>(fake);
        header->magic = c.magic;
        header->size = 32;
        std::strcpy(header->file, "fake");
        header->line = 7;
        unsigned char* user = fake + sizeof(MemPacket) + 16;
        MemFree(user, "x", 1);
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "MemVfy: Bad magic " + Hex(user));
        EXPECT_EQ(lines[1], "  from fake line 7");
        // The whole address, not its low 32 bits.
        EXPECT_EQ(ParseHex(lines[0].substr(std::strlen("MemVfy: Bad magic "))),
                  reinterpret_cast<std::uintptr_t>(user));
        EXPECT_EQ(header->magic, c.magic);
    }
}

// A live block whose magic is broken is refused by MemFree, so it stays on the list and in the
// counters.
TEST_F(MemoryTest, ALiveBlockWithABrokenMagicStaysLinkedAndCounted)
{
    MemInit(kAllFlags);
    void* p = MemAlloc(64, "t", "x.c", 5);
    MemPacket* header = LiveBlocks().at(0);
    header->magic = 0x11111111;
    MemFree(p, "x.c", 6);
    EXPECT_EQ(LiveBlocks().size(), 1u);
    EXPECT_EQ(MemState.currentAllocs, 1u);
    EXPECT_EQ(MemState.currentBytes, 64u);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"MemVfy: Bad magic " + Hex(p), "  from x line 5"}));
    // An unterminated name in a damaged header is printed no further than
    // the name field.
    std::filesystem::remove("debug.err");
    // Fills the name field with no terminator; the expected line shows the field holds 20
    // characters.
    std::memset(header->file, 'Q', sizeof header->file);
    MemVfyAll();
    EXPECT_EQ(LogLines().at(1), "  from " + std::string(20, 'Q') + " line 5");
}

// Shutdown prints a heading on stderr and then two lines for each unfreed block. It frees nothing,
// and with intact guards it writes no log.
TEST_F(MemoryTest, ShutdownListsTheUnfreedTextureInExactlyThreeLines)
{
    MemInit(kAllFlags);
    void* frame = MemAlloc(217200, "gm", "..\\zarn\\gfwrite", 132);
    void* texture = MemAlloc(65536, "wibble", "..\\zarn\\optperf", 98);
    MemFree(frame, "..\\zarn\\gfwrite", 178);
    coretest::StreamCapture err(stderr);
    MemShutdown();
    const std::string text = err.Finish();
    EXPECT_EQ(text, "Unfreed memory found...\n"
                    "Memory block size 65536 at " +
                        Hex(texture) +
                        "\n"
                        "  from MemAlloc in optperf at line 98\n");
    // Nothing is freed and the counters stay.
    EXPECT_EQ(LiveBlocks().size(), 1u);
    EXPECT_EQ(MemState.currentAllocs, 1u);
    EXPECT_FALSE(coretest::FileExists("debug.err"));
}

// Level blocks are reported too, with the same "MemAlloc" wording, in list order, oldest first.
TEST_F(MemoryTest, ShutdownReportCoversLevelBlocksOldestFirst)
{
    MemInit(kAllFlags);
    void* a = MemAllocLevel(12, "lvl", "..\\zarn\\level.c", 40);
    void* b = MemAlloc(34, "m", "..\\zarn\\optperf", 98);
    coretest::StreamCapture err(stderr);
    MemShutdown();
    EXPECT_EQ(err.Finish(), "Unfreed memory found...\n"
                            "Memory block size 12 at " +
                                Hex(a) +
                                "\n"
                                "  from MemAlloc in level at line 40\n"
                                "Memory block size 34 at " +
                                Hex(b) + "\n  from MemAlloc in optperf at line 98\n");
}

// Shutdown prints nothing if no block is left, if the leak report flag is off, or if the manager
// runs untracked.
TEST_F(MemoryTest, ShutdownIsSilentWhenNothingIsLeftOrTheReportIsOff)
{
    struct Case {
        const char* label;
        std::uint32_t flags;
        bool leaveBlock;
    };
    const Case cases[] = {
        {"all freed", kAllFlags, false},
        {"report off", kMemFlagGuards | kMemFlagStats, true},
        {"untracked", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResetManager();
        MemInit(c.flags);
        void* p = MemAlloc(10, "t", "x", 1);
        if (!c.leaveBlock)
            MemFree(p, "x", 2);
        coretest::StreamCapture err(stderr);
        MemShutdown();
        EXPECT_EQ(err.Finish(), "");
    }
}

TEST_F(MemoryTest, ShutdownVerifiesTheLiveBlocks)
{
    MemInit(kAllFlags);
    auto* p = static_cast<unsigned char*>(MemAlloc(50, "wibble", "..\\zarn\\optperf", 98));
    // First byte of the end guard.
    p[50] = 1;
    coretest::StreamCapture err(stderr);
    MemShutdown();
    // Shutdown's stderr text is discarded; only the verification log is checked.
    err.Finish();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Crpt end pkt sz/ad 50/" + Hex(p), "  from optperf line 98"}));
}

// Verification during shutdown stops at the first bad magic, so b's damaged guard goes unreported.
TEST_F(MemoryTest, ShutdownVerificationStopsAtTheFirstBadBlock)
{
    MemInit(kAllFlags);
    void* a = MemAlloc(8, "a", "a.c", 1);
    auto* b = static_cast<unsigned char*>(MemAlloc(8, "b", "b.c", 2));
    b[8] = 0; // would be reported if the walk went on
    LiveBlocks().at(0)->magic = 0;
    coretest::StreamCapture err(stderr);
    MemShutdown();
    err.Finish();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"MemVfy: Bad magic " + Hex(a), "  from a line 1"}));
    // The oldest block's magic is restored after the check.
    LiveBlocks().at(0)->magic = kMemMagicBlock;
}

// MemBaseName drops everything up to the last backslash or colon, then everything from the last
// full stop. It copies at most bufferSize - 1 characters and terminates the result, e.g. size 5
// turns "gfwrite" into "gfwr".
TEST(MemBaseName, Table)
{
    struct Case {
        const char* path;
        int bufferSize;
        const char* expected;
    };
    const Case cases[] = {
        {"..\\zarn\\gfwrite", 20, "gfwrite"},
        {"..\\zarn\\optperf", 20, "optperf"},
        {"C:\\src\\zarn\\gfwrite.cpp", 20, "gfwrite"},
        {"d:memory.c", 20, "memory"},
        {"..\\zarn.v2\\gfwrite", 20, "gfwrite"},        // the full stop is in a folder
        {"archive.tar.gz", 20, "archive.tar"},           // only the last full stop counts
        {"abcdefghijklmnopqrstuvwxy.c", 20, "abcdefghijklmnopqrs"}, // 25 cut to 19
        {"abcdefghijklmnopqrs", 20, "abcdefghijklmnopqrs"},         // 19 fit
        {"abcdefghijklmnopqrst", 20, "abcdefghijklmnopqrs"},        // 20 do not
        {"..\\zarn\\", 20, ""},
        {"", 20, ""},
        {".profile", 20, ""},
        {"file.", 20, "file"},
        {"src/gfwrite.c", 20, "src/gfwrite"}, // only backslash and colon separate
        {"..\\zarn\\gfwrite", 5, "gfwr"},
        {"..\\zarn\\gfwrite", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[40];
        // Prefilling with '#' exposes any write at or beyond bufferSize.
        std::memset(buffer, '#', sizeof buffer);
        MemBaseName(c.bufferSize, buffer, c.path);
        EXPECT_STREQ(buffer, c.expected);
        for (int i = c.bufferSize; i < static_cast<int>(sizeof buffer); ++i)
            ASSERT_EQ(buffer[i], '#') << "wrote past the buffer at " << i;
    }
}

// The statistics log seven counters right-aligned in width 8, then one line per live block with
// size, base name, line and kind. Worked: 100 + 20 + 1000 = 1120 bytes in total; after c is freed,
// 120 bytes remain live.
TEST_F(MemoryTest, StatsLogCountersThenOneLinePerBlock)
{
    MemInit(kAllFlags);
    void* a = MemAlloc(100, "t", "..\\zarn\\optperf", 98);
    void* b = MemAllocLevel(20, "t", "..\\zarn\\lvl.c", 5);
    void* c = MemAlloc(1000, "t", "x.c", 1);
    MemFree(c, "x.c", 2);
    MemStats();
    EXPECT_EQ(Log(), "  Total # of allocations  :        3\n"
                     "  Max simultaneous allocs :        3\n"
                     "  Total allocated bytes   :     1120\n"
                     "  Max simultaneous bytes  :     1120\n"
                     "  Largest allocation      :     1000\n"
                     "  Current allocated bytes :      120\n"
                     "  Current allocs          :        2\n"
                     "     100 from optperf line 98 : Mem\n"
                     "      20 from lvl line 5 : Level\n");
    MemFree(a, "x", 0);
    MemFree(b, "x", 0);
}

// Without the statistics flag only the block lines appear; 12345678 fills the width of 8 exactly.
TEST_F(MemoryTest, StatsWithoutTheStatisticsFlagListOnlyTheBlocks)
{
    MemInit(kMemFlagGuards);
    void* a = MemAlloc(12345678, "t", "big.c", 77);
    LiveBlocks().at(0)->magic = 0x42; // unknown kinds show as "?"
    MemStats();
    EXPECT_EQ(Log(), "12345678 from big line 77 : ?\n");
    LiveBlocks().at(0)->magic = kMemMagicBlock;
    MemFree(a, "x", 0);
}

// MemStats writes nothing before MemInit or when the manager runs untracked.
TEST_F(MemoryTest, StatsLogNothingBeforeInitOrWhenUntracked)
{
    MemStats();
    EXPECT_FALSE(coretest::FileExists("debug.err"));
    MemInit(0);
    std::free(MemAlloc(10, "t", "x", 1));
    MemStats();
    EXPECT_FALSE(coretest::FileExists("debug.err"));
}

// MemDumpCompare orders records by their full address, including pairs whose difference does not
// fit in an int.
TEST(MemDumpCompare, OrdersByFullAddress)
{
    struct Case {
        std::uintptr_t a, b;
        int sign;
    };
    const Case cases[] = {
        {0x1000, 0x2000, -1},
        {0x2000, 0x1000, 1},
        {0x1234, 0x1234, 0},
        {std::uintptr_t{1} << 32, 0, 1},            // difference 2^32: no int holds it
        {0, std::uintptr_t{1} << 32, -1},
        {std::uintptr_t{0x7FFF'FFFF'FFFF}, 1, 1},   // difference's low 32 bits read as -1
        {0x0000'7F00'0000'0010, 0x0000'7F00'8000'0010, -1},
    };
    for (const Case& c : cases) {
        MemDumpRecord ra{}, rb{};
        ra.address = c.a;
        rb.address = c.b;
        const int r = MemDumpCompare(&ra, &rb);
        // Only the sign of the result is specified, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << std::hex << c.a << " vs " << c.b;
    }
}

// MemDump writes one line per live block: hex address of at least 8 digits, size in width 7, base
// name and line, then kind. Lines come in ascending address order, not allocation order.
TEST_F(MemoryTest, DumpWritesOneLinePerBlockSortedByAddress)
{
    MemInit(kAllFlags);
    std::vector<void*> blocks;
    const std::uint32_t sizes[] = {64, 217200, 3, 65536, 100};
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        blocks.push_back(MemAlloc(sizes[i], "t", "..\\zarn\\optperf", static_cast<int>(10 + i)));
    // The third block is retagged so the kind column shows "Level" once.
    LiveBlocks().at(2)->magic = kMemMagicLevel;
    MemDump("mem.txt");

    const std::vector<std::string> lines = SplitLines(ReadFile("mem.txt"));
    ASSERT_EQ(lines.size(), std::size(sizes));
    // Heap addresses are unpredictable, so the expected lines are kept as a set and order is
    // checked separately.
    std::set<std::string> expected;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "%8.8" PRIXPTR " : %7d : optperf:%d : %s",
                      reinterpret_cast<std::uintptr_t>(blocks[i]), static_cast<int>(sizes[i]),
                      static_cast<int>(10 + i), i == 2 ? "Level" : "Mem");
        expected.insert(line);
    }
    std::uintptr_t previous = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(expected.count(line), 1u) << line;
        // The address is the text before the first space.
        const std::uintptr_t address = ParseHex(line.substr(0, line.find(' ')));
        EXPECT_GT(address, previous) << "not in ascending address order";
        previous = address;
    }
    for (void* b : blocks)
        MemFree(b, "x", 0);
}

TEST_F(MemoryTest, DumpWritesNothingWhenThereIsNothingToWriteOrNowhereToWrite)
{
    // No file is created when the manager is not initialised, when the list is empty, or when the
    // manager runs untracked. A path that cannot be opened, here a directory, is skipped without
    // failing.
    MemDump("before.txt"); // not initialised
    MemInit(kAllFlags);
    MemDump("empty.txt");
    void* p = MemAlloc(8, "t", "x", 1);
    std::filesystem::create_directory("adir");
    MemDump("adir"); // cannot be opened
    EXPECT_FALSE(coretest::FileExists("before.txt"));
    EXPECT_FALSE(coretest::FileExists("empty.txt"));
    MemFree(p, "x", 2);

    ResetManager();
    MemInit(0);
    void* q = MemAlloc(8, "t", "x", 1);
    MemDump("untracked.txt");
    EXPECT_FALSE(coretest::FileExists("untracked.txt"));
    MemFree(q, "x", 2);
}

TEST_F(MemoryTest, MessageGoesToTheLog)
{
    // MemMessage logs only the text plus a newline; the number does not appear.
    MemMessage(12345, "free list rebuilt");
    EXPECT_EQ(Log(), "free list rebuilt\n");
}

TEST_F(MemoryTest, CheckOfAValidPointerDoesNothing)
{
    int value = 0;
    // A non-null pointer passes MemCheck silently.
    MemCheck(&value, "value");
    EXPECT_FALSE(coretest::FileExists("debug.err"));
}

TEST(MemoryDeathTest, CheckOfNullLogsAndExitsWith1)
{
    TempDir dir;
    // The child enters its own directory so the log and stdout.txt land where the parent reads
    // them after the exit.
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            MemCheck(nullptr, "texture");
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadFile(dir.File("debug.err")), "No memory for texture - exiting\n");
    EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "Debug error messages in debug.err file\n");
}

// A zero-byte request to MemAlloc or MemAllocLevel exits with code 231. The message keeps the full
// path, and the line is cut to 16 bits here too, so 65536 + 98 prints 98.
TEST(MemoryDeathTest, ARequestOfZeroBytesIsFatal)
{
    struct Case {
        const char* label;
        void* (*alloc)(std::uint32_t, const char*, const char*, int);
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {"MemAlloc", MemAlloc, 98, "No memory for wibble (0 bytes)(..\\zarn\\optperf:98)\n"},
        {"MemAllocLevel", MemAllocLevel, 65536 + 98, "No memory for wibble (0 bytes)(..\\zarn\\optperf:98)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        EXPECT_EXIT(
            {
                coretest::EnterChildDir(dir.path());
                MemInit(0xFFFFFFFF);
                c.alloc(0, "wibble", "..\\zarn\\optperf", c.line);
            },
            ::testing::ExitedWithCode(231), "");
        EXPECT_EQ(ReadFile(dir.File("debug.err")), c.expected);
        EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "Debug error messages in debug.err file\n");
    }
}

TEST(MemoryDeathTest, AnOverlongFailureLineIsCutNotOverflowed)
{
    const std::string tag(300, 't');
    TempDir dir;
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            MemAlloc(0, tag.c_str(), "x.c", 1);
        },
        ::testing::ExitedWithCode(231), "");
    // A 300-character tag is cut so that the log holds only the first 203 characters of the
    // failure line.
    EXPECT_EQ(ReadFile(dir.File("debug.err")), ("No memory for " + tag).substr(0, 203) + "\n");
}

TEST(MemoryDeathTest, AnExhaustedHeapIsFatal)
{
    // The child caps its address space at 64 MiB, which does not work under AddressSanitizer.
    if (coretest::kAddressSanitizer)
        GTEST_SKIP() << "address-space limits do not mix with AddressSanitizer";
    TempDir dir;
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            MemInit(0xFFFFFFFF);
            coretest::LimitAddressSpace(64u << 20);
            MemAlloc(0xFFFFFFF0u, "wibble", "..\\zarn\\optperf", 98);
        },
        ::testing::ExitedWithCode(231), "");
    // The failed size is printed in decimal: 0xFFFFFFF0 is 4294967280.
    EXPECT_EQ(ReadFile(dir.File("debug.err")), "No memory for wibble (4294967280 bytes)(..\\zarn\\optperf:98)\n");
}

} // namespace
