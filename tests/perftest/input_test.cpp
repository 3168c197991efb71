/*
 * Tests joystick calibration and reading, and the DirectInput mouse and keyboard set-up, against
 * the in-memory backend of the PlatformTest fixture. Joystick tests plug a fake device into the
 * backend's joystick list, call JoystickCalibrate, JoystickGetCaps or JoystickRead, and check
 * JoystickState or the traced backend calls. DirectInput tests open a window in SetUp and note the
 * trace length, so each test checks only the calls made after that point. Failure cases set
 * backend faults or scripted results before the code under test runs.
 */
#include "input.h"

#include "platform/keyboard.h"
#include "platform_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using plattest::PlatformTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Gives all six axes one range, so a test can change a single axis and know that every other axis
// has min equal to max.
JOYCAPSA Caps(UINT min, UINT max, UINT buttons = 4, UINT axes = 2)
{
    JOYCAPSA c{};
    c.wXmin = c.wYmin = c.wZmin = c.wRmin = c.wUmin = c.wVmin = min;
    c.wXmax = c.wYmax = c.wZmax = c.wRmax = c.wUmax = c.wVmax = max;
    c.wNumButtons = buttons;
    c.wNumAxes = axes;
    return c;
}

class JoystickTest : public PlatformTest {
protected:
    // Returns the joystick just appended, so a test can change its capabilities, positions or
    // results after plugging it in.
    MemoryBackend::Joystick& Plug(const JOYCAPSA& caps)
    {
        backend.joysticks.push_back(MemoryBackend::Joystick{});
        backend.joysticks.back().caps = caps;
        return backend.joysticks.back();
    }
};

// ---------------------------------------------------------------------------
// Calibration

TEST_F(JoystickTest, CalibrationCentresAndScalesEachAxis)
{
    // Expected centre and scale of the Y axis for one min..max range, for example 10..20: centre
    // (10 + 20) / 2 = 15, half range (20 - 10) >> 1 = 5, scale 1 / 5 = 0.2.
    struct Case {
        UINT min, max;
        std::int32_t centre;
        float scale;
    };
    const Case cases[] = {
        {0, 65535, 32767, static_cast<float>(1.0 / 32767)},
        {0, 2000, 1000, 0.001f},
        {10, 20, 15, 0.2f},
        {100, 100, 100, 0.0f},               // no range
        {0, 1, 0, 0.0f},                     // half range 0
        {21, 10, 15, static_cast<float>(1.0 / -6)}, // (10 - 21) >> 1 rounds down to -6
        {0xFFFFFFFFu, 0, 0, 0.0f},           // (-1 + 0) / 2 truncates to 0
        {0xFFFFFFFDu, 4, 0, static_cast<float>(1.0 / 3)}, // centre (-3 + 4) / 2 = 0, half 7 >> 1 = 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        // Each case starts from fresh globals and an empty joystick list, so the previous case's
        // calibration does not carry over into this one.
        plattest::ResetPlatformGlobals();
        backend.joysticks.clear();
        JOYCAPSA caps = Caps(0, 0, 6, 3);
        caps.wYmin = c.min; // the Y axis carries the case; the others have no range
        caps.wYmax = c.max;
        Plug(caps);
        JoystickCalibrate();
        // Calibrating clears the pending flag, so later reads do not calibrate again.
        EXPECT_EQ(JoystickState.calibratePending, 0);
        EXPECT_EQ(JoystickState.buttonCount, 6);
        EXPECT_EQ(JoystickState.axisCount, 3);
        EXPECT_EQ(JoystickState.centre[1], c.centre);
        EXPECT_EQ(JoystickState.scale[1], c.scale);
        EXPECT_EQ(JoystickState.scale[0], 0.0f);
    }
}

TEST_F(JoystickTest, CalibrationHappensOnceWhateverTheOutcome)
{
    // No joystick at the first attempt: none is looked for again.
    JoystickCalibrate();
    EXPECT_EQ(JoystickState.calibratePending, 0);
    Plug(Caps(0, 2000, 8, 4));
    // The -1 starting values show that GetCaps writes zeros rather than leaving its outputs
    // untouched.
    int buttons = -1, axes = -1;
    JoystickGetCaps(&buttons, &axes);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(axes, 0);
    // Only the first JoystickCalibrate counted devices; GetCaps did not look again, even though a
    // joystick is now plugged in.
    EXPECT_EQ(CountTraced("joyGetNumDevs"), 1);
}

TEST_F(JoystickTest, UnreadableCapabilitiesLeaveTheCountsAtZero)
{
    MemoryBackend::Joystick& j = Plug(Caps(0, 2000, 8, 4));
    j.capsResult = JOYERR_UNPLUGGED;
    int buttons = -1, axes = -1;
    JoystickGetCaps(&buttons, &axes);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(axes, 0);
    // The capability query for device 0 was still made; it was its failure that left the counts at
    // zero.
    EXPECT_TRUE(Traced("joyGetDevCapsA 0 404"));
}

// GetCaps calibrates on its own when no calibration has happened yet.
TEST_F(JoystickTest, GetCapsReportsButtonsAndAxes)
{
    Plug(Caps(0, 2000, 8, 4));
    int buttons = 0, axes = 0;
    JoystickGetCaps(&buttons, &axes);
    EXPECT_EQ(buttons, 8);
    EXPECT_EQ(axes, 4);
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(JoystickTest, AxesAreCentredScaledAndDeadAroundTheMiddle)
{
    // Range 0..2000 gives centre 1000 and scale 0.001. A value below 0.2 away from the centre
    // reads 0: 1199 reads 0, while 1200 reads 0.2.
    MemoryBackend::Joystick& j = Plug(Caps(0, 2000));
    struct Case {
        DWORD position;
        float value;
    };
    const Case cases[] = {
        {1000, 0.0f},  {1100, 0.0f},  {900, 0.0f},  {1199, 0.0f}, {1200, 0.2f},
        {1250, 0.25f}, {750, -0.25f}, {2000, 1.0f}, {0, -1.0f},   {3000, 2.0f}, // not clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Y mirrors X about the centre where that stays a position.
        const bool mirrored = c.position <= 2000;
        j.position.dwXpos = c.position;
        // Above 2000 the mirror would fall below 0, so Y stays at the centre and must read 0.
        j.position.dwYpos = mirrored ? 2000 - c.position : 1000;
        float axes[6] = {9, 9, 9, 9, 9, 9};
        int buttons = -1;
        // Mask 0x03 asks for X and Y only; the other four slots must be written as 0, not left at
        // 9.
        JoystickRead(0x03, axes, &buttons);
        EXPECT_FLOAT_EQ(axes[0], c.value);
        EXPECT_FLOAT_EQ(axes[1], mirrored ? -c.value : 0.0f);
        for (int k = 2; k < 6; ++k)
            EXPECT_EQ(axes[k], 0.0f);
    }
}

TEST_F(JoystickTest, FullRangeMaximumReadsALittleOverOne)
{
    // Centre 32767 and scale 1/32767, so the maximum 65535 is 32768 from the centre and reads
    // 32768/32767, about 1.00003.
    MemoryBackend::Joystick& j = Plug(Caps(0, 65535));
    j.position.dwXpos = 65535;
    float axes[6];
    int buttons;
    JoystickRead(0x01, axes, &buttons);
    EXPECT_GT(axes[0], 1.0f);
    EXPECT_LT(axes[0], 1.0001f);
}

TEST_F(JoystickTest, MaskChoosesTheAxesAskedForAndButtonsAlwaysCome)
{
    MemoryBackend::Joystick& j = Plug(Caps(0, 2000, 4, 6));
    j.position.dwXpos = 1500;
    j.position.dwYpos = 1500;
    j.position.dwZpos = 1500;
    j.position.dwRpos = 1500;
    j.position.dwUpos = 1500;
    j.position.dwVpos = 1500;
    j.position.dwButtons = 0x5;
    struct Case {
        int mask;
        DWORD flags;
    };
    // The expected flags are the mask with 0x80 added, for example mask 0x05 gives 0x85; 0x80 is
    // present even for mask 0.
    const Case cases[] = {{0x00, 0x80}, {0x01, 0x81}, {0x05, 0x85}, {0x3F, 0xBF}, {0x20, 0xA0}};
    // Calibrating before the loop keeps the calibration calls out of the trace, so each case's
    // trace holds only the position query.
    JoystickCalibrate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        backend.trace.clear();
        float axes[6] = {9, 9, 9, 9, 9, 9};
        int buttons = 0;
        JoystickRead(c.mask, axes, &buttons);
        char expected[64];
        std::snprintf(expected, sizeof expected, "joyGetPosEx 0 size=52 flags=0x%X", c.flags);
        EXPECT_THAT(backend.trace, ElementsAre(expected));
        EXPECT_EQ(buttons, 5);
        // Position 1500 in 0..2000 reads (1500 - 1000) * 0.001 = 0.5 for each axis in the mask,
        // and 0 for the rest.
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(axes[k], (c.mask >> k) & 1 ? 0.5f : 0.0f) << k;
    }
}

TEST_F(JoystickTest, UnpluggedJoystickReadsZerosAndIsNotRecalibrated)
{
    // The first read calibrates with 0..2000, so X at 2000 reads 1.0.
    MemoryBackend::Joystick& j = Plug(Caps(0, 2000, 4, 2));
    j.position.dwXpos = 2000;
    j.position.dwButtons = 3;
    float axes[6];
    int buttons = 0;
    JoystickRead(0x01, axes, &buttons);
    EXPECT_FLOAT_EQ(axes[0], 1.0f);

    // A failed position query zeroes both the axes and the buttons.
    j.positionResult = JOYERR_UNPLUGGED;
    JoystickRead(0x01, axes, &buttons);
    EXPECT_EQ(axes[0], 0.0f);
    EXPECT_EQ(buttons, 0);

    // Another joystick with another range: the first calibration stays.
    j.positionResult = JOYERR_NOERROR;
    j.caps = Caps(0, 4000, 4, 2);
    j.position.dwXpos = 2000;
    JoystickRead(0x01, axes, &buttons);
    EXPECT_FLOAT_EQ(axes[0], 1.0f);
    EXPECT_EQ(CountTraced("joyGetDevCapsA 0 404"), 1);
}

TEST_F(JoystickTest, NoJoystickReadsZeros)
{
    float axes[6] = {9, 9, 9, 9, 9, 9};
    int buttons = 9;
    // With no device, every axis in mask 0x3F and the buttons are written as 0.
    JoystickRead(0x3F, axes, &buttons);
    for (float a : axes)
        EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(buttons, 0);
}

// ---------------------------------------------------------------------------
// DirectInput

class DirectInputTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Init must succeed so that a window handle exists for InputInit; mark lets each test
        // ignore the calls Init made.
        ASSERT_EQ(Init(""), 1);
        mark = backend.trace.size();
    }
    std::size_t mark = 0;
};

TEST_F(DirectInputTest, FullScreenSetsUpMouseThenKeyboard)
{
    InputInit(ScreenObjects.hInstance, ScreenObjects.hwnd);
    EXPECT_THAT(TraceFrom(mark),
                ElementsAre("DirectInputCreateA 0x0300", "CreateDevice mouse", "InputDevice.SetCooperativeLevel mouse 0x5",
                            "InputDevice.SetDataFormat mouse", "InputDevice.Acquire mouse", "CreateDevice keyboard",
                            "InputDevice.SetCooperativeLevel keyboard 0x6", "InputDevice.SetDataFormat keyboard",
                            "InputDevice.Acquire keyboard"));
    EXPECT_NE(InputDevices.directInput, nullptr);
    EXPECT_NE(InputDevices.mouseDevice, nullptr);
    EXPECT_NE(InputDevices.keyboardDevice, nullptr);
    EXPECT_TRUE(backend.mouseAcquired);
    EXPECT_TRUE(backend.keyboardAcquired);
    // No debug.err means no step logged a failure.
    EXPECT_FALSE(coretest::FileExists(dir.File("debug.err")));

    const std::size_t before = backend.trace.size();
    // Shutdown releases the mouse, then the keyboard, then the DirectInput object, and clears each
    // pointer.
    InputShutdown();
    EXPECT_THAT(TraceFrom(before), ElementsAre("InputDevice.Release mouse", "InputDevice.Release keyboard",
                                               "DirectInput.Release"));
    EXPECT_EQ(InputDevices.directInput, nullptr);
    EXPECT_EQ(InputDevices.mouseDevice, nullptr);
    EXPECT_EQ(InputDevices.keyboardDevice, nullptr);
    EXPECT_FALSE(backend.mouseAcquired);
}

TEST_F(DirectInputTest, WindowModeHasNoMouseDevice)
{
    // In window mode only the keyboard device is created.
    debugWindowMode = 1;
    InputInit(ScreenObjects.hInstance, ScreenObjects.hwnd);
    EXPECT_EQ(InputDevices.mouseDevice, nullptr);
    EXPECT_NE(InputDevices.keyboardDevice, nullptr);
    EXPECT_FALSE(Traced("CreateDevice mouse"));
    EXPECT_FALSE(coretest::FileExists(dir.File("debug.err")));
}

TEST_F(DirectInputTest, EachRefusedStepLogsItsDeviceAndDropsIt)
{
    struct Case {
        const char* name;
        void (*fault)(MemoryBackend&);
        std::vector<std::string> lines;
        bool object, mouse, keyboard;
        bool mouseReleased, keyboardReleased;
    };
    // A refused Create means there is nothing to release. A refusal at a later step releases the
    // device already created. A keyboard failure leaves the mouse in place, and the reverse.
    const Case cases[] = {
        {"DirectInput refused", [](MemoryBackend& b) { b.faults.directInputCreate = DIERR_GENERIC; },
         {"Cannot initialise directinput"}, false, false, false, false, false},
        {"mouse device refused", [](MemoryBackend& b) { b.faults.mouse.create = DIERR_DEVICENOTREG; },
         {"Cannot initialise mouse from directinput"}, true, false, true, false, false},
        {"mouse level refused", [](MemoryBackend& b) { b.faults.mouse.cooperativeLevel = DIERR_GENERIC; },
         {"Cannot initialise mouse from directinput"}, true, false, true, true, false},
        {"mouse format refused", [](MemoryBackend& b) { b.faults.mouse.dataFormat = DIERR_GENERIC; },
         {"Cannot initialise mouse from directinput"}, true, false, true, true, false},
        {"mouse acquisition refused", [](MemoryBackend& b) { b.faults.mouse.acquire = DIERR_OTHERAPPHASPRIO; },
         {"Cannot initialise mouse from directinput"}, true, false, true, true, false},
        {"keyboard device refused", [](MemoryBackend& b) { b.faults.keyboard.create = DIERR_DEVICENOTREG; },
         {"Cannot initialise keyboard from directinput"}, true, true, false, false, false},
        {"keyboard level refused", [](MemoryBackend& b) { b.faults.keyboard.cooperativeLevel = DIERR_GENERIC; },
         {"Cannot initialise keyboard from directinput"}, true, true, false, false, true},
        {"keyboard format refused", [](MemoryBackend& b) { b.faults.keyboard.dataFormat = DIERR_GENERIC; },
         {"Cannot initialise keyboard from directinput"}, true, true, false, false, true},
        {"keyboard acquisition refused", [](MemoryBackend& b) { b.faults.keyboard.acquire = DIERR_OTHERAPPHASPRIO; },
         {"Cannot initialise keyboard from directinput"}, true, true, false, false, true},
        {"both refused", [](MemoryBackend& b) { b.faults.mouse.acquire = b.faults.keyboard.acquire = DIERR_GENERIC; },
         {"Cannot initialise mouse from directinput", "Cannot initialise keyboard from directinput"}, true, false,
         false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder as the current one, so debug.err holds only that case's
        // lines.
        coretest::TempDir runDir;
        coretest::ScopedCwd inRunDir(runDir.path());
        plattest::ResetPlatformGlobals();
        MemoryBackend fresh;
        // The fault is set before Install, so the backend InputInit talks to already refuses the
        // step.
        c.fault(fresh);
        fresh.Install();
        // The window is opened again after the globals reset, so ScreenObjects has a handle to
        // pass to InputInit.
        OpenWindow(false);
        InputInit(ScreenObjects.hInstance, ScreenObjects.hwnd);
        EXPECT_THAT(coretest::SplitLines(coretest::ReadFile(runDir.File("debug.err"))), ElementsAreArray(c.lines));
        EXPECT_EQ(InputDevices.directInput != nullptr, c.object);
        EXPECT_EQ(InputDevices.mouseDevice != nullptr, c.mouse);
        EXPECT_EQ(InputDevices.keyboardDevice != nullptr, c.keyboard);
        int mouseReleases = 0, keyboardReleases = 0;
        for (const std::string& t : fresh.trace) {
            mouseReleases += t == "InputDevice.Release mouse" ? 1 : 0;
            keyboardReleases += t == "InputDevice.Release keyboard" ? 1 : 0;
        }
        EXPECT_EQ(mouseReleases, c.mouseReleased ? 1 : 0);
        EXPECT_EQ(keyboardReleases, c.keyboardReleased ? 1 : 0);
        // The window procedure passes keys on only while no keyboard device exists.
        lastKeyScan = 0;
        // A key-down with scan code 0x19; lastKeyScan is set only when no keyboard device exists.
        MainWindowProc(ScreenObjects.hwnd, WM_KEYDOWN, 'P', KeyMessageLParam(0x19, false, false, false, false));
        EXPECT_EQ(lastKeyScan, c.keyboard ? 0 : 0x19);
        // Shutting down here keeps devices from one case out of the next.
        InputShutdown();
    }
}

TEST_F(DirectInputTest, MouseReadGivesMovementAndButtons)
{
    InputInit(ScreenObjects.hInstance, ScreenObjects.hwnd);
    // Button bytes 0x80 and 0x81 have bit 7 set at indexes 0 and 2, giving 0x5; 0x00 and 0x7F do
    // not count.
    backend.mouse = DIMOUSESTATE{5, -3, 120, {0x80, 0x00, 0x81, 0x7F}};
    int buttons = -1, dx = -1, dy = -1, dz = -1;
    MouseRead(&buttons, &dx, &dy, &dz);
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, -3);
    EXPECT_EQ(dz, 120);
    EXPECT_EQ(buttons, 0x5); // bit 7 of each button byte
    // A second read gives zero movement while the button state stays.
    MouseRead(&buttons, &dx, &dy, &dz);
    EXPECT_EQ(dx, 0); // the movement was handed over
    EXPECT_EQ(buttons, 0x5);
}

TEST_F(DirectInputTest, LostMouseIsReacquiredOrLeavesTheValues)
{
    struct Case {
        const char* name;
        std::vector<HRESULT> reads;
        std::vector<HRESULT> acquires;
        bool read;   // the state arrived
        int acquireCalls;
    };
    // Read results are taken in turn from the script. In "lost twice", each loss is followed by an
    // Acquire, and the third read succeeds. A refused Acquire, or any failure other than lost or
    // not acquired, leaves every output at -1.
    const Case cases[] = {
        {"input lost, re-acquired", {DIERR_INPUTLOST}, {DI_OK}, true, 1},
        {"not acquired, re-acquired", {DIERR_NOTACQUIRED}, {DI_OK}, true, 1},
        {"lost twice", {DIERR_INPUTLOST, DIERR_INPUTLOST}, {DI_OK, DI_OK}, true, 2},
        {"re-acquisition refused", {DIERR_INPUTLOST}, {DIERR_OTHERAPPHASPRIO}, false, 1},
        {"other failure", {DIERR_GENERIC}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts input, so its mouse device starts acquired and its scripts begin
        // empty.
        InputShutdown();
        InputInit(ScreenObjects.hInstance, ScreenObjects.hwnd);
        ASSERT_NE(InputDevices.mouseDevice, nullptr);
        // Only button byte 1 has bit 7 set, so a read that succeeds gives buttons 2.
        backend.mouse = DIMOUSESTATE{7, 8, 9, {0, 0x80, 0, 0}};
        backend.mouseReadScript.assign(c.reads.begin(), c.reads.end());
        backend.mouseAcquireScript.assign(c.acquires.begin(), c.acquires.end());
        const int acquiresBefore = CountTraced("InputDevice.Acquire mouse");
        int buttons = -1, dx = -1, dy = -1, dz = -1;
        MouseRead(&buttons, &dx, &dy, &dz);
        EXPECT_EQ(CountTraced("InputDevice.Acquire mouse") - acquiresBefore, c.acquireCalls);
        if (c.read) {
            EXPECT_EQ(dx, 7);
            EXPECT_EQ(dy, 8);
            EXPECT_EQ(dz, 9);
            EXPECT_EQ(buttons, 2);
        } else {
            EXPECT_EQ(dx, -1);
            EXPECT_EQ(dy, -1);
            EXPECT_EQ(dz, -1);
            EXPECT_EQ(buttons, -1);
        }
    }
}

TEST_F(DirectInputTest, NoMouseDeviceReadsZeros)
{
    // InputInit was not called, so there is no mouse device and every output is zeroed.
    int buttons = 4, dx = 5, dy = 6, dz = 7;
    MouseRead(&buttons, &dx, &dy, &dz);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(dz, 0);
}

} // namespace
