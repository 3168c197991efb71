#include "demo4.h"

#include "main_form.h"

Demo4::Demo4() : Form("Demo4")
{
    Caption = kWindowTitle;
    ClientWidth = 566;
    ClientHeight = 427;
    BorderStyle = vb::vbFixedSingle;
    MaxButton = false;
    ShowInTaskbar = false;
    FontName = "MS Sans Serif";
    FontSize = 12;
    FontBold = true;

    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonGraphical);
    cmdMain.Click = &Demo4::cmdMain_Click;
    cmdExit.Click = &Demo4::cmdExit_Click;
}

void Demo4::cmdMain_Click()
{
    Unload();
}

void Demo4::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}
