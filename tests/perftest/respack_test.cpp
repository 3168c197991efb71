#include "respack.h"

#include "errlog.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using coretest::PackBuilder;
using coretest::ReadFile;
using coretest::TempDir;

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

// A small pack with the awkward names: one of 8 characters, one that is a
// prefix of it, and a duplicate.
std::vector<std::uint8_t> SamplePack()
{
    return PackBuilder()
        .Add("SYS_PAL", Bytes(768, 10))
        .AddText("PRF_P166", "Pentium 166")
        .AddText("PRF_P16", "prefix entry")
        .Add("LOGO", Bytes(136 * 146, 3))
        .AddText("DUP", "first")
        .AddText("DUP", "second")
        .Build();
}

// Where the directory says an entry's data starts.
std::size_t OffsetOf(const std::vector<std::uint8_t>& pack, int index)
{
    const std::size_t at = 4 + 12 * static_cast<std::size_t>(index) + 8;
    return pack[at] | pack[at + 1] << 8 | pack[at + 2] << 16 | static_cast<std::size_t>(pack[at + 3]) << 24;
}

class ResPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One byte in, so that nothing may rely on an aligned pack.
        storage_.assign(1, 0xEE);
        const std::vector<std::uint8_t> pack = SamplePack();
        storage_.insert(storage_.end(), pack.begin(), pack.end());
        base_ = storage_.data() + 1;
        ResPackInstall(base_, storage_.size() - 1);
    }
    void TearDown() override { ResPackInstall(nullptr, 0); }

    std::vector<std::uint8_t> storage_;
    unsigned char* base_ = nullptr;
};

TEST_F(ResPackTest, NamesFindTheirEntriesExactly)
{
    const std::vector<std::uint8_t> pack = SamplePack();
    struct Case {
        const char* name;
        int entry;
    };
    const Case cases[] = {
        {"SYS_PAL", 0},
        {"PRF_P166", 1},  // eight characters, no NUL in the directory
        {"PRF_P16", 2},   // not taken for the longer name it begins
        {"LOGO", 3},
        {"DUP", 4},       // the first of two wins
        {"PRF_P1669", 1}, // only the first eight characters count
        {"SYS_PAL\0X", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResPackFind(c.name), base_ + OffsetOf(pack, c.entry));
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ResPackFind("PRF_P166"))), "Pentium 166");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ResPackFind("DUP"))), "first");
}

TEST_F(ResPackTest, TheDataIsThePacksOwnAndWritable)
{
    unsigned char* palette = ResPackFind("SYS_PAL");
    EXPECT_EQ(palette[0], 10);
    EXPECT_EQ(palette[767], static_cast<std::uint8_t>(10 + 767));
    palette[0] = palette[1] = palette[2] = 0;
    EXPECT_EQ(ResPackFind("SYS_PAL")[0], 0);
    EXPECT_EQ(storage_[1 + OffsetOf(SamplePack(), 0)], 0);
}

TEST(ResPackNoBase, LookupWithoutAPackSaysSoAndGivesNull)
{
    ResPackInstall(nullptr, 0);
    coretest::StreamCapture out(stdout);
    unsigned char* p = ResPackFind("F8");
    EXPECT_EQ(out.Finish(), "Font table not initialized!\n");
    EXPECT_EQ(p, nullptr);
}

// Looking the name up in the first size bytes of the pack logs "Error
// finding" with it, prints the log hint and ends the program with 999.
void ExpectLookupFatal(std::vector<std::uint8_t> pack, std::size_t size, const char* name)
{
    TempDir dir;
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            ResPackInstall(pack.data(), size);
            ResPackFind(name);
        },
        ::testing::ExitedWithCode(231), "");
    EXPECT_EQ(ReadFile(dir.File("debug.err")), std::string("Error finding ") + name + "\n");
    EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "Debug error messages in debug.err file\n");
}

TEST(ResPackDeathTest, AMissingNameIsLoggedAndFatal)
{
    struct Case {
        const char* label;
        std::vector<std::uint8_t> pack;
        const char* name;
    };
    const Case cases[] = {
        {"case matters", SamplePack(), "logo"},
        {"no prefix match", SamplePack(), "PRF_P1"},
        {"longer than any entry", SamplePack(), "SYS_PALETTE"},
        {"empty pack", PackBuilder().Build(), "SYS_PAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectLookupFatal(c.pack, c.pack.size(), c.name);
    }
}

// Damage done to a sound pack: the entry's offset, or the count, rewritten.
struct Damage {
    const char* label;
    int entry;           // whose offset changes; -1 for the count
    std::int64_t value;  // the new offset or count
};

// An offset counted from the pack's end: kEnd + n is the pack's size plus n.
constexpr std::int64_t kEnd = std::int64_t{1} << 40;

void Put32(std::vector<std::uint8_t>& pack, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        pack[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// SYS_PAL, PRF_P166 and LOGO, LOGO last so that its data runs to the pack's end.
std::vector<std::uint8_t> Damaged(const Damage& d)
{
    std::vector<std::uint8_t> pack =
        PackBuilder().Add("SYS_PAL", Bytes(768, 10)).AddText("PRF_P166", "Pentium 166").Add("LOGO", Bytes(64, 3)).Build();
    const std::int64_t value = d.value >= kEnd ? static_cast<std::int64_t>(pack.size()) + d.value - kEnd : d.value;
    const std::size_t at = d.entry < 0 ? 0 : 4 + 12 * static_cast<std::size_t>(d.entry) + 8;
    Put32(pack, at, static_cast<std::uint32_t>(value));
    return pack;
}

TEST(ResPackDamagedTest, AnEntryIsFoundWhenItsDataLiesInsideThePack)
{
    // Data running exactly to the pack's end, and damage to an entry that
    // neither is the one looked up nor bounds its data.
    std::vector<std::uint8_t> sound = Damaged({"sound", -1, 3});
    ResPackInstall(sound.data(), sound.size());
    EXPECT_EQ(ResPackFind("LOGO"), sound.data() + sound.size() - 64);
    std::vector<std::uint8_t> pack = Damaged({"LOGO past the end", 2, 0x7fffffff});
    ResPackInstall(pack.data(), pack.size());
    EXPECT_EQ(ResPackFind("SYS_PAL"), pack.data() + 40);
    ResPackInstall(nullptr, 0);
}

TEST(ResPackDeathTest, AnEntryOutsideThePackIsLoggedAndFatalLikeAMissingOne)
{
    struct Case {
        Damage damage;
        const char* name;
    };
    const Case cases[] = {
        {{"offset at the end: no byte of data", 2, kEnd}, "LOGO"},
        {{"offset past the end", 2, kEnd + 100}, "LOGO"},
        {{"offset far past the end", 2, 0xfffffff0}, "LOGO"},
        {{"data ending before it starts", 0, 900}, "SYS_PAL"},
        {{"next entry past the end", 2, kEnd + 1}, "PRF_P166"},
        {{"offset + size wraps in 32 bits", 1, 0xfffffff0}, "PRF_P166"},
        {{"offset inside the directory", 0, 4}, "SYS_PAL"},
        {{"count larger than the pack", -1, 1000}, "SYS_PAL"},
        {{"count whose directory size wraps in 32 bits", -1, 0x15555556}, "SYS_PAL"},
        {{"count of all ones", -1, 0xffffffff}, "LOGO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage.label);
        const std::vector<std::uint8_t> pack = Damaged(c.damage);
        ExpectLookupFatal(pack, pack.size(), c.name);
    }
}

TEST(ResPackDeathTest, APackTooShortForItsCountFindsNothing)
{
    const std::vector<std::uint8_t> pack = Damaged({"sound", -1, 3});
    for (std::size_t size : {0, 3, 4 + 12 * 3 - 1}) {
        SCOPED_TRACE(size);
        ExpectLookupFatal(pack, size, "SYS_PAL");
    }
}

} // namespace
