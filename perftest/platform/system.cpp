/*
 * Restarts the emulated system: objects released while the old backend still serves them, then the
 * new backend installed.
 */
#include "platform/system.h"

#include "platform/ddraw.h"
#include "platform/dinput.h"
#include "platform/win32.h"

void PlatformSetBackend(PlatformBackend* backend)
{
    DirectInputReleaseAll();
    DirectDrawReleaseAll();
    Win32ResetState();
    PlatformSwitchBackend(backend);
}
