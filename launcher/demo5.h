// Demo5: the game demos window, opened by "Run Demo&5": each picture button
// imports a game's registry file silently, then starts the game.
#pragma once

#include "vb/vb.h"

class Demo5 : public vb::Form {
public:
    Demo5();

    void cmdMain_Click();
    void cmdExit_Click();

    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
};
