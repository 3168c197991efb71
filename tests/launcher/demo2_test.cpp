// The chart menu and the three chart windows on the headless toolkit, opened
// from the main window of a package folder that each test makes (chart
// pictures of their own colours and sizes): the menu's layout and captions,
// each button's chart window with its picture, the current directory around
// them, a missing or unreadable chart, a missing "Demo2" folder, the same
// chart from the menu and from the comparison grid, and the ways out.
#include "chart_window.h"
#include "demo1.h"
#include "demo2.h"
#include "main_form.h"

#include "launcher_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using launchertest::Rgb;
using launchertest::SolidBitmap;
using launchertest::TopLeftColour;

// The captions break lines with a carriage return alone, so expected strings are built with this;
// a "\n" would make the caption comparisons fail.
const std::string cr = "\r";

// Each chart's picture: its own colour and a size of its own, one of them
// larger than the image control.
struct ChartPicture {
    const char* file;
    int width, height;
    Rgb colour;
};
// Later tests read these by index, so kCharts[0] to kCharts[2] belong to Form7, Form8 and Form9.
// The 540 by 415 entry matches the size an empty Form9 image keeps.
const ChartPicture kCharts[] = {
    {"chart1.bmp", 40, 30, 0xC01020},
    {"chart2.bmp", 540, 415, 0x10C020},
    {"chart3.bmp", 600, 450, 0x2010C0},
};

// Builds on LauncherWindowTest, which supplies appDir, tk, Start and Visit as used below.
class Demo2Test : public launchertest::LauncherWindowTest {
public:
    void SetUp() override
    {
        // The base runs first; demo2Dir is built from appDir.
        LauncherWindowTest::SetUp();
        demo2Dir = appDir + "/Demo2";
        // Every test starts with all three charts readable, and tests that need a missing or
        // broken chart change these files afterwards.
        for (const ChartPicture& chart : kCharts)
            vbtest::WriteFile(demo2Dir + "/" + chart.file, SolidBitmap(chart.width, chart.height, chart.colour));
    }

    // Starts the main window, opens the menu through cmdDemo2 and runs body on it. The result is
    // Visit's, which the test without a Demo2 folder shows to be false when the menu does not
    // open.
    bool Open(const std::function<void(Demo2&)>& body) { return Visit<Demo2>(Start(), &Main::cmdDemo2, body); }

    std::string demo2Dir;
};

// ------------------------------------------------------------ the menu

TEST_F(Demo2Test, TheMenuHasItsTitleChartButtonsFontsAndTabOrder)
{
    // Six rows, one per control, checked by ExpectTextControls; the last column counts 0 to 5 down
    // the rows, the tab order the test name refers to.
    const std::vector<launchertest::TextControlRow> rows = {
        {"Label1", vb::Px(74, 0, 417, 65), 9.75,
         "Demo2" + cr + "System Performance Measurement Charts" + cr + "Vireo with Ambiolux 3D  vs. Competitors" + cr +
             "Pentium II 266 MMX",
         "Pentium 266 MMX, RAM 64MB, L2 512K, 440LX, Trident 9570 4MB AGP", vb::vbDefault, 0},
        {"cmdChart1", vb::Px(82, 104, 400, 41), 9.75,
         "Chart Orlek's Zarn Performance Test Win95" + cr + "w/ ATI 3D Rage Pro AGP", "", vb::vbCustom, 1},
        {"cmdChart2", vb::Px(82, 192, 400, 41), 9.75,
         "Chart Orlek's Zarn Performance Test Win95" + cr + "w/ STB Velocity 128 AGP (Nvidia)", "", vb::vbCustom, 2},
        {"cmdChart3", vb::Px(82, 280, 400, 41), 9.75,
         "Chart Harrowgate' Orrin Rezezi: Grim Tides II" + cr + "w/ ATI 3D Rage Pro AGP", "", vb::vbCustom, 3},
        {"cmdMain", vb::Px(8, 360, 57, 57), 12, "&Main", "Go to Main Menu", vb::vbCustom, 4},
        {"cmdExit", vb::Px(496, 360, 57, 57), 12, "&Exit", "Exit application to Windows", vb::vbCustom, 5},
    };
    EXPECT_TRUE(Open([&](Demo2& demo) {
        launchertest::ExpectTextControls(demo, rows);
        EXPECT_EQ(demo.Label1.Alignment, vb::vbCenter);
        // Every button but cmdMain is graphical; the next check pins cmdMain as the one standard
        // button.
        for (vb::CommandButton* button : {&demo.cmdChart1, &demo.cmdChart2, &demo.cmdChart3, &demo.cmdExit})
            EXPECT_EQ(button->Style, vb::vbButtonGraphical) << button->Name();
        EXPECT_EQ(demo.cmdMain.Style, vb::vbButtonStandard);
        // Opening the menu makes the Demo2 folder the current directory.
        EXPECT_EQ(vbtest::CurrentDir(), demo2Dir);
    }));
}

// ------------------------------------------------------------ the chart windows

TEST_F(Demo2Test, EachChartButtonShowsItsChartModallyAndAClickOnThePictureReturns)
{
    // A pointer to member lets one loop click each button. closeBox picks the close box instead of
    // a click on the picture as the way out.
    struct Case {
        vb::CommandButton Demo2::*button;
        const char* window;
        const ChartPicture& picture;
        bool closeBox;
    };
    // Each chart is opened once and left by a picture click, then charts 1 and 3 again and left by
    // the close box. All five rounds run in one menu visit, so each round also shows the menu is
    // usable again.
    const Case cases[] = {
        {&Demo2::cmdChart1, "Form7", kCharts[0], false}, {&Demo2::cmdChart2, "Form8", kCharts[1], false},
        {&Demo2::cmdChart3, "Form9", kCharts[2], false}, {&Demo2::cmdChart1, "Form7", kCharts[0], true},
        {&Demo2::cmdChart3, "Form9", kCharts[2], true},
    };
    EXPECT_TRUE(Open([&](Demo2& demo) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.window) + (c.closeBox ? ", close box" : ", picture click"));
            bool shown = false;
            // The handler runs during the button click below, while the chart is modal, so it must
            // be registered before that click; shown proves it ran.
            tk->OnModal<ChartWindow>([&](ChartWindow& chart) {
                shown = true;
                EXPECT_EQ(chart.Name(), c.window);
                EXPECT_EQ(chart.PictureFile(), c.picture.file);
                EXPECT_EQ(chart.Caption, "Korrin Vireo Demo");
                // The client area is 564 by 425 for all three windows, whatever the picture's
                // size.
                EXPECT_EQ(chart.ClientWidth, 564);
                EXPECT_EQ(chart.ClientHeight, 425);
                EXPECT_EQ(chart.BorderStyle, vb::vbSizable);
                EXPECT_FALSE(chart.MaxButton);
                EXPECT_FALSE(chart.ShowInTaskbar);
                EXPECT_TRUE(chart.Icon.get().IsEmpty()) << "the program's icon";

                // The picture, unscaled from the image's top-left corner;
                // the image takes its size.
                EXPECT_EQ(chart.Image1.Left, 12);
                EXPECT_EQ(chart.Image1.Top, 8);
                // The image follows the picture: 40 by 30 for chart1, and 600 by 450 for chart3,
                // which is larger than the client area.
                EXPECT_EQ(chart.Image1.Width, c.picture.width);
                EXPECT_EQ(chart.Image1.Height, c.picture.height);
                EXPECT_EQ(TopLeftColour(chart.Image1.Picture), c.picture.colour);
                EXPECT_EQ(chart.Image1.ToolTipText, "Click to return to menu");
                EXPECT_EQ(chart.Image1.MousePointer, vb::vbCustom);

                // The menu stays beneath and takes no input.
                EXPECT_TRUE(demo.Visible);
                EXPECT_FALSE(demo.TakesInput());
                // A click on the menu beneath is refused while the chart is modal, and the chart
                // stays on top.
                EXPECT_FALSE(tk->Click(demo.cmdChart2));
                EXPECT_EQ(vb::TopModalForm(), &chart);
                if (c.closeBox)
                    EXPECT_TRUE(tk->CloseBox(chart));
                else
                    EXPECT_TRUE(tk->Click(chart.Image1));
                // Either way out unloads the chart rather than hiding it.
                EXPECT_FALSE(chart.IsLoaded());
            });
            ASSERT_TRUE(tk->Click(demo.*c.button));
            EXPECT_TRUE(shown);
            EXPECT_EQ(vb::TopModalForm(), &demo);
            EXPECT_TRUE(demo.TakesInput());
            // Only the main window and the menu remain.
            EXPECT_EQ(vb::Forms().size(), 2u) << "the chart window is gone";
            EXPECT_EQ(vbtest::CurrentDir(), demo2Dir) << "the chart buttons leave the folder as it is";
        }
    }));
    // None of the five rounds showed a message box.
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
}

TEST_F(Demo2Test, AMissingOrUnreadableChartGivesAnEmptyWindowWhoseClickStillCloses)
{
    struct Case {
        const char* name;
        std::function<void(Demo2Test&)> arrange;
    };
    const Case cases[] = {
        {"missing", [](Demo2Test& t) { std::filesystem::remove(t.demo2Dir + "/chart3.bmp"); }},
        {"not a bitmap", [](Demo2Test& t) { vbtest::WriteFile(t.demo2Dir + "/chart3.bmp", std::string("GIF89a")); }},
        {"empty", [](Demo2Test& t) { vbtest::WriteFile(t.demo2Dir + "/chart3.bmp", std::string()); }},
        {"a folder", [](Demo2Test& t) {
             std::filesystem::remove(t.demo2Dir + "/chart3.bmp");
             vbtest::MakeDir(t.demo2Dir + "/chart3.bmp");
         }},
    };
    // Each case opens the main window and menu afresh after its arrange step has changed
    // chart3.bmp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        EXPECT_TRUE(Open([&](Demo2& demo) {
            bool shown = false;
            tk->OnModal<Form9>([&](Form9& chart) {
                shown = true;
                EXPECT_TRUE(chart.Image1.Picture.get().IsEmpty());
                // 540 by 415 is the image's design size. With no picture loaded it keeps that size
                // instead of taking a picture's.
                EXPECT_EQ(chart.Image1.Width, 540) << "the empty image keeps its design size";
                EXPECT_EQ(chart.Image1.Height, 415);
                EXPECT_EQ(chart.Image1.ToolTipText, "Click to return to menu");
                EXPECT_TRUE(tk->Click(chart.Image1));
            });
            ASSERT_TRUE(tk->Click(demo.cmdChart3));
            EXPECT_TRUE(shown);
            EXPECT_TRUE(demo.TakesInput());
        }));
        // A bad chart raises no message box and does not end the program.
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        EXPECT_FALSE(tk->Ended());
        // This removes whatever arrange left, file or folder, so the next case starts with no
        // chart3.bmp.
        std::filesystem::remove_all(demo2Dir + "/chart3.bmp");
    }
}

TEST_F(Demo2Test, WithoutDemo2TheMenuDoesNotOpenAndMainComesBack)
{
    // The whole folder goes, charts included.
    std::filesystem::remove_all(demo2Dir);
    Main& main = Start();
    // Visit reports false because the menu never opened.
    EXPECT_FALSE(Visit<Demo2>(main, &Main::cmdDemo2, [](Demo2&) {}));
    EXPECT_TRUE(main.Visible);
    EXPECT_TRUE(main.TakesInput());
    // Main is the only loaded form, and the directory is still appDir, so the failed attempt
    // changed neither.
    EXPECT_EQ(vb::Forms(), std::vector<vb::Form*>{&main});
    EXPECT_EQ(vbtest::CurrentDir(), appDir);
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    EXPECT_FALSE(tk->Ended());
}

TEST_F(Demo2Test, TheFolderIsFoundWhateverItsCase)
{
    // Only the folder name's case differs. The menu still opens, and the current directory is the
    // renamed lowercase folder.
    std::filesystem::rename(demo2Dir, appDir + "/demo2");
    EXPECT_TRUE(Open([&](Demo2& demo) {
        EXPECT_EQ(vbtest::CurrentDir(), appDir + "/demo2");
        tk->OnModal<Form7>([&](Form7& chart) {
            EXPECT_EQ(TopLeftColour(chart.Image1.Picture), kCharts[0].colour);
            // Closing the chart lets the button click below return.
            tk->Click(chart.Image1);
        });
        ASSERT_TRUE(tk->Click(demo.cmdChart1));
    }));
}

TEST_F(Demo2Test, Chart1FromTheMenuAndFromTheGridShowsTheSamePicture)
{
    // Demo1 gets a one-pixel grey vireo0.bmp here, since SetUp fills only the Demo2 folder.
    const uint8_t grey[3] = {0x80, 0x80, 0x80};
    vbtest::WriteFile(appDir + "/Demo1/vireo0.bmp", korrin::EncodeBmp24(1, 1, grey));
    // A decoy: were the grid to open the chart from its own folder, it would
    // show this one.
    vbtest::WriteFile(appDir + "/Demo1/chart1.bmp", SolidBitmap(4, 4, 0x777777));
    Main& main = Start();
    std::vector<Rgb> seen;
    // Shared by both visits: it records the picture's top-left colour, then clicks the picture to
    // close the window.
    auto look = [&](ChartWindow& chart) {
        seen.push_back(TopLeftColour(chart.Image1.Picture));
        tk->Click(chart.Image1);
    };
    EXPECT_TRUE(Visit<Demo2>(main, &Main::cmdDemo2, [&](Demo2& demo) {
        tk->OnModal<ChartWindow>(look);
        ASSERT_TRUE(tk->Click(demo.cmdChart1));
    }));
    EXPECT_TRUE(Visit<Demo1>(main, &Main::cmdDemo1, [&](Demo1& demo) {
        tk->OnModal<ChartWindow>(look);
        ASSERT_TRUE(tk->Click(demo.cmdChart1));
    }));
    // Both colours are chart1's from Demo2 and neither is the 0x777777 decoy, so the grid loads
    // the chart from the Demo2 folder.
    EXPECT_THAT(seen, ElementsAre(kCharts[0].colour, kCharts[0].colour));
}

TEST_F(Demo2Test, ExitFromTheMenuEndsTheProgram)
{
    Main& main = Start();
    // Exit is clicked from inside the menu visit, with the menu still open.
    EXPECT_TRUE(Visit<Demo2>(main, &Main::cmdDemo2, [&](Demo2& demo) { EXPECT_TRUE(tk->Click(demo.cmdExit)); }));
    EXPECT_TRUE(tk->Ended());
    // Ending the program also unloads the main window beneath the menu.
    EXPECT_FALSE(main.IsLoaded());
}

}  // namespace
