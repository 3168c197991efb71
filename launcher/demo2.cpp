#include "demo2.h"

#include "chart_window.h"
#include "main_form.h"

namespace {

using vb::vbCr;

void SetUpChartButton(vb::CommandButton& button, const char* caption)
{
    button.FontSize = 9.75;
    button.FontBold = true;
    button.Caption = caption;
    button.MousePointer = vb::vbCustom;
    button.Style = vb::vbButtonGraphical;
}

}  // namespace

Demo2::Demo2() : Form("Demo2")
{
    SetUpChartFrame(*this);
    // The window keeps the platform's default font, MS Sans Serif 8.25 pt;
    // every control carries a bold font of its own.
    SetUpLabel(Label1, "Demo2", true);
    // The tooltip says "Pentium" where the title says "Pentium II": both
    // texts are shown as they are.
    Label1.ToolTipText = "Pentium 266 MMX, RAM 64MB, L2 512K, 440LX, Trident 9570 4MB AGP";
    SetUpChartButton(cmdChart1, "Chart1");
    SetUpChartButton(cmdChart2, "Chart2");
    SetUpChartButton(cmdChart3, "Chart3");
    cmdMain.FontSize = 12;
    cmdMain.FontBold = true;
    cmdExit.FontSize = 12;
    cmdExit.FontBold = true;
    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonGraphical);

    cmdChart1.Click = &Demo2::cmdChart1_Click;
    cmdChart2.Click = &Demo2::cmdChart2_Click;
    cmdChart3.Click = &Demo2::cmdChart3_Click;
    cmdMain.Click = &Demo2::cmdMain_Click;
    cmdExit.Click = &Demo2::cmdExit_Click;
}

void Demo2::Form_Load()
{
    Label1.Caption = "Demo2" + vbCr + "System Performance Measurement Charts" + vbCr +
                     "Vireo with Ambiolux 3D  vs. Competitors" + vbCr + "Pentium II 266 MMX";
    cmdChart1.Caption = "Chart Orlek's Zarn Performance Test Win95" + vbCr + "w/ ATI 3D Rage Pro AGP";
    cmdChart2.Caption = "Chart Orlek's Zarn Performance Test Win95" + vbCr + "w/ STB Velocity 128 AGP (Nvidia)";
    cmdChart3.Caption = "Chart Harrowgate' Orrin Rezezi: Grim Tides II" + vbCr + "w/ ATI 3D Rage Pro AGP";
    vb::ChDir(AppDir() + "Demo2");
}

// The menu stays visible underneath and takes no input until the chart
// closes; the current directory is left as it is.
template <class ChartWindow>
void Demo2::ShowChart()
{
    vb::SkipMode skip;
    skip.Step([] { vb::ShowModal<ChartWindow>(); });
}

void Demo2::cmdChart1_Click()
{
    ShowChart<Form7>();
}

void Demo2::cmdChart2_Click()
{
    ShowChart<Form8>();
}

void Demo2::cmdChart3_Click()
{
    ShowChart<Form9>();
}

void Demo2::cmdMain_Click()
{
    Unload();
}

void Demo2::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}
