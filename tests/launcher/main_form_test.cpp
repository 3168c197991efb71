// The main window on the headless toolkit and the recording sound backend,
// each test with a package folder of its own (its name holds a blank and a
// quote) and a drive C of its own: the layout and captions, the demo buttons
// by the optional folders, AppDir, the first-run installer, the sound
// service's start and its two messages, the DirectX installation, the
// navigation to each demo window and back, and the ways out.
#include "demo1.h"
#include "demo2.h"
#include "demo3.h"
#include "demo4.h"
#include "demo5.h"
#include "main_form.h"
#include "module1.h"

#include "ds/backend.h"
#include "ds/recording.h"
#include "vb/headless.h"
#include "vb/vb.h"
#include "launcher_test_support.h"
#include "vb_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vbtest::MakeDir;
using vbtest::WriteFile;
using vbtest::WriteProgram;

const std::string kNoSound = "Problem Opening DirectSound, not available";
const std::string kNoDemo3 = "Problem Opening DirectSound, Demo3 not available";
const std::string kProgram = "#!/bin/sh\nexit 0\n";

// Fixture for the main window's tests, built on LauncherWindowTest, which supplies root, appDir,
// driveC, sound, tk, Start and MessageTexts as they are used here. It adds a Windows folder under
// root and points the windir variable at it. Its members are public because the case tables'
// lambdas take a MainWindowTest& and read appDir, windir and driveC through it.
class MainWindowTest : public launchertest::LauncherWindowTest {
public:  // the tables' set-up steps reach in through a reference
    // windir is declared before windirVariable, so it is built first and the guard receives a
    // finished path. Swapping the two declarations would hand the guard an empty string.
    MainWindowTest() : windir(root / "WINDOWS"), windirVariable("windir", windir) {}

    void SetUp() override
    {
        // The base SetUp runs first because it prepares appDir, which the folders below are made
        // in.
        LauncherWindowTest::SetUp();
        // These are the package's fixed folders. demo4 and demo5 are left out, so by default the
        // optional buttons are hidden and Demo1 to Demo3 keep their tops 56, 136 and 216; tests
        // that need the optional folders make them.
        for (const char* folder : {"Demo1", "Demo2", "demo3", "directx", "setup"})
            MakeDir(appDir + "/" + folder);
        // The comparison grid opens only with its first picture.
        WriteFile(appDir + "/Demo1/vireo0.bmp", launchertest::SolidBitmap(1, 1, 0x808080));
        // The system folder under windir is where the Install button copies directx.cpl.
        MakeDir(windir + "/system");
        // App is a global that one test overwrites, so its value is saved here and put back in
        // TearDown.
        savedLegalCopyright = vb::App.LegalCopyright;
    }

    void TearDown() override
    {
        LauncherWindowTest::TearDown();
        vb::App.LegalCopyright = savedLegalCopyright;
    }

    // A fresh run of the program: a new toolkit, and the sound service's
    // objects as a new process has them.
    vb::HeadlessToolkit& NewRun()
    {
        // The old toolkit is destroyed before the sound objects are dropped and a new toolkit is
        // made, so nothing from the earlier run survives into the next Start.
        tk.reset();
        DropSoundObjects();
        tk = std::make_unique<vb::HeadlessToolkit>();
        return *tk;
    }

    // Registers the handler of the next modal window, of any class.
    void OnNextWindow(std::function<void(vb::Form&)> handler) { tk->OnModal(std::move(handler)); }

    // Path of this fixture's Windows folder, root/WINDOWS; the installation tests delete it and
    // rebuild it.
    std::string windir;
    // Sets the windir environment variable to windir for the fixture's lifetime; one test hides it
    // again with a nested guard of its own.
    vbtest::EnvGuard windirVariable;
    // Holds App.LegalCopyright as it was before the test, for TearDown to restore.
    std::string savedLegalCopyright;
};

// ------------------------------------------------------------ the window

TEST_F(MainWindowTest, TheWindowIsFixedCentredAndTitled)
{
    // Start loads Main with the fixture's default folders, that is, with no demo4 or demo5.
    Main& main = Start();
    EXPECT_EQ(main.Caption, "Korrin Vireo Demo");
    EXPECT_EQ(main.ClientWidth, 566);
    EXPECT_EQ(main.ClientHeight, 427);
    EXPECT_EQ(main.BorderStyle, vb::vbFixedSingle);
    EXPECT_FALSE(main.MaxButton);
    EXPECT_TRUE(main.ShowInTaskbar);
    EXPECT_EQ(main.StartUpPosition, vb::vbStartUpScreen);
    EXPECT_EQ(main.FontName, "MS Sans Serif");
    EXPECT_DOUBLE_EQ(main.FontSize, 12);
    EXPECT_TRUE(main.FontBold);
    EXPECT_TRUE(main.Visible);
    EXPECT_TRUE(main.Icon.get().IsEmpty()) << "the program's icon";
}

// One row per button. The pointer to member lets a single loop check all seven buttons of
// whichever Main was started.
struct ButtonRow {
    vb::CommandButton Main::*button;
    vb::Rect rect;
    double fontSize;
    std::string caption;
    std::string toolTip;
};

TEST_F(MainWindowTest, ButtonsStandWithTheirFontsCaptionsTooltipsHandAndStyle)
{
    // Button captions break their lines with a bare carriage return, which is why the captions
    // below are joined with cr.
    const std::string cr = "\r";
    // The tops are those of the default layout with no optional folders. cmdDemo4 and cmdDemo5
    // keep 248 and 312 whatever folders exist, as TheDemoButtonsStandByTheOptionalFolders also
    // checks.
    const ButtonRow rows[] = {
        {&Main::cmdInstall, vb::Px(191, 16, 185, 25), 9.75, "&Install DirectX 5.2a",
         "Run Microsoft DirectX 5.0 Installation (may reboot)"},
        {&Main::cmdExit, vb::Px(496, 360, 57, 57), 12, "&Exit", "Exit application to Windows"},
        {&Main::cmdDemo1, vb::Px(78, 56, 410, 50), 9.75,
         "Run Demo&1" + cr + "System Acceleration Measurements" + cr + "Vireo with Ambiolux3D  vs. Competitors",
         "Show performance measurements of Vireo versus competitors"},
        {&Main::cmdDemo2, vb::Px(78, 136, 410, 50), 9.75,
         "Run Demo&2" + cr + "System Performance Measurement Charts" + cr + "Vireo with Ambiolux3D  vs. Competitors",
         "Chart performance measurements of Vireo versus competitors"},
        {&Main::cmdDemo3, vb::Px(78, 216, 410, 50), 9.75,
         "Run Demo&3" + cr + "System Acceleration Demo" + cr + "Vireo with Ambioulx3D  vs. DirectSound SW Emulation",
         "Show 3D positioning hardware versus software"},
        {&Main::cmdDemo4, vb::Px(78, 248, 410, 50), 9.75,
         "Run Demo&4" + cr + "3D Listening" + cr + "Experience Sounds in a 3D World", "Show 3D API Support"},
        {&Main::cmdDemo5, vb::Px(78, 312, 410, 50), 9.75,
         "Run Demo&5" + cr + "3D Positional Audio" + cr + "Popular Game with Incredible 3D Audio",
         "Play Demo Versions of Harrowgate' 3D Games"},
    };
    Main& main = Start();
    for (const ButtonRow& row : rows) {
        // Binds the row's member pointer to the started window.
        const vb::CommandButton& b = main.*row.button;
        // Names the failing button in any failure message, because every row shares the same
        // expectations.
        SCOPED_TRACE(b.Name());
        EXPECT_EQ(b.Left, row.rect.Left);
        EXPECT_EQ(b.Top, row.rect.Top);
        EXPECT_EQ(b.Width, row.rect.Width);
        EXPECT_EQ(b.Height, row.rect.Height);
        EXPECT_EQ(b.FontName, "MS Sans Serif");
        EXPECT_DOUBLE_EQ(b.FontSize, row.fontSize);
        EXPECT_TRUE(b.FontBold);
        EXPECT_EQ(b.Caption, row.caption);
        EXPECT_EQ(b.ToolTipText, row.toolTip);
        EXPECT_EQ(b.MousePointer, vb::vbCustom);
        EXPECT_EQ(b.Style, vb::vbButtonGraphical);
    }
    // Collects the names in tab order so the whole order is compared at once: cmdInstall, then
    // cmdExit, then the demo buttons top to bottom.
    std::vector<std::string> tabOrder;
    for (vb::Control* control : main.TabOrder())
        tabOrder.push_back(control->Name());
    EXPECT_THAT(tabOrder, ElementsAre("cmdInstall", "cmdExit", "cmdDemo1", "cmdDemo2", "cmdDemo3", "cmdDemo4",
                                      "cmdDemo5"));
}

// One row per label on the picture box; visible is the default state with no demo4 folder.
struct LabelRow {
    vb::Label Main::*label;
    vb::Rect rect;
    double fontSize;
    std::string caption;
    bool visible;
};

TEST_F(MainWindowTest, TheBackgroundLiesBeneathTheButtonsAndHoldsTheCentredTransparentLabels)
{
    const LabelRow rows[] = {
        {&Main::Label1, vb::Px(0, 408, 97, 17), 8.25, "Version 3.1.4", true},
        {&Main::Label2, vb::Px(108, 409, 350, 16), 8.25, "Copyright (C) Korrin Technology, Inc. All rights reserved.",
         true},
        {&Main::Label3, vb::Px(207, 376, 153, 17), 9.75, "Korrin Technology, Inc.", true},
        {&Main::Label4, vb::Px(207, 392, 153, 17), 9.75, "Internal Use Only", false},
    };
    Main& main = Start();
    for (const LabelRow& row : rows) {
        const vb::Label& l = main.*row.label;
        SCOPED_TRACE(l.Name());
        // Every label's container is Picture1, so its Left and Top are measured from the picture
        // box and not from the form.
        EXPECT_EQ(&l.Container(), &main.Picture1);
        EXPECT_EQ(l.Left, row.rect.Left);
        EXPECT_EQ(l.Top, row.rect.Top);
        EXPECT_EQ(l.Width, row.rect.Width);
        EXPECT_EQ(l.Height, row.rect.Height);
        EXPECT_DOUBLE_EQ(l.FontSize, row.fontSize) << "a size equal to the default still counts";
        EXPECT_TRUE(l.FontBold);
        EXPECT_EQ(l.Caption, row.caption);
        EXPECT_EQ(l.Alignment, vb::vbCenter);
        EXPECT_EQ(l.BackStyle, vb::vbTransparent);
        // Label4 is hidden here because the fixture makes no demo4 folder; its visibility follows
        // that folder.
        EXPECT_EQ(l.Visible, row.visible);
        EXPECT_EQ(l.MousePointer, vb::vbDefault);
    }

    const vb::PictureBox& box = main.Picture1;
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Top, 0);
    EXPECT_EQ(box.Width, 569);
    EXPECT_EQ(box.Height, 425);
    EXPECT_EQ(box.ToolTipText,
              "This application by Korrin Technology demonstrates the value of the Vireo PCI 3D audio accelerator.");
    // The picture is 640x480, larger than the 569x425 box, so the box shows only part of it.
    EXPECT_EQ(box.Picture.get().Width(), 640);
    EXPECT_EQ(box.Picture.get().Height(), 480);
    EXPECT_EQ(box.MousePointer, vb::vbDefault);
    // The ASSERT keeps front() from being called on an empty list.
    ASSERT_FALSE(main.Children().empty());
    EXPECT_EQ(main.Children().front(), &main.Picture1) << "the picture box is the back-most control";
}

TEST_F(MainWindowTest, TheLegalNoticeCoversNoOtherLabelOrButtonWhateverFoldersThereAre)
{
    // Strict test for two rectangles crossing; edges that only touch do not count. For example,
    // Label1 ends at 0+97=97 and the notice starts at 108, so 108 < 97 is false and the two do not
    // overlap.
    auto overlaps = [](const vb::Control& a, const vb::Control& b) {
        return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
               b.Top < a.Top + a.Height;
    };
    // The first round uses only the fixture's folders; the second makes demo4 and demo5, which
    // moves Demo2 and Demo3 and shows Label4, cmdDemo4 and cmdDemo5.
    for (bool optional : {false, true}) {
        SCOPED_TRACE(optional ? "demo4 and demo5" : "neither");
        if (optional) {
            MakeDir(appDir + "/demo4");
            MakeDir(appDir + "/demo5");
        }
        Main& main = Start();
        const vb::Label& notice = main.Label2;
        // The labels lie in the picture box at the window's origin, so their
        // places and the buttons' are in the same frame.
        ASSERT_EQ(main.Picture1.Left, 0);
        ASSERT_EQ(main.Picture1.Top, 0);
        // The notice must fit in the picture box: 108+350=458 is within 569, and 409+16=425
        // reaches exactly the bottom edge, which still passes.
        EXPECT_LE(notice.Left + notice.Width, main.Picture1.Width);
        EXPECT_LE(notice.Top + notice.Height, main.Picture1.Height);
        // Hidden controls are checked too, so the notice covers none of them in either round.
        for (const vb::Control* other :
             std::initializer_list<const vb::Control*>{&main.Label1, &main.Label3, &main.Label4, &main.cmdInstall,
                                                       &main.cmdExit, &main.cmdDemo1, &main.cmdDemo2, &main.cmdDemo3,
                                                       &main.cmdDemo4, &main.cmdDemo5})
            EXPECT_FALSE(overlaps(notice, *other)) << other->Name();
    }
}

// ------------------------------------------------------------ start-up

TEST_F(MainWindowTest, TheLegalNoticeComesFromTheVersionRecordAtLoadBeforeTheSoundServiceStarts)
{
    // Overwrites the global read during the load; TearDown restores it.
    vb::App.LegalCopyright = "Copyright (C) 1998 Korrin Technology, Inc.";
    // A failing device makes the load show kNoSound, and that message is the moment at which the
    // captions are read.
    sound->Refuse(ds::Op::DirectSoundCreate, ds::DSERR_GENERIC);
    // NewRun is used instead of Start because the message handler has to be registered before the
    // load begins.
    vb::HeadlessToolkit& run = NewRun();
    std::string noticeAtMessage;
    std::string versionAtMessage;
    // Runs while the message box is open, mid-load, and captures both captions as they stood at
    // that moment.
    run.OnMessageBox([&](const vb::HeadlessToolkit::MessageBoxRecord&) {
        noticeAtMessage = vb::LoadedForm<Main>().Label2.Caption;
        versionAtMessage = vb::LoadedForm<Main>().Label1.Caption;
    });
    Main& main = run.Start<Main>();

    EXPECT_EQ(main.Label2.Caption, "Copyright (C) 1998 Korrin Technology, Inc.");
    ASSERT_THAT(MessageTexts(), ElementsAre(kNoSound));
    EXPECT_EQ(noticeAtMessage, "Copyright (C) 1998 Korrin Technology, Inc.") << "set before the sound service's message";
    // Label1 keeps its designed caption; only the notice is taken from the version record.
    EXPECT_EQ(versionAtMessage, "Version 3.1.4");
}

// tops gives the expected Top of Demo1, Demo2 and Demo3. folders and files are entries created in
// the case's own package folder before it starts.
struct FolderCase {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    int tops[3];
    bool demo4;
    bool demo5;
};

TEST_F(MainWindowTest, TheDemoButtonsStandByTheOptionalFolders)
{
    // A demo4 folder moves Demo2 and Demo3 up to 120 and 184; demo5 alone moves nothing. Plain
    // files with those names count as absent, and folders whose names differ only in case count as
    // present.
    const FolderCase cases[] = {
        {"neither", {}, {}, {56, 136, 216}, false, false},
        {"only demo5", {"demo5"}, {}, {56, 136, 216}, false, true},
        {"only demo4", {"demo4"}, {}, {56, 120, 184}, true, false},
        {"both", {"demo4", "demo5"}, {}, {56, 120, 184}, true, true},
        {"files of those names", {}, {"demo4", "demo5"}, {56, 136, 216}, false, false},
        {"folders in other cases", {"DEMO4", "Demo5"}, {}, {56, 120, 184}, true, true},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a package folder of its own, and App.Path points there instead of at
        // appDir.
        vbtest::TempDir package;
        for (const std::string& folder : c.folders)
            MakeDir(package / folder);
        for (const std::string& file : c.files)
            WriteFile(package / file, std::string("x"));
        vb::App.Path = package.path();
        Main& main = Start();

        EXPECT_EQ(main.cmdDemo1.Top, c.tops[0]);
        EXPECT_EQ(main.cmdDemo2.Top, c.tops[1]);
        EXPECT_EQ(main.cmdDemo3.Top, c.tops[2]);
        EXPECT_EQ(main.cmdDemo4.Visible, c.demo4);
        EXPECT_EQ(main.cmdDemo4.Enabled, c.demo4);
        // Demo4 and Demo5 keep fixed tops; only their visibility and enabling change.
        EXPECT_EQ(main.cmdDemo4.Top, 248);
        // Label4, the internal-use notice, shows exactly when the demo4 button does.
        EXPECT_EQ(main.Label4.Visible, c.demo4) << "Internal Use Only";
        EXPECT_EQ(main.cmdDemo5.Visible, c.demo5);
        EXPECT_EQ(main.cmdDemo5.Enabled, c.demo5);
        EXPECT_EQ(main.cmdDemo5.Top, 312);
        // A hidden demo button must also refuse input, so it cannot be reached by tab or access
        // key.
        for (vb::CommandButton* b : {&main.cmdDemo1, &main.cmdDemo2, &main.cmdDemo3, &main.cmdDemo4, &main.cmdDemo5})
            EXPECT_EQ(b->TakesInput(), b->Visible.get()) << b->Name();
        // With both folders the tops are 56, 120, 184, 248 and 312.
        if (c.demo4 && c.demo5) {
            // All five stand 64 pixels apart.
            const int tops[] = {main.cmdDemo1.Top, main.cmdDemo2.Top, main.cmdDemo3.Top, main.cmdDemo4.Top,
                                main.cmdDemo5.Top};
            for (int i = 1; i < 5; ++i)
                EXPECT_EQ(tops[i] - tops[i - 1], 64);
        }
        // Ends the run before the package folder is deleted at the end of this iteration.
        tk.reset();
    }
}

TEST_F(MainWindowTest, AppDirEndsInOneBackslashAndBecomesCurrent)
{
    // appPath is fed to App.Path; tag is the expected Main.Tag and AppDir() result; current is the
    // real folder expected to be current afterwards.
    struct Case {
        std::string name, appPath, tag, current;
    };
    // A backslash is added only when the path lacks one: "C:\\" stays as it is, while appDir and
    // "C:\\Program Files" each gain one. Drive C paths are expected to land under driveC, with
    // backslashes read as separators.
    const Case cases[] = {
        {"a Linux folder", appDir, appDir + "\\", appDir},
        {"a drive root", "C:\\", "C:\\", driveC},
        {"a folder on drive C", "C:\\Program Files", "C:\\Program Files\\", driveC + "/Program Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vb::App.Path = c.appPath;
        Main& main = Start();
        // Tag carries the same string that AppDir() returns.
        EXPECT_EQ(main.Tag, c.tag);
        EXPECT_EQ(AppDir(), c.tag);
        EXPECT_EQ(vbtest::CurrentDir(), c.current);
    }
}

TEST_F(MainWindowTest, ADemoFolderAtADriveRootIsFoundThroughAppDir)
{
    // Only demo4 exists on drive C, so only the Demo4 button appears.
    MakeDir(driveC + "/demo4");
    vb::App.Path = "C:\\";
    Main& main = Start();
    EXPECT_TRUE(main.cmdDemo4.Visible);
    EXPECT_FALSE(main.cmdDemo5.Visible);
}

// arrange runs after drive C has been rebuilt with the programs folder, and changes it to fit the
// case.
struct FirstRunCase {
    const char* name;
    std::function<void(MainWindowTest&)> arrange;
    bool setupStarts;
};

// The programs folder that stops the installer is C:\Program Files\korrindemo.
TEST_F(MainWindowTest, TheInstallerStartsAtEveryLaunchUntilTheProgramsFolderExists)
{
    const FirstRunCase cases[] = {
        {"installed", [](MainWindowTest&) {}, false},
        {"not installed",
         [](MainWindowTest& t) { std::filesystem::remove_all(t.driveC + "/Program Files/korrindemo"); }, true},
        {"a file in the folder's place",
         [](MainWindowTest& t) {
             std::filesystem::remove_all(t.driveC + "/Program Files/korrindemo");
             // A file sitting in the folder's place does not count as installed; only a folder
             // stops the installer.
             WriteFile(t.driveC + "/Program Files/korrindemo", std::string("x"));
         },
         true},
        {"no drive C at all", [](MainWindowTest& t) { std::filesystem::remove_all(t.driveC); }, true},
    };
    // Written once for all cases; the setup folder itself comes from SetUp.
    WriteProgram(appDir + "/setup/setup", kProgram);
    for (const FirstRunCase& c : cases) {
        // Each case is launched twice, to show that a start at the first launch does not change
        // the outcome of the second.
        for (int launch = 1; launch <= 2; ++launch) {
            SCOPED_TRACE(std::string(c.name) + ", launch " + std::to_string(launch));
            // Drive C is rebuilt before every launch, so one case's arrange never affects the
            // next.
            std::filesystem::remove_all(driveC);
            MakeDir(driveC + "/Program Files/korrindemo");
            c.arrange(*this);

            Start();
            if (c.setupStarts) {
                // Exactly one start is expected; a second would mean setup was launched twice.
                ASSERT_EQ(tk->ProgramStarts().size(), 1u);
                const vb::ProgramStart& start = tk->ProgramStarts()[0];
                EXPECT_EQ(start.CommandLine, "setup");
                EXPECT_EQ(start.WindowState, vb::vbNormalFocus);
                // setup is started with the setup folder current and is resolved to its full path
                // there.
                EXPECT_EQ(start.CurrentDirectory, appDir + "/setup");
                EXPECT_EQ(start.Program, appDir + "/setup/setup");
                EXPECT_THAT(start.Arguments, IsEmpty());
            } else {
                EXPECT_THAT(tk->ProgramStarts(), IsEmpty());
            }
            // The installer check shows no message whether or not setup starts.
            EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
            EXPECT_EQ(vbtest::CurrentDir(), appDir) << "AppDir is current at the end of the load";
        }
    }
}

TEST_F(MainWindowTest, AMissingInstallerOrFolderIsPassedOverSilently)
{
    // Without the programs folder, each block below reaches the installer step.
    std::filesystem::remove_all(driveC + "/Program Files/korrindemo");
    {
        // The fixture's setup folder exists but holds no program.
        SCOPED_TRACE("the setup folder holds no program");
        Main& main = Start();
        EXPECT_THAT(tk->ProgramStarts(), IsEmpty());
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        // DSStatus of 1 shows that the load got past the installer step to the sound service's
        // start.
        EXPECT_EQ(main.DSStatus, 1) << "the steps after it still ran";
        EXPECT_EQ(vbtest::CurrentDir(), appDir);
    }
    // From here on there is no setup folder at all.
    std::filesystem::remove_all(appDir + "/setup");
    {
        SCOPED_TRACE("no setup folder, started outside the package: a setup planted there never runs");
        vbtest::TempDir elsewhere;
        WriteProgram(elsewhere / "setup", kProgram);
        // Makes a folder outside the package current, holding a program named setup.
        std::filesystem::current_path(elsewhere.path());
        Main& main = Start();
        EXPECT_THAT(tk->ProgramStarts(), IsEmpty());
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        EXPECT_EQ(main.DSStatus, 1) << "the steps after it still ran";
        EXPECT_EQ(vbtest::CurrentDir(), appDir);
        // Ends this run before the next block starts its own.
        tk.reset();
    }
    {
        SCOPED_TRACE("no setup folder, started in the package: the start is tried where the current directory was");
        WriteProgram(appDir + "/setup", kProgram);
        // With appDir current, the bare command "setup" names the plain file written just above.
        std::filesystem::current_path(appDir);
        Start();
        ASSERT_EQ(tk->ProgramStarts().size(), 1u);
        EXPECT_EQ(tk->ProgramStarts()[0].CurrentDirectory, appDir);
        EXPECT_EQ(tk->ProgramStarts()[0].Program, appDir + "/setup");
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        tk.reset();
    }
}

// ------------------------------------------------------------ the sound service

struct SoundStartCase {
    // refused names the backend operation made to fail, if any. status is the expected DSStatus: 1
    // when the service starts, -1 when no device is created, -2 when a later step fails.
    const char* name;
    std::optional<ds::Op> refused;
    int16_t status;
};

TEST_F(MainWindowTest, TheSoundServiceStartsOnTheWindowAndAFailureIsShownOverIt)
{
    // With demo4 present Demo3 moves to 184, so the handler can tell whether the button layout had
    // already run when the message came.
    MakeDir(appDir + "/demo4");
    const SoundStartCase cases[] = {
        {"a working device", std::nullopt, 1},
        {"no device", ds::Op::DirectSoundCreate, -1},
        {"priority level refused", ds::Op::SetCooperativeLevel, -2},
        {"no primary buffer", ds::Op::CreateSoundBuffer, -2},
        {"no listener", ds::Op::QueryListener, -2},
    };
    for (const SoundStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend per case, so neither the refusal nor the call log carries over from the
        // case before.
        sound = std::make_shared<ds::RecordingBackend>();
        ds::InstallBackend(sound);
        if (c.refused)
            sound->Refuse(*c.refused, ds::DSERR_GENERIC);
        // Makes root current, so a current directory still equal to root at the message shows that
        // AppDir had not yet been made current.
        std::filesystem::current_path(root.path());
        vb::HeadlessToolkit& run = NewRun();
        // What stood when the message came.
        bool visible = false;
        bool buttonsPlaced = false;
        std::string current;
        run.OnMessageBox([&](const vb::HeadlessToolkit::MessageBoxRecord&) {
            Main& m = vb::LoadedForm<Main>();
            visible = m.Visible;
            // True only once the layout for the optional folders has run.
            buttonsPlaced = m.cmdDemo4.Visible && m.cmdDemo3.Top == 184;
            current = vbtest::CurrentDir();
        });
        Main& main = run.Start<Main>();

        EXPECT_EQ(main.DSStatus, c.status);
        ASSERT_FALSE(sound->CallTexts().empty());
        // DirectSoundCreate on the default device is always the first call, whatever fails later.
        EXPECT_EQ(sound->CallTexts()[0], "DirectSoundCreate(default)");
        if (c.status != -1) {
            ASSERT_GE(sound->CallTexts().size(), 2u);
            // The cooperative level is set with Main's own window handle, so the service can start
            // only once the window exists.
            EXPECT_EQ(sound->CallTexts()[1], "SetCooperativeLevel(" + std::to_string(main.hWnd()) + ", PRIORITY)");
        }
        if (c.status == 1) {
            EXPECT_THAT(run.MessageBoxes(), IsEmpty());
        } else {
            ASSERT_EQ(run.MessageBoxes().size(), 1u);
            EXPECT_EQ(run.MessageBoxes()[0].Text, kNoSound);
            EXPECT_EQ(run.MessageBoxes()[0].Title, "korrindemo");
            EXPECT_TRUE(visible) << "shown over the visible main window";
            EXPECT_TRUE(buttonsPlaced) << "after the demo buttons";
            EXPECT_EQ(current, root.path()) << "before AppDir becomes current";
        }
        EXPECT_EQ(vbtest::CurrentDir(), appDir) << "the load goes on after the message";
        EXPECT_TRUE(main.Visible);
    }
}

TEST_F(MainWindowTest, WithoutTheSoundServiceDemo3OnlyShowsItsMessage)
{
    // A different error code from the one used elsewhere, which still gives DSStatus -1.
    sound->Refuse(ds::Op::DirectSoundCreate, ds::DSERR_NODRIVER);
    Main& main = Start();
    ASSERT_EQ(main.DSStatus, -1);
    // No modal handler is queued: a window opening would be a script error.
    EXPECT_TRUE(tk->Click(main.cmdDemo3));
    // A second click shows the same message again; nothing is remembered between clicks.
    EXPECT_TRUE(tk->Click(main.cmdDemo3));
    EXPECT_THAT(MessageTexts(), ElementsAre(kNoSound, kNoDemo3, kNoDemo3));
    EXPECT_EQ(tk->MessageBoxes().back().Title, "korrindemo");
    EXPECT_TRUE(main.Visible);
    // No modal window is open after the messages.
    EXPECT_EQ(vb::TopModalForm(), nullptr);

    // The other demos work without the sound service.
    OnNextWindow([&](vb::Form& demo) {
        EXPECT_EQ(demo.Name(), "Demo1");
        tk->Click(dynamic_cast<Demo1&>(demo).cmdMain);
    });
    EXPECT_TRUE(tk->Click(main.cmdDemo1));
    // Zero pending handlers shows that the Demo1 window really opened and used the handler.
    EXPECT_EQ(tk->PendingModalHandlers(), 0u);
}

// calls is the backend log expected after leaving, with the load's calls cleared first. deviceLeft
// says whether gDirectSound is still set once the program has ended.
struct LeavingCase {
    const char* name;
    std::optional<ds::Op> refused;
    bool closeBox;
    std::vector<std::string> calls;
    bool deviceLeft;
};

TEST_F(MainWindowTest, LeavingReleasesTheSoundServiceOnlyWhenItStarted)
{
    // Release order: the primary buffer is stopped, then released, then the device.
    const std::vector<std::string> release = {"Stop(Primary)", "Release(Primary)", "Release(DirectSound)"};
    const LeavingCase cases[] = {
        {"started, Exit", std::nullopt, false, release, false},
        {"started, close box", std::nullopt, true, release, false},
        {"no device, Exit", ds::Op::DirectSoundCreate, false, {}, false},
        {"half started, Exit", ds::Op::QueryListener, false, {}, true},
        {"half started, close box", ds::Op::SetCooperativeLevel, true, {}, true},
    };
    for (const LeavingCase& c : cases) {
        SCOPED_TRACE(c.name);
        sound = std::make_shared<ds::RecordingBackend>();
        ds::InstallBackend(sound);
        if (c.refused)
            sound->Refuse(*c.refused, ds::DSERR_GENERIC);
        Main& main = Start();
        // Counts the load's messages, kNoSound for the failing cases, so that leaving can be shown
        // to add none.
        const size_t messages = tk->MessageBoxes().size();
        // Clears the load's calls so only the calls made while leaving are compared.
        sound->ClearCalls();

        if (c.closeBox)
            EXPECT_TRUE(tk->CloseBox(main));
        else
            EXPECT_TRUE(tk->Click(main.cmdExit));
        EXPECT_TRUE(tk->Ended());
        EXPECT_FALSE(main.IsLoaded());
        EXPECT_EQ(sound->CallTexts(), c.calls);
        EXPECT_EQ(tk->MessageBoxes().size(), messages) << "leaving shows nothing";
        EXPECT_EQ(gDirectSound != nullptr, c.deviceLeft) << "a half-started service is left to the process's end";
    }
}

// ------------------------------------------------------------ DirectX installation

void Resize(const std::string& path, int64_t size)
{
    // truncate shrinks the file or pads it with zero bytes up to size.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// The applet replaced by a link to `target`, written with `text` unless empty.
void LinkApplet(MainWindowTest& t, const std::string& target, const std::string& text)
{
    // An empty text means the target is not written, for a target that already exists, such as a
    // file under /proc.
    if (!text.empty())
        WriteFile(target, text);
    const std::string applet = t.appDir + "/directx/directx.cpl";
    // The regular applet is removed first, because create_symlink fails if its path is taken.
    std::filesystem::remove(applet);
    std::filesystem::create_symlink(target, applet);
}

void MakeFifo(const std::string& path)
{
    std::filesystem::remove(path);
    // Creates the FIFO with read and write for the owner only; any earlier entry is removed first.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

struct InstallCase {
    const char* name;
    std::function<void(MainWindowTest&)> arrange;
    std::optional<std::string> copyAfter;  // the system folder's directx.cpl afterwards
    // Whether dxsetup is expected to be started after the click.
    bool dxsetupStarts;
};

TEST_F(MainWindowTest, TheInstallButtonCopiesTheAppletOnlyWhenMissingOrEmptyThenStartsTheInstaller)
{
    // The copy's destination, under windir's system folder.
    const std::string dst = windir + "/system/directx.cpl";
    // The copy happens only when the destination is missing or empty: a one-byte file "o" stays as
    // it is. With no source or no system folder nothing is copied and dxsetup still starts; with
    // no dxsetup the applet is still copied.
    const InstallCase cases[] = {
        {"missing applet", [](MainWindowTest&) {}, "applet", true},
        {"empty applet", [&](MainWindowTest&) { WriteFile(dst, std::string()); }, "applet", true},
        {"one byte", [&](MainWindowTest&) { WriteFile(dst, std::string("o")); }, "o", true},
        {"a bigger old one", [&](MainWindowTest&) { WriteFile(dst, std::string("old applet")); }, "old applet",
         true},
        {"no source applet", [](MainWindowTest& t) { std::filesystem::remove(t.appDir + "/directx/directx.cpl"); },
         std::nullopt, true},
        {"no system folder", [](MainWindowTest& t) { std::filesystem::remove_all(t.windir + "/system"); },
         std::nullopt, true},
        {"no installer program",
         [](MainWindowTest& t) { std::filesystem::remove(t.appDir + "/directx/dxsetup"); }, "applet", false},
        {"no directx folder", [](MainWindowTest& t) { std::filesystem::remove_all(t.appDir + "/directx"); },
         std::nullopt, false},
        // Sources that are not the package's applet are not copied, and the
        // installer still starts.
        {"an applet of 16 MiB, the most", [](MainWindowTest& t) { Resize(t.appDir + "/directx/directx.cpl", 16 << 20); },
         std::string("applet") + std::string((16 << 20) - 6, '\0'), true},
        {"an applet of 16 MiB and a byte",
         [](MainWindowTest& t) { Resize(t.appDir + "/directx/directx.cpl", (16 << 20) + 1); }, std::nullopt, true},
        {"a link to a file outside the package",
         [](MainWindowTest& t) { LinkApplet(t, t.windir + "/outside.cpl", "outside"); }, std::nullopt, true},
        {"a link to the kernel's page map", [](MainWindowTest& t) { LinkApplet(t, "/proc/self/pagemap", ""); },
         std::nullopt, true},
        {"a link to another file of the package",
         [](MainWindowTest& t) { LinkApplet(t, t.appDir + "/setup/applet.cpl", "packaged"); }, "packaged", true},
        {"a FIFO", [](MainWindowTest& t) { MakeFifo(t.appDir + "/directx/directx.cpl"); }, std::nullopt, true},
    };
    for (const InstallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the Windows folder and the package's six-byte applet and dxsetup, so
        // every case starts from the same state.
        std::filesystem::remove_all(windir);
        MakeDir(windir + "/system");
        MakeDir(appDir + "/directx");
        std::filesystem::remove(appDir + "/directx/directx.cpl");  // a link or FIFO of the case before
        WriteFile(appDir + "/directx/directx.cpl", std::string("applet"));
        WriteProgram(appDir + "/directx/dxsetup", kProgram);
        c.arrange(*this);

        // A fresh start for each case; the click runs the copy and then the installer.
        Main& main = Start();
        EXPECT_TRUE(tk->Click(main.cmdInstall));

        if (c.copyAfter) {
            ASSERT_TRUE(std::filesystem::exists(dst));
            const std::string copy = vbtest::ReadText(dst);
            // Compared whole, shown in part: the largest is 16 MiB.
            EXPECT_TRUE(copy == *c.copyAfter) << copy.size() << " bytes: " << copy.substr(0, 20);
        } else {
            EXPECT_FALSE(std::filesystem::exists(dst));
        }
        if (c.dxsetupStarts) {
            ASSERT_EQ(tk->ProgramStarts().size(), 1u);
            EXPECT_EQ(tk->ProgramStarts()[0].CommandLine, "dxsetup");
            EXPECT_EQ(tk->ProgramStarts()[0].WindowState, vb::vbNormalFocus);
            // dxsetup is started with the directx folder current.
            EXPECT_EQ(tk->ProgramStarts()[0].CurrentDirectory, appDir + "/directx");
        } else {
            EXPECT_THAT(tk->ProgramStarts(), IsEmpty());
        }
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        // After the installer starts, AppDir is current again.
        EXPECT_EQ(vbtest::CurrentDir(), appDir);
        EXPECT_TRUE(main.Visible);
    }
}

TEST_F(MainWindowTest, WithoutWindirTheAppletGoesToTheSystemFolderOfTheCurrentDrive)
{
    // Removes windir for this test only; the guard restores the fixture's value when it leaves
    // scope.
    vbtest::EnvGuard noWindir("windir", std::nullopt);
    // The fixture does not write the applet or dxsetup, so this test writes both itself.
    WriteFile(appDir + "/directx/directx.cpl", std::string("applet"));
    WriteProgram(appDir + "/directx/dxsetup", kProgram);
    Main& main = Start();
    {
        SCOPED_TRACE("no system folder on drive C: passed over");
        EXPECT_TRUE(tk->Click(main.cmdInstall));
        // With no C:\system the copy is skipped silently, but dxsetup still starts.
        EXPECT_EQ(tk->ProgramStarts().size(), 1u);
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    }
    {
        SCOPED_TRACE("\"\\system\\directx.cpl\" on drive C");
        MakeDir(driveC + "/system");
        // The same window is clicked again after the folder exists, which shows the destination is
        // looked up at each click and not fixed at load.
        EXPECT_TRUE(tk->Click(main.cmdInstall));
        EXPECT_EQ(vbtest::ReadText(driveC + "/system/directx.cpl"), "applet");
        EXPECT_EQ(tk->ProgramStarts().size(), 2u);
    }
}

TEST_F(MainWindowTest, AccessKeysPressTheButtons)
{
    WriteProgram(appDir + "/directx/dxsetup", kProgram);
    Main& main = Start();
    // The access keys come from the '&' in the captions: 'i' is Install, '2' is Demo2 and 'E' is
    // Exit, in either case.
    EXPECT_TRUE(tk->PressAccessKey(main, 'i'));
    ASSERT_EQ(tk->ProgramStarts().size(), 1u);
    EXPECT_EQ(tk->ProgramStarts()[0].CommandLine, "dxsetup");

    bool opened = false;
    // The handler returns through cmdMain so the key press comes back before the next one.
    OnNextWindow([&](vb::Form& demo) {
        opened = demo.Name() == "Demo2";
        tk->Click(dynamic_cast<Demo2&>(demo).cmdMain);
    });
    EXPECT_TRUE(tk->PressAccessKey(main, '2'));
    EXPECT_TRUE(opened);

    EXPECT_TRUE(tk->PressAccessKey(main, 'E'));
    EXPECT_TRUE(tk->Ended());
}

// ------------------------------------------------------------ the demo windows

struct DemoWindowCase {
    // border is compared with BorderStyle, and centring is checked only when centred is true.
    // mainStyle and exitStyle are the expected Style of the window's cmdMain and cmdExit.
    const char* name;
    vb::CommandButton Main::*button;
    int width, height;
    int border;
    bool centred;
    double fontSize;
    bool fontBold;
    int mainStyle, exitStyle;
};

const DemoWindowCase kDemoWindows[] = {
    {"Demo1", &Main::cmdDemo1, 566, 427, vb::vbFixedSingle, true, 12, true, vb::vbButtonStandard,
     vb::vbButtonStandard},
    {"Demo2", &Main::cmdDemo2, 564, 425, vb::vbSizable, false, 8.25, false, vb::vbButtonStandard,
     vb::vbButtonGraphical},
    {"Demo3", &Main::cmdDemo3, 566, 427, vb::vbFixedSingle, true, 12, true, vb::vbButtonStandard,
     vb::vbButtonGraphical},
    {"Demo4", &Main::cmdDemo4, 566, 427, vb::vbFixedSingle, false, 12, true, vb::vbButtonStandard,
     vb::vbButtonGraphical},
    {"Demo5", &Main::cmdDemo5, 566, 427, vb::vbFixedSingle, false, 12, true, vb::vbButtonStandard,
     vb::vbButtonStandard},
};

vb::CommandButton& Button(vb::Form& form, const char* name)
{
    // Looks the control up by name and checks that it is a button; both a missing control and one
    // of another kind give null.
    auto* button = dynamic_cast<vb::CommandButton*>(form.FindControl(name));
    // Throws, naming the window, instead of returning a null reference.
    if (!button)
        throw std::logic_error(std::string("no button ") + name + " on " + form.Name());
    return *button;
}

TEST_F(MainWindowTest, EachDemoWindowHasItsSizeBorderFontAndItsMainAndExitButtons)
{
    // Both optional folders are made so that cmdDemo4 and cmdDemo5 can be clicked.
    MakeDir(appDir + "/demo4");
    MakeDir(appDir + "/demo5");
    Main& main = Start();
    for (const DemoWindowCase& c : kDemoWindows) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        // The checks run while the demo window is shown modally; pressing 'M' at the end returns
        // to Main.
        OnNextWindow([&](vb::Form& demo) {
            seen = true;
            EXPECT_EQ(demo.Name(), c.name);
            EXPECT_EQ(demo.Caption, "Korrin Vireo Demo");
            EXPECT_EQ(demo.ClientWidth, c.width);
            EXPECT_EQ(demo.ClientHeight, c.height);
            EXPECT_EQ(demo.BorderStyle, c.border);
            EXPECT_FALSE(demo.MaxButton);
            EXPECT_FALSE(demo.ShowInTaskbar);
            // Demo2, Demo4 and Demo5 have centred set to false, so their start-up position is not
            // checked.
            if (c.centred) {
                EXPECT_EQ(demo.StartUpPosition, vb::vbStartUpScreen);
            }
            EXPECT_TRUE(demo.Icon.get().IsEmpty()) << "the program's icon";
            EXPECT_EQ(demo.FontName, "MS Sans Serif");
            EXPECT_DOUBLE_EQ(demo.FontSize, c.fontSize);
            EXPECT_EQ(demo.FontBold, c.fontBold);

            vb::CommandButton& cmdMain = Button(demo, "cmdMain");
            vb::CommandButton& cmdExit = Button(demo, "cmdExit");
            EXPECT_EQ(cmdMain.Left, 8);
            EXPECT_EQ(cmdExit.Left, 496);
            for (vb::CommandButton* b : {&cmdMain, &cmdExit}) {
                EXPECT_EQ(b->Top, 360);
                EXPECT_EQ(b->Width, 57);
                EXPECT_EQ(b->Height, 57);
                EXPECT_DOUBLE_EQ(b->FontSize, 12);
                EXPECT_TRUE(b->FontBold);
                EXPECT_EQ(b->MousePointer, vb::vbCustom);
            }
            EXPECT_EQ(cmdMain.Caption, "&Main");
            EXPECT_EQ(cmdMain.ToolTipText, "Go to Main Menu");
            EXPECT_EQ(cmdMain.Style, c.mainStyle);
            EXPECT_EQ(cmdExit.Caption, "&Exit");
            EXPECT_EQ(cmdExit.ToolTipText, "Exit application to Windows");
            EXPECT_EQ(cmdExit.Style, c.exitStyle);
            EXPECT_TRUE(tk->PressAccessKey(demo, 'M'));
        });
        // The click returns only after the handler has closed the window.
        EXPECT_TRUE(tk->Click(main.*c.button));
        EXPECT_TRUE(seen);
        // Going back with Main does not end the program.
        EXPECT_FALSE(tk->Ended());
    }
}

TEST_F(MainWindowTest, ADemoWindowTakesMainsPlaceAndAppDirIsCurrentAgainAfterIt)
{
    MakeDir(appDir + "/demo4");
    // The subfolder's name holds a blank; the handler makes it current before leaving.
    MakeDir(appDir + "/demo5/Orrin Rezezi Demo");
    Main& main = Start();
    for (const DemoWindowCase& c : kDemoWindows) {
        // Each demo is left once with its Main button and once with its close box.
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (closeBox ? ", close box" : ", &Main"));
            vb::Form* shown = nullptr;
            OnNextWindow([&](vb::Form& demo) {
                shown = &demo;
                // Runs while the demo is modal: Main is hidden and takes no input, and only the
                // two forms are loaded.
                EXPECT_FALSE(main.Visible) << "Main hides first";
                EXPECT_FALSE(main.TakesInput());
                EXPECT_EQ(vb::TopModalForm(), &demo);
                EXPECT_TRUE(demo.Visible);
                EXPECT_EQ(vb::Forms().size(), 2u);
                // As a game's window would: the current directory moves away.
                std::filesystem::current_path(appDir + "/demo5/Orrin Rezezi Demo");
                if (closeBox)
                    EXPECT_TRUE(tk->CloseBox(demo));
                else
                    EXPECT_TRUE(tk->Click(Button(demo, "cmdMain")));
                // The demo window is unloaded as soon as its way out is used.
                EXPECT_FALSE(demo.IsLoaded());
                EXPECT_FALSE(main.Visible) << "not before the window has closed";
            });
            // The return of this click is where Main shows again and AppDir becomes current again.
            EXPECT_TRUE(tk->Click(main.*c.button));
            EXPECT_NE(shown, nullptr);
            EXPECT_TRUE(main.Visible);
            EXPECT_TRUE(main.TakesInput());
            // AppDir is current even though the handler had moved into the demo5 subfolder.
            EXPECT_EQ(vbtest::CurrentDir(), appDir);
            EXPECT_EQ(vb::Forms(), std::vector<vb::Form*>{&main}) << "the demo window is gone";
            EXPECT_EQ(vb::TopModalForm(), nullptr);
        }
    }
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    // Moving between windows never releases the sound device.
    EXPECT_THAT(sound->CallTexts(), ::testing::Not(::testing::Contains("Release(DirectSound)")));
}

TEST_F(MainWindowTest, ExitInADemoWindowEndsTheProgramWithoutMainComingBack)
{
    MakeDir(appDir + "/demo4");
    MakeDir(appDir + "/demo5");
    for (const DemoWindowCase& c : kDemoWindows) {
        SCOPED_TRACE(c.name);
        // Each case starts its own run, because Exit ends the program.
        Main& main = Start();
        bool closed = false;
        OnNextWindow([&](vb::Form& demo) {
            sound->ClearCalls();  // Demo3's load sets up the sound device
            // Makes another folder current, so that a resumed navigation, which would make AppDir
            // current, can be detected.
            std::filesystem::current_path(appDir + "/Demo2");
            EXPECT_TRUE(tk->Click(Button(demo, "cmdExit")));
            // Recorded inside the handler, while the toolkit is still running.
            closed = !demo.IsLoaded();
        });
        EXPECT_TRUE(tk->Click(main.*c.button));
        EXPECT_TRUE(closed);
        EXPECT_TRUE(tk->Ended());
        // Main was unloaded as well, although it was hidden when Exit was pressed.
        EXPECT_FALSE(main.IsLoaded());
        EXPECT_EQ(vbtest::CurrentDir(), appDir + "/Demo2") << "the navigation never resumed";
        EXPECT_THAT(sound->CallTexts(), ElementsAre("Stop(Primary)", "Release(Primary)", "Release(DirectSound)"))
            << "Main's unload released the sound service";
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    }
}

// ends says whether the failure during the return to Main ends the program.
struct ResumeFaultCase {
    const char* name;
    vb::CommandButton Main::*button;
    bool ends;
};

TEST_F(MainWindowTest, OnlyDemo5sNavigationLetsAFailureEndTheProgram)
{
    MakeDir(appDir + "/demo4");
    MakeDir(appDir + "/demo5");
    const ResumeFaultCase cases[] = {
        {"Demo1", &Main::cmdDemo1, false}, {"Demo2", &Main::cmdDemo2, false}, {"Demo3", &Main::cmdDemo3, false},
        {"Demo4", &Main::cmdDemo4, false}, {"Demo5", &Main::cmdDemo5, true},
    };
    for (const ResumeFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Main& main = Start();
        OnNextWindow([&](vb::Form& demo) {
            // AppDir cannot be made current once the window has closed.
            tk->FailNext(vb::Service::ChDir, vb::err::PathNotFound);
            tk->Click(Button(demo, "cmdMain"));
        });
        EXPECT_TRUE(tk->Click(main.*c.button));
        if (c.ends) {
            EXPECT_TRUE(tk->Ended());
            // Demo5 shows run-time error 76 and the program ends.
            EXPECT_THAT(MessageTexts(), ElementsAre("Run-time error '76':\r\n\r\nPath not found"));
        } else {
            EXPECT_FALSE(tk->Ended());
            EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
            EXPECT_TRUE(main.Visible) << "the step after the failed one still ran";
        }
    }
}

}  // namespace
