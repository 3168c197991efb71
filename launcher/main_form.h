// Main: the launcher's start-up window and the hub of its navigation.
//
// Creating it runs Form_Load: the captions, the window shown, AppDir kept in
// Main.Tag, the installer on a first run, the optional Demo 4 and Demo 5
// buttons, and the sound service, whose result stays in DSStatus. From here
// the user installs DirectX, opens one of the five demo windows, or leaves.
//
// Every demo window takes Main's place while it is open (ShowDemoWindow): Main
// hides, the window is made afresh and shown modally, and when it has closed
// AppDir is current again and Main comes back (when the window could not
// load for want of its folder, with one line on standard error that says so). A demo window's "&Exit" ends
// the program instead (ExitFromDemoWindow), and Main never resumes.
#pragma once

#include "vb/vb.h"

#include <cstdint>
#include <string>
#include <string_view>

class Main : public vb::Form {
public:
    Main();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override { form_unload(Cancel); }
    void form_unload(int& Cancel);
    void cmdInstall_Click();
    void cmdDemo1_Click();
    void cmdDemo2_Click();
    void cmdDemo3_Click();
    void cmdDemo4_Click();
    void cmdDemo5_Click();
    void cmdExit_Click();

    // The sound service's start: 0 before it, then InitDirectSound's result,
    // 1 started, -1 no device, -2 a later step failed.
    int16_t DSStatus = 0;

    // The controls, in tab order.
    vb::CommandButton cmdInstall{*this, "cmdInstall", vb::Px(191, 16, 185, 25)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
    vb::CommandButton cmdDemo1{*this, "cmdDemo1", vb::Px(78, 56, 410, 50)};
    vb::CommandButton cmdDemo2{*this, "cmdDemo2", vb::Px(78, 136, 410, 50)};
    vb::CommandButton cmdDemo3{*this, "cmdDemo3", vb::Px(78, 216, 410, 50)};
    vb::CommandButton cmdDemo4{*this, "cmdDemo4", vb::Px(78, 248, 410, 50)};
    vb::CommandButton cmdDemo5{*this, "cmdDemo5", vb::Px(78, 312, 410, 50)};
    // The background: lies beneath the buttons and holds the labels.
    vb::PictureBox Picture1{*this, "Picture1", vb::Px(0, 0, 569, 425)};
    vb::Label Label1{Picture1, "Label1", vb::Px(0, 408, 97, 17)};
    // The legal notice: along the bottom edge, between the version label and
    // the Exit button, below the maker's labels.
    vb::Label Label2{Picture1, "Label2", vb::Px(108, 409, 350, 16)};
    vb::Label Label3{Picture1, "Label3", vb::Px(207, 376, 153, 17)};
    vb::Label Label4{Picture1, "Label4", vb::Px(207, 392, 153, 17)};

private:
    // The navigation contract, in skip mode.
    template <class DemoWindow>
    void ShowDemoWindow(std::string_view folder);
};

// The launcher's title of every window.
inline constexpr const char* kWindowTitle = "Korrin Vireo Demo";

// AppDir: the program's folder ending in "\", kept in Main.Tag.
std::string AppDir();

// "&Exit" of a demo window: unloads the window, then Main (which releases the
// sound service), then ends the program at once.
[[noreturn]] void ExitFromDemoWindow(vb::Form& window);

// The frame of the fixed demo windows: the launcher's title, a 566 x 427
// client area with a fixed single border and no maximise box, no task-bar
// entry, and MS Sans Serif 12 pt bold for every control without a font of
// its own.
void SetUpDemoFrame(vb::Form& window);

// A label in MS Sans Serif 9.75 pt bold, its text centred or left-aligned.
void SetUpLabel(vb::Label& label, const std::string& caption, bool centred);

// The common "&Main" and "&Exit" buttons of a demo window: captions, tooltips,
// the hand cursor and the button style each window gives them.
void SetUpMainAndExitButtons(vb::CommandButton& cmdMain, int mainStyle, vb::CommandButton& cmdExit, int exitStyle);
