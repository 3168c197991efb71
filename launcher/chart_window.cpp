/*
 * Builds the chart windows: the constructor lays out the shared frame and makes a click on the
 * picture close the window, and the load fetches the picture by bare name in skip mode.
 */
#include "chart_window.h"

#include "main_form.h"

ChartWindow::ChartWindow(std::string name, std::string pictureFile)
    : Form(std::move(name)), pictureFile_(std::move(pictureFile))
{
    SetUpChartFrame(*this);
    Image1.ToolTipText = "Click to return to menu";
    Image1.MousePointer = vb::vbCustom;
    Image1.Click = [this] { Image1_Click(); };
}

void ChartWindow::Form_Load()
{
    vb::SkipMode skip;
    // A failed load is passed over, so the window still opens.
    skip.Step([&] { Image1.Picture = vb::LoadPicture(pictureFile_); });
}

void ChartWindow::Image1_Click()
{
    // No state to reset.
    Unload();
}

void SetUpChartFrame(vb::Form& window)
{
    window.Caption = kWindowTitle;
    window.ClientWidth = 564;
    window.ClientHeight = 425;
    window.BorderStyle = vb::vbSizable;
    window.MaxButton = false;
    window.ShowInTaskbar = false;
}

Form7::Form7() : ChartWindow("Form7", "chart1.bmp") {}

Form8::Form8() : ChartWindow("Form8", "chart2.bmp") {}

Form9::Form9() : ChartWindow("Form9", "chart3.bmp") {}
