#include "demo3.h"

#include "main_form.h"

Demo3::Demo3() : Form("Demo3")
{
    Caption = kWindowTitle;
    ClientWidth = 566;
    ClientHeight = 427;
    BorderStyle = vb::vbFixedSingle;
    MaxButton = false;
    ShowInTaskbar = false;
    StartUpPosition = vb::vbStartUpScreen;
    FontName = "MS Sans Serif";
    FontSize = 12;
    FontBold = true;

    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonGraphical);
    cmdMain.Click = &Demo3::cmdMain_Click;
    cmdExit.Click = &Demo3::cmdExit_Click;
}

void Demo3::cmdMain_Click()
{
    Unload();
}

void Demo3::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}
