// A small program on the forms layer's real toolkit, for the end-to-end test
// of the toolkit: every kind of control, a modal child, a timer, End and an
// uncaught failure. Each event procedure prints one line to standard output.
#include "vb/fltk/fltk_toolkit.h"
#include "vb/vb.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Flushes after every line so that a reader on a pipe sees each event's line as soon as it is
// printed, in order, rather than when the buffer fills or the program ends.
void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A picture in two colours, as a bitmap file in memory, so that it goes
// through the layer's own reader: a red square with a 4-pixel blue frame.
vb::Picture FramedSquare(int size)
{
    // Bitmap rows are padded to a multiple of 4 bytes: size 24 gives 72 bytes, already a multiple,
    // so the stride is 72; size 5 would give 15 bytes plus 1 byte of padding, a stride of 16.
    const int stride = size * 3 + (4 - size * 3 % 4) % 4;
    // 54 bytes of headers (14 for the file, 40 for the info block) before the pixels; zero-filling
    // leaves every field not written below at 0, including the compression field.
    std::vector<uint8_t> file(54 + static_cast<size_t>(stride * size), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // The header fields are little-endian 32-bit values: the total file size at offset 2, the
    // pixel data offset at 10, and the info block size at 14.
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    // A positive height stores the rows bottom-up; the frame is symmetric, so the order does not
    // change the picture.
    put32(18, static_cast<uint32_t>(size));
    put32(22, static_cast<uint32_t>(size));
    // One colour plane and 24 bits per pixel, i.e. three bytes per pixel with no palette.
    file[26] = 1;
    file[28] = 24;
    // Each pixel is stored blue, green, red; green (p[1]) stays 0 from the zero fill.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // With size 24 the frame takes 4 pixels on each side, leaving a 16 by 16 red square
            // from 4 to 19.
            const bool frame = x < 4 || y < 4 || x >= size - 4 || y >= size - 4;
            uint8_t* p = &file[54 + static_cast<size_t>(y * stride + x * 3)];
            p[0] = frame ? 255 : 0;  // blue
            p[2] = frame ? 0 : 255;  // red
        }
    }
    return vb::LoadPictureFromMemory(file);
}

// A plain green picture.
vb::Picture Green(int w, int h)
{
    // Zero-filled, so red and blue stay 0; every pixel gets green 160 and alpha 255.
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i + 1] = 160;
        rgba[i + 3] = 255;
    }
    return vb::Picture::FromRgba(w, h, std::move(rgba));
}

// A chart window: sizable, an image that closes it when clicked.
class VbChart : public vb::Form {
public:
    VbChart() : Form("VbChart")
    {
        Caption = "Korrin Vireo Demo";
        ClientWidth = 200;
        ClientHeight = 120;
        BorderStyle = vb::vbSizable;
        MaxButton = false;
        ShowInTaskbar = false;
        StartUpPosition = vb::vbStartUpScreen;
        Image1.ToolTipText = "Click to return to menu";
        Image1.MousePointer = vb::vbCustom;
        // Clicking the image unloads the chart, which lets the ShowModal call in VbChild's
        // cmdChart handler carry on to its "resumed" line.
        Image1.Click = [this] { Unload(); };
    }
    void Form_Load() override
    {
        Image1.Picture = Green(60, 40);
        // The size is printed after the 60 by 40 picture is set, so the line shows what the image
        // control's size is at that point, against its 176 by 104 layout.
        Say("VbChart.Form_Load " + std::to_string(Image1.Width) + "x" + std::to_string(Image1.Height));
    }
    void Form_Unload(int&) override { Say("VbChart.Form_Unload"); }

    // Members are built after the Form base, so *this is a usable parent here, before the
    // constructor body sets the properties.
    vb::Image Image1{*this, "Image1", vb::Px(12, 8, 176, 104)};
};

class VbChild : public vb::Form {
public:
    VbChild() : Form("VbChild")
    {
        Caption = "Korrin Vireo Demo";
        ClientWidth = 240;
        ClientHeight = 140;
        BorderStyle = vb::vbFixedSingle;
        MaxButton = false;
        ShowInTaskbar = false;
        StartUpPosition = vb::vbStartUpScreen;
        FontName = "MS Sans Serif";
        FontSize = 12;
        FontBold = true;
        Label1.Alignment = vb::vbCenter;
        Label1.Caption = "Child" + vb::vbCr + "window";
        cmdMain.Caption = "&Main";
        cmdMain.ToolTipText = "Go to Main Menu";
        cmdMain.MousePointer = vb::vbCustom;
        cmdMain.Click = &VbChild::cmdMain_Click;
        cmdExit.Caption = "E&xit";
        cmdExit.MousePointer = vb::vbCustom;
        cmdExit.Click = &VbChild::cmdExit_Click;
        cmdChart.Caption = "C&hart";
        cmdChart.Click = [this] {
            Say("cmdChart_Click");
            vb::ShowModal<VbChart>();
            Say("cmdChart_Click resumed");
        };
    }

    void Form_Load() override { Say("VbChild.Form_Load"); }
    void Form_Unload(int&) override { Say("VbChild.Form_Unload"); }
    void cmdMain_Click() { Unload(); }
    // Only declared here: its body names VbDemo, so it is defined after that class is complete.
    void cmdExit_Click();

    vb::Label Label1{*this, "Label1", vb::Px(8, 8, 224, 40)};
    vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 75, 57, 57)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(175, 75, 57, 57)};
    vb::CommandButton cmdChart{*this, "cmdChart", vb::Px(80, 90, 80, 30)};
};

class VbDemo : public vb::Form {
public:
    VbDemo() : Form("VbDemo")
    {
        Caption = "Korrin Vireo Demo";
        ClientWidth = 400;
        ClientHeight = 300;
        BorderStyle = vb::vbFixedSingle;
        MaxButton = false;
        StartUpPosition = vb::vbStartUpScreen;
        FontName = "MS Sans Serif";
        FontSize = 12;
        FontBold = true;

        Picture1.BorderStyle = vb::vbBSNone;
        // Sent to the back so the other controls on the form draw over the picture box.
        Picture1.ZOrder(vb::vbSendToBack);
        Picture1.ToolTipText = "The picture box";
        lblInBox.BackStyle = vb::vbTransparent;
        lblInBox.Alignment = vb::vbCenter;
        // Overrides the form's font size of 12 for this label only.
        lblInBox.FontSize = 9.75;
        lblInBox.Caption = "In the box";

        Label1.Alignment = vb::vbCenter;
        Label1.FontSize = 9.75;
        Label1.Caption = "Forms layer" + vb::vbCr + "demo @ 100%";

        cmdChild.Style = vb::vbButtonGraphical;
        cmdChild.FontSize = 9.75;
        cmdChild.Caption = "&Open";
        cmdChild.ToolTipText = "Open the child window";
        cmdChild.MousePointer = vb::vbCustom;
        cmdChild.Click = &VbDemo::cmdChild_Click;

        cmdCount.FontSize = 9.75;
        cmdCount.Caption = "&Count";
        cmdCount.Default = true;
        cmdCount.MousePointer = vb::vbCustom;
        cmdCount.Click = &VbDemo::cmdCount_Click;

        cmdFail.FontSize = 9.75;
        cmdFail.Caption = "&Fail";
        cmdFail.Click = &VbDemo::cmdFail_Click;

        cmdExit.Caption = "&Exit";
        cmdExit.MousePointer = vb::vbCustom;
        cmdExit.Click = &VbDemo::cmdExit_Click;

        Option1.FontSize = 9.75;
        Option1.Caption = "Speakers";
        Option1.Value = true;
        Option1.MousePointer = vb::vbCustom;
        Option1.Click = [this] { Say("Option1_Click"); };
        Option2.FontSize = 9.75;
        Option2.Caption = "Headphones";
        Option2.MousePointer = vb::vbCustom;
        Option2.Click = [this] { Say("Option2_Click"); };

        VScroll1.Min = -10;
        VScroll1.Max = 10;
        VScroll1.SmallChange = 1;
        VScroll1.LargeChange = 2;
        VScroll1.Value = 0;
        VScroll1.MousePointer = vb::vbCustom;
        VScroll1.Change = [this] { Say("VScroll1_Change " + std::to_string(VScroll1.Value)); };

        HScroll1.Min = 1;
        HScroll1.Max = 10;
        HScroll1.SmallChange = 1;
        HScroll1.LargeChange = 2;
        HScroll1.Value = 5;
        HScroll1.Change = [this] { Say("HScroll1_Change " + std::to_string(HScroll1.Value)); };

        Timer1.Interval = 250;
        // The counter goes up on every tick, so the lines come out numbered 1, 2, 3… every 250 ms.
        Timer1.Tick = [this] { Say("Timer1_Timer " + std::to_string(++ticks_)); };
    }

    void Form_Load() override
    {
        cmdChild.Picture = FramedSquare(24);
        // The 500 by 100 picture is larger than the 400 by 50 box, so the box must crop it.
        Picture1.Picture = Green(500, 100);  // wider and taller than the box
        // hWnd is printed before Show and again after it; the second line says only whether the
        // handle is non-zero.
        Say("VbDemo.Form_Load hWnd=" + std::to_string(hWnd()));
        Show();
        Say("VbDemo shown hWnd=" + std::string(hWnd() != 0 ? "set" : "zero"));
    }
    void Form_Unload(int&) override { Say("VbDemo.Form_Unload"); }

    void cmdChild_Click()
    {
        Say("cmdChild_Click");
        vb::ShowModal<VbChild>();
        Say("cmdChild_Click resumed");
    }
    void cmdCount_Click() { Say("cmdCount_Click " + std::to_string(++count_)); }
    void cmdFail_Click()
    {
        Say("cmdFail_Click");
        // No such file exists, so GetAttr fails; the next line is printed only if the procedure
        // keeps running after that failure.
        vb::GetAttr("no such file here.bmp");
        Say("cmdFail_Click went on");
    }
    void cmdExit_Click()
    {
        // The form is unloaded first, so Form_Unload's line comes out before End stops the run.
        Unload();
        vb::End();
    }

    vb::PictureBox Picture1{*this, "Picture1", vb::Px(0, 200, 400, 50)};
    // The parent is Picture1, not the form, so this label sits inside the picture box.
    vb::Label lblInBox{Picture1, "lblInBox", vb::Px(100, 16, 200, 20)};
    vb::Label Label1{*this, "Label1", vb::Px(100, 4, 200, 36)};
    // The only control placed in twips instead of pixels.
    vb::CommandButton cmdChild{*this, "cmdChild", vb::Twips(120, 720, 1200, 1200)};
    vb::CommandButton cmdCount{*this, "cmdCount", vb::Px(100, 48, 80, 30)};
    vb::CommandButton cmdFail{*this, "cmdFail", vb::Px(100, 88, 80, 30)};
    vb::OptionButton Option1{*this, "Option1", vb::Px(200, 48, 113, 20)};
    vb::OptionButton Option2{*this, "Option2", vb::Px(200, 72, 113, 20)};
    vb::VScrollBar VScroll1{*this, "VScroll1", vb::Px(352, 48, 17, 97)};
    vb::HScrollBar HScroll1{*this, "HScroll1", vb::Px(200, 128, 105, 17)};
    vb::CommandButton cmdExit{*this, "cmdExit", vb::Px(335, 255, 57, 40)};
    vb::Timer Timer1{*this, "Timer1"};

private:
    int count_ = 0;
    int ticks_ = 0;
};

void VbChild::cmdExit_Click()
{
    Unload();
    // Exit from the modal child unloads the child, then the loaded main form, then ends the
    // program, all from inside the child's handler.
    vb::Unload(vb::LoadedForm<VbDemo>());
    vb::End();
}

}  // namespace

int main()
{
    // The toolkit object lives in main until Run returns.
    vb::FltkToolkit toolkit;
    const int code = vb::Run<VbDemo>();
    // Printed only once Run has returned, so the test can tell that End brought control back to
    // main.
    Say("ended");
    return code;
}
