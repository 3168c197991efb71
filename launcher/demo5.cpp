#include "demo5.h"

#include "main_form.h"

Demo5::Demo5() : Form("Demo5")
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

    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonStandard);
    cmdMain.Click = &Demo5::cmdMain_Click;
    cmdExit.Click = &Demo5::cmdExit_Click;
}

void Demo5::cmdMain_Click()
{
    Unload();
}

void Demo5::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}
