// Input beside the window's key messages: joystick 1 through the multimedia
// joystick functions, calibrated once and read as scaled axes with a dead
// zone, and a DirectInput mouse and keyboard. The test itself reads the
// keyboard through its window messages; while a DirectInput keyboard device
// exists, the window procedure keeps key messages from the test.
#pragma once

#include "platform/dinput.h"
#include "platform/win32.h"

#include <cstdint>

struct JoystickCalibration {
    int calibratePending;     // 1 until the first calibration attempt
    int buttonCount;          // 0 without a joystick
    int axisCount;
    std::int32_t centre[6];   // X, Y, Z, R, U, V: (min + max) / 2
    float scale[6];           // 1 / half range, 0.0 for an empty range
};

extern JoystickCalibration JoystickState;

struct InputDeviceSet {
    IDirectInput* directInput;
    IDirectInputDevice* mouseDevice;    // exclusive in the foreground; never in the debug window
    IDirectInputDevice* keyboardDevice; // non-exclusive in the foreground
};

extern InputDeviceSet InputDevices;

// The first call only: reads joystick 1's capabilities into JoystickState.
void JoystickCalibrate();
void JoystickGetCaps(int* buttons, int* axes);
// Axes whose bit is set in axisMask (bit 0 X to bit 5 V), centred and scaled
// to about -1..1 with a dead zone below 0.2; the others read 0.0.
void JoystickRead(int axisMask, float axes[6], int* buttons);
// The mouse's movement since the last read and its four buttons (bit i for
// button i); zeros without a mouse device.
void MouseRead(int* buttons, int* dx, int* dy, int* dz);
void InputInit(HINSTANCE hInstance, HWND hwnd);
void InputShutdown();
