// Demo1: the comparison grid window, opened by "Run Demo&1": a grid of
// measurements of five audio chips shown as pictures or clips, with two chart
// buttons.
#pragma once

#include "vb/vb.h"

class Demo1 : public vb::Form {
public:
    Demo1();

    void cmdMain_Click();
    void cmdExit_Click();

    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
};
