#include "winmain.h"

#include "errlog.h"
#include "gfwrite.h"

#include <cstdlib>

int lastKeyScan = 0;
int quitFlag = 0;

// ---------------------------------------------------------------------------
// Keyboard

void OnKeyEvent(int down, int scan, int extended)
{
    if (down != 0 && extended == 0)
        lastKeyScan = scan;
}

// ---------------------------------------------------------------------------
// Ending the program

void FatalExit(int code)
{
    if (BackBuffer != nullptr)
        BackBufferDestroy();
    ReportErrorLog();
    std::exit(code);
}

// ---------------------------------------------------------------------------
// Settings

int SettingLoad(std::uint32_t /*tag*/, std::int32_t* /*destination*/)
{
    return 0;
}

void SettingSave(std::uint32_t /*tag*/, const std::int32_t* /*source*/)
{
}
