// Demo4: the 3D listening window, opened by "Run Demo&4" when the folder
// "demo4" exists. Its picture button (also the window's default button, so
// Enter presses it) starts the listening demonstration "daruzad" from
// AppDir + "demo4", which is current while the window is open.
#pragma once

#include "vb/vb.h"

class Demo4 : public vb::Form {
public:
    Demo4();

    void Form_Load() override;
    void cmdPlay_Click();
    void cmdMain_Click();
    void cmdExit_Click();

    // In tab order.
    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::Label Label1{*this, "Label1", vb::Px(75, 0, 417, 49)};
    vb::CommandButton cmdPlay{*this, "cmdPlay", vb::Px(19, 56, 529, 297)};
    vb::Label Label2{*this, "Label2", vb::Px(163, 360, 241, 25)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
};
