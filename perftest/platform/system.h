// The emulated system as a whole: installing the backend under the calls
// starts Windows afresh on it.
#pragma once

#include "platform/backend.h"

// Installs the backend that serves the calls from now on (null: none) and
// starts the emulated system afresh: every DirectInput and DirectDraw object
// that is still alive released (on the old backend), then no window classes,
// no windows, an empty message queue and the cursor shown. The caller keeps
// ownership of the backend and keeps it alive while it is installed.
void PlatformSetBackend(PlatformBackend* backend);
