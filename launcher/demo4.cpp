#include "demo4.h"

#include "assets/assets.h"
#include "main_form.h"

#include <span>

Demo4::Demo4() : Form("Demo4")
{
    SetUpDemoFrame(*this);

    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonGraphical);
    SetUpLabel(Label1, "Demo4", true);
    cmdPlay.Caption = "<Click to &Play Demo>";
    cmdPlay.MousePointer = vb::vbCustom;
    cmdPlay.Style = vb::vbButtonGraphical;
    cmdPlay.Picture =
        vb::LoadPictureFromMemory(std::span<const uint8_t>(assets::kDemo4PlayBmp, assets::kDemo4PlayBmpSize));
    cmdPlay.Default = true;
    Label2.Caption = "Press ESCape to End Demo";
    Label2.Alignment = vb::vbCenter;

    cmdMain.Click = &Demo4::cmdMain_Click;
    cmdPlay.Click = &Demo4::cmdPlay_Click;
    cmdExit.Click = &Demo4::cmdExit_Click;
}

// Without skip mode: Main shows this window's button only when "demo4" is a
// folder, and without it the window does not open.
void Demo4::Form_Load()
{
    Label1.Caption = "Demo4" + vb::vbCr + "3D Listening" + vb::vbCr + "Sounds in a 3D World";
    vb::ChDir(AppDir() + "demo4");
}

// The listening demonstration ends on its own Escape (Label2 says so); the
// launcher neither waits for it nor notices.
void Demo4::cmdPlay_Click()
{
    vb::SkipMode skip;
    skip.Step([] { vb::Shell("daruzad", vb::vbNormalFocus); });
}

void Demo4::cmdMain_Click()
{
    Unload();
}

void Demo4::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}
