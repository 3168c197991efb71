// Demo1: the comparison grid window, opened by "Run Demo&1".
//
// Captured measurements of five audio chips (rows) with 0 to 4 3D buffers
// playing (columns). A click on a grid button selects that cell, marks it
// "X" and shows it in the display area beside the grid: its bitmap in picture
// mode, its clip in clip mode. A second click on the selected cell deselects
// it. Clip mode is offered only when "static.avi" is installed; a switch
// then toggles between the modes. Two chart buttons open the chart windows
// Form7 and Form8 over the grid.
//
// The whole state lives in the window's Tag (the selected cell's key, "V0"
// to "H4", or "0" for none), in the switch's Tag ("0" picture mode, anything
// else clip mode), in the grid buttons' captions and in which display control
// is visible. While the window is open AppDir + "Demo1" is current, and every
// bitmap and clip is named relative to it.
#pragma once

#include "vb/vb.h"

#include <string>

class Demo1 : public vb::Form {
public:
    Demo1();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override { form_unload(Cancel); }
    void form_unload(int& Cancel);

    // The grid, row by row from the top, each row from column 0 to 4.
    void cmdV0_Click();
    void cmdV1_Click();
    void cmdV2_Click();
    void cmdV3_Click();
    void cmdV4_Click();
    void cmdK0_Click();
    void cmdK1_Click();
    void cmdK2_Click();
    void cmdK3_Click();
    void cmdK4_Click();
    void cmdB0_Click();
    void cmdB1_Click();
    void cmdB2_Click();
    void cmdB3_Click();
    void cmdB4_Click();
    void cmdP0_Click();
    void cmdP1_Click();
    void cmdP2_Click();
    void cmdP3_Click();
    void cmdP4_Click();
    void cmdH0_Click();
    void cmdH1_Click();
    void cmdH2_Click();
    void cmdH3_Click();
    void cmdH4_Click();
    void cmdSwitch_Click();
    void cmdChart1_Click();
    void cmdChart2_Click();
    void cmdMain_Click();
    void cmdExit_Click();

    // --- The controls. Labels and the display area first; then the rest in
    // the keyboard's order.
    vb::Label Label1{*this, "Label1", vb::Px(75, 0, 417, 65)};
    vb::Label Label2{*this, "Label2", vb::Px(104, 80, 129, 17)};
    // The row names, each 8 pixels above its row of buttons.
    vb::Label Label3{*this, "Label3", vb::Px(8, 104, 89, 33)};
    vb::Label Label4{*this, "Label4", vb::Px(8, 152, 89, 33)};
    vb::Label Label5{*this, "Label5", vb::Px(8, 200, 89, 33)};
    vb::Label Label6{*this, "Label6", vb::Px(8, 248, 89, 33)};
    vb::Label Label8{*this, "Label8", vb::Px(8, 296, 89, 33)};
    // The display area: the picture in picture mode, the clip in clip mode.
    vb::Image Image1{*this, "Image1", vb::Px(240, 88, 321, 241)};
    vb::Animation anmAVI{*this, "anmAVI", vb::Px(240, 88, 321, 241)};
    vb::Label Label7{*this, "Label7", vb::Px(240, 328, 321, 17)};

    vb::CommandButton cmdV0{*this, "cmdV0", vb::Px(104, 112, 20, 20)};
    vb::CommandButton cmdV1{*this, "cmdV1", vb::Px(130, 112, 20, 20)};
    vb::CommandButton cmdV2{*this, "cmdV2", vb::Px(156, 112, 20, 20)};
    vb::CommandButton cmdV3{*this, "cmdV3", vb::Px(182, 112, 20, 20)};
    vb::CommandButton cmdV4{*this, "cmdV4", vb::Px(208, 112, 20, 20)};
    vb::CommandButton cmdK0{*this, "cmdK0", vb::Px(104, 160, 20, 20)};
    vb::CommandButton cmdK1{*this, "cmdK1", vb::Px(130, 160, 20, 20)};
    vb::CommandButton cmdK2{*this, "cmdK2", vb::Px(156, 160, 20, 20)};
    vb::CommandButton cmdK3{*this, "cmdK3", vb::Px(182, 160, 20, 20)};
    vb::CommandButton cmdK4{*this, "cmdK4", vb::Px(208, 160, 20, 20)};
    vb::CommandButton cmdB0{*this, "cmdB0", vb::Px(104, 208, 20, 20)};
    vb::CommandButton cmdB1{*this, "cmdB1", vb::Px(130, 208, 20, 20)};
    vb::CommandButton cmdB2{*this, "cmdB2", vb::Px(156, 208, 20, 20)};
    vb::CommandButton cmdB3{*this, "cmdB3", vb::Px(182, 208, 20, 20)};
    vb::CommandButton cmdB4{*this, "cmdB4", vb::Px(208, 208, 20, 20)};
    vb::CommandButton cmdP0{*this, "cmdP0", vb::Px(104, 256, 20, 20)};
    vb::CommandButton cmdP1{*this, "cmdP1", vb::Px(130, 256, 20, 20)};
    vb::CommandButton cmdP2{*this, "cmdP2", vb::Px(156, 256, 20, 20)};
    vb::CommandButton cmdP3{*this, "cmdP3", vb::Px(182, 256, 20, 20)};
    vb::CommandButton cmdP4{*this, "cmdP4", vb::Px(208, 256, 20, 20)};
    vb::CommandButton cmdH0{*this, "cmdH0", vb::Px(104, 304, 20, 20)};
    vb::CommandButton cmdH1{*this, "cmdH1", vb::Px(130, 304, 20, 20)};
    vb::CommandButton cmdH2{*this, "cmdH2", vb::Px(156, 304, 20, 20)};
    vb::CommandButton cmdH3{*this, "cmdH3", vb::Px(182, 304, 20, 20)};
    vb::CommandButton cmdH4{*this, "cmdH4", vb::Px(208, 304, 20, 20)};
    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    // Stored at 1760 and 4600 twips, between whole pixels.
    vb::CommandButton cmdChart1{*this, "cmdChart1", vb::Twips(1760, 5400, 2055, 855)};
    vb::CommandButton cmdChart2{*this, "cmdChart2", vb::Twips(4600, 5400, 2055, 855)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};
    vb::CommandButton cmdSwitch{*this, "cmdSwitch", vb::Px(240, 360, 81, 57)};

    // The grid button of a row (0 "V" to 4 "H", top to bottom) and a column
    // (0 to 4, the number of 3D buffers playing).
    vb::CommandButton& GridButton(int row, int column);

private:
    // The template of the 25 grid click procedures.
    void GridClick(int row, int column);
    // Undoes the selection: empties the picture or closes the clip, gives
    // the selected button its digit back, and leaves nothing selected.
    void ClearSelection();
    template <class ChartWindow>
    void ShowChart();
};
