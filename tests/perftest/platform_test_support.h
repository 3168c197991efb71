// Shared set-up of the tests of the window, display, palette and input
// modules: a fresh memory backend, the modules' globals back at their
// start-up values, and a temporary working directory for "debug.err".
#pragma once

#include "core_test_support.h"

#include "display.h"
#include "errlog.h"
#include "gfwrite.h"
#include "input.h"
#include "palette.h"
#include "platform/memory_backend.h"
#include "window.h"
#include "winmain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plattest {

inline void ResetPlatformGlobals()
{
    ScreenObjects = DisplayObjects{};
    debugWindowMode = 0;
    appActive = 0;
    quitFlag = 0;
    lastKeyScan = 0;
    errorCount = 0;
    PaletteShadow = PaletteShadowState{};
    paletteBrightness = 0;
    JoystickState = JoystickCalibration{1, 0, 0, {}, {}};
    InputDevices = InputDeviceSet{nullptr, nullptr, nullptr};
}

// A 600 x 360 frame owned by the test, installed as the back buffer.
class TestFrame {
public:
    TestFrame() : pixels_(kFrameBytes, 0) { BackBuffer = pixels_.data(); }
    ~TestFrame() { BackBuffer = nullptr; }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    // Every pixel from a function of its position.
    template <typename F>
    void Fill(F colourAt)
    {
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                pixels_[static_cast<std::size_t>(y * kFrameWidth + x)] = static_cast<std::uint8_t>(colourAt(x, y));
    }
    std::uint8_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kFrameWidth + x)]; }

private:
    std::vector<std::uint8_t> pixels_;
};

// A pattern that differs between neighbouring rows and columns, so that a
// copy with the wrong stride or offset shows.
inline int Pattern(int x, int y, int seed = 0)
{
    return (x * 7 + y * 13 + seed) % 251 + 1;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPlatformGlobals();
        backend.Install();
        backend.UseVirtualClock(1000);
    }

    // PlatformInit with a writable copy of the command-line tail.
    int Init(const std::string& commandLine)
    {
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        return PlatformInit(GetModuleHandleA(nullptr), nullptr, line.data(), 10);
    }

    // The steps of PlatformInit before init_dd, for tests of what follows.
    void OpenWindow(bool debug)
    {
        debugWindowMode = debug ? 1 : 0;
        ASSERT_NE(init_application(GetModuleHandleA(nullptr)), 0);
        ASSERT_EQ(init_instance(GetModuleHandleA(nullptr), 10), 1);
    }

    std::vector<std::string> LogLines() const
    {
        return coretest::SplitLines(coretest::ReadFile(dir.File("debug.err")));
    }

    std::vector<std::string> TraceFrom(std::size_t mark) const
    {
        return std::vector<std::string>(backend.trace.begin() + static_cast<std::ptrdiff_t>(mark), backend.trace.end());
    }

    bool Traced(const std::string& line) const
    {
        for (const std::string& t : backend.trace)
            if (t == line)
                return true;
        return false;
    }

    int CountTraced(const std::string& line) const
    {
        int n = 0;
        for (const std::string& t : backend.trace)
            n += t == line ? 1 : 0;
        return n;
    }

    coretest::TempDir dir;
    coretest::ScopedCwd cwd{dir.path()};
    MemoryBackend backend;
};

} // namespace plattest
