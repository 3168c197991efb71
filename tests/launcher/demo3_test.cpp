// The 3D demonstration window and its source engine on the headless toolkit
// and the recording sound backend, opened from the main window of a package
// folder that each test makes (wave files of its own, stand-in programs): the
// layout, the start values of every opening, the eight source-set buttons and
// their state machine, volume, mute, 3D or stereo, axis, plane, radius, the
// rotation, the speakers, the program buttons, failed Play and Stop, and the
// ways out.
#include "demo3.h"
#include "main_form.h"
#include "module1.h"

#include "demo3_test_support.h"
#include "launcher_test_support.h"
#include "ds/backend.h"
#include "ds/recording.h"
#include "vb/headless.h"
#include "vb/vb.h"
#include "vb_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace demo3test;
using Row = Demo3::Row;

// Captions break their lines with a carriage return alone, so the expected captions are joined
// with cr.
const std::string cr = "\r";
// Indexed by source number minus one: source i reads kWaveNames[i - 1].
const char* const kWaveNames[] = {"demo3a.wav", "demo3b.wav", "demo3c.wav", "demo3d.wav"};
// Every program the window may start is written as this shell script, which exits at once with
// status 0, so each launch finds an executable file.
const std::string kScript = "#!/bin/sh\nexit 0\n";

// The samples of the test's wave file for source i.
Bytes SourceSamples(int i)
{
    // Each source's 2000 bytes depend on its number, so the contents tell the sources apart.
    // RecordOf finds a source's buffer by them, and 2000 is the size that appears in the
    // CreateSoundBuffer and Lock calls.
    return SampleBytes(2000, static_cast<uint8_t>(i));
}

class Demo3Test : public launchertest::LauncherWindowTest {
public:  // the tables' set-up steps reach in through a reference
    // appDir belongs to the base class, which is built before this constructor runs, so it is
    // already set here.
    Demo3Test() : demo3Dir(appDir + "/demo3") {}

    void SetUp() override
    {
        // The base's SetUp runs first, since the package files go under its appDir.
        LauncherWindowTest::SetUp();
        WritePackageFiles();
    }

    // The four wave files, the programs the window starts and the registry file.
    void WritePackageFiles()
    {
        // Four mono files at 22050 Hz with 16-bit samples, source i getting SourceSamples(i).
        // Their format shows up again in every CreateSoundBuffer call.
        for (int i = 1; i <= 4; ++i)
            vbtest::WriteFile(demo3Dir + "/" + kWaveNames[i - 1], CanonicalWave(1, 22050, 16, SourceSamples(i)));
        // KEST_W95 serves cmdApp3. regedit, rvdemo1.reg and the game program in its own folder
        // under demo5 serve cmdApp4.
        vbtest::WriteProgram(demo3Dir + "/KEST_W95", kScript);
        vbtest::WriteProgram(demo3Dir + "/regedit", kScript);
        vbtest::WriteFile(demo3Dir + "/rvdemo1.reg", std::string("REGEDIT4\r\n"));
        vbtest::WriteProgram(appDir + "/demo5/Orrin Rezezi Demo/rvdemo", kScript);
    }

    // A new run of the program, up to its main window, with the sound
    // service started.
    Main& Start()
    {
        Main& main = LauncherWindowTest::Start();
        // Every start expects DSStatus 1, the same value the listen tests require before they open
        // Demo3.
        EXPECT_EQ(main.DSStatus, 1);
        return main;
    }

    // Opens Demo3 from the main window and runs the body in it; leaves it by
    // "&Main" unless the body closed it or ended the program. The calls the
    // program made before the window loaded are forgotten.
    void Visit(Main& main, const std::function<void(Demo3&)>& body)
    {
        // Only what happens from the window's load onward is recorded. The opening test relies on
        // this to see exactly three device calls.
        sound->ClearCalls();
        EXPECT_TRUE(LauncherWindowTest::Visit<Demo3>(main, &Main::cmdDemo3, body));
    }
    // Starts a new run of the program and visits Demo3 in it.
    void Visit(const std::function<void(Demo3&)>& body) { Visit(Start(), body); }

    // The calls of one kind, as texts.
    std::vector<std::string> Calls(ds::Op op) const
    {
        // Keeps the recorded order, so tests can compare whole sequences of calls of one kind.
        std::vector<std::string> texts;
        for (const ds::RecordedCall& call : sound->Calls())
            if (call.op == op)
                texts.push_back(call.text);
        return texts;
    }

    // The recorded buffers that play now.
    std::vector<int> Playing() const
    {
        // Buffer ids run from 1 to BufferCount. A buffer counts only while it plays and has not
        // been released.
        std::vector<int> ids;
        for (int id = 1; id <= sound->BufferCount(); ++id)
            if (sound->Buffer(id).playing && !sound->Buffer(id).released)
                ids.push_back(id);
        return ids;
    }

    // The recorded buffer behind a source's slot.
    const ds::BufferRecord* RecordOf(Demo3& demo, int i) const
    {
        // A slot with no buffer gives no record, whatever buffers the backend still holds.
        if (!demo.Buffer(i))
            return nullptr;
        // The newest unreleased buffer holding the source's samples wins. After a reload a source
        // gets a new id, such as buffers 3 and 4 after switching rows, and searching from the top
        // finds that one.
        for (int id = sound->BufferCount(); id >= 1; --id)
            if (!sound->Buffer(id).released && sound->Buffer(id).contents == SourceSamples(i))
                return &sound->Buffer(id);
        return nullptr;
    }

    // The four captions of one row, source 1 first.
    static std::vector<std::string> Captions(Demo3& demo, Row row)
    {
        std::vector<std::string> captions;
        for (int i = 1; i <= 4; ++i)
            captions.push_back(demo.SourceButton(row, i).Caption);
        return captions;
    }
    // Eight tags: hardware buttons 1 to 4, then software buttons 1 to 4. Index (0 or 4) + n - 1
    // names button n of a row.
    static std::vector<std::string> Tags(Demo3& demo)
    {
        std::vector<std::string> tags;
        for (Row row : {Row::Hardware, Row::Software})
            for (int i = 1; i <= 4; ++i)
                tags.push_back(demo.SourceButton(row, i).Tag);
        return tags;
    }
    // One coordinate label per source, in source order: Label9, Label12, Label14, Label17.
    static std::vector<std::string> CoordinateLabels(Demo3& demo)
    {
        return {demo.Label9.Caption, demo.Label12.Caption, demo.Label14.Caption, demo.Label17.Caption};
    }

    std::string demo3Dir;
};

// The captions of a row with no set pressed.
const std::vector<std::string> kDigits = {"1", "2", "3", "4"};
// All eight set buttons unpressed.
const std::vector<std::string> kIdleTags(8, "0");

// ------------------------------------------------------------ the window

struct ControlRow {
    // The expected values for one control. The checks below ignore the fields that do not apply to
    // its kind.
    const char* name;
    vb::Rect rect;
    double fontSize;
    std::string caption;  // after loading
    bool centred;         // labels
    bool graphical;       // command buttons
    // Whether the control shows the custom mouse pointer (vbCustom) instead of the default one.
    bool hand;
};

TEST_F(Demo3Test, ControlsStandWithTheirFontsCaptionsAndCursors)
{
    // The checks look each row up by control name, so the order of the rows does not matter.
    const ControlRow rows[] = {
        {"Label1", vb::Px(75, 0, 417, 49), 9.75,
         "Demo3" + cr + "System Acceleration Demo" + cr + "Vireo with Ambioulx 3D  vs. DirectSound SW Emulation",
         true, false, false},
        {"Label4", vb::Px(79, 56, 409, 17), 9.75, "Select Number of 3D Buffers to Play", true, false, false},
        {"Label2", vb::Px(8, 80, 105, 49), 9.75, "Vireo    ---> Acccelerated Ambiolux 3D", false, false, false},
        {"cmdHW1", vb::Px(136, 80, 44, 33), 8.25, "1", false, true, true},
        {"cmdHW2", vb::Px(219, 80, 44, 33), 8.25, "2", false, true, true},
        {"cmdHW3", vb::Px(301, 80, 44, 33), 8.25, "3", false, true, true},
        {"cmdHW4", vb::Px(384, 80, 44, 33), 8.25, "4", false, true, true},
        {"Option1", vb::Px(448, 112, 113, 20), 9.75, "Speakers", false, false, true},
        {"Label9", vb::Px(130, 124, 57, 17), 9.75, "", true, false, false},
        {"Label12", vb::Px(212, 124, 57, 17), 9.75, "", true, false, false},
        {"Label14", vb::Px(294, 124, 57, 17), 9.75, "", true, false, false},
        {"Label17", vb::Px(376, 124, 57, 17), 9.75, "", true, false, false},
        {"Option2", vb::Px(448, 136, 113, 20), 9.75, "Headphones", false, false, true},
        {"Label3", vb::Px(8, 152, 105, 49), 9.75, "Microsoft   ---> Host-based DirectSound3D", false, false, false},
        {"cmdSW1", vb::Px(136, 152, 44, 33), 8.25, "1", false, true, true},
        {"cmdSW2", vb::Px(219, 152, 44, 33), 8.25, "2", false, true, true},
        {"cmdSW3", vb::Px(301, 152, 44, 33), 8.25, "3", false, true, true},
        {"cmdSW4", vb::Px(384, 152, 44, 33), 8.25, "4", false, true, true},
        {"Label8", vb::Px(160, 192, 249, 17), 9.75, "44100 Hz 16 bit Stereo", true, false, false},
        {"cmdMute", vb::Px(56, 224, 65, 41), 9.75, "Mute", false, true, true},
        {"volScroll", vb::Px(200, 224, 17, 97), 0, "", false, false, true},
        {"cmdMove", vb::Px(251, 224, 65, 41), 9.75, "Start" + cr + "Moving", false, true, true},
        {"VScroll1", vb::Px(352, 224, 17, 97), 0, "", false, false, true},
        {"cmdAxis", vb::Px(448, 224, 65, 41), 9.75, "Circle Axis=Y", false, false, true},
        {"cmd3D", vb::Px(56, 288, 65, 41), 9.75, "Go To" + cr + "Stereo", false, true, true},
        {"Radius_HScroll", vb::Px(428, 304, 105, 17), 0, "", false, false, true},
        {"Label5", vb::Px(152, 320, 113, 17), 9.75, "DirectX Volume", true, false, false},
        {"Label7", vb::Px(312, 320, 97, 17), 9.75, "3D Plane=0", true, false, false},
        {"Label6", vb::Px(420, 320, 121, 17), 9.75, "Circle Radius=5", true, false, false},
        {"cmdMain", vb::Px(8, 360, 57, 57), 12, "&Main", false, false, true},
        {"cmdApp3", vb::Px(112, 360, 145, 57), 9.75, "Run Orlek's" + cr + "Zarn Benchmark" + cr + "ESC to return",
         false, true, true},
        {"cmdApp4", vb::Px(304, 360, 145, 57), 9.75,
         "Run Harrowgate" + cr + "Orrin Rezezi Demo" + cr + "Alt-Tab to return", false, true, true},
        {"cmdExit", vb::Px(496, 360, 57, 57), 12, "&Exit", false, true, true},
    };
    Visit([&](Demo3& demo) {
        EXPECT_EQ(demo.Caption, "Korrin Vireo Demo");
        EXPECT_EQ(demo.ClientWidth, 566);
        EXPECT_EQ(demo.ClientHeight, 427);
        EXPECT_FALSE(demo.ShowInTaskbar);
        // Every control in the table must exist under its name.
        for (const ControlRow& row : rows) {
            SCOPED_TRACE(row.name);
            vb::Control* control = demo.FindControl(row.name);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->Left, row.rect.Left);
            EXPECT_EQ(control->Top, row.rect.Top);
            EXPECT_EQ(control->Width, row.rect.Width);
            EXPECT_EQ(control->Height, row.rect.Height);
            EXPECT_EQ(control->MousePointer, row.hand ? vb::vbCustom : vb::vbDefault);
            // The casts choose the checks that fit each control's kind, so one table serves
            // labels, buttons, options and scroll bars.
            if (auto* text = dynamic_cast<vb::TextControl*>(control)) {
                EXPECT_EQ(text->Caption, row.caption);
                EXPECT_EQ(text->FontName, "MS Sans Serif");
                EXPECT_DOUBLE_EQ(text->FontSize, row.fontSize);
                EXPECT_TRUE(text->FontBold);
            }
            if (auto* label = dynamic_cast<vb::Label*>(control)) {
                EXPECT_EQ(label->Alignment, row.centred ? vb::vbCenter : vb::vbLeftJustify);
            }
            if (auto* button = dynamic_cast<vb::CommandButton*>(control)) {
                EXPECT_EQ(button->Style, row.graphical ? vb::vbButtonGraphical : vb::vbButtonStandard);
                EXPECT_FALSE(button->Default);
            }
        }
        // Label8 is built with the others but kept hidden;
        // TheHiddenFormatLabelNamesThePrimaryFormatReadBack tests its caption.
        EXPECT_FALSE(demo.Label8.Visible) << "the format label stays hidden";
        EXPECT_TRUE(demo.Option1.Value);
        EXPECT_FALSE(demo.Option2.Value);
        EXPECT_EQ(demo.cmdMain.ToolTipText, "Go to Main Menu");
        EXPECT_EQ(demo.cmdExit.ToolTipText, "Exit application to Windows");

        struct Bar {
            vb::ScrollBar* bar;
            int min, max, small, large, value;
        };
        // Min, Max, SmallChange, LargeChange and start Value of each bar. The volume bar runs 0 to
        // 100 in steps of 5 and 10, the plane bar -10 to 10 in steps of 1 and 2, and the radius
        // bar 1 to 10 in steps of 1 and 2, starting at 5.
        for (const Bar& b : {Bar{&demo.volScroll, 0, 100, 5, 10, 0}, Bar{&demo.VScroll1, -10, 10, 1, 2, 0},
                             Bar{&demo.Radius_HScroll, 1, 10, 1, 2, 5}}) {
            SCOPED_TRACE(b.bar->Name());
            EXPECT_EQ(b.bar->Min, b.min);
            EXPECT_EQ(b.bar->Max, b.max);
            EXPECT_EQ(b.bar->SmallChange, b.small);
            EXPECT_EQ(b.bar->LargeChange, b.large);
            EXPECT_EQ(b.bar->Value, b.value);
        }
        EXPECT_EQ(demo.volScroll.Kind(), vb::ControlKind::VScrollBar);
        EXPECT_EQ(demo.VScroll1.Kind(), vb::ControlKind::VScrollBar);
        EXPECT_EQ(demo.Radius_HScroll.Kind(), vb::ControlKind::HScrollBar);

        // Tab order runs through the eight set buttons, then the program buttons, then the
        // remaining controls, ending with cmdAxis.
        std::vector<std::string> order;
        for (vb::Control* control : demo.TabOrder())
            order.push_back(control->Name());
        EXPECT_THAT(order, ElementsAre("cmdHW1", "cmdHW2", "cmdHW3", "cmdHW4", "cmdSW1", "cmdSW2", "cmdSW3", "cmdSW4",
                                       "cmdMain", "cmdApp3", "cmdApp4", "cmdExit", "cmdMove", "cmdMute", "cmd3D",
                                       "volScroll", "Radius_HScroll", "VScroll1", "Option1", "Option2", "cmdAxis"));
        // The "&" in "&Main" makes Alt+M press the button.
        EXPECT_TRUE(tk->PressAccessKey(demo, 'M')) << "\"&Main\" answers Alt+M";
    });
}

// ------------------------------------------------------------ opening

TEST_F(Demo3Test, EveryOpeningStartsIdleFromTheSameStateWhateverTheLastVisitLeft)
{
    // One run of the program, visited twice. The second visit opens after one that changed every
    // setting, so the window must set its start state on each load.
    Main& main = Start();
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        Visit(main, [&](Demo3& demo) {
            // While Demo3 is open, demo3 is the current folder.
            EXPECT_EQ(vbtest::CurrentDir(), demo3Dir);
            // The window's Tag holds the size of the playing set, and "0" means no set plays.
            EXPECT_EQ(demo.Tag, "0");
            EXPECT_EQ(Tags(demo), kIdleTags);
            EXPECT_EQ(Captions(demo, Row::Hardware), kDigits);
            EXPECT_EQ(Captions(demo, Row::Software), kDigits);
            for (int i = 1; i <= 4; ++i) {
                EXPECT_EQ(demo.LoadStatus(i), 0);
                EXPECT_EQ(demo.Buffer(i), nullptr);
                EXPECT_EQ(demo.Buffer3D(i), nullptr);
            }
            // Angles count ticks of a 128-tick turn. 96, 32, 0 and 64 put sources 1 to 4 on the
            // left, on the right, ahead and behind.
            EXPECT_EQ(demo.Angle(1), 96);
            EXPECT_EQ(demo.Angle(2), 32);
            EXPECT_EQ(demo.Angle(3), 0);
            EXPECT_EQ(demo.Angle(4), 64);
            // The start points, recomputed once from the angles.
            EXPECT_EQ(demo.CircleX(3), 0.0f);
            // Angle 0 is exact: sin 0 is 0 and cos 0 times 5 is 5. The others only come near plus
            // or minus 5 because a tick is 6.28 / 128 rad rather than 2 * pi / 128; angle 32 gives
            // sin(1.57) * 5, about 4.999998.
            EXPECT_EQ(demo.CircleZ(3), 5.0f);
            EXPECT_NEAR(demo.CircleX(1), -5.0f, 1e-4);
            EXPECT_NEAR(demo.CircleX(2), 5.0f, 1e-4);
            EXPECT_NEAR(demo.CircleZ(4), -5.0f, 1e-4);
            // CircleAxis 1 is the Y axis, as cmdAxis's caption "Circle Axis=Y" shows.
            EXPECT_EQ(demo.CircleAxis, 1);
            EXPECT_EQ(demo.VolumeOffset, 0);
            EXPECT_FALSE(demo.ShowFormatLabel);
            EXPECT_EQ(demo.cmdMute.Tag, "0");
            EXPECT_EQ(demo.cmdMove.Tag, "0");
            EXPECT_EQ(demo.cmd3D.Tag, "0");
            // cmdAxis.Tag holds the axis number as text.
            EXPECT_EQ(demo.cmdAxis.Tag, "1");
            EXPECT_EQ(demo.cmdApp4.Tag, "Orrin");
            // The rotation timer starts disabled, with a 50 ms interval between ticks.
            EXPECT_FALSE(demo.MoveTimer.Enabled);
            EXPECT_EQ(demo.MoveTimer.Interval, 50);
            EXPECT_TRUE(demo.volScroll.Enabled);
            EXPECT_TRUE(demo.cmdMove.Enabled);
            EXPECT_TRUE(demo.VScroll1.Enabled);
            EXPECT_EQ(demo.Label6.Caption, "Circle Radius=5");
            EXPECT_EQ(demo.Label7.Caption, "3D Plane=0");
            // The coordinate labels stay empty until a set plays.
            EXPECT_THAT(CoordinateLabels(demo), ElementsAre("", "", "", ""));
            // The sound device: stereo speakers, the primary format set and read back.
            EXPECT_THAT(sound->CallTexts(),
                        ElementsAre("SetSpeakerConfig(0x00B40004)", "SetFormat(Primary, {1, 2, 44100, 176400, 4, 16, 18})",
                                    "GetFormat(Primary, 18)"));

            // Leave everything changed behind.
            EXPECT_TRUE(tk->Click(demo.cmdSW3));
            // Each click changes one setting for the next visit to undo: a set of three, mute,
            // rotation, stereo, axis X, headphones and radius 9.
            EXPECT_TRUE(tk->Click(demo.cmdMute));
            EXPECT_TRUE(tk->Click(demo.cmdMove));
            EXPECT_TRUE(tk->Click(demo.cmd3D));
            EXPECT_TRUE(tk->Click(demo.cmdAxis));
            EXPECT_TRUE(tk->Click(demo.Option2));
            EXPECT_TRUE(tk->DragThumb(demo.Radius_HScroll, 9));
            // One second of rotation, which is twenty ticks, runs before the window is left with
            // the set still playing.
            tk->AdvanceClock(1000);
            EXPECT_EQ(demo.Tag, "3");
        });
        EXPECT_EQ(vbtest::CurrentDir(), appDir) << "AppDir is current again";
    }
}

// One way the primary format can turn out, and the label text that results.
struct FormatLabelCase {
    const char* name;
    bool refuseSet;
    bool refuseGet;
    // The format the recording device reports while SetFormat is refused. When SetFormat succeeds,
    // the format that was set is read back instead, which is why "as set" shows 44100 Hz.
    ds::WAVEFORMATEX deviceFormat;
    std::string text;
};

TEST_F(Demo3Test, TheHiddenFormatLabelNamesThePrimaryFormatReadBack)
{
    const FormatLabelCase cases[] = {
        {"as set", false, false, {1, 2, 22050, 88200, 4, 16, 0}, "44100 Hz 16 bit Stereo"},
        {"the device keeps its own", true, false, {1, 1, 11025, 11025, 1, 8, 0}, "11025 Hz 8 bit Mono"},
        {"four channels", true, false, {1, 4, 48000, 384000, 8, 16, 0}, "48000 Hz 16 bit Stereo"},
        {"cannot be read", false, true, {1, 2, 22050, 88200, 4, 16, 0}, "Unknown"},
    };
    for (const FormatLabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Refusals persist from one visit to the next, so each case clears them first.
        sound->ClearFaults();
        sound->SetDeviceFormat(c.deviceFormat);
        if (c.refuseSet)
            sound->Refuse(ds::Op::SetFormat, ds::DSERR_BADFORMAT);
        if (c.refuseGet)
            sound->Refuse(ds::Op::GetFormat, ds::DSERR_GENERIC);
        Visit([&](Demo3& demo) {
            EXPECT_EQ(demo.Label8.Caption, c.text);
            EXPECT_FALSE(demo.Label8.Visible);
            // Neither refusal shows a message box.
            EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        });
    }
}

// ------------------------------------------------------------ the program buttons

struct ProgramCase {
    const char* name;
    std::optional<std::string> flip3d;  // the content of "flip3d.exe", when there
    // Whether demo5's game folder stays in place. When it is false, the case removes the folder
    // and writes rvdemo into demo3 instead.
    bool gameFolder;
    // cmdApp4's caption, which depends on flip3d.exe.
    std::string caption;
    std::string tag;
    std::vector<std::string> starts;  // command line | window state | folder ("" the package, "demo3", "game")
};

TEST_F(Demo3Test, TheProgramButtonsStartTheBenchmarkAndFlip3dOrTheGameInTheirFolders)
{
    // The game's folder relative to appDir; rvdemo is started there.
    const std::string game = "demo5/Orrin Rezezi Demo";
    // A flip3d.exe of at least one byte turns cmdApp4 into the Flip3D button with Tag "Flip", and
    // the regedit and rvdemo starts become a single flip3d start. An empty file counts as no file.
    const ProgramCase cases[] = {
        {"no flip3d", std::nullopt, true, "Run Harrowgate" + cr + "Orrin Rezezi Demo" + cr + "Alt-Tab to return", "Orrin",
         {"KEST_W95|3|demo3", "regedit /s rvdemo1.reg|2|demo3", "rvdemo|1|game"}},
        {"an empty flip3d", "", true, "Run Harrowgate" + cr + "Orrin Rezezi Demo" + cr + "Alt-Tab to return", "Orrin",
         {"KEST_W95|3|demo3", "regedit /s rvdemo1.reg|2|demo3", "rvdemo|1|game"}},
        {"flip3d of one byte", "x", true, "Run Microsoft's" + cr + "Flip3D" + cr + "ESC to return", "Flip",
         {"KEST_W95|3|demo3", "flip3d|3|demo3"}},
        // Without the game's folder, "rvdemo" is looked for in demo3 (one is put there).
        {"the game's folder missing", std::nullopt, false,
         "Run Harrowgate" + cr + "Orrin Rezezi Demo" + cr + "Alt-Tab to return", "Orrin",
         {"KEST_W95|3|demo3", "regedit /s rvdemo1.reg|2|demo3", "rvdemo|1|demo3"}},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once for all cases, so each case first removes what the previous
        // case may have written.
        std::filesystem::remove(demo3Dir + "/flip3d.exe");
        std::filesystem::remove(demo3Dir + "/rvdemo");
        if (c.flip3d)
            vbtest::WriteProgram(demo3Dir + "/flip3d.exe", *c.flip3d);
        if (!c.gameFolder) {
            std::filesystem::remove_all(appDir + "/demo5");
            vbtest::WriteProgram(demo3Dir + "/rvdemo", kScript);
        }
        Visit([&](Demo3& demo) {
            EXPECT_EQ(demo.cmdApp4.Caption, c.caption);
            EXPECT_EQ(demo.cmdApp4.Tag, c.tag);
            EXPECT_TRUE(tk->Click(demo.cmdApp3));
            EXPECT_TRUE(tk->Click(demo.cmdApp4));
            std::vector<std::string> starts;
            for (const vb::ProgramStart& start : tk->ProgramStarts()) {
                // Folders are shortened to "demo3" and "game". Any other folder is kept whole and
                // would fail the comparison.
                std::string folder = start.CurrentDirectory == demo3Dir           ? "demo3"
                                     : start.CurrentDirectory == appDir + "/" + game ? "game"
                                                                                   : start.CurrentDirectory;
                starts.push_back(start.CommandLine + "|" + std::to_string(start.WindowState) + "|" + folder);
            }
            EXPECT_EQ(starts, c.starts);
            EXPECT_EQ(vbtest::CurrentDir(), demo3Dir) << "demo3 is current again, so the sources still load";
            EXPECT_TRUE(tk->Click(demo.cmdHW1));
            EXPECT_EQ(demo.LoadStatus(1), 1);
            EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        });
    }
}

TEST_F(Demo3Test, MissingProgramsArePassedOverSilently)
{
    // Both demo3 programs and the whole game folder are removed, so neither button finds anything
    // to start.
    std::filesystem::remove(demo3Dir + "/KEST_W95");
    std::filesystem::remove(demo3Dir + "/regedit");
    std::filesystem::remove_all(appDir + "/demo5");
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdApp3));
        EXPECT_TRUE(tk->Click(demo.cmdApp4));
        // A missing program starts nothing, shows no message and does not end the program.
        EXPECT_THAT(tk->ProgramStarts(), IsEmpty());
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        EXPECT_FALSE(tk->Ended());
        EXPECT_EQ(vbtest::CurrentDir(), demo3Dir);
    });
}

// ------------------------------------------------------------ the source sets

TEST_F(Demo3Test, ASetLoadsEachSourceThenSetsVolumeModeAndPositionBeforeAnySourceSounds)
{
    Visit([&](Demo3& demo) {
        // The calls made by the window's load are cleared, so the list holds only what the press
        // did.
        sound->ClearCalls();
        EXPECT_TRUE(tk->Click(demo.cmdHW2));
        // The wave files' WAVEFORMATEX: PCM tag 1, one channel, 22050 Hz, 44100 bytes a second
        // (22050 frames of 2 bytes), block 2, 16 bits.
        const std::string format = "{1, 1, 22050, 44100, 2, 16, 24932}";
        // Each source is made in turn: created, filled by Lock and Unlock of its 2000 bytes, then
        // asked for its 3D interface. Only then does every source get its volume, then its mode,
        // then its position. Playing starts last, in source order.
        EXPECT_THAT(sound->CallTexts(),
                    ElementsAre("CreateSoundBuffer({20, 0x80B6, 2000, 0, " + format + "})", "Lock(1, 0, 2000, 0x0)",
                                "Unlock(1, 2000, 0)", "QueryInterface(1, IDirectSound3DBuffer)",
                                "CreateSoundBuffer({20, 0x80B6, 2000, 0, " + format + "})", "Lock(2, 0, 2000, 0x0)",
                                "Unlock(2, 2000, 0)", "QueryInterface(2, IDirectSound3DBuffer)", "SetVolume(1, 0)",
                                "SetVolume(2, 0)", "SetMode(1, NORMAL, IMMEDIATE)", "SetMode(2, NORMAL, IMMEDIATE)",
                                ::testing::StartsWith("SetPosition(1, -4.9999"),
                                ::testing::StartsWith("SetPosition(2, 4.9999"), "Play(1, 0, 0, LOOPING)",
                                "Play(2, 0, 0, LOOPING)"));
        // The window's Tag is the set size, and the pressed button's Tag becomes "1".
        EXPECT_EQ(demo.Tag, "2");
        EXPECT_EQ(demo.cmdHW2.Tag, "1");
        // Buttons below the pressed one show the row name, the pressed one offers to stop, and the
        // ones above keep their digits.
        EXPECT_THAT(Captions(demo, Row::Hardware), ElementsAre("HW", "Stop" + cr + "HW", "3", "4"));
        EXPECT_EQ(Captions(demo, Row::Software), kDigits);
        EXPECT_THAT(Playing(), ElementsAre(1, 2));
        EXPECT_TRUE(sound->Buffer(1).looping);
        // Source i plays the file of slot i.
        EXPECT_EQ(sound->Buffer(1).contents, SourceSamples(1));
        EXPECT_EQ(sound->Buffer(2).contents, SourceSamples(2));
        EXPECT_EQ(demo.LoadStatus(1), 1);
        EXPECT_EQ(demo.LoadStatus(2), 1);
        EXPECT_EQ(demo.LoadStatus(3), 0);
        EXPECT_NE(demo.Buffer3D(1), nullptr);
        // Labels show x,z with one decimal. Source 1's z is about -0.0119, so it shows as "-0.0".
        EXPECT_THAT(CoordinateLabels(demo), ElementsAre("-5.0,-0.0", "5.0,0.0", "", ""));
    });
}

// One set button: its member pointer, row and set size, a text expected in each CreateSoundBuffer
// call, the volume its buffers get at level 0, and both rows' expected captions.
struct SetCase {
    const char* name;
    vb::CommandButton Demo3::*button;
    Row row;
    int n;
    const char* flags;
    int volume;
    std::vector<std::string> hw, sw;
};

TEST_F(Demo3Test, EachSourceSetButtonLoadsItsRowAndSize)
{
    const std::string stopHW = "Stop" + cr + "HW";
    const std::string stopSW = "Stop" + cr + "SW";
    const SetCase cases[] = {
        {"HW1", &Demo3::cmdHW1, Row::Hardware, 1, "0x80B6", 0, {stopHW, "2", "3", "4"}, kDigits},
        {"HW2", &Demo3::cmdHW2, Row::Hardware, 2, "0x80B6", 0, {"HW", stopHW, "3", "4"}, kDigits},
        {"HW3", &Demo3::cmdHW3, Row::Hardware, 3, "0x80B6", 0, {"HW", "HW", stopHW, "4"}, kDigits},
        {"HW4", &Demo3::cmdHW4, Row::Hardware, 4, "0x80B6", 0, {"HW", "HW", "HW", stopHW}, kDigits},
        {"SW1", &Demo3::cmdSW1, Row::Software, 1, "0x80BA", -700, kDigits, {stopSW, "2", "3", "4"}},
        {"SW2", &Demo3::cmdSW2, Row::Software, 2, "0x80BA", -700, kDigits, {"SW", stopSW, "3", "4"}},
        {"SW3", &Demo3::cmdSW3, Row::Software, 3, "0x80BA", -700, kDigits, {"SW", "SW", stopSW, "4"}},
        {"SW4", &Demo3::cmdSW4, Row::Software, 4, "0x80BA", -700, kDigits, {"SW", "SW", "SW", stopSW}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in a fresh visit, so earlier sets leave no tags or captions behind.
        Visit([&](Demo3& demo) {
            EXPECT_TRUE(tk->Click(demo.*c.button));
            EXPECT_EQ(demo.Tag, std::to_string(c.n));
            std::vector<std::string> tags = kIdleTags;
            // Only the pressed button's tag becomes "1". Hardware buttons take indices 0 to 3 and
            // software buttons 4 to 7.
            tags[(c.row == Row::Hardware ? 0 : 4) + c.n - 1] = "1";
            EXPECT_EQ(Tags(demo), tags);
            EXPECT_EQ(Captions(demo, Row::Hardware), c.hw);
            EXPECT_EQ(Captions(demo, Row::Software), c.sw);
            // The software row's offset of 700 is taken off every volume, so level 0 gives -700.
            EXPECT_EQ(demo.VolumeOffset, c.row == Row::Hardware ? 0 : 700);
            const std::vector<std::string> creations = Calls(ds::Op::CreateSoundBuffer);
            // One creation per source of the set and no more.
            ASSERT_EQ(creations.size(), static_cast<size_t>(c.n));
            for (int i = 1; i <= 4; ++i) {
                SCOPED_TRACE(i);
                if (i <= c.n) {
                    EXPECT_THAT(creations[static_cast<size_t>(i - 1)], ::testing::HasSubstr(c.flags));
                    const ds::BufferRecord* record = RecordOf(demo, i);
                    ASSERT_NE(record, nullptr);
                    EXPECT_TRUE(record->playing);
                    EXPECT_EQ(record->volume, c.volume);
                    // LoadStatus tells where a source landed: 1 in hardware, 2 in software.
                    EXPECT_EQ(demo.LoadStatus(i), c.row == Row::Hardware ? 1 : 2);
                    EXPECT_FALSE(CoordinateLabels(demo)[static_cast<size_t>(i - 1)].empty());
                } else {
                    // Sources above the set get no buffer, and their labels stay empty.
                    EXPECT_EQ(demo.Buffer(i), nullptr);
                    EXPECT_TRUE(CoordinateLabels(demo)[static_cast<size_t>(i - 1)].empty());
                }
            }
            EXPECT_EQ(Playing().size(), static_cast<size_t>(c.n));
        });
    }
}

TEST_F(Demo3Test, StartedAtRadius5AndPlane0TheSourcesStandLeftRightAheadAndBehind)
{
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdHW4));
        EXPECT_EQ(demo.Label6.Caption, "Circle Radius=5");
        EXPECT_EQ(demo.Label7.Caption, "3D Plane=0");
        // Source 1's Z is a hair below zero (cos of 4.71 rad) and keeps its sign.
        EXPECT_THAT(CoordinateLabels(demo), ElementsAre("-5.0,-0.0", "5.0,0.0", "0.0,5.0", "0.0,-5.0"));
        // The expected points of the four sources at radius 5 and plane 0.
        struct Where {
            int i;
            float x, z;
        };
        for (const Where& w : {Where{1, -5, 0}, Where{2, 5, 0}, Where{3, 0, 5}, Where{4, 0, -5}}) {
            SCOPED_TRACE(w.i);
            const ds::BufferRecord* record = RecordOf(demo, w.i);
            ASSERT_NE(record, nullptr);
            // The 0.02 tolerance covers the 6.28 step: angle 96 leaves source 1's z at -0.0119,
            // and angle 64 leaves source 4's x near 0.008.
            EXPECT_NEAR(record->x, w.x, 0.02);
            // Plane 0 puts every source at height 0 exactly.
            EXPECT_EQ(record->y, 0.0f);
            EXPECT_NEAR(record->z, w.z, 0.02);
        }
        // Angle 0 lies exactly ahead.
        EXPECT_EQ(RecordOf(demo, 3)->x, 0.0f);
        EXPECT_EQ(RecordOf(demo, 3)->z, 5.0f);
    });
}

// A hardware voice count for the recording device, the button to press, and the expected hardware
// captions and LoadStatus of sources 1 to 4.
struct VoiceCase {
    const char* name;
    int voices;
    vb::CommandButton Demo3::*button;
    std::vector<std::string> captions;
    std::vector<int16_t> statuses;
};

TEST_F(Demo3Test, TheHardwareRowTakesASoftwareFallbackAndShowsWhereEachSourceLanded)
{
    const std::string stopHW = "Stop" + cr + "HW";
    const std::string stopSW = "Stop" + cr + "SW";
    const VoiceCase cases[] = {
        {"no hardware voice left", 0, &Demo3::cmdHW1, {stopSW, "2", "3", "4"}, {2, 0, 0, 0}},
        {"one voice for two sources", 1, &Demo3::cmdHW2, {"HW", stopSW, "3", "4"}, {1, 2, 0, 0}},
        {"two voices for four sources", 2, &Demo3::cmdHW4, {"HW", "HW", "SW", stopSW}, {1, 1, 2, 2}},
    };
    for (const VoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the visit, so the window's loads meet the limit. Once the voices are used up,
        // the remaining sources of a hardware set land in software with status 2 and caption "SW".
        sound->SetHardwareVoices(c.voices);
        Visit([&](Demo3& demo) {
            EXPECT_TRUE(tk->Click(demo.*c.button));
            EXPECT_EQ(Captions(demo, Row::Hardware), c.captions);
            for (int i = 1; i <= 4; ++i)
                EXPECT_EQ(demo.LoadStatus(i), c.statuses[static_cast<size_t>(i - 1)]) << i;
            // The number of playing buffers equals the number of sources with a positive status.
            EXPECT_EQ(Playing().size(), static_cast<size_t>(std::count_if(c.statuses.begin(), c.statuses.end(),
                                                                         [](int16_t s) { return s > 0; })));
            EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
            // Every source of the set plays at the hardware row's level.
            for (int i = 1; i <= 4; ++i) {
                if (const ds::BufferRecord* record = RecordOf(demo, i)) {
                    // A source that fell back to software still plays at volume 0, because the
                    // offset follows the row that was pressed, not where the buffer landed.
                    EXPECT_EQ(record->volume, 0);
                }
            }
        });
    }
}

TEST_F(Demo3Test, ARefusedSoftwareSetShowsTheLoadersMessageAndStartsNothing)
{
    // Every creation placed in software is refused with DSERR_OUTOFMEMORY.
    sound->RefuseSoftwareLocation(ds::DSERR_OUTOFMEMORY);
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdSW3));
        // The loader's message gives the error number in parentheses, followed by its description.
        EXPECT_THAT(MessageTexts(), ElementsAre("Error creating secondary buffer (" +
                                                std::to_string(ds::DSERR_OUTOFMEMORY) + ") " +
                                                ds::DSErrorDescription(ds::DSERR_OUTOFMEMORY)));
        EXPECT_EQ(Calls(ds::Op::CreateSoundBuffer).size(), 1u) << "no retry, no second source";
        // Source 1 is left at LoadStatus -1. Nothing of the set starts, and the window stays idle.
        EXPECT_EQ(demo.LoadStatus(1), -1);
        EXPECT_EQ(demo.Tag, "0");
        EXPECT_EQ(Tags(demo), kIdleTags);
        EXPECT_EQ(Captions(demo, Row::Software), kDigits);
        EXPECT_THAT(Calls(ds::Op::Play), IsEmpty());
        EXPECT_FALSE(tk->Ended());
    });
}

// One way for source 2 of a set to fail. arrange sets it up, status is source 2's expected
// LoadStatus afterwards, and messages is the expected number of message boxes.
struct SecondSourceFault {
    const char* name;
    std::function<void(Demo3Test&)> arrange;
    int16_t status;
    size_t messages;
};

TEST_F(Demo3Test, AFailingSecondSourceOfThreeEndsThePressThereAndLeavesTheFirstCaption)
{
    // A missing or empty file gives status 0 with no message. A refused second Lock gives -3 with
    // a message. Refusing the second and third creations gives -2 with a message.
    const SecondSourceFault faults[] = {
        {"its file missing", [](Demo3Test& t) { std::filesystem::remove(t.demo3Dir + "/demo3b.wav"); }, 0, 0},
        {"its file empty", [](Demo3Test& t) { vbtest::WriteFile(t.demo3Dir + "/demo3b.wav", Bytes{}); }, 0, 0},
        {"its lock refused", [](Demo3Test& t) { t.sound->Refuse(ds::Op::Lock, ds::DSERR_BUFFERLOST, 2); }, -3, 1},
        {"both creations refused",
         [](Demo3Test& t) {
             t.sound->Refuse(ds::Op::CreateSoundBuffer, ds::DSERR_ALLOCATED, 2);
             t.sound->Refuse(ds::Op::CreateSoundBuffer, ds::DSERR_OUTOFMEMORY, 3);
         },
         -2, 1},
    };
    for (const SecondSourceFault& f : faults) {
        SCOPED_TRACE(f.name);
        // Each case rewrites the package files, because earlier cases remove or empty demo3b.wav.
        // It also clears leftover refusals and starts a new run.
        WritePackageFiles();
        sound->ClearFaults();
        Main& main = Start();
        // Arranged after Start, so the program's own start-up calls are not refused.
        f.arrange(*this);
        Visit(main, [&](Demo3& demo) {
            EXPECT_TRUE(tk->Click(demo.cmdHW3));
            // Source 1 loaded and its caption became "HW", but the press ends at source 2, so no
            // button shows "Stop".
            EXPECT_THAT(Captions(demo, Row::Hardware), ElementsAre("HW", "2", "3", "4"));
            EXPECT_EQ(demo.LoadStatus(1), 1);
            EXPECT_EQ(demo.LoadStatus(2), f.status);
            EXPECT_EQ(demo.LoadStatus(3), 0) << "source 3 was never loaded";
            // Three creations when source 2's creation was tried twice, two when source 2 was
            // created but its Lock refused, and one when its file could not be read and no buffer
            // was made.
            EXPECT_EQ(Calls(ds::Op::CreateSoundBuffer).size(), f.status == -2 ? 3u : f.status == -3 ? 2u : 1u);
            // The failed press leaves the set size at 0 and no button pressed.
            EXPECT_EQ(demo.Tag, "0");
            EXPECT_EQ(Tags(demo), kIdleTags);
            EXPECT_THAT(Calls(ds::Op::Play), IsEmpty());
            EXPECT_EQ(tk->MessageBoxes().size(), f.messages);
            EXPECT_FALSE(tk->Ended());

            // A later software press stops nothing (nothing plays) and leaves "HW".
            sound->ClearFaults();
            sound->ClearCalls();
            EXPECT_TRUE(tk->Click(demo.cmdSW1));
            EXPECT_THAT(Calls(ds::Op::Stop), IsEmpty());
            EXPECT_THAT(Captions(demo, Row::Hardware), ElementsAre("HW", "2", "3", "4"));
            EXPECT_THAT(Captions(demo, Row::Software), ElementsAre("Stop" + cr + "SW", "2", "3", "4"));
            // Stopping that set restores the digit of button 1 of both rows.
            EXPECT_TRUE(tk->Click(demo.cmdSW1));
            EXPECT_EQ(Captions(demo, Row::Hardware), kDigits);
            EXPECT_EQ(Captions(demo, Row::Software), kDigits);
        });
    }
}

TEST_F(Demo3Test, TheSecondPressOnThePressedButtonStopsItsSet)
{
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdSW2));
        sound->ClearCalls();
        EXPECT_TRUE(tk->Click(demo.cmdSW2));
        // The second press stops the two buffers and nothing more: no release and no load.
        EXPECT_THAT(sound->CallTexts(), ElementsAre("Stop(1)", "Stop(2)"));
        EXPECT_EQ(Captions(demo, Row::Hardware), kDigits);
        EXPECT_EQ(Captions(demo, Row::Software), kDigits);
        // Every tag goes back to "0".
        EXPECT_EQ(Tags(demo), kIdleTags);
        EXPECT_EQ(demo.Tag, "0");
        EXPECT_THAT(CoordinateLabels(demo), ElementsAre("", "", "", ""));
        EXPECT_THAT(Playing(), IsEmpty());
        // The buffers stay until the next load or the window's close.
        EXPECT_NE(demo.Buffer(1), nullptr);
        EXPECT_EQ(demo.LoadStatus(2), 2);
        EXPECT_EQ(demo.VolumeOffset, 700) << "set at the press, also when it only stops";
    });
}

TEST_F(Demo3Test, AnotherButtonStopsThePlayingSetThenRecreatesEveryBufferInItsRow)
{
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdHW2));
        sound->ClearCalls();
        // A press on the other row first stops the playing set. It then releases source 1's buffer
        // just before creating its replacement, and source 2's old buffer ends up released as
        // well.
        EXPECT_TRUE(tk->Click(demo.cmdSW2));
        const std::vector<std::string> calls = sound->CallTexts();
        ASSERT_GE(calls.size(), 4u);
        // Only the first four calls are compared; the loading that follows is the same as in the
        // set tests.
        EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 4),
                    ElementsAre("Stop(1)", "Stop(2)", "Release(1)", ::testing::StartsWith("CreateSoundBuffer({20, 0x80BA")));
        EXPECT_TRUE(sound->Buffer(2).released);
        EXPECT_THAT(Playing(), ElementsAre(3, 4));
        // The new buffers, 3 and 4, are software buffers at -700.
        EXPECT_EQ(sound->Buffer(3).location, ds::Location::Software);
        EXPECT_EQ(sound->Buffer(3).volume, -700);
        EXPECT_EQ(Captions(demo, Row::Hardware), kDigits);
        EXPECT_THAT(Captions(demo, Row::Software), ElementsAre("SW", "Stop" + cr + "SW", "3", "4"));
        // Index 5 is software button 2.
        EXPECT_EQ(Tags(demo), std::vector<std::string>({"0", "0", "0", "0", "0", "1", "0", "0"}));
    });
}

TEST_F(Demo3Test, StopSourcesWhileIdleStopsNothingButResetsTheTagsAndLabels)
{
    Visit([&](Demo3& demo) {
        // Odd values are planted to see which of them StopSources resets.
        demo.cmdHW3.Tag = "x";
        demo.cmdHW2.Caption = "HW";
        demo.Label14.Caption = "1.0,2.0";
        sound->ClearCalls();
        // Called directly while no set plays, with the window's Tag at "0".
        demo.StopSources();
        EXPECT_THAT(sound->CallTexts(), IsEmpty());
        // Tags and coordinate labels are reset whatever the set size.
        EXPECT_EQ(Tags(demo), kIdleTags);
        EXPECT_EQ(demo.cmdHW2.Caption, "HW") << "no caption restored for a set of 0";
        EXPECT_THAT(CoordinateLabels(demo), ElementsAre("", "", "", ""));
    });
}

TEST_F(Demo3Test, ASlotWhoseFileWentMissingEndsWithStatus0AndNoBuffer)
{
    Visit([&](Demo3& demo) {
        // The first press loads and plays source 1, and the second stops it. The buffer stays in
        // its slot.
        EXPECT_TRUE(tk->Click(demo.cmdHW1));
        EXPECT_TRUE(tk->Click(demo.cmdHW1));
        ASSERT_NE(demo.Buffer(1), nullptr);
        // With source 1's file removed, the third press's reload finds nothing.
        std::filesystem::remove(demo3Dir + "/demo3a.wav");
        EXPECT_TRUE(tk->Click(demo.cmdHW1));
        // The reload releases the old buffer and leaves the slot empty with status 0, without a
        // message.
        EXPECT_EQ(demo.LoadStatus(1), 0);
        EXPECT_EQ(demo.Buffer(1), nullptr);
        EXPECT_EQ(demo.Buffer3D(1), nullptr);
        EXPECT_TRUE(sound->Buffer(1).released);
        EXPECT_EQ(demo.Tag, "0");
        EXPECT_FALSE(std::filesystem::exists(demo3Dir + "/demo3a.wav")) << "not created";
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    });
}

TEST_F(Demo3Test, ALoadWithoutALocationIsNotCountedAsLoaded)
{
    Visit([&](Demo3& demo) {
        // LoadSource is called directly with location 0. Slot 3's buffer, 3D interface and status
        // are passed by reference and written back.
        demo.LoadSource("demo3c.wav", demo.Buffer(3), demo.Buffer3D(3), 0, demo.LoadStatus(3));
        EXPECT_EQ(demo.LoadStatus(3), 0) << "the loader's empty result";
        EXPECT_NE(demo.Buffer(3), nullptr) << "a buffer was made";
        EXPECT_EQ(demo.Buffer3D(3), nullptr) << "but no 3D interface asked for";
        // The creation call carries flags text of its own, different from both rows'.
        EXPECT_THAT(Calls(ds::Op::CreateSoundBuffer), ElementsAre(::testing::HasSubstr("0x80B2")));
    });
}

// ------------------------------------------------------------ volume and mute

struct VolumeCase {
    vb::CommandButton Demo3::*button;
    int level;
    int volume;
};

TEST_F(Demo3Test, TheVolumeIsTheLevelSquaredPlusTheRowsOffsetDownToSilence)
{
    // Volume is -(level * level) minus the row offset, floored at -10000. Software at 93 gives
    // -(8649 + 700) = -9349. Software at 97 would be -10109, so it stops at -10000. Hardware at
    // 100 reaches -10000 exactly.
    const VolumeCase cases[] = {
        {&Demo3::cmdHW2, 0, 0},        {&Demo3::cmdSW2, 0, -700},     {&Demo3::cmdHW2, 10, -100},
        {&Demo3::cmdSW2, 30, -1600},   {&Demo3::cmdHW2, 50, -2500},   {&Demo3::cmdSW2, 93, -9349},
        {&Demo3::cmdSW2, 97, -10000},  {&Demo3::cmdHW2, 100, -10000}, {&Demo3::cmdSW2, 100, -10000},
    };
    Visit([&](Demo3& demo) {
        for (const VolumeCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.level) + (c.button == &Demo3::cmdHW2 ? " hardware" : " software"));
            // Pressing an already pressed button would stop its set, so only a button whose Tag is
            // "0" is pressed. Changing rows stops one set and starts the other.
            if ((demo.*c.button).Tag == "0") {
                EXPECT_TRUE(tk->Click(demo.*c.button));
            }
            EXPECT_TRUE(tk->DragThumb(demo.volScroll, c.level));
            // Both sources of the set carry the same volume.
            for (int i = 1; i <= 2; ++i)
                EXPECT_EQ(RecordOf(demo, i)->volume, c.volume) << i;
        }
    });
}

TEST_F(Demo3Test, TheVolumeBarMovesByArrowsAndPagesAndOnlyOnItsChanges)
{
    Visit([&](Demo3& demo) {
        // A set of one source, so each volume change makes exactly one call.
        EXPECT_TRUE(tk->Click(demo.cmdHW1));
        sound->ClearCalls();
        // Each arrow step is a separate change of SmallChange 5, so two steps give 5 then 10 (-25,
        // -100). A page adds LargeChange 10 to reach 20 (-400), and one arrow back gives 15
        // (-225).
        EXPECT_TRUE(tk->ScrollArrow(demo.volScroll, 2));   // 10
        EXPECT_TRUE(tk->ScrollPage(demo.volScroll, 1));    // 20
        EXPECT_TRUE(tk->ScrollArrow(demo.volScroll, -1));  // 15
        EXPECT_THAT(sound->CallTexts(), ElementsAre("SetVolume(1, -25)", "SetVolume(1, -100)", "SetVolume(1, -400)",
                                                    "SetVolume(1, -225)"));
        sound->ClearCalls();
        EXPECT_TRUE(tk->DragThumb(demo.volScroll, 15));  // the same value: no change
        // Dragging to the value the bar already has sends nothing.
        EXPECT_THAT(sound->CallTexts(), IsEmpty());
    });
}

TEST_F(Demo3Test, MuteSilencesTheSetAndASetStartedWhileMutedStartsSilent)
{
    Visit([&](Demo3& demo) {
        // Level 30 is set before any set starts, so the buffers start at -900.
        EXPECT_TRUE(tk->DragThumb(demo.volScroll, 30));
        EXPECT_TRUE(tk->Click(demo.cmdHW2));
        EXPECT_EQ(RecordOf(demo, 1)->volume, -900);

        sound->ClearCalls();
        EXPECT_TRUE(tk->Click(demo.cmdMute));
        // Mute sends -10000 to every source of the set.
        EXPECT_THAT(sound->CallTexts(), ElementsAre("SetVolume(1, -10000)", "SetVolume(2, -10000)"));
        EXPECT_EQ(demo.cmdMute.Caption, "Un-Mute");
        EXPECT_EQ(demo.cmdMute.Tag, "1");
        EXPECT_FALSE(demo.volScroll.Enabled);
        EXPECT_FALSE(tk->DragThumb(demo.volScroll, 0)) << "the bar takes no input while muted";
        demo.volScroll_Change();  // nor would a change reach the sources
        EXPECT_EQ(RecordOf(demo, 1)->volume, -10000);

        // A set started while muted starts at -10000 on each of its sources.
        EXPECT_TRUE(tk->Click(demo.cmdSW3));
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(RecordOf(demo, i)->volume, -10000) << i;
        // Un-muting applies the current level and the current row's offset.
        EXPECT_TRUE(tk->Click(demo.cmdMute));
        EXPECT_EQ(demo.cmdMute.Caption, "Mute");
        EXPECT_TRUE(demo.volScroll.Enabled);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(RecordOf(demo, i)->volume, -1600) << "30 x 30 + 700";
    });
}

// ------------------------------------------------------------ mode, axis, plane, radius

TEST_F(Demo3Test, StereoModeTurns3DOffAndLocksTheMoveButtonAndThePlane)
{
    Visit([&](Demo3& demo) {
        // The rotation is started before the set and before stereo, so the timer is running when
        // stereo locks cmdMove.
        EXPECT_TRUE(tk->Click(demo.cmdMove));
        EXPECT_TRUE(tk->Click(demo.cmdHW2));
        sound->ClearCalls();
        EXPECT_TRUE(tk->Click(demo.cmd3D));
        // Stereo turns 3D off on each source of the set, immediately.
        EXPECT_THAT(sound->CallTexts(), ElementsAre("SetMode(1, DISABLE, IMMEDIATE)", "SetMode(2, DISABLE, IMMEDIATE)"));
        EXPECT_EQ(demo.cmd3D.Caption, "Go To" + cr + "3D");
        EXPECT_EQ(demo.cmd3D.Tag, "1");
        // In stereo, cmdMove and the plane bar are disabled, while the radius bar and the axis
        // button stay usable.
        EXPECT_FALSE(demo.cmdMove.Enabled);
        EXPECT_FALSE(demo.VScroll1.Enabled);
        EXPECT_TRUE(demo.Radius_HScroll.Enabled);
        EXPECT_TRUE(demo.cmdAxis.Enabled);
        EXPECT_FALSE(tk->Click(demo.cmdMove)) << "the rotation cannot be stopped in stereo";

        // The rotation goes on, setting positions no one hears.
        sound->ClearCalls();
        // Two ticks of 50 ms on two sources make four position calls.
        tk->AdvanceClock(100);
        EXPECT_EQ(Calls(ds::Op::SetPosition).size(), 4u);

        // A set started in stereo starts with 3D off.
        EXPECT_TRUE(tk->Click(demo.cmdSW1));
        EXPECT_EQ(RecordOf(demo, 1)->mode, ds::DS3DMODE_DISABLE);

        EXPECT_TRUE(tk->Click(demo.cmd3D));
        // Going back to 3D returns the playing source's mode to normal.
        EXPECT_EQ(RecordOf(demo, 1)->mode, ds::DS3DMODE_NORMAL);
        EXPECT_EQ(demo.cmd3D.Caption, "Go To" + cr + "Stereo");
        EXPECT_TRUE(demo.cmdMove.Enabled);
        EXPECT_TRUE(demo.VScroll1.Enabled);
    });
}

struct PositionCase {
    const char* name;
    // The number of cmdAxis clicks before the positions are set. The axis cycles Y, X, Z and back
    // to Y.
    int axisClicks;
    int plane;   // VScroll1's value; the plane is its negation
    int radius;
    std::string axisCaption;
    // The expected Label7 caption.
    std::string planeLabel;
    // source 3 (angle 0) and source 2 (angle 32), x y z
    float s3[3];
    float s2[3];
};

TEST_F(Demo3Test, PositionsFollowTheAxisThePlaneAndTheRadius)
{
    const float r5 = 5.0f;
    // Computed in double and narrowed to float: source 2 at angle 32 (1.57 rad) and radius 5.
    const float a32x = static_cast<float>(std::sin(32 * 6.28 / 128) * 5);
    const float a32z = static_cast<float>(std::cos(32 * 6.28 / 128) * 5);
    // The axis decides the circle's plane. Around Y a point is (sin * r, plane, cos * r), around X
    // it is (plane, cos * r, sin * r), and around Z it is (cos * r, sin * r, plane). So source 3
    // at angle 0 and plane 3 sits at (3, 5, 0) around X and at (5, 0, 3) around Z.
    const PositionCase cases[] = {
        {"axis Y, plane 0", 0, 0, 5, "Circle Axis=Y", "3D Plane=0", {0, 0, r5}, {a32x, 0, a32z}},
        {"axis Y, thumb at the top", 0, -10, 5, "Circle Axis=Y", "3D Plane=10", {0, 10, r5}, {a32x, 10, a32z}},
        {"axis Y, thumb at the bottom", 0, 10, 5, "Circle Axis=Y", "3D Plane=-10", {0, -10, r5}, {a32x, -10, a32z}},
        {"axis X, plane 3", 1, -3, 5, "Circle Axis=X", "3D Plane=3", {3, r5, 0}, {3, a32z, a32x}},
        {"axis Z, plane 3", 2, -3, 5, "Circle Axis=Z", "3D Plane=3", {r5, 0, 3}, {a32z, a32x, 3}},
        {"back to Y", 3, 0, 5, "Circle Axis=Y", "3D Plane=0", {0, 0, r5}, {a32x, 0, a32z}},
        {"radius 1", 0, 0, 1, "Circle Axis=Y", "3D Plane=0", {0, 0, 1}, {static_cast<float>(std::sin(1.57)), 0,
                                                                          static_cast<float>(std::cos(1.57))}},
        {"radius 10", 0, 0, 10, "Circle Axis=Y", "3D Plane=0", {0, 0, 10},
         {static_cast<float>(std::sin(1.57) * 10), 0, static_cast<float>(std::cos(1.57) * 10)}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Visit([&](Demo3& demo) {
            EXPECT_TRUE(tk->Click(demo.cmdHW3));
            for (int k = 0; k < c.axisClicks; ++k)
                EXPECT_TRUE(tk->Click(demo.cmdAxis));
            EXPECT_EQ(demo.cmdAxis.Caption, c.axisCaption);
            // CircleAxis is the click count mod 3, plus 1: 1 is Y, 2 is X and 3 is Z.
            EXPECT_EQ(demo.CircleAxis, c.axisClicks % 3 + 1);
            // The axis moves nothing until the next position update.
            if (c.axisClicks != 0) {
                EXPECT_EQ(RecordOf(demo, 3)->y, 0.0f);
                EXPECT_EQ(RecordOf(demo, 3)->z, 5.0f);
            }
            // The values are set directly and the positions updated by hand, so the case does not
            // depend on the bars' change events.
            demo.VScroll1.Value = c.plane;
            demo.Radius_HScroll.Value = c.radius;
            demo.UpdatePositions();
            EXPECT_EQ(demo.Label7.Caption, c.planeLabel);
            EXPECT_EQ(demo.Label6.Caption, "Circle Radius=" + std::to_string(c.radius));
            const ds::BufferRecord* s3 = RecordOf(demo, 3);
            const ds::BufferRecord* s2 = RecordOf(demo, 2);
            // Compared exactly, so the expected values are built from the same sin and cos of
            // angle * 6.28 / 128, times the radius.
            EXPECT_EQ(s3->x, c.s3[0]);
            EXPECT_EQ(s3->y, c.s3[1]);
            EXPECT_EQ(s3->z, c.s3[2]);
            EXPECT_EQ(s2->x, c.s2[0]);
            EXPECT_EQ(s2->y, c.s2[1]);
            EXPECT_EQ(s2->z, c.s2[2]);
        });
    }
}

TEST_F(Demo3Test, ThePlaneAndRadiusBarsUpdateOnTheirChanges)
{
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdHW1));
        sound->ClearCalls();
        // A page up takes the plane bar from 0 to -2 (LargeChange 2), which the label shows as
        // plane 2.
        EXPECT_TRUE(tk->ScrollPage(demo.VScroll1, -1));        // -2: plane 2
        EXPECT_EQ(demo.Label7.Caption, "3D Plane=2");
        // Three arrow steps of 1 take the radius from 5 to 8, one change each.
        EXPECT_TRUE(tk->ScrollArrow(demo.Radius_HScroll, 3));  // 8
        EXPECT_EQ(demo.Label6.Caption, "Circle Radius=8");
        EXPECT_EQ(Calls(ds::Op::SetPosition).size(), 4u) << "one change of the plane, three of the radius";
        // Source 1, at angle 96 and radius 8, stands near x = -8 at height 2.
        EXPECT_NEAR(RecordOf(demo, 1)->x, -8.0f, 1e-3);
        EXPECT_EQ(RecordOf(demo, 1)->y, 2.0f);
        EXPECT_EQ(demo.Label9.Caption, "-8.0,-0.0");
        EXPECT_TRUE(tk->DragThumb(demo.Radius_HScroll, 30)) << "kept inside 1 to 10";
        EXPECT_EQ(demo.Label6.Caption, "Circle Radius=10");
    });
}

// ------------------------------------------------------------ the rotation

TEST_F(Demo3Test, TheRotationStepsEveryFiftyMillisecondsAndTurnsOnceIn128Ticks)
{
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdHW4));
        EXPECT_TRUE(tk->Click(demo.cmdMove));
        EXPECT_EQ(demo.cmdMove.Caption, "Stop" + cr + "Moving");
        EXPECT_EQ(demo.cmdMove.Tag, "1");
        EXPECT_TRUE(demo.MoveTimer.Enabled);

        sound->ClearCalls();
        // 49 ms is just short of the first 50 ms tick.
        tk->AdvanceClock(49);
        EXPECT_THAT(sound->CallTexts(), IsEmpty());
        // The 50th millisecond fires the first tick.
        tk->AdvanceClock(1);
        // The first tick sets the positions of the angles as they stood.
        EXPECT_THAT(Calls(ds::Op::SetPosition),
                    ElementsAre(::testing::StartsWith("SetPosition(1, -4.9999"), ::testing::StartsWith("SetPosition(2, 4.9999"),
                                "SetPosition(3, 0, 0, 5, IMMEDIATE)", ::testing::StartsWith("SetPosition(4, 0.00")));
        // After the positions are sent, each angle steps up by one.
        EXPECT_EQ(demo.Angle(1), 97);
        EXPECT_EQ(demo.Angle(2), 33);
        EXPECT_EQ(demo.Angle(3), 1);
        EXPECT_EQ(demo.Angle(4), 65);

        // 30 more ticks make 31 in all, taking source 1 from 96 to 127.
        tk->AdvanceClock(50 * 30);  // 31 ticks: source 1 passes 127
        EXPECT_EQ(demo.Angle(1), 127);
        tk->AdvanceClock(50);
        EXPECT_EQ(demo.Angle(1), 0) << "after 127 comes 0";
        // 96 more ticks make 128 in all, so every angle is back at its start.
        tk->AdvanceClock(50 * 96);  // 128 ticks in all
        EXPECT_EQ(demo.Angle(1), 96);
        EXPECT_EQ(demo.Angle(2), 32);
        EXPECT_EQ(demo.Angle(3), 0);
        EXPECT_EQ(demo.Angle(4), 64);
        // Four positions per tick over 128 ticks.
        EXPECT_EQ(Calls(ds::Op::SetPosition).size(), 4u * 128);

        EXPECT_TRUE(tk->Click(demo.cmdMove));
        EXPECT_FALSE(demo.MoveTimer.Enabled);
        EXPECT_EQ(demo.cmdMove.Caption, "Start" + cr + "Moving");
        sound->ClearCalls();
        // Once the rotation stops, a whole second passes with no call and no change of angle.
        tk->AdvanceClock(1000);
        EXPECT_THAT(sound->CallTexts(), IsEmpty());
        EXPECT_EQ(demo.Angle(1), 96);
    });
}

TEST_F(Demo3Test, TheCircleStepIs628HundredthsOver128SoTheLastStepIsLonger)
{
    // CirclePoint writes the sin and cos of angle * 6.28 / 128, times the radius, into x and z.
    float x = 0, z = 0;
    Demo3::CirclePoint(x, z, 0, 7);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 7.0f);
    // Angle 127 is 127 * 6.28 / 128 = 6.2309375 rad.
    Demo3::CirclePoint(x, z, 127, 1);
    EXPECT_FLOAT_EQ(x, static_cast<float>(std::sin(6.2309375)));
    EXPECT_FLOAT_EQ(z, static_cast<float>(std::cos(6.2309375)));
    EXPECT_LT(x, -0.05f) << "angle 127 stands 0.0522 rad short of a full turn";
    // Angle 64 is 3.14 rad, just short of pi, so sin is a small positive number and z lies within
    // 1e-5 of -2.
    Demo3::CirclePoint(x, z, 64, 2);
    EXPECT_EQ(x, static_cast<float>(std::sin(3.14) * 2));
    EXPECT_GT(x, 0.0f);
    EXPECT_NEAR(z, -2.0f, 1e-5);
}

TEST_F(Demo3Test, WithNoSetPlayingTicksAndBarsTouchOnlyTheLabelsAndTheAngles)
{
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdHW2));
        EXPECT_TRUE(tk->Click(demo.cmdHW2));  // stopped: the set is empty again
        EXPECT_TRUE(tk->Click(demo.cmdMove));
        sound->ClearCalls();
        // 500 ms with the rotation on is ten ticks.
        tk->AdvanceClock(500);
        EXPECT_TRUE(tk->DragThumb(demo.Radius_HScroll, 3));
        EXPECT_TRUE(tk->DragThumb(demo.VScroll1, 4));
        EXPECT_THAT(sound->CallTexts(), IsEmpty());
        // Source 3 went from angle 0 to 10 while nothing played.
        EXPECT_EQ(demo.Angle(3), 10);
        EXPECT_EQ(demo.Label6.Caption, "Circle Radius=3");
        // The plane bar at 4 is shown as plane -4.
        EXPECT_EQ(demo.Label7.Caption, "3D Plane=-4");
        EXPECT_THAT(CoordinateLabels(demo), ElementsAre("", "", "", ""));
        // The points move with the angles all the same.
        EXPECT_EQ(demo.CircleX(3), static_cast<float>(std::sin(10 * 6.28 / 128) * 3));

        // A new set starts from the angles reached.
        EXPECT_TRUE(tk->Click(demo.cmdHW1));
        // Source 1 starts from angle 96 + 10 = 106 at the new radius 3.
        EXPECT_EQ(demo.Label9.Caption, FormatOneDecimal(static_cast<float>(std::sin(106 * 6.28 / 128) * 3)) + "," +
                                           FormatOneDecimal(static_cast<float>(std::cos(106 * 6.28 / 128) * 3)));
    });
}

TEST_F(Demo3Test, ASetOfTwoGetsCallsOnSourcesOneAndTwoOnly)
{
    Visit([&](Demo3& demo) {
        // Label14 belongs to source 3, which lies outside a set of two.
        demo.Label14.Caption = "kept";
        EXPECT_TRUE(tk->Click(demo.cmdSW2));
        EXPECT_TRUE(tk->Click(demo.cmdMove));
        EXPECT_TRUE(tk->Click(demo.cmdMute));
        EXPECT_TRUE(tk->Click(demo.cmd3D));
        // Four ticks after moving, muting and stereo. Every call must target buffer 1 or 2, the
        // primary buffer or the device.
        tk->AdvanceClock(200);
        for (const ds::RecordedCall& call : sound->Calls())
            EXPECT_TRUE(call.object == ds::kPrimaryObject || call.object == ds::kDeviceObject || call.object <= 2)
                << call.text;
        EXPECT_EQ(demo.Label14.Caption, "") << "emptied when the set before it stopped";
        demo.Label14.Caption = "kept";
        tk->AdvanceClock(200);
        EXPECT_EQ(demo.Label14.Caption, "kept") << "sources above the set keep their labels";
        // 400 ms in all is eight ticks, so source 4 moved from 64 to 72 even though it is outside
        // the set.
        EXPECT_EQ(demo.Angle(4), 72);
    });
}

// ------------------------------------------------------------ speakers

TEST_F(Demo3Test, TheOptionsChooseStereoSpeakersOrHeadphones)
{
    Visit([&](Demo3& demo) {
        sound->ClearCalls();
        EXPECT_TRUE(tk->Click(demo.Option2));
        // Option2 sets the headphone speaker configuration.
        EXPECT_EQ(sound->Device().speakerConfig, ds::DSSPEAKER_HEADPHONE);
        EXPECT_FALSE(demo.Option1.Value);
        EXPECT_TRUE(tk->Click(demo.Option1));
        EXPECT_EQ(sound->Device().speakerConfig, 0x00B40004u);
        EXPECT_TRUE(tk->Click(demo.Option1));  // already chosen: no event
        // Only two calls, one for each real change of option.
        EXPECT_THAT(sound->CallTexts(), ElementsAre("SetSpeakerConfig(0x00000001)", "SetSpeakerConfig(0x00B40004)"));
        // A device that refuses says nothing.
        sound->Refuse(ds::Op::SetSpeakerConfig, ds::DSERR_UNSUPPORTED);
        // The refused SetSpeakerConfig is swallowed without a message.
        EXPECT_TRUE(tk->Click(demo.Option2));
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        EXPECT_FALSE(tk->Ended());
    });
}

// ------------------------------------------------------------ failures of Play and Stop

TEST_F(Demo3Test, AFailedPlayIsReportedAndTheWindowStaysUsable)
{
    // The second Play call is refused.
    sound->Refuse(ds::Op::Play, ds::DSERR_GENERIC, 2);
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdHW3));
        // The error appears as a run-time error message with its number and description, and the
        // program goes on.
        EXPECT_THAT(MessageTexts(), ElementsAre("Run-time error '" + std::to_string(ds::DSERR_GENERIC) + "':\r\n\r\n" +
                                                ds::DSErrorDescription(ds::DSERR_GENERIC)));
        EXPECT_FALSE(tk->Ended());
        EXPECT_THAT(Playing(), ElementsAre(1)) << "source 3 is not started after source 2 failed";
        // The set size of 3 and the pressed button are kept, although only source 1 plays.
        EXPECT_EQ(demo.Tag, "3");
        EXPECT_EQ(demo.cmdHW3.Tag, "1");

        // Pressing the same button again stops what plays and resets the window.
        EXPECT_TRUE(tk->Click(demo.cmdHW3));
        EXPECT_THAT(Playing(), IsEmpty());
        EXPECT_EQ(demo.Tag, "0");
        EXPECT_EQ(Captions(demo, Row::Hardware), kDigits);
    });
}

TEST_F(Demo3Test, AFailedStopIsReportedAndLeavesTheSetAsItWasUntilTheNextPress)
{
    Visit([&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdHW2));
        // The first Stop call after this point is refused.
        sound->Refuse(ds::Op::Stop, ds::DSERR_BUFFERLOST, 1);
        // Pressing SW4 while HW2's set plays first stops that set. The refusal ends the press with
        // a message before anything of the new set loads.
        EXPECT_TRUE(tk->Click(demo.cmdSW4));
        EXPECT_EQ(MessageTexts().size(), 1u);
        EXPECT_FALSE(tk->Ended());
        EXPECT_EQ(demo.Tag, "2");
        EXPECT_THAT(Captions(demo, Row::Hardware), ElementsAre("HW", "Stop" + cr + "HW", "3", "4"));
        EXPECT_EQ(Calls(ds::Op::CreateSoundBuffer).size(), 2u) << "nothing of the new set was loaded";
        // With the refusal used up, the same press stops HW2's set and starts all four software
        // sources.
        EXPECT_TRUE(tk->Click(demo.cmdSW4));
        EXPECT_EQ(demo.Tag, "4");
        EXPECT_THAT(Playing().size(), 4u);
    });
}

// ------------------------------------------------------------ closing

TEST_F(Demo3Test, ClosingStopsTheTimerAndTheSetAndReleasesAllEightInterfaces)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "&Main");
        sound = std::make_shared<ds::RecordingBackend>();  // buffers numbered from 1 again
        ds::InstallBackend(sound);
        Main& main = Start();
        // A software set of three with the rotation on; the window is then closed by its close box
        // or by "&Main".
        Visit(main, [&](Demo3& demo) {
            EXPECT_TRUE(tk->Click(demo.cmdSW3));
            EXPECT_TRUE(tk->Click(demo.cmdMove));
            sound->ClearCalls();
            if (closeBox)
                EXPECT_TRUE(tk->CloseBox(demo));
            else
                EXPECT_TRUE(tk->Click(demo.cmdMain));
            EXPECT_FALSE(demo.IsLoaded());
        });
        // Closing makes exactly these calls: each source is stopped, then each is released.
        EXPECT_THAT(sound->CallTexts(), ElementsAre("Stop(1)", "Stop(2)", "Stop(3)", "Release(1)", "Release(2)",
                                                    "Release(3)"));
        // The main window shows again.
        EXPECT_TRUE(main.Visible);
        EXPECT_NE(gDirectSound, nullptr) << "the sound service stays";
        sound->ClearCalls();
        tk->AdvanceClock(1000);
        EXPECT_THAT(sound->CallTexts(), IsEmpty()) << "no timer left behind";
    }
}

TEST_F(Demo3Test, ExitWhileASetPlaysReleasesTheSourcesThenTheSoundServiceAndEnds)
{
    Main& main = Start();
    Visit(main, [&](Demo3& demo) {
        EXPECT_TRUE(tk->Click(demo.cmdHW2));
        sound->ClearCalls();
        // Exit is pressed while a set of two plays.
        EXPECT_TRUE(tk->Click(demo.cmdExit));
    });
    EXPECT_TRUE(tk->Ended());
    EXPECT_FALSE(main.IsLoaded());
    // The sources go first, stopped and then released. Then the primary buffer is stopped and
    // released, then the sound service is released, and the program ends.
    EXPECT_THAT(sound->CallTexts(), ElementsAre("Stop(1)", "Stop(2)", "Release(1)", "Release(2)", "Stop(Primary)",
                                                "Release(Primary)", "Release(DirectSound)"));
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
}

// ------------------------------------------------------------ numbers as the labels show them

TEST(Demo3Format, OneDecimalRoundsHalfAwayFromZeroOnTheDigitsASingleShows)
{
    struct Case {
        float value;
        const char* text;
    };
    // As these cases show, the value is taken at a single's seven significant digits and rounded
    // half away from zero on those digits, not on its binary value. 0.35f gives "0.4", 99.95f
    // gives "100.0", and float max prints as 3402823 followed by zeros. A negative value that
    // rounds to zero keeps its sign ("-0.0"), and NaN of either sign prints "NaN".
    const Case cases[] = {
        {5.0f, "5.0"},      {4.9999995f, "5.0"}, {0.0039816f, "0.0"}, {0.0f, "0.0"},   {-0.0119f, "-0.0"},
        {-4.99999f, "-5.0"}, {0.25f, "0.3"},     {-0.25f, "-0.3"},    {0.35f, "0.4"},   {0.05f, "0.1"},
        {9.96f, "10.0"},    {-9.96f, "-10.0"},   {12.34f, "12.3"},    {99.95f, "100.0"}, {0.049999f, "0.0"},
        {3.5355339f, "3.5"}, {-3.5355339f, "-3.5"}, {1e-30f, "0.0"},  {123456.7f, "123456.7"},
        {std::numeric_limits<float>::infinity(), "Inf"}, {-std::numeric_limits<float>::infinity(), "-Inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"}, {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::max(), "340282300000000000000000000000000000000.0"},
        {std::numeric_limits<float>::denorm_min(), "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatOneDecimal(c.value), c.text) << c.value;
}

}  // namespace
