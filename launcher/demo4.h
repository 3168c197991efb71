// Demo4: the 3D listening window, opened by "Run Demo&4": its picture button
// starts the listening demonstration.
#pragma once

#include "vb/vb.h"

class Demo4 : public vb::Form {
public:
    Demo4();

    void cmdMain_Click();
    void cmdExit_Click();

    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
};
