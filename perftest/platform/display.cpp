#include "platform/display.h"

void GfxPlatformInit()
{
    // Builds the rasteriser's tables, once, as soon as the frame exists.
}

void GfxPlatformDone()
{
}
