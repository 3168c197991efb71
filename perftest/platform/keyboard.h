// Keys as the window messages describe them: the set-1 scan code, the
// extended flag, the virtual-key code, and the lParam of a key message.
#pragma once

#include "platform/wintypes.h"

// The virtual-key code of a key on a US keyboard; 0 for an unknown key.
// numLock chooses between the keypad's digits and its cursor keys.
UINT VirtualKeyForScan(BYTE scan, bool extended, bool numLock);

// The lParam of WM_KEYDOWN and friends: repeat count 1, the scan code in
// bits 16-23, the extended flag in bit 24, Alt in bit 29, the previous key
// state in bit 30 (set for auto-repeats and releases) and the transition
// state in bit 31 (set for releases).
LPARAM KeyMessageLParam(BYTE scan, bool extended, bool up, bool wasDown, bool altDown);

// WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP for F10 and for keys
// typed while Alt is held without Ctrl (and for Alt itself).
UINT KeyMessageFor(UINT virtualKey, bool up, bool altDown, bool ctrlDown);

// The character TranslateMessage makes of a key-down, or 0 for none.
int CharacterForKey(UINT virtualKey, bool shift, bool capsLock, bool ctrl);
