// The comparison grid window on the headless toolkit, opened from the main
// window of a package folder that each test makes (a bitmap of its own
// colour for every cell, clip files, two chart pictures): the layout, the
// start values, the 25 cells in both modes, selecting and deselecting, the
// one "X", the mode switch and its captions, clip mode offered by
// "static.avi", missing bitmaps and clips, the window that does not open
// without "Demo1" or "vireo0.bmp", the chart buttons and the folders around
// them, and the ways out.
#include "chart_window.h"
#include "demo1.h"
#include "main_form.h"

#include "launcher_test_support.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using launchertest::Rgb;
using launchertest::SolidBitmap;
using launchertest::TopLeftColour;

// Joins the lines of a multi-line label caption.
const std::string cr = "\r";

// The cells as the window's description lists them.
struct CellRow {
    const char* key;
    const char* button;
    int left, top;
    const char* bitmap;
    const char* clip;
};

// The 25 cells row by row. This order is the expected tab order, and a cell's index here picks its
// colour. Every column-0 cell names the same clip, "static.avi".
const CellRow kCells[] = {
    {"V0", "cmdV0", 104, 112, "vireo0.bmp", "static.avi"},
    {"V1", "cmdV1", 130, 112, "vireo1.bmp", "vireo1.avi"},
    {"V2", "cmdV2", 156, 112, "vireo2.bmp", "vireo2.avi"},
    {"V3", "cmdV3", 182, 112, "vireo3.bmp", "vireo3.avi"},
    {"V4", "cmdV4", 208, 112, "vireo4.bmp", "vireo4.avi"},
    {"K0", "cmdK0", 104, 160, "oskaro0.bmp", "static.avi"},
    {"K1", "cmdK1", 130, 160, "oskaro1.bmp", "oskaro1.avi"},
    {"K2", "cmdK2", 156, 160, "oskaro2.bmp", "oskaro2.avi"},
    {"K3", "cmdK3", 182, 160, "oskaro3.bmp", "oskaro3.avi"},
    {"K4", "cmdK4", 208, 160, "oskaro4.bmp", "oskaro4.avi"},
    {"B0", "cmdB0", 104, 208, "drimble0.bmp", "static.avi"},
    {"B1", "cmdB1", 130, 208, "drimble1.bmp", "drimble1.avi"},
    {"B2", "cmdB2", 156, 208, "drimble2.bmp", "drimble2.avi"},
    {"B3", "cmdB3", 182, 208, "drimble3.bmp", "drimble3.avi"},
    {"B4", "cmdB4", 208, 208, "drimble4.bmp", "drimble4.avi"},
    {"P0", "cmdP0", 104, 256, "pellanor0.bmp", "static.avi"},
    {"P1", "cmdP1", 130, 256, "pellanor1.bmp", "pellanor1.avi"},
    {"P2", "cmdP2", 156, 256, "pellanor2.bmp", "pellanor2.avi"},
    {"P3", "cmdP3", 182, 256, "pellanor3.bmp", "pellanor3.avi"},
    {"P4", "cmdP4", 208, 256, "pellanor4.bmp", "pellanor4.avi"},
    {"H0", "cmdH0", 104, 304, "qel0.bmp", "static.avi"},
    {"H1", "cmdH1", 130, 304, "qel1.bmp", "qel1.avi"},
    {"H2", "cmdH2", 156, 304, "qel2.bmp", "qel2.avi"},
    {"H3", "cmdH3", 182, 304, "qel3.bmp", "qel3.avi"},
    {"H4", "cmdH4", 208, 304, "qel4.bmp", "qel4.avi"},
};

// Linear lookup by key. An unknown key throws logic_error, so a mistyped key stops the test
// instead of passing quietly.
const CellRow& Cell(const std::string& key)
{
    for (const CellRow& cell : kCells)
        if (key == cell.key)
            return cell;
    throw std::logic_error("no cell " + key);
}

// Each cell's bitmap has a colour of its own, and so does each chart.
Rgb CellColour(size_t index)
{
    // 0x200000 + index * 0x060503 steps red by 6, green by 5 and blue by 3. Index 1 gives 0x260503
    // and index 24 gives 0xB07848, so no channel carries into the next and all 25 colours differ.
    return 0x200000u + static_cast<Rgb>(index) * 0x060503u;
}
Rgb ColourOf(const std::string& key)
{
    // The pointer difference from kCells is the cell's index, which gives the colour its bitmap
    // was written with.
    return CellColour(static_cast<size_t>(&Cell(key) - kCells));
}
constexpr Rgb kChart1Colour = 0xC01020;
constexpr Rgb kChart2Colour = 0x10C020;
// Each cell bitmap is 8 x 6; the image is later expected to take this width.
constexpr int kCellWidth = 8, kCellHeight = 6;

vb::CommandButton& Button(vb::Form& form, std::string_view name)
{
    // Looks the control up by name. A missing control, or one that is not a command button, throws
    // instead of returning a null reference.
    auto* button = dynamic_cast<vb::CommandButton*>(form.FindControl(name));
    if (!button)
        throw std::logic_error("no button " + std::string(name));
    return *button;
}

class Demo1Test : public launchertest::LauncherWindowTest {
public:
    void SetUp() override
    {
        // The base set-up runs first, then the package is written under appDir.
        LauncherWindowTest::SetUp();
        WritePackage();
    }

    // "Demo1" with every cell's bitmap and clip, "Demo2" with the two charts
    // the grid opens.
    void WritePackage()
    {
        // WritePackage resets both folder paths, so a case that renamed a folder and changed
        // demo1Dir is undone by RewritePackage.
        demo1Dir = appDir + "/Demo1";
        demo2Dir = appDir + "/Demo2";
        for (size_t i = 0; i < std::size(kCells); ++i) {
            // Each cell gets a solid bitmap in its index's colour, so the top-left pixel shows
            // which file was loaded.
            vbtest::WriteFile(demo1Dir + "/" + kCells[i].bitmap, SolidBitmap(kCellWidth, kCellHeight, CellColour(i)));
            WriteClip(demo1Dir + "/" + kCells[i].clip);
        }
        // The two charts have their own sizes and colours, distinct from every cell colour.
        vbtest::WriteFile(demo2Dir + "/chart1.bmp", SolidBitmap(20, 10, kChart1Colour));
        vbtest::WriteFile(demo2Dir + "/chart2.bmp", SolidBitmap(30, 12, kChart2Colour));
    }

    // The package as it was before a case changed it.
    void RewritePackage()
    {
        // Deletes the whole appDir tree before writing again, so files, folders or FIFOs left by a
        // case cannot linger.
        std::filesystem::remove_all(appDir);
        WritePackage();
    }

    static void WriteClip(const std::string& path)
    {
        // Every cell's clip is the same small solid clip; the tests tell clips apart by the file
        // name the player opened.
        vbtest::WriteFile(path, launchertest::SolidClip(kCellWidth, kCellHeight, 0x102030, 0x405060));
    }

    // Opens the grid from a new run and runs the body in it.
    bool Open(const std::function<void(Demo1&)>& body) { return Visit<Demo1>(Start(), &Main::cmdDemo1, body); }

    // Clicks a cell's button by its key.
    bool ClickCell(Demo1& demo, const std::string& key) { return tk->Click(Button(demo, Cell(key).button)); }

    // The keys of the cells whose buttons read "X".
    static std::vector<std::string> Marked(Demo1& demo)
    {
        // Scans in kCells order, so several marked cells would show up in grid order.
        std::vector<std::string> keys;
        for (const CellRow& cell : kCells)
            if (Button(demo, cell.button).Caption == "X")
                keys.push_back(cell.key);
        return keys;
    }

    // Every button that is not marked reads its column digit.
    static void ExpectDigitsExcept(Demo1& demo, const std::string& marked)
    {
        for (const CellRow& cell : kCells) {
            if (marked == cell.key)
                continue;
            // An unmarked button reads the key's second character: "K3" reads "3".
            EXPECT_EQ(Button(demo, cell.button).Caption, std::string(1, cell.key[1])) << cell.button;
        }
    }

    void EnterClipMode(Demo1& demo)
    {
        // ASSERT here only leaves this helper; callers keep going after a failure.
        ASSERT_TRUE(tk->Click(demo.cmdSwitch));
        // Tag "1" on the switch means clip mode and "0" picture mode.
        ASSERT_EQ(demo.cmdSwitch.Tag.get(), "1");
    }

    std::string demo1Dir;
    std::string demo2Dir;
};

// ------------------------------------------------------------ the window

TEST_F(Demo1Test, LabelsAndTheDisplayAreaStandWithTheirFontsCaptionsAndTooltips)
{
    // Both the title label and Image1 carry this tooltip.
    const std::string systemUnderTest = "Pentium II 266 MMX, RAM 64MB, L2 512K, 440LX, ATI 3D Rage Pro AGP";
    struct LabelRow {
        vb::Label Demo1::*label;
        vb::Rect rect;
        std::string caption;
        int alignment;
        std::string toolTip;
    };
    // Member pointers, so a single loop checks every label against its row.
    const LabelRow rows[] = {
        {&Demo1::Label1, vb::Px(75, 0, 417, 65),
         "Demo1" + cr + "System Acceleration Measurements" + cr + "Vireo with Ambiolux 3D  vs. Competitors" + cr +
             "Pentium II 266 MMX",
         vb::vbCenter, systemUnderTest},
        {&Demo1::Label2, vb::Px(104, 80, 129, 17), "3D Buffers Playing", vb::vbLeftJustify, ""},
        {&Demo1::Label3, vb::Px(8, 104, 89, 33), "Vireo PCI Accelerator", vb::vbLeftJustify, ""},
        {&Demo1::Label4, vb::Px(8, 152, 89, 33), "Oskaro OSK815", vb::vbLeftJustify, ""},
        {&Demo1::Label5, vb::Px(8, 200, 89, 33), "Brannic Drimble", vb::vbLeftJustify, ""},
        {&Demo1::Label6, vb::Px(8, 248, 89, 33), "Pellanor PLN462", vb::vbLeftJustify, ""},
        {&Demo1::Label8, vb::Px(8, 296, 89, 33), "Halcyte QEL64", vb::vbLeftJustify, ""},
        {&Demo1::Label7, vb::Px(240, 328, 321, 17), "Captured Results", vb::vbCenter, ""},
    };
    EXPECT_TRUE(Open([&](Demo1& demo) {
        for (const LabelRow& row : rows) {
            const vb::Label& l = demo.*row.label;
            SCOPED_TRACE(l.Name());
            EXPECT_EQ(l.Left, row.rect.Left);
            EXPECT_EQ(l.Top, row.rect.Top);
            EXPECT_EQ(l.Width, row.rect.Width);
            EXPECT_EQ(l.Height, row.rect.Height);
            EXPECT_EQ(l.FontName, "MS Sans Serif");
            EXPECT_DOUBLE_EQ(l.FontSize, 9.75);
            EXPECT_TRUE(l.FontBold);
            EXPECT_EQ(l.Caption, row.caption);
            EXPECT_EQ(l.Alignment, row.alignment);
            EXPECT_EQ(l.MousePointer, vb::vbDefault);
            EXPECT_EQ(l.ToolTipText, row.toolTip);
        }
        // The image and the clip player share the same top-left corner.
        for (vb::Control* area : {static_cast<vb::Control*>(&demo.Image1), static_cast<vb::Control*>(&demo.anmAVI)}) {
            SCOPED_TRACE(area->Name());
            EXPECT_EQ(area->Left, 240);
            EXPECT_EQ(area->Top, 88);
            EXPECT_EQ(area->MousePointer, vb::vbDefault);
        }
        EXPECT_EQ(demo.anmAVI.Width, 321);
        EXPECT_EQ(demo.anmAVI.Height, 241);
        EXPECT_EQ(demo.Image1.ToolTipText, systemUnderTest);
        EXPECT_EQ(demo.anmAVI.ToolTipText, "");
    }));
}

TEST_F(Demo1Test, CommandButtonsStandWithTheirCaptionsFontsTooltipsAndTheHand)
{
    struct ButtonRow {
        vb::CommandButton Demo1::*button;
        vb::Rect rect;
        std::string caption;
        double fontSize;
        std::string toolTip;
    };
    // Without "static.avi": the switch stays hidden and the chart buttons
    // keep their stored places, 1760 and 4600 twips.
    std::filesystem::remove(demo1Dir + "/static.avi");
    const ButtonRow rows[] = {
        {&Demo1::cmdMain, vb::Px(8, 360, 57, 57), "&Main", 12, "Go to Main Menu"},
        {&Demo1::cmdChart1, vb::Px(117, 360, 137, 57), "Chart Zarn results with ATI 3D Rage  Pro AGP", 9.75, ""},
        {&Demo1::cmdSwitch, vb::Px(240, 360, 81, 57), "Microsoft Flip3D", 9.75, ""},
        {&Demo1::cmdChart2, vb::Px(307, 360, 137, 57), "Chart Zarn results with STB Velocity  128 AGP", 9.75, ""},
        {&Demo1::cmdExit, vb::Px(496, 360, 57, 57), "&Exit", 12, "Exit application to Windows"},
    };
    EXPECT_TRUE(Open([&](Demo1& demo) {
        for (const ButtonRow& row : rows) {
            const vb::CommandButton& b = demo.*row.button;
            SCOPED_TRACE(b.Name());
            EXPECT_EQ(b.Left, row.rect.Left);
            EXPECT_EQ(b.Top, row.rect.Top);
            EXPECT_EQ(b.Width, row.rect.Width);
            EXPECT_EQ(b.Height, row.rect.Height);
            EXPECT_EQ(b.Caption, row.caption);
            EXPECT_EQ(b.FontName, "MS Sans Serif");
            EXPECT_DOUBLE_EQ(b.FontSize, row.fontSize);
            EXPECT_TRUE(b.FontBold);
            EXPECT_EQ(b.ToolTipText, row.toolTip);
            EXPECT_EQ(b.MousePointer, vb::vbCustom);
            EXPECT_EQ(b.Style, vb::vbButtonStandard);
        }
        EXPECT_FALSE(demo.cmdSwitch.Visible);
        EXPECT_FALSE(demo.cmdSwitch.Enabled);

        // All 25 cell buttons are 20 x 20 at their kCells positions and take input.
        for (const CellRow& cell : kCells) {
            const vb::CommandButton& b = Button(demo, cell.button);
            SCOPED_TRACE(cell.button);
            EXPECT_EQ(b.Left, cell.left);
            EXPECT_EQ(b.Top, cell.top);
            EXPECT_EQ(b.Width, 20);
            EXPECT_EQ(b.Height, 20);
            EXPECT_DOUBLE_EQ(b.FontSize, 8.25);
            EXPECT_TRUE(b.FontBold);
            EXPECT_EQ(b.MousePointer, vb::vbCustom);
            EXPECT_TRUE(b.TakesInput());
        }

        // The grid row by row, then Main, the charts, Exit and the switch.
        std::vector<std::string> order;
        // The expected tab order is the 25 cells in kCells order, then Main, the two charts, Exit,
        // and the switch last.
        for (vb::Control* control : demo.TabOrder())
            order.push_back(control->Name());
        std::vector<std::string> expected;
        for (const CellRow& cell : kCells)
            expected.push_back(cell.button);
        for (const char* name : {"cmdMain", "cmdChart1", "cmdChart2", "cmdExit", "cmdSwitch"})
            expected.push_back(name);
        EXPECT_EQ(order, expected);
    }));
}

TEST_F(Demo1Test, ItOpensInPictureModeWithV0SelectedAndItsBitmapShown)
{
    EXPECT_TRUE(Open([&](Demo1& demo) {
        // The form's Tag holds the selected cell's key, or "0" when nothing is selected.
        EXPECT_EQ(demo.Tag.get(), "V0");
        EXPECT_THAT(Marked(demo), ElementsAre("V0"));
        ExpectDigitsExcept(demo, "V0");
        EXPECT_EQ(TopLeftColour(demo.Image1.Picture), ColourOf("V0"));
        EXPECT_TRUE(demo.Image1.Visible);
        EXPECT_FALSE(demo.anmAVI.Visible);
        // An empty name means no clip file is open.
        EXPECT_EQ(demo.anmAVI.OpenFile(), "");
        EXPECT_EQ(demo.cmdSwitch.Tag.get(), "0");
        EXPECT_EQ(demo.cmdSwitch.Caption, "Microsoft Flip3D");
        // Opening the grid makes Demo1 the current directory.
        EXPECT_EQ(vbtest::CurrentDir(), demo1Dir);
    }));
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
}

// ------------------------------------------------------------ clip mode offered

TEST_F(Demo1Test, ClipModeIsOfferedWhenStaticAviIsThere)
{
    struct Case {
        const char* name;
        std::function<void(Demo1Test&)> arrange;
        bool offered;
    };
    // Only the name's existence matters: a folder or an empty file counts. Both the file name and
    // the folder names match in any letter case.
    const Case cases[] = {
        {"a clip file", [](Demo1Test&) {}, true},
        {"no static.avi", [](Demo1Test& t) { std::filesystem::remove(t.demo1Dir + "/static.avi"); }, false},
        {"a folder named static.avi",
         [](Demo1Test& t) {
             std::filesystem::remove(t.demo1Dir + "/static.avi");
             vbtest::MakeDir(t.demo1Dir + "/static.avi");
         },
         true},
        {"an empty clip file", [](Demo1Test& t) { vbtest::WriteFile(t.demo1Dir + "/static.avi", std::string()); },
         true},
        {"its name in capitals",
         [](Demo1Test& t) {
             std::filesystem::rename(t.demo1Dir + "/static.avi", t.demo1Dir + "/STATIC.AVI");
         },
         true},
        {"the folders written in lower case",
         [](Demo1Test& t) {
             // Both folders are renamed and demo1Dir follows Demo1's new name. RewritePackage
             // wipes appDir, so the next case starts over.
             std::filesystem::rename(t.demo1Dir, t.appDir + "/demo1");
             std::filesystem::rename(t.demo2Dir, t.appDir + "/demo2");
             t.demo1Dir = t.appDir + "/demo1";
         },
         true},
        {"the folder written in capitals",
         [](Demo1Test& t) {
             std::filesystem::rename(t.demo1Dir, t.appDir + "/DEMO1");
             t.demo1Dir = t.appDir + "/DEMO1";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The package is rebuilt before each case, since the previous case changed it.
        RewritePackage();
        c.arrange(*this);
        EXPECT_TRUE(Open([&](Demo1& demo) {
            EXPECT_EQ(demo.cmdSwitch.Visible, c.offered);
            EXPECT_EQ(demo.cmdSwitch.Enabled, c.offered);
            EXPECT_EQ(demo.cmdSwitch.TakesInput(), c.offered);
            // When offered, the chart buttons move apart to make room for the switch: 84 and 340
            // instead of 117 and 307.
            EXPECT_EQ(demo.cmdChart1.Left, c.offered ? 84 : 117);
            EXPECT_EQ(demo.cmdChart2.Left, c.offered ? 340 : 307);
            // Whether offered or not, the switch starts in picture mode.
            EXPECT_EQ(demo.cmdSwitch.Tag.get(), "0");
            EXPECT_EQ(demo.cmdSwitch.Caption, "Microsoft Flip3D");
            EXPECT_EQ(demo.Tag.get(), "V0");
            EXPECT_EQ(vbtest::CurrentDir(), demo1Dir);
        }));
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    }
}

TEST_F(Demo1Test, AFailedAttributeReadOnlyMeansClipModeIsNotOffered)
{
    // The callback is registered before the click because the grid runs inside the click. It
    // presses Main so that the click can return.
    Main& main = Start();
    bool opened = false;
    tk->OnModal<Demo1>([&](Demo1& demo) {
        opened = true;
        EXPECT_FALSE(demo.cmdSwitch.Visible);
        EXPECT_EQ(demo.cmdChart1.Left, 117);
        // The steps after it still ran.
        EXPECT_EQ(demo.cmdSwitch.Caption, "Microsoft Flip3D");
        EXPECT_EQ(demo.cmdV0.Caption, "X");
        tk->Click(demo.cmdMain);
    });
    // Only the next attribute read fails, with a path or file access error. The test expects no
    // clip mode, and no end to the program either.
    tk->FailNext(vb::Service::GetAttr, vb::err::PathFileAccess);
    EXPECT_TRUE(tk->Click(main.cmdDemo1));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(tk->Ended());
}

// ------------------------------------------------------------ selecting

TEST_F(Demo1Test, EveryCellShowsItsOwnBitmapAndASecondClickDeselectsIt)
{
    EXPECT_TRUE(Open([&](Demo1& demo) {
        // The load selected V0, so this click deselects it and the loop starts with nothing
        // selected.
        ASSERT_TRUE(ClickCell(demo, "V0"));  // selected by the load
        for (const CellRow& cell : kCells) {
            SCOPED_TRACE(cell.key);
            ASSERT_TRUE(ClickCell(demo, cell.key));
            EXPECT_EQ(demo.Tag.get(), cell.key);
            EXPECT_THAT(Marked(demo), ElementsAre(cell.key));
            EXPECT_EQ(TopLeftColour(demo.Image1.Picture), ColourOf(cell.key)) << cell.bitmap;
            EXPECT_EQ(demo.Image1.Width, kCellWidth) << "the image takes the picture's size";

            // The second click on the same cell deselects it: Tag goes back to "0" and every
            // caption to its digit.
            ASSERT_TRUE(ClickCell(demo, cell.key));
            EXPECT_EQ(demo.Tag.get(), "0");
            EXPECT_THAT(Marked(demo), IsEmpty());
            ExpectDigitsExcept(demo, "");
            EXPECT_TRUE(demo.Image1.Picture.get().IsEmpty());
        }
        EXPECT_EQ(demo.anmAVI.OpenFile(), "") << "picture mode opens no clip";
    }));
}

TEST_F(Demo1Test, EveryCellPlaysItsOwnClipInClipModeAndASecondClickClosesIt)
{
    EXPECT_TRUE(Open([&](Demo1& demo) {
        EnterClipMode(demo);
        for (const CellRow& cell : kCells) {
            SCOPED_TRACE(cell.key);
            ASSERT_TRUE(ClickCell(demo, cell.key));
            EXPECT_EQ(demo.Tag.get(), cell.key);
            EXPECT_THAT(Marked(demo), ElementsAre(cell.key));
            // The open clip's name is bare, so it resolves against the current directory, which
            // must still be Demo1.
            EXPECT_EQ(demo.anmAVI.OpenFile(), cell.clip) << "named relative to the current directory";
            EXPECT_EQ(vbtest::CurrentDir(), demo1Dir);
            EXPECT_TRUE(demo.anmAVI.Playing());
            EXPECT_TRUE(demo.Image1.Picture.get().IsEmpty()) << "clip mode loads no bitmap";

            ASSERT_TRUE(ClickCell(demo, cell.key));
            EXPECT_EQ(demo.Tag.get(), "0");
            EXPECT_THAT(Marked(demo), IsEmpty());
            EXPECT_EQ(demo.anmAVI.OpenFile(), "");
            EXPECT_FALSE(demo.anmAVI.Playing());
        }
    }));
}

TEST_F(Demo1Test, SelectingAnotherCellUndoesThePreviousOneSoOnlyOneReadsX)
{
    // Clicks in both modes, each checked against what the grid should show:
    // the selection moves, a second click clears it, the switch clears it.
    struct Step {
        const char* click;  // a cell key, or "switch"
        const char* selected;
    };
    // Steps run in order, each against the state the previous one left. "switch" twice goes into
    // clip mode and back, each time clearing the selection.
    const Step steps[] = {
        {"K3", "K3"}, {"B1", "B1"}, {"B1", "0"},  {"H4", "H4"},     {"V0", "V0"}, {"P2", "P2"},
        {"switch", "0"}, {"K0", "K0"}, {"H0", "H0"}, {"H0", "0"}, {"V4", "V4"}, {"switch", "0"},
        {"B3", "B3"}, {"K3", "K3"},
    };
    EXPECT_TRUE(Open([&](Demo1& demo) {
        for (size_t i = 0; i < std::size(steps); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE("step " + std::to_string(i) + ": " + step.click);
            const std::string click = step.click;
            ASSERT_TRUE(click == "switch" ? tk->Click(demo.cmdSwitch) : ClickCell(demo, click));
            const std::string selected = step.selected;
            EXPECT_EQ(demo.Tag.get(), selected);
            ExpectDigitsExcept(demo, selected);
            // Reads the mode from the switch's Tag after the click, so a step that toggled is
            // judged in the new mode.
            const bool clipMode = demo.cmdSwitch.Tag != "0";
            if (selected == "0") {
                EXPECT_THAT(Marked(demo), IsEmpty());
                EXPECT_TRUE(demo.Image1.Picture.get().IsEmpty());
                EXPECT_EQ(demo.anmAVI.OpenFile(), "");
            } else if (clipMode) {
                EXPECT_THAT(Marked(demo), ElementsAre(selected));
                EXPECT_EQ(demo.anmAVI.OpenFile(), Cell(selected).clip);
                EXPECT_TRUE(demo.Image1.Picture.get().IsEmpty());
            } else {
                EXPECT_THAT(Marked(demo), ElementsAre(selected));
                EXPECT_EQ(TopLeftColour(demo.Image1.Picture), ColourOf(selected));
                EXPECT_EQ(demo.anmAVI.OpenFile(), "");
            }
        }
    }));
}

TEST_F(Demo1Test, AMissingOrUnreadableBitmapOrClipStillSelectsTheCellWithAnEmptyDisplay)
{
    struct Case {
        const char* name;
        bool clipMode;
        std::function<void(Demo1Test&)> arrange;
    };
    // Each case spoils only the K3 file, for the mode in which it is used.
    const Case cases[] = {
        {"missing bitmap", false, [](Demo1Test& t) { std::filesystem::remove(t.demo1Dir + "/oskaro3.bmp"); }},
        {"a bitmap that is not one", false,
         [](Demo1Test& t) { vbtest::WriteFile(t.demo1Dir + "/oskaro3.bmp", std::string("GIF89a")); }},
        {"a folder in the bitmap's place", false,
         [](Demo1Test& t) {
             std::filesystem::remove(t.demo1Dir + "/oskaro3.bmp");
             vbtest::MakeDir(t.demo1Dir + "/oskaro3.bmp");
         }},
        {"missing clip", true, [](Demo1Test& t) { std::filesystem::remove(t.demo1Dir + "/oskaro3.avi"); }},
        {"a folder in the clip's place", true,
         [](Demo1Test& t) {
             std::filesystem::remove(t.demo1Dir + "/oskaro3.avi");
             vbtest::MakeDir(t.demo1Dir + "/oskaro3.avi");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        EXPECT_TRUE(Open([&](Demo1& demo) {
            if (c.clipMode)
                EnterClipMode(demo);
            // A cell that shows something first, so that the emptying shows.
            ASSERT_TRUE(ClickCell(demo, "B1"));
            ASSERT_TRUE(ClickCell(demo, "K3"));
            EXPECT_EQ(demo.Tag.get(), "K3");
            EXPECT_THAT(Marked(demo), ElementsAre("K3"));
            EXPECT_TRUE(demo.Image1.Picture.get().IsEmpty());
            EXPECT_EQ(demo.anmAVI.OpenFile(), "");
            EXPECT_FALSE(demo.anmAVI.Playing());
            // and it deselects as usual
            ASSERT_TRUE(ClickCell(demo, "K3"));
            EXPECT_EQ(demo.Tag.get(), "0");
            EXPECT_THAT(Marked(demo), IsEmpty());
        }));
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        EXPECT_FALSE(tk->Ended());
        // Rebuilt after each case here, to undo the damage for the next one.
        RewritePackage();
    }
}

TEST_F(Demo1Test, ATagThatIsNoCellKeyChangesNoCaptionAndTheComparisonIsExact)
{
    struct Case {
        const char* tag;
        const char* click;
    };
    // "v0" is not "V0": clicking cmdV0 selects rather than deselects.
    const Case cases[] = {{"Z9", "K1"}, {"", "K1"}, {"v0", "V0"}, {"V0 ", "V0"}, {"X", "H2"}};
    EXPECT_TRUE(Open([&](Demo1& demo) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("Tag \"") + c.tag + "\"");
            // Clicks whatever cell Tag names: first V0 from the load, then the previous case's
            // click, leaving nothing selected.
            ASSERT_TRUE(ClickCell(demo, demo.Tag));  // nothing selected
            ASSERT_EQ(demo.Tag.get(), "0");
            // Writes Tag directly, bypassing any click, to plant a value that no cell has.
            demo.Tag = c.tag;
            ASSERT_TRUE(ClickCell(demo, c.click));
            EXPECT_EQ(demo.Tag.get(), c.click);
            EXPECT_THAT(Marked(demo), ElementsAre(c.click));
            EXPECT_EQ(TopLeftColour(demo.Image1.Picture), ColourOf(c.click));
        }
    }));
}

// ------------------------------------------------------------ the mode switch

TEST_F(Demo1Test, TheSwitchTogglesTheModeAndItsCaptionAndLeavesNothingSelected)
{
    struct Toggle {
        const char* caption;
        const char* tag;
        bool clipShown;
    };
    // Four clicks alternate the mode twice. Each caption names the mode the next click switches
    // to.
    const Toggle toggles[] = {
        {"Switch to Orlek Zarn", "1", true},
        {"Switch to Microsoft Flip3D", "0", false},
        {"Switch to Orlek Zarn", "1", true},
        {"Switch to Microsoft Flip3D", "0", false},
    };
    for (bool selectFirst : {true, false}) {
        SCOPED_TRACE(selectFirst ? "with a selection" : "without a selection");
        EXPECT_TRUE(Open([&](Demo1& demo) {
            for (const Toggle& toggle : toggles) {
                SCOPED_TRACE(toggle.caption);
                const bool wasClip = demo.cmdSwitch.Tag != "0";
                // Any leftover selection is cleared first, so the optional P4 click below starts
                // from nothing selected.
                if (demo.Tag != "0") {
                    ASSERT_TRUE(ClickCell(demo, demo.Tag));  // V0 after the load
                }
                if (selectFirst) {
                    ASSERT_TRUE(ClickCell(demo, "P4"));
                    // Selecting P4 plays its clip only when the mode before the toggle was clip
                    // mode.
                    EXPECT_EQ(demo.anmAVI.Playing(), wasClip);
                }
                ASSERT_TRUE(tk->Click(demo.cmdSwitch));
                EXPECT_EQ(demo.cmdSwitch.Caption, toggle.caption);
                EXPECT_EQ(demo.cmdSwitch.Tag.get(), toggle.tag);
                EXPECT_EQ(demo.anmAVI.Visible, toggle.clipShown);
                EXPECT_EQ(demo.Image1.Visible, !toggle.clipShown);
                EXPECT_EQ(demo.Tag.get(), "0");
                EXPECT_THAT(Marked(demo), IsEmpty());
                EXPECT_TRUE(demo.Image1.Picture.get().IsEmpty());
                EXPECT_EQ(demo.anmAVI.OpenFile(), "") << "the clip is closed";
            }
        }));
    }
}

// ------------------------------------------------------------ the window does not open

TEST_F(Demo1Test, WithoutDemo1OrVireo0TheWindowDoesNotOpenAndMainComesBack)
{
    struct Case {
        const char* name;
        std::function<void(Demo1Test&)> arrange;
    };
    // Each case removes or spoils Demo1 or vireo0.bmp. The window must then stay closed, with no
    // message box and no end.
    const Case cases[] = {
        {"no Demo1 folder", [](Demo1Test& t) { std::filesystem::remove_all(t.demo1Dir); }},
        {"a file named Demo1", [](Demo1Test& t) {
             std::filesystem::remove_all(t.demo1Dir);
             vbtest::WriteFile(t.demo1Dir, std::string("x"));
         }},
        {"no vireo0.bmp", [](Demo1Test& t) { std::filesystem::remove(t.demo1Dir + "/vireo0.bmp"); }},
        {"a vireo0.bmp that is no bitmap",
         [](Demo1Test& t) { vbtest::WriteFile(t.demo1Dir + "/vireo0.bmp", std::string("BM")); }},
        {"a FIFO named vireo0.bmp, which nothing writes",
         [](Demo1Test& t) {
             std::filesystem::remove(t.demo1Dir + "/vireo0.bmp");
             // A FIFO with no writer on the other end; mkfifo returns 0 on success.
             ASSERT_EQ(mkfifo((t.demo1Dir + "/vireo0.bmp").c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        Main& main = Start();
        // Visit returns false because the grid never opened, so the empty body never runs.
        EXPECT_FALSE(Visit<Demo1>(main, &Main::cmdDemo1, [](Demo1&) {}));
        EXPECT_TRUE(main.Visible);
        EXPECT_TRUE(main.TakesInput());
        // Main is again the only loaded form, and the current directory is back at appDir.
        EXPECT_EQ(vb::Forms(), std::vector<vb::Form*>{&main});
        EXPECT_EQ(vbtest::CurrentDir(), appDir);
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
        EXPECT_FALSE(tk->Ended());
        // Rebuilt after each case, so the next case begins with a whole package.
        RewritePackage();
    }
}

// ------------------------------------------------------------ the chart buttons

TEST_F(Demo1Test, AChartButtonClearsTheSelectionAndShowsItsChartFromDemo2)
{
    struct Case {
        const char* name;
        vb::CommandButton Demo1::*button;
        const char* window;
        Rgb colour;
        bool clipMode;
        bool closeBox;
    };
    const Case cases[] = {
        {"Chart1, picture mode", &Demo1::cmdChart1, "Form7", kChart1Colour, false, false},
        {"Chart2, picture mode", &Demo1::cmdChart2, "Form8", kChart2Colour, false, false},
        {"Chart1, clip mode", &Demo1::cmdChart1, "Form7", kChart1Colour, true, false},
        {"Chart2, clip mode, close box", &Demo1::cmdChart2, "Form8", kChart2Colour, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Open([&](Demo1& demo) {
            if (c.clipMode) {
                EnterClipMode(demo);
                ASSERT_TRUE(ClickCell(demo, "H1"));
                ASSERT_TRUE(demo.anmAVI.Playing());
            } else {
                ASSERT_TRUE(ClickCell(demo, "H1"));
            }
            bool shown = false;
            // The handler runs while the chart is shown modally from the click below, and so it
            // sees the grid's state at that moment.
            tk->OnModal([&](vb::Form& chart) {
                shown = true;
                EXPECT_EQ(chart.Name(), c.window);
                // dynamic_cast on a reference throws bad_cast if the modal form is not a
                // ChartWindow.
                auto& window = dynamic_cast<ChartWindow&>(chart);
                EXPECT_EQ(vbtest::CurrentDir(), demo2Dir);
                EXPECT_EQ(TopLeftColour(window.Image1.Picture), c.colour);
                // Cleared before the chart came.
                EXPECT_EQ(demo.Tag.get(), "0");
                EXPECT_THAT(Marked(demo), IsEmpty());
                EXPECT_TRUE(demo.Image1.Picture.get().IsEmpty());
                EXPECT_EQ(demo.anmAVI.OpenFile(), "");
                // The grid stays beneath and takes no input.
                EXPECT_TRUE(demo.Visible);
                EXPECT_FALSE(demo.TakesInput());
                // The click on the grid must fail while the chart is on top.
                EXPECT_FALSE(tk->Click(demo.cmdV1));
                EXPECT_EQ(vb::TopModalForm(), &chart);
                if (c.closeBox)
                    EXPECT_TRUE(tk->CloseBox(chart));
                else
                    EXPECT_TRUE(tk->Click(window.Image1));
            });
            ASSERT_TRUE(tk->Click(demo.*c.button));
            EXPECT_TRUE(shown);
            EXPECT_EQ(vbtest::CurrentDir(), demo1Dir);
            EXPECT_EQ(demo.Tag.get(), "0");
            EXPECT_THAT(Marked(demo), IsEmpty());
            // Coming back from the chart leaves the selection cleared but the mode as it was.
            EXPECT_EQ(demo.cmdSwitch.Tag.get(), c.clipMode ? "1" : "0") << "the mode is unchanged";
            EXPECT_TRUE(demo.TakesInput());
            EXPECT_EQ(vb::TopModalForm(), &demo);
            // The grid works as before.
            ASSERT_TRUE(ClickCell(demo, "V2"));
            EXPECT_THAT(Marked(demo), ElementsAre("V2"));
        }));
        EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    }
}

TEST_F(Demo1Test, WithoutDemo2AChartOpensEmptyAndTheGridStaysOpenWithNothingSelected)
{
    // Without Demo2 the chart window still opens, empty.
    std::filesystem::remove_all(demo2Dir);
    EXPECT_TRUE(Open([&](Demo1& demo) {
        for (vb::CommandButton* button : {&demo.cmdChart1, &demo.cmdChart2}) {
            SCOPED_TRACE(button->Name());
            ASSERT_TRUE(ClickCell(demo, "B2"));
            bool shown = false;
            tk->OnModal<ChartWindow>([&](ChartWindow& chart) {
                shown = true;
                EXPECT_TRUE(chart.Image1.Picture.get().IsEmpty());
                // The empty image keeps its 540 x 415 size instead of taking a picture's.
                EXPECT_EQ(chart.Image1.Width, 540) << "the empty image keeps its size";
                EXPECT_EQ(chart.Image1.Height, 415);
                EXPECT_TRUE(tk->Click(chart.Image1)) << "a click on the empty area closes it";
            });
            ASSERT_TRUE(tk->Click(*button));
            EXPECT_TRUE(shown);
            // The grid is still loaded and takes input again after the chart closes.
            EXPECT_TRUE(demo.IsLoaded());
            EXPECT_TRUE(demo.TakesInput());
            EXPECT_EQ(demo.Tag.get(), "0");
            EXPECT_THAT(Marked(demo), IsEmpty());
            EXPECT_EQ(vbtest::CurrentDir(), demo1Dir);
        }
    }));
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
    EXPECT_FALSE(tk->Ended());
}

// ------------------------------------------------------------ closing

TEST_F(Demo1Test, ClosingUndoesTheSelectionFirstThenMainComesBack)
{
    struct Case {
        const char* name;
        bool clipMode;
        bool closeBox;
    };
    const Case cases[] = {
        {"picture mode, &Main", false, false},
        {"picture mode, close box", false, true},
        {"clip mode, &Main", true, false},
        {"clip mode, close box", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main& main = Start();
        // The state checks run on the unloaded form's members, since demo outlives its unloading.
        EXPECT_TRUE(Visit<Demo1>(main, &Main::cmdDemo1, [&](Demo1& demo) {
            if (c.clipMode)
                EnterClipMode(demo);
            ASSERT_TRUE(ClickCell(demo, "P3"));
            if (c.closeBox)
                EXPECT_TRUE(tk->CloseBox(demo));
            else
                EXPECT_TRUE(tk->Click(demo.cmdMain));
            EXPECT_FALSE(demo.IsLoaded());
            EXPECT_EQ(demo.Tag.get(), "0");
            // P3's caption is back to its digit, so closing deselected the cell before the window
            // went away.
            EXPECT_EQ(demo.cmdP3.Caption, "3");
            EXPECT_TRUE(demo.Image1.Picture.get().IsEmpty());
            EXPECT_EQ(demo.anmAVI.OpenFile(), "");
            EXPECT_FALSE(demo.anmAVI.Playing());
        }));
        EXPECT_TRUE(main.Visible);
        // Closing the grid restores appDir as the current directory.
        EXPECT_EQ(vbtest::CurrentDir(), appDir);
        EXPECT_FALSE(tk->Ended());
    }
}

TEST_F(Demo1Test, ExitInClipModeClosesTheClipAndEndsTheProgram)
{
    Main& main = Start();
    EXPECT_TRUE(Visit<Demo1>(main, &Main::cmdDemo1, [&](Demo1& demo) {
        EnterClipMode(demo);
        ASSERT_TRUE(ClickCell(demo, "V3"));
        // 'E' is the access key of "&Exit". It must close the open clip, unload the grid and main,
        // and end the program without a message box.
        EXPECT_TRUE(tk->PressAccessKey(demo, 'E'));
        EXPECT_EQ(demo.anmAVI.OpenFile(), "");
        EXPECT_FALSE(demo.IsLoaded());
    }));
    EXPECT_TRUE(tk->Ended());
    EXPECT_FALSE(main.IsLoaded());
    EXPECT_THAT(tk->MessageBoxes(), IsEmpty());
}

}  // namespace
