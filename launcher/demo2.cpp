#include "demo2.h"

#include "main_form.h"

Demo2::Demo2() : Form("Demo2")
{
    Caption = kWindowTitle;
    ClientWidth = 564;
    ClientHeight = 425;
    BorderStyle = vb::vbSizable;
    MaxButton = false;
    ShowInTaskbar = false;
    // The window keeps the platform's default font, MS Sans Serif 8.25 pt;
    // its two buttons carry 12 pt bold.
    cmdMain.FontSize = 12;
    cmdMain.FontBold = true;
    cmdExit.FontSize = 12;
    cmdExit.FontBold = true;

    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonGraphical);
    cmdMain.Click = &Demo2::cmdMain_Click;
    cmdExit.Click = &Demo2::cmdExit_Click;
}

void Demo2::cmdMain_Click()
{
    Unload();
}

void Demo2::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}
