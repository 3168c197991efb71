#include "demo1.h"

#include "chart_window.h"
#include "main_form.h"

#include <array>
#include <cstdint>

namespace {

using vb::vbCr;

// A row of the grid: its letter begins the cell keys, its file stem every
// file name of the row, and its label names the chip.
struct GridRow {
    char letter;
    const char* stem;
    vb::Label Demo1::*label;
    const char* chip;
    std::array<vb::CommandButton Demo1::*, 5> buttons;
};

constexpr int kColumns = 5;

const GridRow kRows[] = {
    {'V', "vireo", &Demo1::Label3, "Vireo PCI Accelerator",
     {&Demo1::cmdV0, &Demo1::cmdV1, &Demo1::cmdV2, &Demo1::cmdV3, &Demo1::cmdV4}},
    {'K', "oskaro", &Demo1::Label4, "Oskaro OSK815",
     {&Demo1::cmdK0, &Demo1::cmdK1, &Demo1::cmdK2, &Demo1::cmdK3, &Demo1::cmdK4}},
    {'B', "drimble", &Demo1::Label5, "Brannic Drimble",
     {&Demo1::cmdB0, &Demo1::cmdB1, &Demo1::cmdB2, &Demo1::cmdB3, &Demo1::cmdB4}},
    {'P', "pellanor", &Demo1::Label6, "Pellanor PLN462",
     {&Demo1::cmdP0, &Demo1::cmdP1, &Demo1::cmdP2, &Demo1::cmdP3, &Demo1::cmdP4}},
    {'H', "qel", &Demo1::Label8, "Halcyte QEL64",
     {&Demo1::cmdH0, &Demo1::cmdH1, &Demo1::cmdH2, &Demo1::cmdH3, &Demo1::cmdH4}},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));

const GridRow& RowAt(int row)
{
    if (row < 0 || row >= kRowCount)
        vb::Raise(vb::err::SubscriptOutOfRange);
    return kRows[row];
}

std::string Digit(int column)
{
    return std::string(1, static_cast<char>('0' + column));
}

// "V0" to "H4".
std::string CellKey(int row, int column)
{
    return RowAt(row).letter + Digit(column);
}

std::string CellBitmap(int row, int column)
{
    return RowAt(row).stem + Digit(column) + ".bmp";
}

// Column 0 of every row plays the same clip.
std::string CellClip(int row, int column)
{
    return column == 0 ? std::string("static.avi") : RowAt(row).stem + Digit(column) + ".avi";
}

void SetUpButton(vb::CommandButton& button, double fontSize, const std::string& caption)
{
    button.FontSize = fontSize;
    button.FontBold = true;
    button.Caption = caption;
    button.MousePointer = vb::vbCustom;
}

const char* const kSystemUnderTest = "Pentium II 266 MMX, RAM 64MB, L2 512K, 440LX, ATI 3D Rage Pro AGP";

}  // namespace

Demo1::Demo1() : Form("Demo1")
{
    SetUpDemoFrame(*this);
    StartUpPosition = vb::vbStartUpScreen;
    Tag = "0";

    SetUpLabel(Label1, "Demo1", true);
    Label1.ToolTipText = kSystemUnderTest;
    SetUpLabel(Label2, "3D Buffers Playing", false);
    for (const GridRow& row : kRows) {
        SetUpLabel(this->*row.label, row.chip, false);
        for (int column = 0; column < kColumns; ++column)
            SetUpButton(this->*row.buttons[static_cast<size_t>(column)], 8.25, Digit(column));
    }
    Image1.ToolTipText = kSystemUnderTest;
    SetUpLabel(Label7, "Captured Results", true);

    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonStandard);
    // The chart captions hold two blanks before "Pro" and before "128".
    SetUpButton(cmdChart1, 9.75, "Chart Zarn results with ATI 3D Rage  Pro AGP");
    SetUpButton(cmdChart2, 9.75, "Chart Zarn results with STB Velocity  128 AGP");
    SetUpButton(cmdSwitch, 9.75, "Switch to Microsoft Flip3D");
    // Offered only when the load finds "static.avi".
    cmdSwitch.Visible = false;
    cmdSwitch.Enabled = false;
    cmdSwitch.Tag = "0";

    cmdV0.Click = &Demo1::cmdV0_Click;
    cmdV1.Click = &Demo1::cmdV1_Click;
    cmdV2.Click = &Demo1::cmdV2_Click;
    cmdV3.Click = &Demo1::cmdV3_Click;
    cmdV4.Click = &Demo1::cmdV4_Click;
    cmdK0.Click = &Demo1::cmdK0_Click;
    cmdK1.Click = &Demo1::cmdK1_Click;
    cmdK2.Click = &Demo1::cmdK2_Click;
    cmdK3.Click = &Demo1::cmdK3_Click;
    cmdK4.Click = &Demo1::cmdK4_Click;
    cmdB0.Click = &Demo1::cmdB0_Click;
    cmdB1.Click = &Demo1::cmdB1_Click;
    cmdB2.Click = &Demo1::cmdB2_Click;
    cmdB3.Click = &Demo1::cmdB3_Click;
    cmdB4.Click = &Demo1::cmdB4_Click;
    cmdP0.Click = &Demo1::cmdP0_Click;
    cmdP1.Click = &Demo1::cmdP1_Click;
    cmdP2.Click = &Demo1::cmdP2_Click;
    cmdP3.Click = &Demo1::cmdP3_Click;
    cmdP4.Click = &Demo1::cmdP4_Click;
    cmdH0.Click = &Demo1::cmdH0_Click;
    cmdH1.Click = &Demo1::cmdH1_Click;
    cmdH2.Click = &Demo1::cmdH2_Click;
    cmdH3.Click = &Demo1::cmdH3_Click;
    cmdH4.Click = &Demo1::cmdH4_Click;
    cmdSwitch.Click = &Demo1::cmdSwitch_Click;
    cmdChart1.Click = &Demo1::cmdChart1_Click;
    cmdChart2.Click = &Demo1::cmdChart2_Click;
    cmdMain.Click = &Demo1::cmdMain_Click;
    cmdExit.Click = &Demo1::cmdExit_Click;
}

vb::CommandButton& Demo1::GridButton(int row, int column)
{
    if (column < 0 || column >= kColumns)
        vb::Raise(vb::err::SubscriptOutOfRange);
    return this->*RowAt(row).buttons[static_cast<size_t>(column)];
}

// ---------------------------------------------------------------- loading and closing

void Demo1::Form_Load()
{
    // Without error handling: a missing "Demo1" folder or "vireo0.bmp" keeps
    // the window from opening, and the main window comes back.
    Label1.Caption = "Demo1" + vbCr + "System Acceleration Measurements" + vbCr +
                     "Vireo with Ambiolux 3D  vs. Competitors" + vbCr + "Pentium II 266 MMX";
    vb::ChDir(AppDir() + "Demo1");
    Image1.Picture = vb::LoadPicture("vireo0.bmp");
    Tag = "V0";
    anmAVI.Visible = false;

    vb::SkipMode skip;
    // Clip mode is offered when "static.avi" is there; a folder of that name
    // counts. A missing path leaves the value 0.
    int32_t attr = 0;
    skip.Step([&] { attr = vb::GetAttr(AppDir() + "demo1\\static.avi"); });
    if (skip.Condition([&] { return attr != 0; })) {
        skip.Step([&] { cmdSwitch.Enabled = true; });
        skip.Step([&] { cmdSwitch.Visible = true; });
        skip.Step([&] { cmdChart1.Left = 84; });
        skip.Step([&] { cmdChart2.Left = 340; });
    }
    skip.Step([&] { cmdSwitch.Tag = "0"; });
    // Not the stored caption: "Switch to Microsoft Flip3D" comes back only
    // when the switch returns to picture mode.
    skip.Step([&] { cmdSwitch.Caption = "Microsoft Flip3D"; });
    skip.Step([&] { cmdV0.Caption = "X"; });
}

void Demo1::form_unload(int& Cancel)
{
    (void)Cancel;  // the window always closes
    ClearSelection();
}

void Demo1::cmdMain_Click()
{
    Unload();
}

void Demo1::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}

// ---------------------------------------------------------------- the selection

void Demo1::ClearSelection()
{
    if (cmdSwitch.Tag == "0")
        Image1.Picture = vb::LoadPicture();
    else
        anmAVI.Close();
    for (int row = 0; row < kRowCount; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (Tag == CellKey(row, column))
                GridButton(row, column).Caption = Digit(column);
    Tag = "0";
}

void Demo1::GridClick(int row, int column)
{
    const std::string key = CellKey(row, column);
    vb::SkipMode skip;
    // A second click on the selected cell leaves nothing selected.
    if (skip.Condition([&] { return Tag == key; })) {
        skip.Step([&] { ClearSelection(); });
        return;
    }
    skip.Step([&] { ClearSelection(); });
    // A missing bitmap or clip leaves the display area empty; the cell is
    // selected all the same.
    if (skip.Condition([&] { return cmdSwitch.Tag == "0"; })) {
        skip.Step([&] { Image1.Picture = vb::LoadPicture(CellBitmap(row, column)); });
    } else {
        skip.Step([&] { anmAVI.Open(CellClip(row, column)); });
        skip.Step([&] { anmAVI.Play(); });
    }
    skip.Step([&] { GridButton(row, column).Caption = "X"; });
    skip.Step([&] { Tag = key; });
}

void Demo1::cmdV0_Click() { GridClick(0, 0); }
void Demo1::cmdV1_Click() { GridClick(0, 1); }
void Demo1::cmdV2_Click() { GridClick(0, 2); }
void Demo1::cmdV3_Click() { GridClick(0, 3); }
void Demo1::cmdV4_Click() { GridClick(0, 4); }
void Demo1::cmdK0_Click() { GridClick(1, 0); }
void Demo1::cmdK1_Click() { GridClick(1, 1); }
void Demo1::cmdK2_Click() { GridClick(1, 2); }
void Demo1::cmdK3_Click() { GridClick(1, 3); }
void Demo1::cmdK4_Click() { GridClick(1, 4); }
void Demo1::cmdB0_Click() { GridClick(2, 0); }
void Demo1::cmdB1_Click() { GridClick(2, 1); }
void Demo1::cmdB2_Click() { GridClick(2, 2); }
void Demo1::cmdB3_Click() { GridClick(2, 3); }
void Demo1::cmdB4_Click() { GridClick(2, 4); }
void Demo1::cmdP0_Click() { GridClick(3, 0); }
void Demo1::cmdP1_Click() { GridClick(3, 1); }
void Demo1::cmdP2_Click() { GridClick(3, 2); }
void Demo1::cmdP3_Click() { GridClick(3, 3); }
void Demo1::cmdP4_Click() { GridClick(3, 4); }
void Demo1::cmdH0_Click() { GridClick(4, 0); }
void Demo1::cmdH1_Click() { GridClick(4, 1); }
void Demo1::cmdH2_Click() { GridClick(4, 2); }
void Demo1::cmdH3_Click() { GridClick(4, 3); }
void Demo1::cmdH4_Click() { GridClick(4, 4); }

// ---------------------------------------------------------------- the mode and the charts

void Demo1::cmdSwitch_Click()
{
    // After a switch nothing is selected and the display area is empty until
    // a grid button is clicked.
    ClearSelection();
    if (cmdSwitch.Tag == "0") {
        cmdSwitch.Caption = "Switch to Orlek Zarn";
        cmdSwitch.Tag = "1";
        anmAVI.Visible = true;
        Image1.Visible = false;
    } else {
        cmdSwitch.Caption = "Switch to Microsoft Flip3D";
        cmdSwitch.Tag = "0";
        anmAVI.Visible = false;
        Image1.Visible = true;
    }
}

// The chart windows find their pictures by bare name in "Demo2". Without that
// folder the chart opens empty and the grid stays open with nothing selected:
// both changes of folder are passed over like the showing itself, where a
// failure used to end the program.
template <class ChartWindow>
void Demo1::ShowChart()
{
    ClearSelection();
    vb::SkipMode skip;
    skip.Step([] { vb::ChDir(AppDir() + "Demo2"); });
    skip.Step([] { vb::ShowModal<ChartWindow>(); });
    skip.Step([] { vb::ChDir(AppDir() + "Demo1"); });
}

void Demo1::cmdChart1_Click()
{
    ShowChart<Form7>();
}

void Demo1::cmdChart2_Click()
{
    ShowChart<Form8>();
}
