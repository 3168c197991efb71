/*
 * Turns joystick 1's raw positions into centred, scaled axis values, and sets up, reads and tears
 * down a DirectInput mouse and keyboard. JoystickState is filled by JoystickCalibrate on its first
 * call only. JoystickGetCaps and JoystickRead each call it first, so either may run first.
 * InputInit must run before MouseRead yields data; a device that fails to come up stays null, and
 * MouseRead then reports zeros. InputShutdown releases both devices before the DirectInput object.
 */
#include "input.h"

#include "display.h"
#include "errlog.h"

#include <cmath>
#include <cstring>

// calibratePending starts at 1 so that the first JoystickCalibrate call reads the capabilities;
// the centres and scales start at zero.
JoystickCalibration JoystickState = {1, 0, 0, {}, {}};
InputDeviceSet InputDevices = {nullptr, nullptr, nullptr};

namespace {

constexpr int kAxisCount = 6;
constexpr double kDeadZone = 0.2;

void Calibrate(int axis, UINT reportedMin, UINT reportedMax)
{
    // The UINT limits are read as signed 32-bit values and widened to 64 bits, so neither the sum
    // nor the difference can overflow. With limits 0 and 65535 the centre is 32767, half is 32767
    // and the scale is 1/32767, so position 0 reads -1.0 and position 65535 reads about 1.00003.
    const auto min = static_cast<std::int64_t>(static_cast<std::int32_t>(reportedMin));
    const auto max = static_cast<std::int64_t>(static_cast<std::int32_t>(reportedMax));
    JoystickState.centre[axis] = static_cast<std::int32_t>((min + max) / 2);
    const std::int64_t half = (max - min) >> 1;
    // A range of 0 or 1 gives half 0, and the scale of 0 then makes every reading of that axis 0.
    JoystickState.scale[axis] = half == 0 ? 0.0f : static_cast<float>(1.0 / static_cast<double>(half));
}

float AxisValue(int axis, DWORD position)
{
    const std::int64_t offset = static_cast<std::int64_t>(position) - JoystickState.centre[axis];
    const float v = static_cast<float>(static_cast<double>(offset) * JoystickState.scale[axis]);
    // Values inside the dead zone read 0 and the rest keep their scaled value, so the output jumps
    // from 0 to about ±0.2. With a scale of 1/32767, any offset up to 6553 reads 0.
    return std::fabs(v) < kDeadZone ? 0.0f : v;
}

// Creates one device and brings it up; on the first refusal the device is
// released and the pointer left null.
bool SetUpDevice(REFGUID guid, DWORD level, const DIDATAFORMAT* format, HWND hwnd, IDirectInputDevice** device,
                 const char* failureLine)
{
    // InputInit calls this only after DirectInputCreateA succeeded, so directInput is set. Each
    // step below runs only if all earlier ones succeeded: create, cooperative level, data format,
    // then acquire.
    IDirectInput* di = InputDevices.directInput;
    bool ok = SUCCEEDED(di->CreateDevice(guid, device, nullptr));
    ok = ok && SUCCEEDED((*device)->SetCooperativeLevel(hwnd, level));
    ok = ok && SUCCEEDED((*device)->SetDataFormat(format));
    ok = ok && SUCCEEDED((*device)->Acquire());
    if (ok)
        return true;
    LogError(failureLine);
    if (*device != nullptr)
        (*device)->Release();
    *device = nullptr;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Joystick

void JoystickCalibrate()
{
    // The flag is cleared before any check, so a missing joystick is not queried again and its
    // counts stay 0.
    if (JoystickState.calibratePending == 0)
        return;
    JoystickState.calibratePending = 0;
    if (static_cast<int>(joyGetNumDevs()) <= 0)
        return;
    JOYCAPSA caps;
    std::memset(&caps, 0, sizeof caps);
    if (joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps) != JOYERR_NOERROR)
        return;
    JoystickState.buttonCount = static_cast<int>(caps.wNumButtons);
    JoystickState.axisCount = static_cast<int>(caps.wNumAxes);
    Calibrate(0, caps.wXmin, caps.wXmax);
    Calibrate(1, caps.wYmin, caps.wYmax);
    Calibrate(2, caps.wZmin, caps.wZmax);
    Calibrate(3, caps.wRmin, caps.wRmax);
    Calibrate(4, caps.wUmin, caps.wUmax);
    Calibrate(5, caps.wVmin, caps.wVmax);
}

void JoystickGetCaps(int* buttons, int* axes)
{
    JoystickCalibrate();
    *buttons = JoystickState.buttonCount;
    *axes = JoystickState.axisCount;
}

void JoystickRead(int axisMask, float axes[6], int* buttons)
{
    JoystickCalibrate();
    for (int k = 0; k < kAxisCount; ++k)
        axes[k] = 0.0f;
    *buttons = 0;

    JOYINFOEX info;
    std::memset(&info, 0, sizeof info);
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNBUTTONS;
    // Axis bit k of axisMask becomes flag bit k, which are the JOY_RETURNX to JOY_RETURNV bits; a
    // mask of 3 asks for the buttons, X and Y.
    for (int k = 0; k < kAxisCount; ++k)
        if (axisMask & (1 << k))
            info.dwFlags |= 1u << k;
    // On failure the zeroed outputs from above stay.
    if (joyGetPosEx(JOYSTICKID1, &info) != JOYERR_NOERROR)
        return;

    const DWORD positions[kAxisCount] = {info.dwXpos, info.dwYpos, info.dwZpos,
                                         info.dwRpos, info.dwUpos, info.dwVpos};
    for (int k = 0; k < kAxisCount; ++k)
        if (axisMask & (1 << k))
            axes[k] = AxisValue(k, positions[k]);
    *buttons = static_cast<int>(info.dwButtons);
}

// ---------------------------------------------------------------------------
// DirectInput

void MouseRead(int* buttons, int* dx, int* dy, int* dz)
{
    IDirectInputDevice* mouse = InputDevices.mouseDevice;
    if (mouse == nullptr) {
        *buttons = 0;
        *dx = 0;
        *dy = 0;
        *dz = 0;
        return;
    }
    DIMOUSESTATE state;
    std::memset(&state, 0, sizeof state);
    HRESULT hr = mouse->GetDeviceState(sizeof state, &state);
    // A lost or unacquired mouse is reacquired and read again until the read gives some other
    // result or Acquire fails.
    while (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
        if (FAILED(mouse->Acquire()))
            break;
        hr = mouse->GetDeviceState(sizeof state, &state);
    }
    // On this failure the outputs keep whatever the caller passed in, unlike the zeros given when
    // there is no device.
    if (FAILED(hr))
        return;
    *dx = state.lX;
    *dy = state.lY;
    *dz = state.lZ;
    int bits = 0;
    for (int i = 0; i < 4; ++i)
        if (state.rgbButtons[i] & 0x80)
            bits |= 1 << i;
    *buttons = bits;
}

void InputInit(HINSTANCE hInstance, HWND hwnd)
{
    if (FAILED(DirectInputCreateA(hInstance, DIRECTINPUT_VERSION, &InputDevices.directInput, nullptr))) {
        LogError("Cannot initialise directinput");
        InputDevices.directInput = nullptr;
        return;
    }
    // In debugWindowMode no mouse device is made, so MouseRead reports zeros; the keyboard is set
    // up either way.
    if (!debugWindowMode)
        SetUpDevice(GUID_SysMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND, &c_dfDIMouse, hwnd,
                    &InputDevices.mouseDevice, "Cannot initialise mouse from directinput");
    SetUpDevice(GUID_SysKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, &c_dfDIKeyboard, hwnd,
                &InputDevices.keyboardDevice, "Cannot initialise keyboard from directinput");
}

// The devices go before the DirectInput object that made them, and nulling each pointer makes a
// second call do nothing.
void InputShutdown()
{
    if (InputDevices.mouseDevice != nullptr) {
        InputDevices.mouseDevice->Release();
        InputDevices.mouseDevice = nullptr;
    }
    if (InputDevices.keyboardDevice != nullptr) {
        InputDevices.keyboardDevice->Release();
        InputDevices.keyboardDevice = nullptr;
    }
    if (InputDevices.directInput != nullptr) {
        InputDevices.directInput->Release();
        InputDevices.directInput = nullptr;
    }
}
