// Demo5: the game demos window, opened by "Run Demo&5" when the folder
// "demo5" exists. Each picture button makes its game's folder current,
// imports the game's registry file silently with "regedit /s", makes the
// folder current again and starts the game, waiting for neither program.
// The folder of the last game started stays current until the window closes.
#pragma once

#include "vb/vb.h"

#include <string>

class Demo5 : public vb::Form {
public:
    Demo5();

    void Form_Load() override;
    void cmdPlay1_Click();
    void cmdPlay2_Click();
    void cmdMain_Click();
    void cmdExit_Click();

    // In tab order.
    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
    vb::Label Label1{*this, "Label1", vb::Px(75, 0, 417, 33)};
    vb::CommandButton cmdPlay1{*this, "cmdPlay1", vb::Px(8, 104, 273, 225)};
    vb::CommandButton cmdPlay2{*this, "cmdPlay2", vb::Px(288, 104, 273, 225)};

private:
    // The start sequence of a game demo: its folder under AppDir, its
    // registry import and the game.
    void PlayGame(const std::string& folder, const std::string& registryImport, const std::string& game);
};
