// The vocabulary of the part of DirectInput (version 0x0300) that KEST_W95
// holds: result codes, cooperative levels, the system devices' identifiers,
// the data-format token and the mouse and keyboard states.
//
// Our own declarations with the published names and values. They stand apart
// from the interfaces (dinput.h) because the system under them, the backend,
// speaks them too.
#pragma once

#include "platform/wintypes.h"

inline constexpr DWORD DIRECTINPUT_VERSION = 0x0300;

inline constexpr HRESULT DI_OK = S_OK;
inline constexpr HRESULT DI_NOEFFECT = S_FALSE;
inline constexpr HRESULT DIERR_GENERIC = E_FAIL;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = E_ACCESSDENIED;
inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
inline constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
inline constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
inline constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);

// Cooperative levels of a device.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
inline constexpr DWORD DISCL_FOREGROUND = 0x00000004;
inline constexpr DWORD DISCL_BACKGROUND = 0x00000008;

// The system devices, by their published identifiers.
inline constexpr GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// A data format is used here only as a token naming one of the two standard
// formats; dwDataSize is the size of the state GetDeviceState fills.
struct DIDATAFORMAT {
    DWORD dwDataSize;
};

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16);

// Keyboard state indices are the set-1 scan codes, with 0x80 added for an
// extended key.
inline constexpr int DIK_ESCAPE = 0x01;
inline constexpr int DIK_P = 0x19;
inline constexpr int DIK_RCONTROL = 0x9D;
inline constexpr int DIK_UP = 0xC8;
