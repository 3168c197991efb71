#include "demo1.h"

#include "main_form.h"

Demo1::Demo1() : Form("Demo1")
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

    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonStandard);
    cmdMain.Click = &Demo1::cmdMain_Click;
    cmdExit.Click = &Demo1::cmdExit_Click;
}

void Demo1::cmdMain_Click()
{
    Unload();
}

void Demo1::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}
