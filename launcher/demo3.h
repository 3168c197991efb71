// Demo3: the live 3D positioning demonstration, opened by "Run Demo&3" only
// when the sound service started.
#pragma once

#include "vb/vb.h"

class Demo3 : public vb::Form {
public:
    Demo3();

    void cmdMain_Click();
    void cmdExit_Click();

    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
};
