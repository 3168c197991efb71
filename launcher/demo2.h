// Demo2: the chart menu, opened by "Run Demo&2": a title and three buttons,
// each of which opens one chart window.
#pragma once

#include "vb/vb.h"

class Demo2 : public vb::Form {
public:
    Demo2();

    void cmdMain_Click();
    void cmdExit_Click();

    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
};
