// The display side of the platform layer.
#pragma once

// Hooks that the back buffer calls when it is created and destroyed.
void GfxPlatformInit();
void GfxPlatformDone();
