#include "demo5.h"

#include "assets/assets.h"
#include "main_form.h"

#include <span>

namespace {

using vb::vbCr;

// A game's picture button: the game's picture with "Click to Play".
void SetUpPlayButton(vb::CommandButton& button, const unsigned char* bmp, size_t bmpSize)
{
    button.Caption = "Click to Play";
    button.MousePointer = vb::vbCustom;
    button.Style = vb::vbButtonGraphical;
    button.Picture = vb::LoadPictureFromMemory(std::span<const uint8_t>(bmp, bmpSize));
}

}  // namespace

Demo5::Demo5() : Form("Demo5")
{
    SetUpDemoFrame(*this);

    SetUpMainAndExitButtons(cmdMain, vb::vbButtonStandard, cmdExit, vb::vbButtonStandard);
    SetUpLabel(Label1, "Demo5", true);
    SetUpPlayButton(cmdPlay1, assets::kDemo5Play1Bmp, assets::kDemo5Play1BmpSize);
    SetUpPlayButton(cmdPlay2, assets::kDemo5Play2Bmp, assets::kDemo5Play2BmpSize);

    cmdMain.Click = &Demo5::cmdMain_Click;
    cmdExit.Click = &Demo5::cmdExit_Click;
    cmdPlay1.Click = &Demo5::cmdPlay1_Click;
    cmdPlay2.Click = &Demo5::cmdPlay2_Click;
}

// In skip mode: without "demo5" the previous current directory stays.
void Demo5::Form_Load()
{
    vb::SkipMode skip;
    skip.Step([&] { Label1.Caption = "Demo5" + vbCr + "Games with Incredible 3D Audio"; });
    skip.Step([] { vb::ChDir(AppDir() + "demo5"); });
}

// Every step is tried: a missing game folder leaves both starts to run in the
// current directory as it was, and a failed import does not stop the game.
void Demo5::PlayGame(const std::string& folder, const std::string& registryImport, const std::string& game)
{
    vb::SkipMode skip;
    skip.Step([&] { vb::ChDir(AppDir() + folder); });
    skip.Step([&] { vb::Shell(registryImport, vb::vbMinimizedFocus); });
    skip.Step([&] { vb::ChDir(AppDir() + folder); });
    skip.Step([&] { vb::Shell(game, vb::vbNormalFocus); });
}

void Demo5::cmdPlay1_Click()
{
    PlayGame("DEMO5\\Orrin Rezezi Demo", "regedit /s rvdemo.reg", "rvdemo");
}

void Demo5::cmdPlay2_Click()
{
    PlayGame("DEMO5\\GALEDEMO", "regedit /s rvm.reg", "rvm");
}

void Demo5::cmdMain_Click()
{
    Unload();
}

void Demo5::cmdExit_Click()
{
    ExitFromDemoWindow(*this);
}
