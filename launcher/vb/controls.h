// The controls the launcher's windows use: label, command button, image,
// picture box, option button, horizontal and vertical scroll bar, timer, and
// the clip control.
#pragma once

#include "vb/clip_loader.h"
#include "vb/forms.h"

#include <chrono>
#include <memory>
#include <string>

namespace vb {

// A control with a caption and a font. Each part of the font (name, size,
// bold) that was never set takes the form's when the form loads, as a
// control placed on a form took the form's font.
class TextControl : public Control {
public:
    // Lines are separated by a carriage return alone; "&" marks the access
    // key and "&&" stands for "&".
    Property<std::string> Caption{*this, Prop::Caption};
    Property<std::string> FontName{*this, Prop::FontName, "MS Sans Serif"};
    Property<double> FontSize{*this, Prop::FontSize, 8.25};
    Property<bool> FontBold{*this, Prop::FontBold, false};

protected:
    TextControl(ControlContainer& container, ControlKind kind, std::string name, Rect layout);
    void CheckProperty(Prop, double value) override;
    void PropertyChanged(Prop) override;
    void FormStateChanged() override;

private:
    bool nameGiven_ = false;
    bool sizeGiven_ = false;
    bool boldGiven_ = false;
    bool adoptingFont_ = false;
};

class Label : public TextControl {
public:
    Label(ControlContainer& container, std::string name, Rect layout);

    Property<int> Alignment{*this, Prop::Alignment, vbLeftJustify};
    Property<int> BackStyle{*this, Prop::BackStyle, vbOpaque};
    Event Click{*this};

    // The user clicked it.
    bool UserClick();
};

class CommandButton : public TextControl {
public:
    CommandButton(ControlContainer& container, std::string name, Rect layout);

    // vbButtonGraphical draws the picture, with the caption beneath it.
    Property<int> Style{*this, Prop::Style, vbButtonStandard};
    Property<vb::Picture> Picture{*this, Prop::Picture};
    // The form's default button: Enter presses it. At most one per form.
    Property<bool> Default{*this, Prop::Default, false};
    Event Click{*this};

    bool CanTakeFocus() const override { return true; }
    // The user pressed it (mouse, access key or Enter).
    bool UserClick();

protected:
    void PropertyChanged(Prop) override;
};

// An image control. It takes the size of each picture given to it and keeps
// its size when given the empty picture.
class Image : public Control {
public:
    Image(ControlContainer& container, std::string name, Rect layout);

    Property<vb::Picture> Picture{*this, Prop::Picture};
    Event Click{*this};

    // The user clicked inside it.
    bool UserClick();

protected:
    void PropertyChanged(Prop) override;
};

// A picture box: holds controls and draws its picture unscaled from its
// top-left corner, cut at its edges.
class PictureBox : public Control, public ControlContainer {
public:
    PictureBox(ControlContainer& container, std::string name, Rect layout);

    Property<vb::Picture> Picture{*this, Prop::Picture};
    Property<int> BorderStyle{*this, Prop::BorderStyle, vbFixedSingle};
    Event Click{*this};

    bool UserClick();
};

// Option buttons form one group per container: selecting one clears the
// others. Click fires when an option becomes selected, by the user or by
// code.
class OptionButton : public TextControl {
public:
    OptionButton(ControlContainer& container, std::string name, Rect layout);

    Property<bool> Value{*this, Prop::Value, false};
    Event Click{*this};

    bool CanTakeFocus() const override { return true; }
    // The user clicked it: selects it.
    bool UserClick();

protected:
    void PropertyChanged(Prop) override;
};

// A scroll bar. Min may be greater than Max; the arrow at the bottom (or
// right) always moves the value toward Max. Change fires whenever the value
// becomes a different one: after an arrow or page click, when a dragged
// thumb is released, or when code sets it; never while the thumb is dragged.
class ScrollBar : public Control {
public:
    Property<int> Value{*this, Prop::Value, 0};
    Property<int> Min{*this, Prop::Min, 0};
    Property<int> Max{*this, Prop::Max, 32767};
    Property<int> SmallChange{*this, Prop::SmallChange, 1};
    Property<int> LargeChange{*this, Prop::LargeChange, 1};
    Event Change{*this};

    bool CanTakeFocus() const override { return true; }

    // The value `steps` arrow clicks (small) or page clicks (large) from the
    // current one; positive steps go toward Max. Clamped to the range.
    int ValueAfterArrows(int steps) const;
    int ValueAfterPages(int steps) const;
    int Clamp(int value) const;
    // The user moved the bar to a value (clamped into the range).
    bool UserScroll(int value);

protected:
    ScrollBar(ControlContainer& container, ControlKind kind, std::string name, Rect layout);
    void CheckProperty(Prop, double value) override;
    void PropertyChanged(Prop) override;

private:
    int Toward(int amount, int steps) const;
};

class HScrollBar : public ScrollBar {
public:
    HScrollBar(ControlContainer& container, std::string name, Rect layout);
};

class VScrollBar : public ScrollBar {
public:
    VScrollBar(ControlContainer& container, std::string name, Rect layout);
};

// A timer: while Enabled with a non-zero Interval (ms) on a loaded form, its
// Timer event (Tick) fires every Interval. Setting Enabled or Interval starts
// the count again:  MoveTimer.Tick = &Demo3::MoveTimer_Timer;
class Timer : public Control {
public:
    Timer(ControlContainer& container, std::string name);
    ~Timer() override;

    Property<int> Interval{*this, Prop::Interval, 0};
    Event Tick{*this};

    bool Running() const;
    // The toolkit's clock reached the timer.
    void Fire();

protected:
    void CheckProperty(Prop, double value) override;
    void PropertyChanged(Prop) override;
    void FormStateChanged() override;

private:
    bool dying_ = false;
};

// The clip control (the era's Animation control): plays an AVI clip without
// sound, repeating, at the top-left corner of its area, cut at its edges.
//
// Open takes a clip file (relative names from the current directory), closes
// the clip open before and shows the new clip's first frame: a missing file
// raises 53, a file that is not a clip or whose first frame cannot be decoded
// raises 321, and either leaves the area empty; so does every clip when the
// clip plugin cannot be loaded (vb/clip_loader.h). Play plays the open clip
// from its first frame, repeating until Close (5 when no clip is open).
// Frames advance on the toolkit's clock, one per period of the clip's rate
// (see vb/clip.h for the limits). Where no clip pixel lies the area shows the
// window's background. Unloading the form closes the clip.
class Animation : public Control {
public:
    Animation(ControlContainer& container, std::string name, Rect layout);
    ~Animation() override;

    void Open(std::string_view file);
    void Play();
    void Close();

    // The Linux path of the open clip, "" when none is open.
    const std::string& OpenFile() const { return file_; }
    bool Playing() const { return playing_; }
    // Playing on a loaded form: the toolkit's clock advances it.
    bool Running() const;
    // The time between two frames of the open clip; 0 when none is open.
    std::chrono::microseconds FramePeriod() const;
    // The frame shown, from 0 for the clip's first; -1 when none is open.
    int64_t FrameIndex() const;
    // How often the playing clip has started again from its first frame.
    int64_t Repeats() const;
    // The frame shown, whole (it may be larger or smaller than the area);
    // the empty picture when no clip is open.
    const vb::Picture& Frame() const { return frame_; }
    // What the area shows: Width x Height pixels, the frame at the top-left
    // cut at the edges, alpha 0 where the window's background shows; the
    // empty picture when no clip is open or the area has no pixels.
    const vb::Picture& Area() const { return area_; }

    // The toolkit's clock reached the next frame.
    void NextFrame();

protected:
    void PropertyChanged(Prop) override;
    void FormStateChanged() override;

private:
    void ShowFrame();
    void ComposeArea();
    void SetPlaying(bool playing);

    std::string file_;
    std::unique_ptr<Clip> clip_;
    vb::Picture frame_;
    vb::Picture area_;
    bool playing_ = false;
    bool dying_ = false;
};

}  // namespace vb
