// The chart windows: Form7, Form8 and Form9, each one picture of performance
// measurements that a click closes.
//
// The three share one layout and differ only in their picture file, which
// they name without a folder: whoever opens a chart makes AppDir + "Demo2"
// current first (the chart menu since it loaded, the comparison grid around
// each of its chart buttons). A picture that cannot be loaded leaves the
// window empty, and a click on the empty area still closes it.
#pragma once

#include "vb/vb.h"

#include <string>

class ChartWindow : public vb::Form {
public:
    void Form_Load() override;
    void Image1_Click();

    // The picture file, a bare name looked up in the current directory.
    const std::string& PictureFile() const { return pictureFile_; }

    // Shows its picture unscaled from the top-left corner and takes the
    // picture's size; without one it keeps this size.
    vb::Image Image1{*this, "Image1", vb::Px(12, 8, 540, 415)};

protected:
    ChartWindow(std::string name, std::string pictureFile);

private:
    std::string pictureFile_;
};

// The frame that the chart menu and the chart windows share: the launcher's
// title, a 564 x 425 client area with a sizable border but no maximise box,
// and no entry in the task bar.
void SetUpChartFrame(vb::Form& window);

// "chart1.bmp": opened by the chart menu's first button and by the
// comparison grid's first chart button.
class Form7 : public ChartWindow {
public:
    Form7();
};

// "chart2.bmp": the chart menu's second button and the grid's second chart
// button.
class Form8 : public ChartWindow {
public:
    Form8();
};

// "chart3.bmp": the chart menu's third button only.
class Form9 : public ChartWindow {
public:
    Form9();
};
