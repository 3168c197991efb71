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
        ResPackInstall(base_);
    }
    void TearDown() override { ResPackInstall(nullptr); }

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
    ResPackInstall(nullptr);
    coretest::StreamCapture out(stdout);
    unsigned char* p = ResPackFind("F8");
    EXPECT_EQ(out.Finish(), "Font table not initialized!\n");
    EXPECT_EQ(p, nullptr);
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
        std::vector<std::uint8_t> pack = c.pack;
        TempDir dir;
        EXPECT_EXIT(
            {
                coretest::EnterChildDir(dir.path());
                ResPackInstall(pack.data());
                ResPackFind(c.name);
            },
            ::testing::ExitedWithCode(231), "");
        EXPECT_EQ(ReadFile(dir.File("debug.err")), std::string("Error finding ") + c.name + "\n");
        EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "Debug error messages in debug.err file\n");
    }
}

} // namespace
