/*
 * Checks the frame profiler through its globals: ReadCycleCounter as it depends on CpuWord,
 * ProfileSection handing out the 32 counters of ProfileSections, and ProfileDraw turning the
 * counts into a bar over the last interval. The fixture points the processor probe at a simulated
 * processor whose time-stamp counter the tests set. The drawing tests claim sections and add
 * cycles to them, then draw twice: the first draw only starts the interval, and the second is
 * compared, pixel by pixel over the whole frame, with a frame built by Expected from FillBox and
 * DrawText8. The frame starts filled with kUntouched, so every pixel the profiler writes shows,
 * colour 0 included.
 */
#include "profiler.h"

#include "program_test_support.h"
#include "platform_test_support.h"

#include "pack/respack_data.h"
#include "respack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <cstring>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

namespace {

using plattest::TestFrame;
using progtest::BoxDiffers;
using progtest::DrawnAlone;
using progtest::Frame;

// Where the tests place the bar: it is 8 rows high from kBarY, with the labels in the rows under
// it.
constexpr int kBarX = 40;
constexpr int kBarY = 100;
// A background no segment or label uses, so a pixel written in colour 0 still differs from one
// left alone.
constexpr std::uint8_t kUntouched = 0xEE;

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        progtest::ResetProgramState();
        ResPackInstall(ResPackData, ResPackSize);
        ProbeUse(&cpu);
        // 0x605 is one of the words the first test shows the counter is read for, so the drawing
        // tests get a counter.
        CpuWord = 0x605;
        // The frame is made only after ResetProgramState, which sets BackBuffer to null; the
        // TestFrame constructor then points BackBuffer at its own pixels.
        frameStore.emplace();
        frame.Fill([](int, int) { return kUntouched; });
        FontInit();
    }
    void TearDown() override
    {
        // The probe is cleared before cpu, a member, goes away, and resetting frameStore runs
        // ~TestFrame, which sets BackBuffer back to null.
        ProbeUse(nullptr);
        frameStore.reset();
    }

    // The frame with only the given bar segments (first column, last column,
    // colour) and labels (x, colour, name), over the untouched background.
    Frame Expected(const std::vector<std::array<int, 3>>& segments,
                   const std::vector<std::tuple<int, int, std::string>>& labels) const
    {
        // DrawnAlone draws into a frame of its own, so the test's frame stays as the profiler left
        // it; the memset gives that frame the same background.
        Frame f = DrawnAlone([&] {
            std::memset(BackBuffer, kUntouched, kFrameBytes);
            for (const auto& s : segments)
                FillBox(s[2], kBarX + s[0], kBarY, kBarX + s[1], kBarY + 7);
            for (const auto& [x, colour, name] : labels)
                DrawText8(colour, x, kBarY + 8, name.c_str());
        });
        return f;
    }

    // The processor behind the probe; the tests set its timeStampCounter before each read or draw.
    SimulatedProcessor cpu;
    // Optional, so that SetUp can build the frame after the reset and TearDown can destroy it;
    // FrameRef lets the tests write frame.Fill as if frame were the TestFrame.
    std::optional<TestFrame> frameStore;
    struct FrameRef {
        std::optional<TestFrame>* store;
        template <typename F>
        void Fill(F colourAt) { (*store)->Fill(colourAt); }
    } frame{&frameStore};
};

TEST_F(ProfilerTest, CounterIsReadOnlyOnVendorZeroFamiliesFiveToFifteen)
{
    // Only the low 32 bits are returned: for 0x123456789AB the reading words expect 0x456789AB.
    cpu.timeStampCounter = 0x123456789ABull;
    struct Case {
        std::uint32_t word;
        bool reads;
    };
    // In this table the counter is read when the low four bits are 5 to 15 and every bit from 16
    // up is zero; bits 8 to 11 don't matter (0x40F, 0x606 and 0x705 all read), and every other
    // word reads 0.
    const Case cases[] = {
        {0x605, true},   {0x705, true},   {0x5, true},      {0x606, true},     {0x40F, true},
        {0x4, false},    {0x604, false},  {0x0, false},     {0x20605, false},  {0x20706, false},
        {0x10005, false}, {0x10006, false}, {0xFF0005, false}, {0x1000005, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        CpuWord = c.word;
        EXPECT_EQ(ReadCycleCounter(), c.reads ? 0x456789ABu : 0u);
    }
}

TEST_F(ProfilerTest, SectionsAreClaimedLowestFirstAndTheThirtyThirdFallsIntoSectionZero)
{
    std::uint32_t* counters[32];
    for (int i = 0; i < 32; ++i) {
        const std::string name = "sec" + std::to_string(i);
        // Each claim takes the lowest free section, so the i-th claim gets section i and its name
        // is copied in.
        counters[i] = ProfileSection(name.c_str());
        ASSERT_EQ(counters[i], &ProfileSections.sectionCycles[i]);
        EXPECT_STREQ(ProfileSections.sectionNames[i], name.c_str());
        *counters[i] = 100u + static_cast<std::uint32_t>(i);
    }
    // All 32 bits set: every section is claimed.
    EXPECT_EQ(ProfileSections.inUseMask, 0xFFFFFFFFu);
    // With none free, the 33rd claim gets section 0 renamed "VOID", and its count of 100 is left
    // as it was.
    std::uint32_t* extra = ProfileSection("extra");
    EXPECT_EQ(extra, &ProfileSections.sectionCycles[0]);
    EXPECT_STREQ(ProfileSections.sectionNames[0], "VOID");
    EXPECT_EQ(*extra, 100u) << "the count of section 0 is kept";
    EXPECT_EQ(ProfileSections.inUseMask, 0xFFFFFFFFu);

    // After a draw every section is free again and starts from 0, also
    // under a name used before.
    ProfileDraw(0, kBarX, kBarY);
    EXPECT_EQ(ProfileSections.inUseMask, 0u);
    std::uint32_t* again = ProfileSection("sec0");
    EXPECT_EQ(again, &ProfileSections.sectionCycles[0]);
    // Claiming a section sets its count back to 0.
    EXPECT_EQ(*again, 0u);
    EXPECT_STREQ(ProfileSections.sectionNames[0], "sec0");
    EXPECT_EQ(ProfileSections.sectionCycles[1], 101u) << "released sections keep their counts until claimed";
    // A name longer than 15 characters is cut to 15.
    ProfileSection("abcdefghijklmnopqrstuvwxyz");
    // The next claim takes section 1, the lowest free one.
    EXPECT_STREQ(ProfileSections.sectionNames[1], "abcdefghijklmno");
}

TEST_F(ProfilerTest, BarShowsEachSectionsShareOfTheInterval)
{
    struct Section {
        const char* name;
        std::uint32_t cycles;
    };
    struct Case {
        const char* what;
        std::vector<Section> sections;
        std::vector<std::array<int, 3>> segments; // first, last column (from x), colour
        std::vector<std::tuple<int, int, std::string>> labels;
    };
    // The interval is 2000 - 1000 = 1000 cycles over 512 columns, and section i is drawn in colour
    // i + 1. Each boundary is the running total x 512 / 1000, rounded down: 600 gives 307.2, so
    // columns 0-306, and 900 gives 460.8, so 307-459. The rest, up to 511, is colour 0. A running
    // total past the interval stops the bar at 512, and the later labels go at x + 512.
    const Case cases[] = {
        {"a quarter and a half",
         {{"draw", 250}, {"scene", 500}},
         {{0, 127, 1}, {128, 383, 2}, {384, 511, 0}},
         {{kBarX, 1, "draw"}, {kBarX + 128, 2, "scene"}}},
        {"more than the interval: cut at 512",
         {{"a", 1200}, {"b", 300}, {"c", 100}},
         {{0, 511, 1}},
         {{kBarX, 1, "a"}, {kBarX + 512, 2, "b"}, {kBarX + 512, 3, "c"}}},
        {"three shares",
         {{"a", 600}, {"b", 300}, {"c", 100}},
         {{0, 306, 1}, {307, 459, 2}, {460, 511, 3}},
         {{kBarX, 1, "a"}, {kBarX + 307, 2, "b"}, {kBarX + 460, 3, "c"}}},
        {"an empty section shares its label place with the next",
         {{"a", 0}, {"b", 500}},
         {{0, 255, 2}, {256, 511, 0}},
         {{kBarX, 1, "a"}, {kBarX, 2, "b"}}},
        {"nothing claimed", {}, {{0, 511, 0}}, {}},
        {"all of it", {{"all", 1000}}, {{0, 511, 1}}, {{kBarX, 1, "all"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.Fill([](int, int) { return kUntouched; });
        cpu.timeStampCounter = 1000;
        // With lastCycleCount 0 this draw only records the counter; the next assertion checks that
        // it drew nothing.
        ProfileDraw(1, kBarX, kBarY); // starts the interval only
        ASSERT_TRUE(progtest::CurrentFrame() == Expected({}, {})) << "the first draw drew";
        for (const Section& s : c.sections)
            *ProfileSection(s.name) += s.cycles;
        cpu.timeStampCounter = 2000;
        ProfileDraw(1, kBarX, kBarY);
        EXPECT_EQ(BoxDiffers(progtest::CurrentFrame(), Expected(c.segments, c.labels), 0, 0, kFrameWidth - 1,
                             kFrameHeight - 1),
                  "");
        // The draw keeps the counter it read as the start of the next interval.
        EXPECT_EQ(ProfileSections.lastCycleCount, 2000u);
        EXPECT_EQ(ProfileSections.inUseMask, 0u);
        // Back to the fixture's 0, so the next case's first draw again only starts an interval and
        // doesn't measure back from 2000.
        ProfileSections.lastCycleCount = 0;
    }
}

TEST_F(ProfilerTest, NothingIsDrawnWithoutAnIntervalOrOnRequest)
{
    struct Case {
        const char* what;
        std::uint32_t cpuWord;
        int show;
        std::uint64_t start;
        std::uint64_t end;
        int x;
        int y;
        std::uint32_t lastAfter;
    };
    // A bar at x = 89 would end at 89 + 511 = 600, one column past the frame. Labels 8 rows tall
    // at (kFrameHeight - 15) + 8 = 353 would reach row 360. With no counter every read is 0, so
    // lastCycleCount stays 0. With show 0 or no time passed, the interval is still recorded.
    const Case cases[] = {
        {"show 0", 0x605, 0, 1000, 2000, kBarX, kBarY, 2000},
        {"no time passed", 0x605, 1, 1000, 1000, kBarX, kBarY, 1000},
        {"no counter on this processor", 0x20605, 1, 1000, 2000, kBarX, kBarY, 0},
        {"bar past the right edge", 0x605, 1, 1000, 2000, 89, kBarY, 2000},
        {"labels below the frame", 0x605, 1, 1000, 2000, kBarX, kFrameHeight - 15, 2000},
        {"left of the frame", 0x605, 1, 1000, 2000, -1, kBarY, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.Fill([](int, int) { return kUntouched; });
        // Each case starts from a fresh state, because the previous case left its lastCycleCount
        // behind.
        ProfileSections = ProfileState{};
        CpuWord = c.cpuWord;
        cpu.timeStampCounter = c.start;
        ProfileDraw(1, c.x, c.y);
        *ProfileSection("work") += 500;
        cpu.timeStampCounter = c.end;
        ProfileDraw(c.show, c.x, c.y);
        EXPECT_TRUE(progtest::CurrentFrame() == Expected({}, {}));
        EXPECT_EQ(ProfileSections.lastCycleCount, c.lastAfter);
        EXPECT_EQ(ProfileSections.inUseMask, 0u);
    }
}

TEST_F(ProfilerTest, IntervalWrapsAroundTheThirtyTwoBitCounter)
{
    // The draw keeps the low 32 bits, 0xFFFFFF00.
    cpu.timeStampCounter = 0xFFFFFF00ull;
    ProfileDraw(1, kBarX, kBarY);
    *ProfileSection("wrap") += 0x100; // half of the 0x200 cycles
    // The low 32 bits are 0x100, and (0x100 - 0xFFFFFF00) mod 2^32 = 0x200, so the 0x100 claimed
    // cycles fill half the bar: columns 0-255. The 0x10 above bit 31 plays no part.
    cpu.timeStampCounter = 0x1000000100ull;
    ProfileDraw(1, kBarX, kBarY);
    EXPECT_EQ(BoxDiffers(progtest::CurrentFrame(), Expected({{0, 255, 1}, {256, 511, 0}}, {{kBarX, 1, "wrap"}}), 0, 0,
                         kFrameWidth - 1, kFrameHeight - 1),
              "");
}

TEST_F(ProfilerTest, LabelsAreCutAtTheFramesRightEdge)
{
    cpu.timeStampCounter = 1000;
    // At x = 88 the bar ends at 88 + 511 = 599, the frame's last column, so it is drawn.
    ProfileDraw(1, 88, kBarY);
    *ProfileSection("first") += 999;
    *ProfileSection("overhanging") += 1;
    cpu.timeStampCounter = 2000;
    ProfileDraw(1, 88, kBarY);
    // Section 1's label starts at 88 + 511 = 599: no whole glyph fits there.
    const Frame expected = DrawnAlone([] {
        std::memset(BackBuffer, kUntouched, kFrameBytes);
        // 999 of 1000 cycles gives 999 x 512 / 1000 = 511.488, so columns 0-510; the last cycle
        // brings the total to 512 and takes column 511 alone.
        FillBox(1, 88, kBarY, 88 + 510, kBarY + 7);
        FillBox(2, 88 + 511, kBarY, 88 + 511, kBarY + 7);
        // Only the first label appears: "overhanging" would start at column 599.
        DrawText8(1, 88, kBarY + 8, "first");
    });
    EXPECT_EQ(BoxDiffers(progtest::CurrentFrame(), expected, 0, 0, kFrameWidth - 1, kFrameHeight - 1), "");
}

} // namespace
