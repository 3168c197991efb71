// SDL's keys as a PC keyboard's set-1 scan codes.
#pragma once

#include <SDL.h>

#include <cstdint>

struct Set1Key {
    std::uint8_t scan;
    bool extended; // sent with the E0 prefix
};

// The key's set-1 code; scan 0 for a key the PC keyboard does not have.
// The keypad keys keep their codes whatever NumLock says.
Set1Key Set1KeyForScancode(SDL_Scancode scancode);
