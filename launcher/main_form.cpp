#include "main_form.h"

#include "assets/assets.h"
#include "demo1.h"
#include "demo2.h"
#include "demo3.h"
#include "demo4.h"
#include "demo5.h"
#include "module1.h"

#include <cstdio>
#include <span>
#include <string_view>

namespace {

using vb::vbCr;

// The most the control-panel applet the install button copies may hold. The
// era's applet is well under a megabyte; anything far larger is not it, and
// would only fill the disk.
constexpr int64_t kMaxAppletBytes = int64_t{16} << 20;

// A demo button's three caption lines. The first three name their
// comparison with two blanks before "vs.".
struct DemoCaption {
    vb::CommandButton Main::*button;
    const char* line1;
    const char* line2;
    const char* line3;
};

constexpr DemoCaption kDemoCaptions[] = {
    {&Main::cmdDemo1, "Run Demo&1", "System Acceleration Measurements", "Vireo with Ambiolux3D  vs. Competitors"},
    {&Main::cmdDemo2, "Run Demo&2", "System Performance Measurement Charts", "Vireo with Ambiolux3D  vs. Competitors"},
    {&Main::cmdDemo3, "Run Demo&3", "System Acceleration Demo", "Vireo with Ambioulx3D  vs. DirectSound SW Emulation"},
    {&Main::cmdDemo4, "Run Demo&4", "3D Listening", "Experience Sounds in a 3D World"},
    {&Main::cmdDemo5, "Run Demo&5", "3D Positional Audio", "Popular Game with Incredible 3D Audio"},
};

// A command button of Main: its font, design caption and tooltip, with the
// hand cursor and the style that can carry a picture.
void SetUpButton(vb::CommandButton& button, double fontSize, const char* caption, const char* toolTip)
{
    button.FontSize = fontSize;
    button.FontBold = true;
    button.Caption = caption;
    button.ToolTipText = toolTip;
    button.MousePointer = vb::vbCustom;
    button.Style = vb::vbButtonGraphical;
}

// A label over the background picture: centred, transparent.
void SetUpBackgroundLabel(vb::Label& label, double fontSize, const char* caption)
{
    label.FontSize = fontSize;
    label.FontBold = true;
    label.Caption = caption;
    label.Alignment = vb::vbCenter;
    label.BackStyle = vb::vbTransparent;
}

vb::Picture MainBackground()
{
    return vb::LoadPictureFromMemory(
        std::span<const uint8_t>(assets::kMainBackgroundBmp, assets::kMainBackgroundBmpSize));
}

}  // namespace

Main::Main() : Form("Main")
{
    Caption = kWindowTitle;
    ClientWidth = 566;
    ClientHeight = 427;
    BorderStyle = vb::vbFixedSingle;
    MaxButton = false;
    ShowInTaskbar = true;
    StartUpPosition = vb::vbStartUpScreen;
    FontName = "MS Sans Serif";
    FontSize = 12;
    FontBold = true;

    SetUpButton(cmdInstall, 9.75, "&Install DirectX 5.2a", "Run Microsoft DirectX 5.0 Installation (may reboot)");
    SetUpButton(cmdExit, 12, "&Exit", "Exit application to Windows");
    SetUpButton(cmdDemo1, 9.75, "Run Demo&1", "Show performance measurements of Vireo versus competitors");
    SetUpButton(cmdDemo2, 9.75, "Run Demo&2", "Chart performance measurements of Vireo versus competitors");
    SetUpButton(cmdDemo3, 9.75, "Run Demo&3", "Show 3D positioning hardware versus software");
    SetUpButton(cmdDemo4, 9.75, "Run Demo&4", "Show 3D API Support");
    SetUpButton(cmdDemo5, 9.75, "Run Demo&5", "Play Demo Versions of Harrowgate' 3D Games");
    cmdDemo4.Visible = false;
    cmdDemo4.Enabled = false;
    cmdDemo5.Visible = false;
    cmdDemo5.Enabled = false;

    // The picture is drawn unscaled from the box's top-left corner and cut at
    // its edges; the box has no border of its own.
    Picture1.BorderStyle = vb::vbBSNone;
    Picture1.Picture = MainBackground();
    Picture1.ZOrder(vb::vbSendToBack);
    SetUpBackgroundLabel(Label1, 8.25, "Version");
    SetUpBackgroundLabel(Label2, 8.25, "");
    SetUpBackgroundLabel(Label3, 9.75, "Korrin Technology, Inc.");
    SetUpBackgroundLabel(Label4, 9.75, "Internal Use Only");
    Label4.Visible = false;

    cmdInstall.Click = &Main::cmdInstall_Click;
    cmdExit.Click = &Main::cmdExit_Click;
    cmdDemo1.Click = &Main::cmdDemo1_Click;
    cmdDemo2.Click = &Main::cmdDemo2_Click;
    cmdDemo3.Click = &Main::cmdDemo3_Click;
    cmdDemo4.Click = &Main::cmdDemo4_Click;
    cmdDemo5.Click = &Main::cmdDemo5_Click;
}

void Main::Form_Load()
{
    vb::SkipMode skip;

    // 1. The version label.
    skip.Step([&] {
        Label1.Caption = "Version " + std::to_string(vb::App.Major) + "." + std::to_string(vb::App.Minor) + "." +
                         std::to_string(vb::App.Revision);
    });
    // 2. The legal notice, as the program's version record carries it.
    skip.Step([&] { Label2.Caption = vb::App.LegalCopyright; });
    // 3.
    skip.Step([&] { DSStatus = 0; });
    // 4. to 7. Captions and the background's tooltip.
    skip.Step([&] { cmdInstall.Caption = "&Install DirectX 5.2a"; });
    for (const DemoCaption& demo : kDemoCaptions)
        skip.Step([&] { (this->*demo.button).Caption = demo.line1 + vbCr + demo.line2 + vbCr + demo.line3; });
    skip.Step([&] { cmdExit.Caption = "&Exit"; });
    skip.Step([&] {
        Picture1.ToolTipText =
            "This application by Korrin Technology demonstrates the value of the Vireo PCI 3D audio accelerator.";
    });
    // 8. Visible from here on, while the rest runs.
    skip.Step([&] { Show(); });
    // 9. AppDir.
    skip.Step([&] { Tag = vb::App.Path; });
    skip.Step([&] {
        if (Tag.get().empty() || Tag.get().back() != '\\')
            Tag = Tag + "\\";
    });
    // 10. First run: the installer starts at every launch until the
    //     program's folder exists under "C:\Program Files\".
    int32_t attr = 0;
    skip.Step([&] { attr = vb::GetAttr("C:\\Program Files\\" + vb::App.Title) & vb::vbDirectory; });
    if (skip.Condition([&] { return attr == 0; })) {
        skip.Step([&] { vb::ChDir(Tag + "setup"); });
        skip.Step([] { vb::Shell("setup", vb::vbNormalFocus); });
    }
    // 11. Demo 4: its button, the "Internal Use Only" label, and the first
    //     three buttons closer together.
    attr = 0;
    skip.Step([&] { attr = vb::GetAttr(Tag + "demo4") & vb::vbDirectory; });
    if (skip.Condition([&] { return attr != 0; })) {
        skip.Step([&] { cmdDemo4.Visible = true; });
        skip.Step([&] { cmdDemo4.Enabled = true; });
        skip.Step([&] { Label4.Visible = true; });
        skip.Step([&] { cmdDemo1.Top = 56; });
        skip.Step([&] { cmdDemo2.Top = 120; });
        skip.Step([&] { cmdDemo3.Top = 184; });
    }
    // 12. Demo 5: its button, where it stands.
    attr = 0;
    skip.Step([&] { attr = vb::GetAttr(Tag + "demo5") & vb::vbDirectory; });
    if (skip.Condition([&] { return attr != 0; })) {
        skip.Step([&] { cmdDemo5.Visible = true; });
        skip.Step([&] { cmdDemo5.Enabled = true; });
    }
    // 13. and 14. The sound service, on this window's native handle.
    skip.Step([&] { DSStatus = InitDirectSound(*this); });
    if (skip.Condition([&] { return DSStatus < 1; }))
        skip.Step([] { vb::MsgBox("Problem Opening DirectSound, not available"); });
    // 15.
    skip.Step([&] { vb::ChDir(Tag.get()); });
}

void Main::form_unload(int& Cancel)
{
    (void)Cancel;  // never cancelled
    vb::SkipMode skip;
    // After a failed start whatever the service made is left to the process's end.
    if (skip.Condition([&] { return DSStatus == 1; }))
        skip.Step([] { ReleaseDirectSound(); });
}

void Main::cmdInstall_Click()
{
    vb::SkipMode skip;
    std::string w;
    std::string src;
    std::string dst;
    int64_t n = 0;
    skip.Step([&] { w = vb::Environ("windir"); });
    skip.Step([&] { src = Tag + "directx\\directx.cpl"; });
    skip.Step([&] { dst = w + "\\system\\directx.cpl"; });
    // The control-panel applet is copied only where it is missing or empty;
    // a copy that is there is never replaced.
    skip.Step([&] { n = 0; });
    skip.Step([&] { n = vb::FileLen(dst); });
    if (skip.Condition([&] { return n == 0; })) {
        skip.Step([&] { vb::ChDir(Tag + "directx"); });
        skip.Step([&] { vb::FileCopyFromPackage(src, dst, kMaxAppletBytes); });
    }
    skip.Step([&] { vb::ChDir(Tag + "directx"); });
    skip.Step([] { vb::Shell("dxsetup", vb::vbNormalFocus); });
    skip.Step([&] { vb::ChDir(Tag.get()); });
}

namespace {

// One line on standard error when the demo's folder is missing from the
// package folder, as where the launcher runs outside its package.
void ReportMissingDemoFolder(std::string_view folder)
{
    const std::string_view folders[] = {folder};
    const std::string line = vb::MissingFoldersLine(vb::App.Title + ": " + std::string(folder) + " cannot open",
                                                    vb::App.Path, vb::MissingFolders(vb::App.Path, folders));
    if (!line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

template <class DemoWindow>
void Main::ShowDemoWindow(std::string_view folder)
{
    vb::SkipMode skip;
    skip.Step([&] { Hide(); });
    // Made afresh on every visit; returns when the window has been unloaded.
    // A window that cannot load for want of its folder would only bring Main
    // back without a word: say where the folder was looked for.
    if (!skip.Step([] { vb::ShowModal<DemoWindow>(); }))
        ReportMissingDemoFolder(folder);
    skip.Step([&] { vb::ChDir(Tag.get()); });
    skip.Step([&] { Show(); });
}

void Main::cmdDemo1_Click()
{
    ShowDemoWindow<Demo1>("Demo1");
}

void Main::cmdDemo2_Click()
{
    ShowDemoWindow<Demo2>("Demo2");
}

void Main::cmdDemo3_Click()
{
    // Tested outside skip mode: the 3D demonstration needs the sound service.
    if (DSStatus < 1) {
        vb::MsgBox("Problem Opening DirectSound, Demo3 not available");
        return;
    }
    ShowDemoWindow<Demo3>("demo3");
}

void Main::cmdDemo4_Click()
{
    ShowDemoWindow<Demo4>("demo4");
}

// The same steps as the other demo buttons, but without skip mode: a failure
// here goes to the toolkit, which reports it and ends the program.
void Main::cmdDemo5_Click()
{
    Hide();
    vb::ShowModal<Demo5>();
    vb::ChDir(Tag.get());
    Show();
}

void Main::cmdExit_Click()
{
    vb::Unload(*this);
    vb::End();
}

std::string AppDir()
{
    return vb::LoadedForm<Main>().Tag;
}

void ExitFromDemoWindow(vb::Form& window)
{
    vb::Unload(window);
    vb::Unload(vb::LoadedForm<Main>());
    vb::End();
}

void SetUpDemoFrame(vb::Form& window)
{
    window.Caption = kWindowTitle;
    window.ClientWidth = 566;
    window.ClientHeight = 427;
    window.BorderStyle = vb::vbFixedSingle;
    window.MaxButton = false;
    window.ShowInTaskbar = false;
    window.FontName = "MS Sans Serif";
    window.FontSize = 12;
    window.FontBold = true;
}

void SetUpLabel(vb::Label& label, const std::string& caption, bool centred)
{
    label.FontSize = 9.75;
    label.FontBold = true;
    label.Caption = caption;
    if (centred)
        label.Alignment = vb::vbCenter;
}

void SetUpMainAndExitButtons(vb::CommandButton& cmdMain, int mainStyle, vb::CommandButton& cmdExit, int exitStyle)
{
    cmdMain.Caption = "&Main";
    cmdMain.ToolTipText = "Go to Main Menu";
    cmdMain.MousePointer = vb::vbCustom;
    cmdMain.Style = mainStyle;
    cmdExit.Caption = "&Exit";
    cmdExit.ToolTipText = "Exit application to Windows";
    cmdExit.MousePointer = vb::vbCustom;
    cmdExit.Style = exitStyle;
}
