// DirectInput objects over the installed backend: the system mouse and
// keyboard, polled for their immediate state.

#include "platform/dinput.h"

#include "platform/backend.h"
#include "platform/win32.h"

#include <algorithm>
#include <vector>

// These act as tokens. SetDataFormat compares only dwDataSize with the token for the device's kind
// (16 bytes for the mouse, 256 for the keyboard), so a caller's own record of the same size is
// also accepted. The device then keeps the caller's pointer in format_, and that record must
// outlive the device.
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIKeyboard = {256};

namespace {

class InputDevice;
class Input;

// The constructors add each object and the destructors remove it, so DirectInputReleaseAll can
// reach every live object whatever its reference count.
std::vector<Input*> liveInputs;
std::vector<InputDevice*> liveDevices;

const char* KindName(InputDeviceKind kind)
{
    return kind == InputDeviceKind::Mouse ? "mouse" : "keyboard";
}

// A device changes its cooperative level or data format only while unacquired. Acquire needs a
// data format, and GetDeviceState needs the device to be acquired.
class InputDevice final : public IDirectInputDevice {
public:
    explicit InputDevice(InputDeviceKind kind) : kind_(kind) { liveDevices.push_back(this); }
    ~InputDevice() { std::erase(liveDevices, this); }

    ULONG AddRef() override { return ++refs_; }
    // When the last reference goes, the backend is told to unacquire before the object is deleted.
    ULONG Release() override
    {
        PlatformTrace("InputDevice.Release %s", KindName(kind_));
        if (--refs_ > 0)
            return refs_;
        if (acquired_)
            Platform().UnacquireInput(kind_);
        delete this;
        return 0;
    }

    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override
    {
        PlatformTrace("InputDevice.SetCooperativeLevel %s 0x%X", KindName(kind_), flags);
        const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
        const bool nonExclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
        const bool foreground = (flags & DISCL_FOREGROUND) != 0;
        const bool background = (flags & DISCL_BACKGROUND) != 0;
        // Exactly one of exclusive and non-exclusive, and one of foreground and background, must
        // be set. For example, 0x5 (exclusive and foreground) passes, while 0x3 (both exclusive
        // and non-exclusive) is refused.
        if (exclusive == nonExclusive || foreground == background || !IsWindow(hwnd))
            return DIERR_INVALIDPARAM;
        if (acquired_)
            return DIERR_ACQUIRED;
        const HRESULT hr = Platform().SetInputCooperativeLevel(kind_, hwnd, flags);
        if (FAILED(hr))
            return hr;
        // The level is stored only after the backend accepts it, so a failed call keeps the
        // previous level.
        hwnd_ = hwnd;
        level_ = flags;
        return DI_OK;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        PlatformTrace("InputDevice.SetDataFormat %s", KindName(kind_));
        const DIDATAFORMAT* expected = kind_ == InputDeviceKind::Mouse ? &c_dfDIMouse : &c_dfDIKeyboard;
        if (format == nullptr || format->dwDataSize != expected->dwDataSize)
            return DIERR_INVALIDPARAM;
        if (acquired_)
            return DIERR_ACQUIRED;
        const HRESULT hr = Platform().SetInputDataFormat(kind_);
        if (FAILED(hr))
            return hr;
        format_ = format;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        PlatformTrace("InputDevice.Acquire %s", KindName(kind_));
        if (format_ == nullptr)
            return DIERR_INVALIDPARAM;
        if (acquired_)
            return DI_NOEFFECT;
        // A cooperative level is not required here. If SetCooperativeLevel was never called, the
        // backend receives a null window and a level of 0.
        const HRESULT hr = Platform().AcquireInput(kind_, hwnd_, level_);
        if (FAILED(hr))
            return hr;
        acquired_ = true;
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        PlatformTrace("InputDevice.Unacquire %s", KindName(kind_));
        if (!acquired_)
            return DI_NOEFFECT;
        Platform().UnacquireInput(kind_);
        acquired_ = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        PlatformTrace("InputDevice.GetDeviceState %s %u", KindName(kind_), size);
        // The size must match the chosen format exactly: 16 for the mouse and 256 for the
        // keyboard.
        if (data == nullptr || format_ == nullptr || size != format_->dwDataSize)
            return DIERR_INVALIDPARAM;
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        const HRESULT hr = kind_ == InputDeviceKind::Mouse
                               ? Platform().ReadMouse(static_cast<DIMOUSESTATE*>(data))
                               : Platform().ReadKeyboard(static_cast<BYTE*>(data));
        // After these two results the device counts as unacquired, and the caller must call
        // Acquire again. Any other failure leaves it acquired.
        if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED)
            acquired_ = false;
        return hr;
    }

    // Deletes the object at once, ignoring the reference count and the backend.
    // DirectInputReleaseAll is its only caller.
    void Destroy() { delete this; }

private:
    InputDeviceKind kind_;
    // Starts at 1 because the creator holds the first reference.
    ULONG refs_ = 1;
    HWND hwnd_ = nullptr;
    DWORD level_ = 0;
    const DIDATAFORMAT* format_ = nullptr;
    bool acquired_ = false;
};

class Input final : public IDirectInput {
public:
    Input() { liveInputs.push_back(this); }
    ~Input() { std::erase(liveInputs, this); }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        PlatformTrace("DirectInput.Release");
        if (--refs_ > 0)
            return refs_;
        delete this;
        return 0;
    }

    HRESULT CreateDevice(REFGUID guid, IDirectInputDevice** device, IUnknown* outer) override
    {
        const bool mouse = guid == GUID_SysMouse;
        const bool keyboard = guid == GUID_SysKeyboard;
        PlatformTrace("CreateDevice %s", mouse ? "mouse" : keyboard ? "keyboard" : "other");
        // *device is set to null before the remaining checks, so every later failure leaves it
        // null.
        if (device == nullptr)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer != nullptr)
            return DIERR_INVALIDPARAM;
        if (!mouse && !keyboard)
            return DIERR_DEVICENOTREG;
        const InputDeviceKind kind = mouse ? InputDeviceKind::Mouse : InputDeviceKind::Keyboard;
        // The backend is asked first, so no object exists if it refuses.
        const HRESULT hr = Platform().CreateInputDevice(kind);
        if (FAILED(hr))
            return hr;
        *device = new InputDevice(kind);
        return DI_OK;
    }

    void Destroy() { delete this; }

private:
    ULONG refs_ = 1;
};

} // namespace

HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInput** directInput, IUnknown* outer)
{
    PlatformTrace("DirectInputCreateA 0x%04X", version);
    if (directInput == nullptr)
        return DIERR_INVALIDPARAM;
    *directInput = nullptr;
    if (instance == nullptr || outer != nullptr)
        return DIERR_INVALIDPARAM;
    // Versions above 0x0300 are refused; lower versions are passed to the backend.
    if (version > DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    const HRESULT hr = Platform().OpenInput(version);
    if (FAILED(hr))
        return hr;
    *directInput = new Input();
    return DI_OK;
}

void DirectInputReleaseAll()
{
    // Each destructor removes its object from its vector, so taking back() repeatedly empties the
    // vector. Devices go before the DirectInput objects.
    while (!liveDevices.empty())
        liveDevices.back()->Destroy();
    while (!liveInputs.empty())
        liveInputs.back()->Destroy();
}
