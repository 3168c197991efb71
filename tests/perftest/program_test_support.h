// Running KEST_W95's own start-up and main loop inside a test: a fresh
// process's state, a system underneath that plays the user's part pass by
// pass, and records of every picture the main loop shows.
//
// SessionBackend floods the message queue: every pass of the main loop gets
// at least 17 messages (harmless mouse moves, plus the events the test
// scripted for that pass), so PollMessages always handles exactly 17 and the
// passes can be told apart by the number of PeekMessageA calls. At the start
// of every pass after the first the virtual clock moves on by msPerPass.
//
// Or, timed, it is a quiet system: the test's events come at times on the
// virtual clock, nothing else comes, and time moves on by msPerRead at every
// read of the clock: a loop that never waits makes a pass or so a
// millisecond.
#pragma once

#include "core_test_support.h"

#include "clock.h"
#include "cmdline.h"
#include "cpu.h"
#include "display.h"
#include "errlog.h"
#include "fonts.h"
#include "gfwrite.h"
#include "input.h"
#include "memory.h"
#include "optperf.h"
#include "palette.h"
#include "platform/cpuprobe.h"
#include "platform/keyboard.h"
#include "platform/memory_backend.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "profiler.h"
#include "raster/texmap.h"
#include "window.h"
#include "winmain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace progtest {

inline constexpr int kMessagesPerPass = 17;
inline constexpr std::uint32_t kClockStartMs = 1000;

// What a freshly started program finds: every global of every module at its
// start value. (The pack's colour 0 stays black once blackened; every run
// blackens it anyway.)
inline void ResetProgramState()
{
    const char* guardPattern = MemState.guardPattern;
    MemState = MemManagerState{};
    MemState.guardPattern = guardPattern;
    errorCount = 0;
    font8x8 = nullptr;
    fontBig = nullptr;
    fontSmall = nullptr;
    fontsLoaded = 0;
    blinkCounter = 0;
    constexpr FrameClock kStart = {1.0f, 1, 4, 1.0f, kSecondsPerUnit, 0};
    liveClock = kStart;
    replayClock = kStart;
    FrameClockState = FrameClockGlobals{};
    OptPerfState = OptPerfGlobals{};
    CmdOptions = CmdOptionsState{};
    KeyFlags = KeyFlagsState{};
    lastKeyScan = 0;
    quitFlag = 0;
    drawnFlag = 0;
    capFlag = 0;
    CpuWord = 0;
    ScreenObjects = DisplayObjects{};
    debugWindowMode = 0;
    appActive = 0;
    PaletteShadow = PaletteShadowState{};
    paletteBrightness = 0;
    JoystickState = JoystickCalibration{1, 0, 0, {}, {}};
    InputDevices = InputDeviceSet{nullptr, nullptr, nullptr};
    BackBuffer = nullptr;
    ProfileSections = ProfileState{};
}

using Frame = std::vector<std::uint8_t>;

// Draws with the program's drawing routines into a blank frame of its own.
inline Frame DrawnAlone(const std::function<void()>& draw)
{
    Frame frame(kFrameBytes, 0);
    std::uint8_t* saved = BackBuffer;
    BackBuffer = frame.data();
    draw();
    BackBuffer = saved;
    return frame;
}

inline Frame CurrentFrame()
{
    return Frame(BackBuffer, BackBuffer + kFrameBytes);
}

// The first pixel of the box (corners included) where the frames differ, or "".
inline std::string BoxDiffers(const Frame& actual, const Frame& expected, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kFrameWidth + x);
            if (actual[i] != expected[i])
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(actual[i]) +
                       ", expected " + std::to_string(expected[i]);
        }
    return "";
}

// One thing the user or the system does during a pass.
struct UserEvent {
    enum Kind { Key, Message, Filler } kind;
    BYTE scan = 0;
    bool extended = false;
    bool down = true;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

inline UserEvent KeyDown(BYTE scan, bool extended = false)
{
    return UserEvent{UserEvent::Key, scan, extended, true};
}
inline UserEvent KeyUp(BYTE scan, bool extended = false)
{
    return UserEvent{UserEvent::Key, scan, extended, false};
}
inline UserEvent Msg(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return UserEvent{UserEvent::Message, 0, false, true, message, wParam, lParam};
}
inline UserEvent Filler()
{
    return UserEvent{UserEvent::Filler};
}

class SessionBackend final : public PlatformBackend {
public:
    // The system underneath: its faults, drivers, screen and trace.
    MemoryBackend mem;
    std::uint32_t msPerPass = 40;
    // Events by pass (0 is the first pass of the main loop).
    std::map<int, std::vector<UserEvent>> script;

    // The quiet system: events by their time in milliseconds after the
    // clock's start, each handed over at the first pump at or after it.
    bool timed = false;
    std::uint32_t msPerRead = 1;
    std::map<std::uint32_t, std::vector<UserEvent>> timedScript;
    // Pumps of the quiet system's events, with the time of each.
    std::vector<std::uint32_t> pumpTimes;
    // A quiet system whose waits end at once: a loop that never waits.
    bool neverWait = false;
    // The waits the program asked the system for: their time and bound.
    struct Wait {
        std::uint32_t at;
        DWORD timeoutMs;
    };
    std::vector<Wait> waits;

    // A picture shown while the main loop ran (only drawn pages show one).
    struct Shown {
        int pass;
        std::vector<std::uint8_t> frame;   // the back buffer as it was presented
        MemoryBackend::Screen screen;      // the display afterwards
        KeyFlagsState keys;                // the flags of that pass
    };
    std::vector<Shown> shown;

    // The key flags that each finished pass left behind; the last pass's are
    // still in KeyFlags.
    std::vector<KeyFlagsState> passKeys;
    KeyFlagsState KeysOf(int pass) const
    {
        return pass < static_cast<int>(passKeys.size()) ? passKeys[static_cast<std::size_t>(pass)] : KeyFlags;
    }

    SessionBackend() = default;
    ~SessionBackend() override
    {
        if (&Platform() == this)
            PlatformSetBackend(nullptr);
    }
    SessionBackend(const SessionBackend&) = delete;
    SessionBackend& operator=(const SessionBackend&) = delete;

    void Install()
    {
        PlatformSetBackend(this);
        mem.UseVirtualClock(kClockStartMs);
    }

    // The virtual clock's time after its start, without moving it on.
    std::uint32_t Now() const
    {
        TimerStepPerRead(0);
        const std::uint32_t now = timeGetTime() - kClockStartMs;
        TimerStepPerRead(timed ? msPerRead : 0);
        return now;
    }

    // Passes of the main loop that began.
    int Passes() const { return (pumps_ + kMessagesPerPass - 1) / kMessagesPerPass; }
    // The pictures of the given pass, or null.
    const Shown* ShownIn(int pass) const
    {
        for (const Shown& s : shown)
            if (s.pass == pass)
                return &s;
        return nullptr;
    }

    bool Tracing() const override { return mem.Tracing(); }
    void Trace(const std::string& line) override { mem.Trace(line); }
    bool RegisterWindowClass(const WNDCLASSA& c) override { return mem.RegisterWindowClass(c); }
    bool CreateSystemWindow(const WindowCreation& c) override { return mem.CreateSystemWindow(c); }
    void DestroySystemWindow(HWND hwnd) override { mem.DestroySystemWindow(hwnd); }
    void PumpEvents() override
    {
        if (timed) {
            PumpTimed();
            return;
        }
        if (pumps_ % kMessagesPerPass == 0) {
            const int pass = pumps_ / kMessagesPerPass;
            if (pass > 0) {
                passKeys.push_back(KeyFlags);
                TimerAdvance(msPerPass);
            }
            BeginPass(pass);
        }
        ++pumps_;
        mem.PumpEvents();
    }
    // Flooded, the next pass's messages are always on their way. Quiet, the
    // clock moves on to the next scripted event, or by the bound.
    bool WaitEvents(DWORD timeoutMs) override
    {
        waits.push_back(Wait{timed ? Now() : 0, timeoutMs});
        if (!timed || neverWait)
            return true;
        if (timedScript.empty()) {
            ADD_FAILURE() << "the program waits for an event that never comes";
            return true;
        }
        const std::uint32_t now = Now();
        const std::uint32_t next = timedScript.begin()->first;
        if (next <= now)
            return true;
        if (timeoutMs != INFINITE && next - now > timeoutMs) {
            TimerAdvance(timeoutMs);
            return false;
        }
        TimerAdvance(next - now);
        return true;
    }
    void SetCursorVisible(bool visible) override { mem.SetCursorVisible(visible); }
    void WarpCursor(int x, int y) override { mem.WarpCursor(x, y); }
    int ScreenWidth() override { return mem.ScreenWidth(); }
    int ScreenHeight() override { return mem.ScreenHeight(); }
    int ScreenBitsPerPixel() override { return mem.ScreenBitsPerPixel(); }
    HRESULT OpenDisplayDriver() override { return mem.OpenDisplayDriver(); }
    void CloseDisplayDriver() override { mem.CloseDisplayDriver(); }
    HRESULT GetDriverCaps(DDCAPS* d, DDCAPS* h) override { return mem.GetDriverCaps(d, h); }
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override { return mem.SetCooperativeLevel(hwnd, flags); }
    HRESULT SetDisplayMode(DWORD w, DWORD h, DWORD bpp) override { return mem.SetDisplayMode(w, h, bpp); }
    void RestoreDisplayMode() override { mem.RestoreDisplayMode(); }
    HRESULT CheckCreateSurface(const DDSURFACEDESC& desc) override { return mem.CheckCreateSurface(desc); }
    HRESULT CheckAttachedSurface() override { return mem.CheckAttachedSurface(); }
    HRESULT CheckLock(bool visible) override { return mem.CheckLock(visible); }
    HRESULT CheckRestore() override { return mem.CheckRestore(); }
    HRESULT CheckCreatePalette() override { return mem.CheckCreatePalette(); }
    LONG SurfacePitch(DWORD width) override { return mem.SurfacePitch(width); }
    void ShowScreen(const ScreenImage& image) override
    {
        mem.ShowScreen(image);
        if (pumps_ == 0 && pumpTimes.empty())
            return; // start-up: the cleared screen and the palette
        Shown s;
        // Quiet, the number of the pump it followed.
        s.pass = timed ? static_cast<int>(pumpTimes.size()) - 1 : (pumps_ - 1) / kMessagesPerPass;
        if (BackBuffer != nullptr)
            s.frame.assign(BackBuffer, BackBuffer + kFrameBytes);
        s.screen = mem.screen();
        s.keys = KeyFlags;
        shown.push_back(std::move(s));
    }
    HRESULT GetVerticalBlankStatus(BOOL* inBlank) override { return mem.GetVerticalBlankStatus(inBlank); }
    std::vector<DisplayDriverInfo>& DisplayDrivers() override { return mem.DisplayDrivers(); }
    UINT JoystickCount() override { return mem.JoystickCount(); }
    MMRESULT JoystickCaps(UINT id, JOYCAPSA* caps) override { return mem.JoystickCaps(id, caps); }
    MMRESULT JoystickPosition(UINT id, JOYINFOEX* info) override { return mem.JoystickPosition(id, info); }
    HRESULT OpenInput(DWORD version) override { return mem.OpenInput(version); }
    HRESULT CreateInputDevice(InputDeviceKind kind) override { return mem.CreateInputDevice(kind); }
    HRESULT SetInputCooperativeLevel(InputDeviceKind kind, HWND hwnd, DWORD flags) override
    {
        return mem.SetInputCooperativeLevel(kind, hwnd, flags);
    }
    HRESULT SetInputDataFormat(InputDeviceKind kind) override { return mem.SetInputDataFormat(kind); }
    HRESULT AcquireInput(InputDeviceKind kind, HWND hwnd, DWORD flags) override
    {
        return mem.AcquireInput(kind, hwnd, flags);
    }
    void UnacquireInput(InputDeviceKind kind) override { mem.UnacquireInput(kind); }
    HRESULT ReadMouse(DIMOUSESTATE* state) override { return mem.ReadMouse(state); }
    HRESULT ReadKeyboard(BYTE keys[256]) override { return mem.ReadKeyboard(keys); }

private:
    void PumpTimed()
    {
        TimerStepPerRead(msPerRead);
        const std::uint32_t now = Now();
        pumpTimes.push_back(now);
        while (!timedScript.empty() && timedScript.begin()->first <= now) {
            for (const UserEvent& e : timedScript.begin()->second)
                Inject(e);
            timedScript.erase(timedScript.begin());
        }
        mem.PumpEvents();
    }

    void BeginPass(int pass)
    {
        int injected = 0;
        const auto it = script.find(pass);
        if (it != script.end()) {
            for (const UserEvent& e : it->second) {
                Inject(e);
                ++injected;
            }
        }
        for (; injected < kMessagesPerPass; ++injected)
            Inject(Filler());
    }

    void Inject(const UserEvent& e)
    {
        switch (e.kind) {
        case UserEvent::Key:
            mem.InjectKey(e.scan, e.extended, e.down);
            break;
        case UserEvent::Message:
            mem.InjectMessage(e.message, e.wParam, e.lParam);
            break;
        case UserEvent::Filler:
            mem.InjectMessage(WM_MOUSEMOVE, 0, MAKELPARAM_(320, 200));
            break;
        }
    }

    static LPARAM MAKELPARAM_(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

    int pumps_ = 0;
};

// A processor for the run: GenuineIntel family 5 with an FPU and a
// time-stamp counter unless the test says otherwise.
inline void DescribeProcessor(SimulatedProcessor& cpu, const std::string& vendor, std::uint32_t family,
                              std::uint32_t edx)
{
    cpu.hasCpuid = true;
    cpu.vendor = vendor;
    cpu.leaf1Eax = family << 8;
    cpu.leaf1Edx = edx;
}

inline constexpr std::uint32_t kEdxFpu = 1u << 0;
inline constexpr std::uint32_t kEdxTsc = 1u << 4;
inline constexpr std::uint32_t kEdxMmx = 1u << 23;

// A test that runs WinMain: a fresh process's state in a temporary working
// directory, the session backend, and a simulated processor.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewSession();
        DescribeProcessor(cpu, "GenuineIntel", 5, kEdxFpu | kEdxTsc);
        ProbeUse(&cpu);
    }
    void TearDown() override
    {
        ProbeUse(nullptr);
        session.reset();
    }

    // A fresh process on a fresh system, for the next Run.
    void NewSession()
    {
        session.reset();
        ResetProgramState();
        session = std::make_unique<SessionBackend>();
        session->Install();
    }

    // WinMain with a writable copy of the command-line tail; what it wrote on
    // standard output and standard error is kept.
    int Run(const std::string& commandLine)
    {
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        coretest::StreamCapture out(stdout);
        coretest::StreamCapture err(stderr);
        const int result = WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), 10);
        stdoutText = out.Finish();
        stderrText = err.Finish();
        EXPECT_EQ(std::string(line.data()), commandLine) << "the command line was not restored";
        return result;
    }

    std::string LogText() const { return coretest::ReadFile(dir.File("debug.err")); }
    bool LogExists() const { return coretest::FileExists(dir.File("debug.err")); }

    coretest::TempDir dir;
    coretest::ScopedCwd cwd{dir.path()};
    std::unique_ptr<SessionBackend> session;
    SimulatedProcessor cpu;
    std::string stdoutText;
    std::string stderrText;
};

} // namespace progtest
