#include "winmain.h"

#include "errlog.h"
#include "gfwrite.h"
#include "memory.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using coretest::ReadFile;
using coretest::TempDir;

TEST(FatalExitDeathTest, ExitCodeReachesTheShellModulo256)
{
    static_assert(kFatalExitCode == 999);
    struct Case {
        int code;
        int status;
    };
    for (const Case c : {Case{999, 231}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.code);
        TempDir dir;
        EXPECT_EXIT(
            {
                coretest::EnterChildDir(dir.path());
                errorCount = 0;
                FatalExit(c.code);
            },
            ::testing::ExitedWithCode(c.status), "");
        // Nothing was logged: no hint.
        EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "");
    }
}

TEST(FatalExitDeathTest, HintIsPrintedWhenSomethingWasLogged)
{
    TempDir dir;
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            LogError("init_dd failed");
            FatalExit(kFatalExitCode);
        },
        ::testing::ExitedWithCode(231), "");
    EXPECT_EQ(ReadFile(dir.File("stdout.txt")), "Debug error messages in debug.err file\n");
}

// Runs at exit() inside the child, after FatalExit has done its part.
void RecordStateAtExit()
{
    if (std::FILE* f = std::fopen("atexit.txt", "w")) {
        std::fprintf(f, "allocs=%u backbuffer=%s", MemState.currentAllocs,
                     BackBuffer == nullptr ? "null" : "set");
        std::fclose(f);
    }
}

TEST(FatalExitDeathTest, FreesTheBackBufferButWritesNoLeakReport)
{
    TempDir dir;
    EXPECT_EXIT(
        {
            coretest::EnterChildDir(dir.path());
            if (std::freopen("stderr.txt", "w", stderr) == nullptr)
                std::_Exit(2);
            MemInit(0xFFFFFFFF);
            void* texture = MemAlloc(65536, "wibble", "..\\zarn\\optperf", 98);
            (void)texture; // stays allocated: the leak report must not list it
            BackBufferCreate();
            std::atexit(RecordStateAtExit);
            FatalExit(kFatalExitCode);
        },
        ::testing::ExitedWithCode(231), "");
    EXPECT_EQ(ReadFile(dir.File("atexit.txt")), "allocs=1 backbuffer=null");
    EXPECT_EQ(ReadFile(dir.File("stderr.txt")), "");
}

TEST(Settings, NothingIsLoadedAndTheDestinationIsLeftAlone)
{
    const std::uint32_t rate = 'R' | ('A' << 8) | ('T' << 16) | (static_cast<std::uint32_t>('E') << 24);
    std::int32_t value = 1234;
    EXPECT_EQ(SettingLoad(rate, &value), 0);
    EXPECT_EQ(value, 1234);
    SettingSave(rate, &value);
    EXPECT_EQ(SettingLoad(rate, &value), 0); // a save does not make a later load succeed
    EXPECT_EQ(value, 1234);
}

} // namespace
