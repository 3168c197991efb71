#include "winmain.h"

#include "clock.h"
#include "cmdline.h"
#include "cpu.h"
#include "display.h"
#include "errlog.h"
#include "gfwrite.h"
#include "memory.h"
#include "optperf.h"
#include "pack/respack_data.h"
#include "palette.h"
#include "raster/ripple.h"
#include "raster/texmap.h"
#include "respack.h"
#include "window.h"

#include <cstdint>

int lastKeyScan = 0;

namespace {

// Keys reach the main loop from the window, whoever sets the window up: the
// handler is handed over as the program starts, before WinMain runs.
[[maybe_unused]] const bool keysReachTheMainLoop = [] {
    SetKeyEventHandler(OnKeyEvent);
    return true;
}();

// A GenuineIntel processor of the Pentium Pro family: vendor 0, family 6,
// with the feature byte left out of the comparison.
constexpr std::uint32_t kFeatureByte = 0xFF00;
constexpr std::uint32_t kPentiumProWord = 6;

constexpr std::uint32_t kMemAllFlags = 0xFFFFFFFF;
constexpr int kPaletteColours = 256;

// Everything that the rest of start-up reads before it writes it.
void ZeroSharedState()
{
    paletteBrightness = 0;
    TexAffineOff = 0;
    TexSpanEndsSwitch = 0;
    RipplePhase = 0;
    drawnFlag = 0;
    capFlag = 0;
    CpuWord = 0;
    quitFlag = 0;
    ScreenObjects.flipping = 0;
}

void ChooseRoutineSet()
{
    if (CmdOptions.pproMode != -1 && (CpuWord & ~kFeatureByte) == kPentiumProWord)
        CmdOptions.pproMode = 1;
    TexSelectRoutineSet(CmdOptions.pproMode == 1 ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Start-up

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, int nCmdShow)
{
    MemInit(kMemAllFlags);
    ZeroSharedState();
    CmdOptions.pproMode = 0;
    CmdOptions.usageRequested = 0;
    CmdOptions.raw = 0;
    ParseCommandLine(lpCmdLine);
    ResPackInstall(ResPackData, ResPackSize);
    if (CmdOptions.usageRequested)
        ShowUsageAndExit();

    if (PlatformInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) == 0)
        return 1;
    CpuWord = CpuIdentify();
    ChooseRoutineSet();
    ClearErrorLog();
    ClockInitHook();
    BackBufferCreate();
    LoadSystemPalette();

    MainLoop();

    ClockExitHook();
    BackBufferDestroy();
    MemShutdown();
    PlatformShutdown();
    ReportErrorLog();
    return 0;
}

void LoadSystemPalette()
{
    unsigned char* colours = ResPackFind("SYS_PAL");
    colours[0] = 0;
    colours[1] = 0;
    colours[2] = 0;
    PaletteSet(0, kPaletteColours, colours);
}

// ---------------------------------------------------------------------------
// The main loop

void MainLoop()
{
    OptPerfInit();
    quitFlag = 0;
    do {
        MainLoopPass();
    } while (quitFlag == 0);
}

void MainLoopPass()
{
    // Paused or on the diagnostics page nothing changes until a message (or,
    // paused, the clock's next tick) comes: wait for it instead of spinning.
    WaitMessages(OptPerfWaitMs());
    PollMessages();
    const int key = lastKeyScan;
    lastKeyScan = 0;
    KeyFlags.escKey = key == kScanEsc ? 1 : 0;
    KeyFlags.pauseKey = key == kScanP ? 1 : 0;
    KeyFlags.zeroKey = key == kScanZero ? 1 : 0;
    KeyFlags.otherKey =
        key != 0 && !KeyFlags.escKey && !KeyFlags.pauseKey && !KeyFlags.zeroKey ? 1 : 0;
    drawnFlag = 1;
    OptPerfFrame();
}

// ---------------------------------------------------------------------------
// Keyboard

void OnKeyEvent(int down, int scan, int extended)
{
    if (down != 0 && extended == 0)
        lastKeyScan = scan;
}
