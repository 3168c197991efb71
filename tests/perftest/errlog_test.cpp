/*
 * Checks the error log: LogError and LogErrorAlt append one line to debug.err in the working
 * directory and raise the global errorCount only when the file opens, ClearErrorLog deletes the
 * file, ReportErrorLog prints a hint when errorCount is non-zero, and the fatal routines log a
 * line, print the hint and exit. Fixture tests run in a fresh temporary directory that stays
 * current for the test's lifetime. Death tests run the call in a child that enters its own
 * directory, and the child's printed output is read back from stdout.txt there.
 */
#include "errlog.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using coretest::ReadFile;
using coretest::ScopedCwd;
using coretest::TempDir;

// The exact hint text, trailing newline included; every test that expects output compares the
// whole capture against it.
constexpr char kHint[] = "Debug error messages in debug.err file\n";

class ErrorLogTest : public ::testing::Test {
protected:
    // errorCount is global, so it is zeroed before and after each test to keep one test's count
    // out of the next.
    void SetUp() override { errorCount = 0; }
    void TearDown() override { errorCount = 0; }

    // Declared before cwd_, so the directory exists when cwd_ enters it and is removed only after
    // cwd_ has been destroyed and has left it.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

TEST_F(ErrorLogTest, LinesAreAppendedVerbatimAndCounted)
{
    // A line already in the file shows the log is appended to, not rewritten, and that old lines
    // are not counted.
    coretest::WriteFile("debug.err", "init_dd failed\n"); // left by an earlier run
    LogError("init_palette failed");
    LogErrorAlt("CreateSurface failed: 887601C2");
    // Percent signs come out literally, so the message is written as it stands rather than used as
    // a format string.
    LogError("100% %s %d kept as written");
    // An empty message still adds a newline and still counts as an error.
    LogError("");
    EXPECT_EQ(ReadFile("debug.err"),
              "init_dd failed\n"
              "init_palette failed\n"
              "CreateSurface failed: 887601C2\n"
              "100% %s %d kept as written\n"
              "\n");
    EXPECT_EQ(errorCount, 4);
}

TEST_F(ErrorLogTest, ALogThatCannotBeOpenedDropsTheMessageUncounted)
{
    // A directory named debug.err makes the file impossible to open as a log.
    std::filesystem::create_directory("debug.err");
    LogError("lost");
    LogErrorAlt("lost too");
    EXPECT_EQ(errorCount, 0);
    coretest::StreamCapture out(stdout);
    // With errorCount still 0 the hint is not printed.
    ReportErrorLog();
    EXPECT_EQ(out.Finish(), "");
}

TEST_F(ErrorLogTest, ClearingDeletesTheFileButKeepsTheCount)
{
    LogError("Could not get video device caps");
    ASSERT_TRUE(coretest::FileExists("debug.err"));
    ClearErrorLog();
    EXPECT_FALSE(coretest::FileExists("debug.err"));
    EXPECT_EQ(errorCount, 1);
    ClearErrorLog(); // a missing file is fine

    // The hint still points at the log, although the file is gone.
    coretest::StreamCapture out(stdout);
    ReportErrorLog();
    EXPECT_EQ(out.Finish(), kHint);

    LogError("after the clear");
    EXPECT_EQ(ReadFile("debug.err"), "after the clear\n");
    EXPECT_EQ(errorCount, 2);
}

TEST_F(ErrorLogTest, HintOnlyWhenSomethingWasLogged)
{
    {
        coretest::StreamCapture out(stdout);
        ReportErrorLog();
        EXPECT_EQ(out.Finish(), "");
    }
    LogError("x");
    coretest::StreamCapture out(stdout);
    ReportErrorLog();
    EXPECT_EQ(out.Finish(), kHint);
}

// One fatal routine, the text it is given and the line it must add to the log.
struct FatalCase {
    const char* label;
    void (*call)(const char*);
    const char* argument;
    const char* expectedLine;
};

TEST(ErrorLogDeathTest, FatalRoutinesLogOneLineHintAndExitWith999)
{
    const FatalCase cases[] = {
        {"open", FatalOpenError, "LOGO", "Error opening/accessing LOGO"},
        {"notfound", FatalNotFound, "logo", "Error finding logo"},
        {"data", FatalDataError, "FONTBIG", "Error in data in FONTBIG"},
        {"message", FatalError, "raw %s text", "raw %s text"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        coretest::WriteFile(dir.File("debug.err"), "older line\n");
        // EXPECT_EXIT runs the block in a child process; an exit status keeps only its low eight
        // bits, so 999 & 0xFF, which is 231, is what the parent sees.
        EXPECT_EXIT(
            {
                coretest::EnterChildDir(dir.path());
                c.call(c.argument);
            },
            ::testing::ExitedWithCode(999 & 0xFF), "");
        EXPECT_EQ(ReadFile(dir.File("debug.err")), std::string("older line\n") + c.expectedLine + "\n");
        EXPECT_EQ(ReadFile(dir.File("stdout.txt")), kHint);
    }
}

TEST(ErrorLogDeathTest, OverlongNameIsCutToTheMessageBuffer)
{
    // 600 characters is more than survives: with the 14-character prefix, the 511 kept characters
    // are the prefix and the first 497 characters of the name.
    const std::string name(600, 'n');
    TempDir dir;
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            FatalNotFound(name.c_str());
        },
        ::testing::ExitedWithCode(231), "");
    const std::string expected = ("Error finding " + name).substr(0, 511) + "\n";
    EXPECT_EQ(ReadFile(dir.File("debug.err")), expected);
}

TEST(ErrorLogDeathTest, FatalWithoutAWritableLogStillExitsButPrintsNoHint)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("debug.err"));
    // The child has no fixture, so errorCount is zeroed inside it; the unopenable log leaves it at
    // 0, which is why no hint appears.
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            errorCount = 0;
            FatalNotFound("F8");
        },
        ::testing::ExitedWithCode(231), "");
    EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "");
}

} // namespace
