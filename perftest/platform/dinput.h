// The part of DirectInput (version 0x0300) that KEST_W95 holds: the system
// mouse and keyboard, polled for their immediate state.
//
// Our own declarations with the published names and values; the interfaces
// are abstract classes with COM-style reference counts.
#pragma once

#include "platform/ditypes.h"
#include "platform/wintypes.h"

extern const DIDATAFORMAT c_dfDIMouse;    // DIMOUSESTATE, 16 bytes
extern const DIDATAFORMAT c_dfDIKeyboard; // 256 key bytes, bit 7 set while down

class IDirectInputDevice {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;

protected:
    ~IDirectInputDevice() = default;
};

class IDirectInput {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDevice** device, IUnknown* outer) = 0;

protected:
    ~IDirectInput() = default;
};

HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInput** directInput, IUnknown* outer);

// Used when a new backend is installed: releases every DirectInput object
// still alive.
void DirectInputReleaseAll();
