// The outside-program windows Demo4 and Demo5 on the headless toolkit, opened
// from the main window of a package folder that each test makes with
// stand-in programs: the layout, titles and pictures, the default button,
// the program starts with their command lines, window states and current
// directories in order, missing programs and folders, and the way back.
#include "demo4.h"
#include "demo5.h"
#include "main_form.h"

#include "launcher_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using launchertest::ExpectTextControls;

// Line break used inside the expected multi-line captions, as in "Demo4" + cr + "3D Listening".
const std::string cr = "\r";
// Every program written here runs this shell script, which exits 0 at once; the tests look only at
// the recorded starts.
const std::string kScript = "#!/bin/sh\nexit 0\n";

// A program start as "command line|state|current directory".
std::string StartText(const vb::ProgramStart& start)
{
    // For example, a game start from orrinDir becomes "rvdemo|1|" followed by orrinDir, so one
    // string comparison checks all three fields and a failure shows all three.
    return start.CommandLine + "|" + std::to_string(start.WindowState) + "|" + start.CurrentDirectory;
}

// Uses root, appDir, tk, Start and Visit from LauncherWindowTest, and adds the demo folders and a
// PATH change for each test.
class OutsideProgramTest : public launchertest::LauncherWindowTest {
public:
    // bin lies under root, beside the package folder, so any program there is reachable only
    // through the PATH search.
    OutsideProgramTest() : bin(root / "bin") {}

    // The package as it ships: "demo4" with the listening demonstration,
    // "demo5" with the two game folders, their programs and registry files,
    // and a stand-in registry editor in each game's folder. Another one on
    // PATH is never started.
    void SetUp() override
    {
        // The base SetUp runs first, because appDir is read right after it.
        LauncherWindowTest::SetUp();
        demo4Dir = appDir + "/demo4";
        demo5Dir = appDir + "/demo5";
        // The space in this folder name checks that a current directory with spaces reaches each
        // recorded start whole.
        orrinDir = demo5Dir + "/Orrin Rezezi Demo";
        galeDir = demo5Dir + "/GALEDEMO";
        vbtest::WriteProgram(demo4Dir + "/daruzad", kScript);
        vbtest::WriteProgram(orrinDir + "/rvdemo", kScript);
        // Each game's folder holds a .reg file named after its program, which is the argument the
        // import is given.
        vbtest::WriteFile(orrinDir + "/rvdemo.reg", std::string("REGEDIT4\r\n"));
        vbtest::WriteProgram(galeDir + "/rvm", kScript);
        vbtest::WriteFile(galeDir + "/rvm.reg", std::string("REGEDIT4\r\n"));
        // A registry editor in each game's folder; the import's Program is expected to be this
        // one.
        vbtest::WriteProgram(orrinDir + "/regedit", kScript);
        vbtest::WriteProgram(galeDir + "/regedit", kScript);
        // The next line puts this copy first on PATH, yet the expected starts never name it, even
        // when demo5 is removed.
        vbtest::WriteProgram(bin + "/regedit", kScript);
        const char* path = std::getenv("PATH");
        // Puts bin in front of PATH, or in front of "/usr/bin:/bin" when PATH is unset; the guard
        // is dropped again in TearDown.
        pathVariable.emplace("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
    }

    void TearDown() override
    {
        // The base TearDown runs before the PATH change is reset.
        LauncherWindowTest::TearDown();
        pathVariable.reset();
    }

    // The toolkit's recorded starts in order, as StartText strings, so a whole sequence can be
    // compared at once.
    std::vector<std::string> Starts() const
    {
        std::vector<std::string> texts;
        for (const vb::ProgramStart& start : tk->ProgramStarts())
            texts.push_back(StartText(start));
        return texts;
    }

    std::string bin;
    std::string demo4Dir;
    std::string demo5Dir;
    std::string orrinDir;
    std::string galeDir;
    // Optional, so the guard can be made in SetUp once bin is known and released in TearDown.
    std::optional<vbtest::EnvGuard> pathVariable;
};

// ------------------------------------------------------------ Demo4

TEST_F(OutsideProgramTest, Demo4HasItsTitlePictureButtonAndLabelsInTabOrder)
{
    // Visit opens the window through Main's button and runs the lambda on it; it returns false
    // when the window does not open, as in the missing-folder test below.
    EXPECT_TRUE(Visit<Demo4>(Start(), &Main::cmdDemo4, [&](Demo4& demo) {
        // The last number of each entry is the tab index, so the list runs in tab order 0 to 4.
        ExpectTextControls(demo, {
            {"cmdMain", vb::Px(8, 360, 57, 57), 12, "&Main", "Go to Main Menu", vb::vbCustom, 0},
            {"Label1", vb::Px(75, 0, 417, 49), 9.75, "Demo4" + cr + "3D Listening" + cr + "Sounds in a 3D World", "",
             vb::vbDefault, 1},
            {"cmdPlay", vb::Px(19, 56, 529, 297), 12, "<Click to &Play Demo>", "", vb::vbCustom, 2},
            {"Label2", vb::Px(163, 360, 241, 25), 12, "Press ESCape to End Demo", "", vb::vbDefault, 3},
            {"cmdExit", vb::Px(496, 360, 57, 57), 12, "&Exit", "Exit application to Windows", vb::vbCustom, 4},
        });
        EXPECT_EQ(demo.Label1.Alignment, vb::vbCenter);
        EXPECT_EQ(demo.Label2.Alignment, vb::vbCenter);
        EXPECT_EQ(demo.cmdMain.Style, vb::vbButtonStandard);
        EXPECT_EQ(demo.cmdPlay.Style, vb::vbButtonGraphical);
        EXPECT_EQ(demo.cmdExit.Style, vb::vbButtonGraphical);
        // The picture, 642 x 482, is larger than the 529 x 297 button that shows it.
        EXPECT_EQ(demo.cmdPlay.Picture.get().Width(), 642);
        EXPECT_EQ(demo.cmdPlay.Picture.get().Height(), 482);
        // cmdPlay is the only default button, which is why Enter in the next test starts the demo.
        EXPECT_TRUE(demo.cmdPlay.Default);
        EXPECT_FALSE(demo.cmdMain.Default);
        EXPECT_FALSE(demo.cmdExit.Default);
        // Opening Demo4 makes its own folder current; the starts below record this folder.
        EXPECT_EQ(vbtest::CurrentDir(), demo4Dir);
    }));
}

TEST_F(OutsideProgramTest, Demo4StartsTheListeningDemoOnEnterClickOrAccessKeyFromItsFolder)
{
    // One case for each way of pressing the play button; press returns the toolkit's result, which
    // is expected to be true.
    struct Case {
        const char* name;
        std::function<bool(vb::HeadlessToolkit&, Demo4&)> press;
    };
    const Case cases[] = {
        {"Enter", [](vb::HeadlessToolkit& tk, Demo4& demo) { return tk.PressEnter(demo); }},
        {"a click", [](vb::HeadlessToolkit& tk, Demo4& demo) { return tk.Click(demo.cmdPlay); }},
        {"Alt+P", [](vb::HeadlessToolkit& tk, Demo4& demo) { return tk.PressAccessKey(demo, 'p'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start runs again for every case, and each case expects exactly two starts, so nothing
        // recorded in an earlier case may remain.
        Main& main = Start();
        EXPECT_TRUE(Visit<Demo4>(main, &Main::cmdDemo4, [&](Demo4& demo) {
            EXPECT_TRUE(c.press(*tk, demo));
            // Nothing prevents a second start.
            EXPECT_TRUE(c.press(*tk, demo));
            // The window still takes input right after the starts, so the press returns without
            // waiting for daruzad to end.
            EXPECT_TRUE(demo.TakesInput()) << "the launcher does not wait";
        }));
        // Each press gives the bare name "daruzad", state 1, with demo4Dir current.
        EXPECT_THAT(Starts(), ElementsAre("daruzad|1|" + demo4Dir, "daruzad|1|" + demo4Dir));
        // The bare name resolves to the copy in demo4Dir, and it is started with no arguments.
        EXPECT_EQ(tk->ProgramStarts()[0].Program, demo4Dir + "/daruzad");
        EXPECT_THAT(tk->ProgramStarts()[0].Arguments, IsEmpty());
        // Back in Main, appDir is current again.
        EXPECT_EQ(vbtest::CurrentDir(), appDir);
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    }
}

TEST_F(OutsideProgramTest, AMissingListeningDemoIsPassedOverSilently)
{
    // Only the program is removed; the folder stays, so Demo4 still opens and Enter still reaches
    // cmdPlay.
    std::filesystem::remove(demo4Dir + "/daruzad");
    EXPECT_TRUE(Visit<Demo4>(Start(), &Main::cmdDemo4, [&](Demo4& demo) {
        // The press still reports true; no start, message box or end of the program follows it.
        EXPECT_TRUE(tk->PressEnter(demo));
        EXPECT_TRUE(demo.TakesInput());
    }));
    EXPECT_THAT(tk->ProgramStarts(), IsEmpty());
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    EXPECT_FALSE(tk->Ended());
}

TEST_F(OutsideProgramTest, WhenDemo4GoesAfterMainLoadedItsWindowDoesNotOpenAndMainComesBack)
{
    Main& main = Start();
    // Main showed the button when it loaded; the folder is removed only after that.
    ASSERT_TRUE(main.cmdDemo4.Visible);
    std::filesystem::remove_all(demo4Dir);
    // The false result means the window did not open.
    EXPECT_FALSE(Visit<Demo4>(main, &Main::cmdDemo4, [](Demo4&) {}));
    EXPECT_TRUE(main.Visible);
    // Main is the only form left, so no part-loaded Demo4 stays behind.
    EXPECT_EQ(vb::Forms(), std::vector<vb::Form*>{&main});
    EXPECT_EQ(vbtest::CurrentDir(), appDir);
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    EXPECT_FALSE(tk->Ended());
}

// ------------------------------------------------------------ Demo5

TEST_F(OutsideProgramTest, Demo5HasItsTitleAndTwoPictureButtonsInTabOrder)
{
    EXPECT_TRUE(Visit<Demo5>(Start(), &Main::cmdDemo5, [&](Demo5& demo) {
        // Unlike in Demo4, Label1 comes after both the main and the exit buttons in tab order.
        ExpectTextControls(demo, {
            {"cmdMain", vb::Px(8, 360, 57, 57), 12, "&Main", "Go to Main Menu", vb::vbCustom, 0},
            {"cmdExit", vb::Px(496, 360, 57, 57), 12, "&Exit", "Exit application to Windows", vb::vbCustom, 1},
            {"Label1", vb::Px(75, 0, 417, 33), 9.75, "Demo5" + cr + "Games with Incredible 3D Audio", "",
             vb::vbDefault, 2},
            {"cmdPlay1", vb::Px(8, 104, 273, 225), 12, "Click to Play", "", vb::vbCustom, 3},
            {"cmdPlay2", vb::Px(288, 104, 273, 225), 12, "Click to Play", "", vb::vbCustom, 4},
        });
        EXPECT_EQ(demo.Label1.Alignment, vb::vbCenter);
        EXPECT_EQ(demo.cmdMain.Style, vb::vbButtonStandard);
        EXPECT_EQ(demo.cmdExit.Style, vb::vbButtonStandard);
        EXPECT_EQ(demo.cmdPlay1.Style, vb::vbButtonGraphical);
        EXPECT_EQ(demo.cmdPlay2.Style, vb::vbButtonGraphical);
        EXPECT_EQ(demo.cmdPlay1.Picture.get().Width(), 314);
        EXPECT_EQ(demo.cmdPlay1.Picture.get().Height(), 196);
        EXPECT_EQ(demo.cmdPlay2.Picture.get().Width(), 302);
        EXPECT_EQ(demo.cmdPlay2.Picture.get().Height(), 202);
        EXPECT_TRUE(demo.cmdMain.Picture.get().IsEmpty());
        // No command button in Demo5 is a default button, unlike cmdPlay in Demo4.
        for (vb::Control* control : demo.Controls()) {
            if (auto* button = dynamic_cast<vb::CommandButton*>(control)) {
                EXPECT_FALSE(button->Default) << button->Name();
            }
        }
        // Demo5 makes demo5Dir current when it opens; the missing-folder test starts from there.
        EXPECT_EQ(vbtest::CurrentDir(), demo5Dir);
    }));
}

TEST_F(OutsideProgramTest, EachGameStartsAfterItsSilentRegistryImportFromItsOwnFolder)
{
    struct Case {
        const char* name;
        // Pointer to member picking which of the two play buttons a case clicks.
        vb::CommandButton Demo5::*button;
        std::function<std::vector<std::string>(OutsideProgramTest&)> starts;
        std::function<std::string(OutsideProgramTest&)> folder;
        const char* game;
    };
    const Case cases[] = {
        {"the first game", &Demo5::cmdPlay1,
         [](OutsideProgramTest& t) {
             // The import comes first, with "/s" and the .reg file and state 2; the game follows
             // with state 1. Both run from the game's folder.
             return std::vector<std::string>{"regedit /s rvdemo.reg|2|" + t.orrinDir, "rvdemo|1|" + t.orrinDir};
         },
         [](OutsideProgramTest& t) { return t.orrinDir; }, "rvdemo"},
        {"the second game", &Demo5::cmdPlay2,
         [](OutsideProgramTest& t) {
             return std::vector<std::string>{"regedit /s rvm.reg|2|" + t.galeDir, "rvm|1|" + t.galeDir};
         },
         [](OutsideProgramTest& t) { return t.galeDir; }, "rvm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main& main = Start();
        EXPECT_TRUE(Visit<Demo5>(main, &Main::cmdDemo5, [&](Demo5& demo) {
            EXPECT_TRUE(tk->Click(demo.*c.button));
            EXPECT_EQ(Starts(), c.starts(*this));
            // ASSERT stops the case before the two index reads below, so they stay in range.
            ASSERT_EQ(tk->ProgramStarts().size(), 2u);
            const vb::ProgramStart& import = tk->ProgramStarts()[0];
            // The import resolves to the regedit in the game's folder, not the copy in bin that
            // comes first on PATH.
            EXPECT_EQ(import.Program, c.folder(*this) + "/regedit");
            // The arguments arrive split: "/s", then the .reg file name relative to the current
            // folder.
            EXPECT_THAT(import.Arguments, ElementsAre("/s", std::string(c.game) + ".reg"));
            EXPECT_EQ(tk->ProgramStarts()[1].Program, c.folder(*this) + "/" + c.game);
            // The click makes the game's folder current and leaves it current.
            EXPECT_EQ(vbtest::CurrentDir(), c.folder(*this)) << "the game's folder stays current";

            // Twice: the import and the game start again.
            EXPECT_TRUE(tk->Click(demo.*c.button));
            // After the second click the same pair repeats, giving four entries in all: import,
            // game, import, game.
            const std::vector<std::string> once = c.starts(*this);
            std::vector<std::string> twice = once;
            twice.insert(twice.end(), once.begin(), once.end());
            EXPECT_EQ(Starts(), twice);
        }));
        EXPECT_EQ(vbtest::CurrentDir(), appDir) << "Main makes AppDir current again";
        EXPECT_TRUE(main.Visible);
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    }
}

TEST_F(OutsideProgramTest, AMissingGameFolderLeavesBothStartsToTheFolderThatWasCurrent)
{
    // The stand-ins that would be found there; the second game's folder is
    // gone.
    std::filesystem::remove_all(galeDir);
    // With galeDir gone, rvm and regedit resolve to these copies from whichever folder is current.
    vbtest::WriteProgram(demo5Dir + "/rvm", kScript);
    vbtest::WriteProgram(demo5Dir + "/regedit", kScript);
    // Used on the third click: cmdPlay2 cannot enter galeDir, so rvm runs from orrinDir, which
    // cmdPlay1 left current.
    vbtest::WriteProgram(orrinDir + "/rvm", kScript);
    EXPECT_TRUE(Visit<Demo5>(Start(), &Main::cmdDemo5, [&](Demo5& demo) {
        // After the load: in "demo5".
        EXPECT_TRUE(tk->Click(demo.cmdPlay2));
        // After an earlier play: in that game's folder.
        EXPECT_TRUE(tk->Click(demo.cmdPlay1));
        EXPECT_TRUE(tk->Click(demo.cmdPlay2));
        // The failed change to galeDir leaves orrinDir current.
        EXPECT_EQ(vbtest::CurrentDir(), orrinDir);
    }));
    // Three pairs, each from the folder current at its click: demo5Dir, then orrinDir, then
    // orrinDir.
    EXPECT_THAT(Starts(), ElementsAre("regedit /s rvm.reg|2|" + demo5Dir, "rvm|1|" + demo5Dir,
                                      "regedit /s rvdemo.reg|2|" + orrinDir, "rvdemo|1|" + orrinDir,
                                      "regedit /s rvm.reg|2|" + orrinDir, "rvm|1|" + orrinDir));
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
}

TEST_F(OutsideProgramTest, AMissingGameOrRegistryEditorOnlyDropsThatStart)
{
    struct Case {
        const char* name;
        std::function<void(OutsideProgramTest&)> arrange;
        std::function<std::vector<std::string>(OutsideProgramTest&)> starts;
    };
    const Case cases[] = {
        {"no rvdemo", [](OutsideProgramTest& t) { std::filesystem::remove(t.orrinDir + "/rvdemo"); },
         [](OutsideProgramTest& t) { return std::vector<std::string>{"regedit /s rvdemo.reg|2|" + t.orrinDir}; }},
        {"no registry editor", [](OutsideProgramTest& t) { std::filesystem::remove(t.orrinDir + "/regedit"); },
         [](OutsideProgramTest& t) { return std::vector<std::string>{"rvdemo|1|" + t.orrinDir}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes one of the first game's two programs before Main starts.
        c.arrange(*this);
        EXPECT_TRUE(Visit<Demo5>(Start(), &Main::cmdDemo5, [&](Demo5& demo) {
            EXPECT_TRUE(tk->Click(demo.cmdPlay1));
            EXPECT_TRUE(demo.TakesInput());
        }));
        // Only the other start of the pair is recorded.
        EXPECT_EQ(Starts(), c.starts(*this));
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        EXPECT_FALSE(tk->Ended());
        // Both programs are written back, so each case differs from the full package in just its
        // own removal.
        vbtest::WriteProgram(orrinDir + "/rvdemo", kScript);
        vbtest::WriteProgram(orrinDir + "/regedit", kScript);
    }
}

TEST_F(OutsideProgramTest, WhenDemo5GoesAfterMainLoadedItsWindowStillOpensWhereAppDirWasCurrent)
{
    Main& main = Start();
    ASSERT_TRUE(main.cmdDemo5.Visible);
    // The whole demo5 folder goes after Main has loaded; unlike Demo4, the window still opens.
    std::filesystem::remove_all(demo5Dir);
    EXPECT_TRUE(Visit<Demo5>(main, &Main::cmdDemo5, [&](Demo5& demo) {
        EXPECT_EQ(demo.Label1.Caption, "Demo5" + cr + "Games with Incredible 3D Audio");
        // With demo5 gone, appDir stays current.
        EXPECT_EQ(vbtest::CurrentDir(), appDir);
        EXPECT_TRUE(tk->Click(demo.cmdPlay1));
    }));
    // Neither the registry editor on PATH nor anything else is started.
    EXPECT_THAT(Starts(), IsEmpty());
    EXPECT_TRUE(main.Visible);
    EXPECT_FALSE(tk->Ended());
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
}

TEST_F(OutsideProgramTest, ExitFromEitherWindowEndsTheProgram)
{
    {
        SCOPED_TRACE("Demo4");
        Main& main = Start();
        EXPECT_TRUE(Visit<Demo4>(main, &Main::cmdDemo4, [&](Demo4& demo) { EXPECT_TRUE(tk->Click(demo.cmdExit)); }));
        EXPECT_TRUE(tk->Ended());
        // Ending the program also unloads Main; the second block then calls Start again for a
        // fresh Main.
        EXPECT_FALSE(main.IsLoaded());
    }
    {
        SCOPED_TRACE("Demo5");
        Main& main = Start();
        EXPECT_TRUE(Visit<Demo5>(main, &Main::cmdDemo5, [&](Demo5& demo) { EXPECT_TRUE(tk->Click(demo.cmdExit)); }));
        EXPECT_TRUE(tk->Ended());
        EXPECT_FALSE(main.IsLoaded());
    }
}

}  // namespace
