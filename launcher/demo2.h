// Demo2: the chart menu, opened by "Run Demo&2": a title and three buttons,
// each of which opens one chart window modally over the menu.
//
// Loading makes AppDir + "Demo2" current, where the chart windows find their
// pictures by bare name, and it stays current until the menu closes. The
// load has no skip mode: without the folder the menu does not open and the
// main window comes back.
#pragma once

#include "vb/vb.h"

class Demo2 : public vb::Form {
public:
    Demo2();

    void Form_Load() override;
    void cmdChart1_Click();
    void cmdChart2_Click();
    void cmdChart3_Click();
    void cmdMain_Click();
    void cmdExit_Click();

    // In tab order.
    vb::Label Label1{*this, "Label1", vb::Px(74, 0, 417, 65)};
    vb::CommandButton cmdChart1{*this, "cmdChart1", vb::Px(82, 104, 400, 41)};
    vb::CommandButton cmdChart2{*this, "cmdChart2", vb::Px(82, 192, 400, 41)};
    vb::CommandButton cmdChart3{*this, "cmdChart3", vb::Px(82, 280, 400, 41)};
    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(496, 360, 57, 57)};

private:
    template <class ChartWindow>
    void ShowChart();
};
