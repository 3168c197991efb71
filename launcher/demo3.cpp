/*
 * Builds the 3D positioning window and drives up to four looping sources around circles about the
 * listener. A source-set press goes through SourceSetClick: StopSources ends the current set,
 * LoadSource fills Buffer, Buffer3D and LoadStatus for sources 1 to n, and StartSources applies
 * volume, 3D mode and positions before playing. The window's Tag holds the playing set's size, and
 * SetSize reads it back, so it must be set before StartSources and read before StopSources clears
 * it. Buttons keep their on/off state in Tag as "0" or "1". Every buffer call is guarded by
 * LoadStatus above 0, and MoveTimer advances Angle between calls to UpdatePositions.
 */
#include "demo3.h"

#include "main_form.h"
#include "module1.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using vb::vbCr;

// The wave file of each source.
const char* const kSourceFiles[] = {"demo3a.wav", "demo3b.wav", "demo3c.wav", "demo3d.wav"};

// The stereo speakers the window starts with and "Speakers" stands for:
// DSSPEAKER_STEREO with the widest geometry, 180 degrees.
constexpr int32_t kStereoSpeakers = 0x00B40004;

// One turn of a circle is 128 steps.
constexpr int16_t kStepsPerTurn = 128;

// The attenuation that mute and the bottom of the volume bar stand for.
constexpr int16_t kMuteLevel = 100;

// A command button of this window in its usual dress: bold MS Sans Serif of
// a size, the hand cursor, and the style that can carry a picture.
void SetUpButton(vb::CommandButton& button, double fontSize, const char* caption, bool graphical = true)
{
    button.FontSize = fontSize;
    button.FontBold = true;
    button.Caption = caption;
    button.MousePointer = vb::vbCustom;
    // cmdAxis passes false, so it keeps its standard style.
    if (graphical)
        button.Style = vb::vbButtonGraphical;
}

void SetUpScrollBar(vb::ScrollBar& bar, int min, int max, int smallChange, int largeChange, int value)
{
    bar.Min = min;
    bar.Max = max;
    bar.SmallChange = smallChange;
    bar.LargeChange = largeChange;
    bar.Value = value;
    bar.MousePointer = vb::vbCustom;
}

// The number a Tag holds, as the window's code reads it; anything else is a
// type mismatch (13).
int32_t TagNumber(const std::string& text)
{
    // strtol skips leading blanks, so " 3" reads as 3, but "3x" leaves end on the 'x' and raises;
    // the range is that of a 16-bit Integer.
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The empty test is what rejects "": strtol would leave end on the terminator and return 0,
    // which would otherwise pass.
    if (text.empty() || *end != '\0' || value < -32768 || value > 32767)
        vb::Raise(13, "Type mismatch");
    return static_cast<int32_t>(value);
}

// Format(value, "0"): a whole number.
std::string FormatWhole(int32_t value)
{
    return std::to_string(value);
}

// What Play or Stop raised: the handlers that call them report it and the
// window stays open, where the failure used to end the program.
void ReportSoundFailure(const vb::Error& error)
{
    vb::MsgBox(vb::RuntimeErrorText(error));
}

}  // namespace

std::string FormatOneDecimal(float value)
{
    // Not numbers at all: no digits to round, and "%e" writes no exponent.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0.0f ? "-Inf" : "Inf";

    // The digits a Single shows: seven significant ones.
    char text[32];
    // The magnitude is printed with seven significant digits as d.dddddde±XX; the sign is put back
    // only at the end. For 0.25f this gives "2.500000e-01", so digits is "2500000" and the
    // exponent is -1.
    std::snprintf(text, sizeof text, "%.6e", std::fabs(static_cast<double>(value)));
    std::string digits;
    for (const char* c = text; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            digits += *c;
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);

    // The number as digits with the point after `whole` of them, then cut to
    // one decimal, a half and more going up.
    int whole = exponent + 1;
    if (whole < 1) {
        digits.insert(0, static_cast<size_t>(1 - whole), '0');
        whole = 1;
    }
    // Zeros are padded on so that the rounding digit at index whole + 1 always exists.
    if (static_cast<int>(digits.size()) < whole + 2)
        digits.append(static_cast<size_t>(whole + 2) - digits.size(), '0');
    const bool up = digits[static_cast<size_t>(whole) + 1] >= '5';
    digits.resize(static_cast<size_t>(whole) + 1);
    // The carry runs from the last kept digit leftward, and i reaching -1 means every digit was a
    // 9. For 99.96f the digits "9996000" with whole 2 keep "999", and all three turn to '0'. A '1'
    // is put in front and whole becomes 3, so the result is "100.0".
    for (int i = static_cast<int>(digits.size()) - 1; up && i >= -1; --i) {
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++whole;
            break;
        }
        if (digits[static_cast<size_t>(i)] == '9') {
            digits[static_cast<size_t>(i)] = '0';
            continue;
        }
        ++digits[static_cast<size_t>(i)];
        break;
    }
    size_t lead = 0;
    while (lead + 1 < static_cast<size_t>(whole) && digits[lead] == '0')
        ++lead;
    std::string shown = digits.substr(lead, static_cast<size_t>(whole) - lead) + "." + digits.substr(static_cast<size_t>(whole));
    // The sign goes on the rounded magnitude, so a value like -0.04 keeps its minus.
    return value < 0.0f ? "-" + shown : shown;
}

Demo3::Demo3() : Form("Demo3")
{
    SetUpDemoFrame(*this);
    StartUpPosition = vb::vbStartUpScreen;

    SetUpLabel(Label1, "Demo3", true);
    SetUpLabel(Label4, "Select Number of 3D Buffers to Play", true);
    SetUpLabel(Label2, "Vireo    ---> Acccelerated Ambiolux 3D", false);
    SetUpLabel(Label9, "", true);
    SetUpLabel(Label12, "", true);
    SetUpLabel(Label14, "", true);
    SetUpLabel(Label17, "", true);
    SetUpLabel(Label3, "Microsoft   ---> Host-based DirectSound3D", false);
    SetUpLabel(Label8, "Label8", true);
    Label8.Visible = false;
    SetUpLabel(Label5, "DirectX Volume", true);
    SetUpLabel(Label7, "3D Plane=", true);
    SetUpLabel(Label6, "Circle Radius=", true);

    const char* const digits[] = {"1", "2", "3", "4"};
    for (int i = 1; i <= 4; ++i) {
        // Both rows carry the digits 1 to 4; StopSources puts these captions back after a set has
        // relabelled them "HW", "SW" or "Stop".
        SetUpButton(SourceButton(Row::Hardware, i), 8.25, digits[i - 1]);
        SetUpButton(SourceButton(Row::Software, i), 8.25, digits[i - 1]);
    }
    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonGraphical);
    SetUpButton(cmdApp3, 9.75, "Zarn Benchmark");
    SetUpButton(cmdApp4, 9.75, "Orrin Rezezi or DadeVoro3Z");
    // cmdApp4_Click only compares this Tag with "Flip", so any other text, this one included,
    // starts the game; Form_Load sets "Flip" when flip3d.exe has content.
    cmdApp4.Tag = "Orrin";
    // Form_Load replaces the captions of cmdMove, cmdMute and cmd3D with line-broken ones, and
    // gives MoveTimer an interval of 50 instead of 250.
    SetUpButton(cmdMove, 9.75, "Start Moving");
    SetUpButton(cmdMute, 9.75, "Un-Mute");
    SetUpButton(cmd3D, 9.75, "Go To Stereo");
    // A volume level of 0 is no attenuation beyond the row's offset, and 100 is kMuteLevel. The
    // radius starts at 5 within 1 to 10, and the plane at 0 within -10 to 10.
    SetUpScrollBar(volScroll, 0, 100, 5, 10, 0);
    SetUpScrollBar(Radius_HScroll, 1, 10, 1, 2, 5);
    SetUpScrollBar(VScroll1, -10, 10, 1, 2, 0);
    for (vb::OptionButton* option : {&Option1, &Option2}) {
        option->FontSize = 9.75;
        option->FontBold = true;
        option->MousePointer = vb::vbCustom;
    }
    Option1.Caption = "Speakers";
    Option2.Caption = "Headphones";
    // Speakers is checked to match the kStereoSpeakers configuration that Form_Load applies.
    Option1.Value = true;
    SetUpButton(cmdAxis, 9.75, "Circle Axis=Y", false);
    // "1" is axis Y, the same as CircleAxis 1 and the "Circle Axis=Y" caption.
    cmdAxis.Tag = "1";
    MoveTimer.Enabled = false;
    MoveTimer.Interval = 250;

    cmdHW1.Click = &Demo3::cmdHW1_Click;
    cmdHW2.Click = &Demo3::cmdHW2_Click;
    cmdHW3.Click = &Demo3::cmdHW3_Click;
    cmdHW4.Click = &Demo3::cmdHW4_Click;
    cmdSW1.Click = &Demo3::cmdSW1_Click;
    cmdSW2.Click = &Demo3::cmdSW2_Click;
    cmdSW3.Click = &Demo3::cmdSW3_Click;
    cmdSW4.Click = &Demo3::cmdSW4_Click;
    cmdMain.Click = &Demo3::cmdMain_Click;
    cmdApp3.Click = &Demo3::cmdApp3_Click;
    cmdApp4.Click = &Demo3::cmdApp4_Click;
    cmdExit.Click = &Demo3::cmdExit_Click;
    cmdMove.Click = &Demo3::cmdMove_Click;
    cmdMute.Click = &Demo3::cmdMute_Click;
    cmd3D.Click = &Demo3::cmd3D_Click;
    volScroll.Change = &Demo3::volScroll_Change;
    Radius_HScroll.Change = &Demo3::Radius_HScroll_Change;
    VScroll1.Change = &Demo3::VScroll1_Change;
    Option1.Click = &Demo3::Option1_Click;
    Option2.Click = &Demo3::Option2_Click;
    cmdAxis.Click = &Demo3::cmdAxis_Click;
    MoveTimer.Tick = &Demo3::MoveTimer_Timer;
}

vb::CommandButton& Demo3::SourceButton(Row row, int i)
{
    vb::CommandButton* const hardware[] = {&cmdHW1, &cmdHW2, &cmdHW3, &cmdHW4};
    vb::CommandButton* const software[] = {&cmdSW1, &cmdSW2, &cmdSW3, &cmdSW4};
    // Index 0 or 5 raises 9 rather than reading past the four-entry tables.
    if (i < 1 || i > 4)
        vb::Raise(vb::err::SubscriptOutOfRange);
    return *(row == Row::Hardware ? hardware : software)[i - 1];
}

vb::Label& Demo3::CoordinateLabel(int i)
{
    vb::Label* const labels[] = {&Label9, &Label12, &Label14, &Label17};
    if (i < 1 || i > 4)
        vb::Raise(vb::err::SubscriptOutOfRange);
    return *labels[i - 1];
}

int Demo3::SetSize() const
{
    // Tag is "0" when nothing plays and "1" to "4" while a set plays; a Tag that is not a number
    // raises 13 here.
    return TagNumber(Tag.get());
}

// ---------------------------------------------------------------- loading and closing

void Demo3::Form_Load()
{
    vb::SkipMode skip;
    skip.Step([&] { ShowFormatLabel = false; });
    skip.Step([] { vb::ChDir(AppDir() + "demo3"); });
    skip.Step([&] { CircleAxis = 1; });
    skip.Step([&] { Tag = "0"; });
    for (vb::CommandButton* button :
         {&cmdHW1, &cmdHW2, &cmdHW3, &cmdHW4, &cmdSW1, &cmdSW2, &cmdSW3, &cmdSW4, &cmdMute})
        skip.Step([&] { button->Tag = "0"; });
    for (int i = 1; i <= 4; ++i)
        skip.Step([&] { LoadStatus(i) = 0; });
    skip.Step([&] { cmdMute.Caption = "Mute"; });
    skip.Step([&] { cmdMove.Tag = "0"; });
    skip.Step([&] { cmdMove.Caption = "Start" + vbCr + "Moving"; });
    skip.Step([&] { cmd3D.Tag = "0"; });
    skip.Step([&] { cmd3D.Caption = "Go To" + vbCr + "Stereo"; });
    skip.Step([&] { cmdApp3.Caption = "Run Orlek's" + vbCr + "Zarn Benchmark" + vbCr + "ESC to return"; });

    // flip3d is offered when its program is there and not empty; otherwise
    // the button starts the first game demo.
    int64_t length = 0;
    // length starts at 0 and is set to 0 again, so if FileLen does not assign it, the game branch
    // below is taken.
    skip.Step([&] { length = 0; });
    skip.Step([&] { length = vb::FileLen(AppDir() + "demo3\\flip3d.exe"); });
    if (skip.Condition([&] { return length != 0; })) {
        skip.Step([&] { cmdApp4.Caption = "Run Microsoft's" + vbCr + "Flip3D" + vbCr + "ESC to return"; });
        skip.Step([&] { cmdApp4.Tag = "Flip"; });
    } else {
        skip.Step([&] { cmdApp4.Caption = "Run Harrowgate" + vbCr + "Orrin Rezezi Demo" + vbCr + "Alt-Tab to return"; });
    }
    skip.Step([&] { VolumeOffset = 0; });

    // The start points, a quarter turn apart: left, right, ahead, behind.
    auto radius = [&] { return static_cast<float>(Radius_HScroll.Value.get()); };
    skip.Step([&] { CircleX(1) = -radius(); });
    skip.Step([&] { CircleZ(1) = 0; });
    // kStepsPerTurn / 4 * 3 is 96. CirclePoint turns this into t of about 4.71, with sin -1 and
    // cos about 0, which is the same left point set just above.
    skip.Step([&] { Angle(1) = static_cast<int16_t>(kStepsPerTurn / 4 * 3); });
    skip.Step([&] { CircleX(2) = radius(); });
    skip.Step([&] { CircleZ(2) = 0; });
    skip.Step([&] { Angle(2) = static_cast<int16_t>(kStepsPerTurn / 4 * 1); });
    skip.Step([&] { CircleX(3) = 0; });
    skip.Step([&] { CircleZ(3) = radius(); });
    skip.Step([&] { Angle(3) = 0; });
    skip.Step([&] { CircleX(4) = 0; });
    skip.Step([&] { CircleZ(4) = -radius(); });
    skip.Step([&] { Angle(4) = static_cast<int16_t>(kStepsPerTurn / 4 * 2); });

    // With Tag still "0", n is 0 here, so only the captions and the four circle points are updated
    // and no buffer is touched.
    skip.Step([&] { UpdatePositions(); });
    skip.Step([] { ApplySpeakerConfig(kStereoSpeakers); });
    skip.Step([&] { MoveTimer.Enabled = false; });
    // At 50 ms a tick, with one step a tick, a full turn of 128 steps takes 6.4 seconds.
    skip.Step([&] { MoveTimer.Interval = 50; });
    skip.Step([&] {
        Label1.Caption = "Demo3" + vbCr + "System Acceleration Demo" + vbCr +
                         "Vireo with Ambioulx 3D  vs. DirectSound SW Emulation";
    });
    // The primary format is asked for and then read back, because the device may settle on another
    // one. A rate of 0 read back counts as unknown.
    skip.Step([] { SetPrimaryFormat(44100, 16, 2); });

    int32_t rate = 0;
    int16_t bits = 0;
    int16_t channels = 0;
    skip.Step([&] { GetPrimaryFormat(rate, bits, channels); });
    if (skip.Condition([&] { return rate == 0; })) {
        skip.Step([&] { Label8.Caption = "Unknown"; });
    } else {
        skip.Step([&] {
            Label8.Caption = std::to_string(rate) + " Hz " + std::to_string(bits) +
                             (channels == 1 ? " bit Mono" : " bit Stereo");
        });
    }
    if (skip.Condition([&] { return ShowFormatLabel; }))
        skip.Step([&] { Label8.Visible = true; });
}

void Demo3::form_unload(int& Cancel)
{
    (void)Cancel;  // the window always closes
    vb::SkipMode skip;
    // The timer stops first so that no tick repositions buffers while they are being stopped and
    // released.
    skip.Step([&] { MoveTimer.Enabled = false; });
    // StopSources must run while Tag still gives the set size; it resets Tag to "0" itself.
    skip.Step([&] { StopSources(); });
    for (int i = 1; i <= 4; ++i)
        skip.Step([&] { Buffer(i) = nullptr; });
    for (int i = 1; i <= 4; ++i)
        skip.Step([&] { Buffer3D(i) = nullptr; });
}

// ---------------------------------------------------------------- the source sets

void Demo3::SourceSetClick(Row row, int n)
{
    const bool hardware = row == Row::Hardware;
    try {
        // The offset is set even when the press only stops, and any later volume change in the
        // same set uses it.
        VolumeOffset = hardware ? 0 : 700;
        vb::CommandButton& pressed = SourceButton(row, n);
        // A second press on the button of the playing set stops it and starts nothing.
        if (pressed.Tag != "0") {
            StopSources();
            return;
        }
        // A press on any other button first stops the current set, whose size StopSources takes
        // from the old Tag.
        StopSources();
        for (int i = 1; i <= n; ++i) {
            LoadSource(kSourceFiles[i - 1], Buffer(i), Buffer3D(i),
                       hardware ? ds::DSBCAPS_LOCHARDWARE : ds::DSBCAPS_LOCSOFTWARE, LoadStatus(i));
            // The hardware row takes a source wherever the device put it;
            // the software row only in software.
            std::string text;
            if (LoadStatus(i) == 1 && hardware)
                text = "HW";
            else if (LoadStatus(i) == 2)
                text = "SW";
            else
                return;
            // Only the set's last button reads "Stop" over its placement. After SW3, buttons 1 and
            // 2 read "SW" and button 3 reads "Stop" and "SW".
            SourceButton(row, i).Caption = i < n ? text : "Stop" + vbCr + text;
        }
        pressed.Tag = "1";
        // Both Tags are set before StartSources, which takes the set size from Tag.
        Tag = std::to_string(n);
        StartSources();
    } catch (const vb::Error& error) {
        ReportSoundFailure(error);
    }
}

void Demo3::cmdHW1_Click()
{
    SourceSetClick(Row::Hardware, 1);
}

void Demo3::cmdHW2_Click()
{
    SourceSetClick(Row::Hardware, 2);
}

void Demo3::cmdHW3_Click()
{
    SourceSetClick(Row::Hardware, 3);
}

void Demo3::cmdHW4_Click()
{
    SourceSetClick(Row::Hardware, 4);
}

void Demo3::cmdSW1_Click()
{
    SourceSetClick(Row::Software, 1);
}

void Demo3::cmdSW2_Click()
{
    SourceSetClick(Row::Software, 2);
}

void Demo3::cmdSW3_Click()
{
    SourceSetClick(Row::Software, 3);
}

void Demo3::cmdSW4_Click()
{
    SourceSetClick(Row::Software, 4);
}

// ---------------------------------------------------------------- the program buttons

void Demo3::cmdApp3_Click()
{
    vb::SkipMode skip;
    skip.Step([] { vb::Shell("KEST_W95", vb::vbMaximizedFocus); });
}

void Demo3::cmdApp4_Click()
{
    vb::SkipMode skip;
    if (skip.Condition([&] { return cmdApp4.Tag == "Flip"; })) {
        skip.Step([] { vb::Shell("flip3d", vb::vbMaximizedFocus); });
        return;
    }
    // The game reads its settings from the registry: imported silently
    // first, and the game started without waiting for the import.
    skip.Step([] { vb::Shell("regedit /s rvdemo1.reg", vb::vbMinimizedFocus); });
    // The registry import starts from the current directory (demo3), and the game from its own
    // folder.
    skip.Step([] { vb::ChDir(AppDir() + "DEMO5\\Orrin Rezezi Demo"); });
    skip.Step([] { vb::Shell("rvdemo", vb::vbNormalFocus); });
    // demo3 is made current again because it is the directory Form_Load chose for the relative
    // wave names.
    skip.Step([] { vb::ChDir(AppDir() + "demo3"); });
}

void Demo3::cmdMain_Click()
{
    Unload();
}

void Demo3::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}

// ---------------------------------------------------------------- the engine's controls

void Demo3::cmd3D_Click()
{
    // Tag "0" means 3D is on. With 3D disabled, positions have no effect, so moving and the plane
    // bar are turned off until 3D returns.
    if (cmd3D.Tag == "0") {
        SetSourceMode(ds::DS3DMODE_DISABLE);
        cmd3D.Caption = "Go To" + vbCr + "3D";
        cmd3D.Tag = "1";
        cmdMove.Enabled = false;
        VScroll1.Enabled = false;
    } else {
        SetSourceMode(ds::DS3DMODE_NORMAL);
        cmd3D.Caption = "Go To" + vbCr + "Stereo";
        cmd3D.Tag = "0";
        cmdMove.Enabled = true;
        VScroll1.Enabled = true;
    }
}

void Demo3::Option1_Click()
{
    ApplySpeakerConfig(kStereoSpeakers);
}

void Demo3::Option2_Click()
{
    ApplySpeakerConfig(static_cast<int32_t>(ds::DSSPEAKER_HEADPHONE));
}

void Demo3::cmdAxis_Click()
{
    // The axis cycles 1, 2, 3 and back to 1, so a Tag of "3" becomes 1 and "Y". The new axis takes
    // effect at the next UpdatePositions, from a tick or a scroll bar.
    int32_t axis = TagNumber(cmdAxis.Tag.get()) + 1;
    if (axis > 3)
        axis = 1;
    cmdAxis.Tag = std::to_string(axis);
    const char* const letters[] = {"Y", "X", "Z"};
    cmdAxis.Caption = std::string("Circle Axis=") + letters[axis - 1];
    CircleAxis = axis;
}

void Demo3::cmdMute_Click()
{
    if (cmdMute.Tag == "0") {
        // Level 100 gives -(10000 + offset), which SetSourceVolume clamps to DSBVOLUME_MIN. The
        // bar is disabled so that volScroll_Change cannot undo the mute.
        SetSourceVolume(kMuteLevel);
        cmdMute.Caption = "Un-Mute";
        cmdMute.Tag = "1";
        volScroll.Enabled = false;
    } else {
        // Unmuting applies the bar's current value, which may have been set before the mute.
        SetSourceVolume(static_cast<int16_t>(volScroll.Value.get()));
        cmdMute.Caption = "Mute";
        cmdMute.Tag = "0";
        volScroll.Enabled = true;
    }
}

void Demo3::cmdMove_Click()
{
    if (cmdMove.Tag == "0") {
        MoveTimer.Enabled = true;
        cmdMove.Caption = "Stop" + vbCr + "Moving";
        cmdMove.Tag = "1";
    } else {
        MoveTimer.Enabled = false;
        cmdMove.Caption = "Start" + vbCr + "Moving";
        cmdMove.Tag = "0";
    }
}

void Demo3::MoveTimer_Timer()
{
    // Sources are placed from the current angles first, then each angle moves one step. After 127
    // an angle wraps to 0, so every angle stays within 0 to 127.
    UpdatePositions();
    for (int i = 1; i <= 4; ++i) {
        Angle(i) = static_cast<int16_t>(Angle(i) + 1);
        if (Angle(i) == kStepsPerTurn)
            Angle(i) = 0;
    }
}

void Demo3::Radius_HScroll_Change()
{
    UpdatePositions();
}

void Demo3::VScroll1_Change()
{
    UpdatePositions();
}

void Demo3::volScroll_Change()
{
    // While muted the change is ignored; cmdMute_Click applies the value on unmute.
    if (cmdMute.Tag == "0")
        SetSourceVolume(static_cast<int16_t>(volScroll.Value.get()));
}

// ---------------------------------------------------------------- the engine

void Demo3::LoadSource(const std::string& FileName, std::shared_ptr<ds::IDirectSoundBuffer>& SourceBuffer,
                       std::shared_ptr<ds::IDirectSound3DBuffer>& SourceBuffer3D, int32_t Location,
                       int16_t& SourceStatus)
{
    vb::SkipMode skip;
    // The outputs are cleared first, so a load that fails partway leaves no buffer from an earlier
    // load and a status of 0.
    skip.Step([&] { SourceBuffer = nullptr; });
    skip.Step([&] { SourceBuffer3D = nullptr; });
    skip.Step([&] { SourceStatus = 0; });
    // A load that the loader does not handle leaves the status 0; an empty
    // result (no location asked for) is 0 as well.
    skip.Step([&] {
        // The location flag and DSBCAPS_CTRL3D are distinct bits, so adding them is the same as
        // combining them; the 3D control is what lets QueryInterface below succeed.
        SourceStatus = LoadWaveBuffer(FileName, SourceBuffer, Location + static_cast<int32_t>(ds::DSBCAPS_CTRL3D))
                           .value_or(0);
    });
    if (skip.Condition([&] { return SourceStatus > 0; }))
        skip.Step([&] { DSCheck(Object(SourceBuffer).QueryInterface(SourceBuffer3D)); });
}

void Demo3::StartSources()
{
    const int n = SetSize();
    // Volume, mode and positions are applied before Play, so each source starts out already at its
    // level and place. Mute and stereo carry over from one set to the next.
    SetSourceVolume(cmdMute.Tag == "0" ? static_cast<int16_t>(volScroll.Value.get()) : kMuteLevel);
    SetSourceMode(cmd3D.Tag == "0" ? ds::DS3DMODE_NORMAL : ds::DS3DMODE_DISABLE);
    UpdatePositions();
    for (int i = 1; i <= n; ++i)
        if (LoadStatus(i) > 0)
            DSCheck(Object(Buffer(i)).Play(0, 0, ds::DSBPLAY_LOOPING));
}

void Demo3::StopSources()
{
    const int n = SetSize();
    // Captions are reset only for the set's n buttons, while the Tags of all eight are reset.
    // Buffers are kept until the next LoadSource or form_unload releases them.
    for (int i = 1; i <= n; ++i)
        if (LoadStatus(i) > 0)
            DSCheck(Object(Buffer(i)).Stop());
    for (int i = 1; i <= n; ++i) {
        SourceButton(Row::Hardware, i).Caption = std::to_string(i);
        SourceButton(Row::Software, i).Caption = std::to_string(i);
    }
    for (Row row : {Row::Hardware, Row::Software})
        for (int i = 1; i <= 4; ++i)
            SourceButton(row, i).Tag = "0";
    Tag = "0";
    for (int i = 1; i <= 4; ++i)
        CoordinateLabel(i).Caption = "";
}

void Demo3::SetSourceMode(int32_t Mode)
{
    vb::SkipMode skip;
    int n = 0;
    skip.Step([&] { n = SetSize(); });
    for (int i = 1; i <= n; ++i)
        if (skip.Condition([&] { return LoadStatus(i) > 0; }))
            skip.Step([&] { DSCheck(Object(Buffer3D(i)).SetMode(static_cast<ds::DWORD>(Mode), ds::DS3D_IMMEDIATE)); });
}

void Demo3::SetSourceVolume(int16_t Level)
{
    vb::SkipMode skip;
    // Hundredths of a decibel: the level squared, plus the row's offset.
    int32_t v = 0;
    // The level squared gives hundredths of a decibel. Level 50 on the software row is -(2500 +
    // 700) = -3200, which is -32 dB; level 0 on the hardware row is 0, full volume. Level 100 on
    // the software row, -10700, is clamped.
    skip.Step([&] { v = -(static_cast<int32_t>(Level) * Level + VolumeOffset); });
    if (skip.Condition([&] { return v < ds::DSBVOLUME_MIN; }))
        skip.Step([&] { v = ds::DSBVOLUME_MIN; });
    int n = 0;
    skip.Step([&] { n = SetSize(); });
    for (int i = 1; i <= n; ++i)
        if (skip.Condition([&] { return LoadStatus(i) > 0; }))
            skip.Step([&] { DSCheck(Object(Buffer(i)).SetVolume(v)); });
}

void Demo3::UpdatePositions()
{
    vb::SkipMode skip;
    const auto radius = [&] { return static_cast<int32_t>(Radius_HScroll.Value.get()); };
    // The plane runs from 10 at the top of its bar to -10 at the bottom.
    const auto plane = [&] { return -static_cast<int32_t>(VScroll1.Value.get()); };
    skip.Step([&] { Label6.Caption = "Circle Radius=" + FormatWhole(radius()); });
    skip.Step([&] { Label7.Caption = "3D Plane=" + FormatWhole(plane()); });
    for (int i = 1; i <= 4; ++i)
        skip.Step([&] { CirclePoint(CircleX(i), CircleZ(i), Angle(i), radius()); });

    int n = 0;
    skip.Step([&] { n = SetSize(); });
    for (int i = 1; i <= n; ++i) {
        if (skip.Condition([&] { return LoadStatus(i) > 0; })) {
            skip.Step([&] {
                const float X = CircleX(i);
                const float Z = CircleZ(i);
                const auto P = static_cast<float>(plane());
                // Take radius 5, a plane of 3 (bar at -3) and Angle 32, which gives X 5 and Z 0.
                // Axis Y places the source at (5,3,0), axis X at (3,0,5) and axis Z at (0,5,3).
                float x = X, y = P, z = Z;  // axis "Y": a horizontal circle at height P
                if (CircleAxis == 2) {      // "X": in the plane x = P
                    x = P;
                    y = Z;
                    z = X;
                } else if (CircleAxis == 3) {  // "Z": in the plane z = P
                    x = Z;
                    y = X;
                    z = P;
                }
                DSCheck(Object(Buffer3D(i)).SetPosition(x, y, z, ds::DS3D_IMMEDIATE));
            });
        }
        // The label shows the circle's own coordinates, not the mapped ones, for every source of
        // the set whether it loaded or not. Angle 32 at radius 5 reads "5.0,0.0".
        skip.Step([&] { CoordinateLabel(i).Caption = FormatOneDecimal(CircleX(i)) + "," + FormatOneDecimal(CircleZ(i)); });
    }
}

void Demo3::CirclePoint(float& X, float& Z, int16_t Angle, int32_t Radius)
{
    // 6.28, not two pi: the last step of a turn, from 127 back to 0, is a
    // little longer than the others.
    const double t = Angle * 6.28 / kStepsPerTurn;
    // Angle 0 lies on +Z, and increasing angles turn toward +X.
    X = static_cast<float>(std::sin(t) * Radius);
    Z = static_cast<float>(std::cos(t) * Radius);
}
