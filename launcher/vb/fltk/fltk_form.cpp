// The window's native side (Fl_X: its back buffer and damaged region) is
// read where a clip frame is copied to the screen alone.
#define FL_INTERNALS
#include "vb/fltk/fltk_form.h"

#include "vb/controls.h"
#include "vb/fltk/fltk_focus.h"
#include "vb/fltk/fltk_keys.h"
#include "vb/fltk/fltk_style.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

namespace vb::fltk {

namespace {

// The border of a picture box with a fixed single border, in pixels.
constexpr int kBoxBorder = 2;

// The program's hand cursor as FLTK wants it, made again when it changes.
const Fl_RGB_Image* HandCursorImage()
{
    // The converted cursor is cached together with the picture it came from; when HandCursor's
    // image no longer compares equal, it is converted again, so a returned pointer stays good only
    // until the picture changes.
    static Picture source;
    static std::unique_ptr<Fl_RGB_Image> image;
    const CursorImage& hand = HandCursor();
    if (!image || !(source == hand.Image)) {
        source = hand.Image;
        image = ToImage(source);
    }
    return image.get();
}

// Runs a user's action on a control as an event of the loop, unless the
// widget was detached from its control meanwhile.
template <class C, class Action>
void Deliver(C* control, Action action)
{
    // The pointer is tested when the action is posted, not when it runs; a widget its peer
    // detached passes nullptr, and nothing is queued.
    if (control)
        Dispatch([control, action] { action(*control); });
}

// ------------------------------------------------------------ widgets

class LabelWidget final : public Fl_Box {
public:
    // SHORTCUT_LABEL lets FLTK treat an "&" in the caption as the mark of an underlined shortcut
    // letter, as it does for buttons.
    LabelWidget(Label& label) : Fl_Box(0, 0, 0, 0), label_(&label) { set_flag(SHORTCUT_LABEL); }
    void Detach() { label_ = nullptr; }

    void draw() override
    {
        // A transparent label draws no background, so what lies beneath shows through; Apply gives
        // it FL_NO_BOX and redraws its parent for that reason.
        if (label_ && label_->BackStyle != vbTransparent)
            fl_rectf(x(), y(), w(), h(), color());
        // The whole width: FLTK's own label drawing would keep 3 pixels
        // clear at each side and wrap earlier than the era's labels.
        draw_label(x(), y(), w(), h(), align());
    }

    int handle(int event) override
    {
        // Taking FL_PUSH is what makes FLTK send this widget the matching FL_RELEASE; a click
        // counts only when released inside, so dragging off the label cancels it.
        if (event == FL_PUSH)
            return 1;
        if (event == FL_RELEASE) {
            if (Fl::event_inside(this))
                Deliver(label_, [](Label& l) { l.UserClick(); });
            return 1;
        }
        return Fl_Box::handle(event);
    }

private:
    Label* label_;
};

class ButtonWidget final : public Fl_Button {
public:
    ButtonWidget(CommandButton& button) : Fl_Button(0, 0, 0, 0), button_(&button)
    {
        // FLTK calls this when the button is activated, by a click or by its own key handling; the
        // user's click reaches the model as a queued event.
        callback([](Fl_Widget* w, void*) {
            auto* self = static_cast<ButtonWidget*>(w);
            Deliver(self->button_, [](CommandButton& b) { b.UserClick(); });
        });
    }
    void Detach() { button_ = nullptr; }
    // The picture is kept with its converted image; draw tests image_, so a picture that converts
    // to nothing leaves the caption alone.
    void SetImage(const Picture& picture)
    {
        picture_ = picture;
        image_ = ToImage(picture);
    }
    // Used by the window's Enter handling, which presses the default or focused button without a
    // click.
    void Press()
    {
        Deliver(button_, [](CommandButton& b) { b.UserClick(); });
    }
    bool IsDefault() const { return button_ && button_->Default; }

    void draw() override
    {
        // The content area is inset 3 pixels on each side and moves 1 pixel right and down while
        // pressed: a 100 by 30 button draws into 94 by 24 at x+3, y+3, or at x+4, y+4 when down.
        const bool down = value() != 0;
        draw_box(down ? FL_DOWN_BOX : FL_UP_BOX, x(), y(), w(), h(), color());
        const int shift = down ? 1 : 0;
        const int ix = x() + 3 + shift;
        const int iy = y() + 3 + shift;
        const int iw = w() - 6;
        const int ih = h() - 6;
        const bool graphical = button_ && button_->Style == vbButtonGraphical;
        const bool hasCaption = label() && *label();
        Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP;
        if (graphical && image_) {
            int textHeight = 0;
            // For a graphical button with a caption, the caption's height is measured wrapped to
            // the content width and the caption is put at the bottom; the picture is centred in
            // the space above it.
            if (hasCaption) {
                int tw = iw;
                fl_font(labelfont(), labelsize());
                fl_measure(label(), tw, textHeight, 1);
                align |= FL_ALIGN_BOTTOM;
            }
            // For example ih 24 and a caption 14 high leave areaH 10; a 16-pixel picture then
            // starts at iy + (10 - 16) / 2 = iy - 3 and the clip cuts what falls outside the
            // content area.
            const int areaH = std::max(0, ih - textHeight);
            fl_push_clip(ix, iy, iw, ih);
            image_->draw(ix + (iw - image_->w()) / 2, iy + (areaH - image_->h()) / 2);
            fl_pop_clip();
        }
        if (hasCaption)
            draw_label(ix, iy, iw, ih, align);
        // The default button gets a black outline over its border, and the focused one a focus
        // frame one pixel inside it.
        if (IsDefault())
            fl_rect(x(), y(), w(), h(), FL_BLACK);
        if (Fl::focus() == this)
            draw_focus(FL_UP_BOX, x() + 1, y() + 1, w() - 2, h() - 2);
    }

private:
    CommandButton* button_;
    Picture picture_;
    std::unique_ptr<Fl_RGB_Image> image_;
};

class ImageWidget final : public Fl_Box {
public:
    ImageWidget(Image& image) : Fl_Box(0, 0, 0, 0), control_(&image) {}
    void Detach() { control_ = nullptr; }
    void SetImage(const Picture& picture)
    {
        picture_ = picture;
        image_ = ToImage(picture);
    }

    void draw() override
    {
        // The picture is drawn from its top-left corner and cut to the widget's box, not scaled;
        // with no box of its own the widget leaves the area around it as its parent drew it.
        if (image_)
            image_->draw(x(), y(), w(), h(), 0, 0);
    }

    int handle(int event) override
    {
        if (event == FL_PUSH)
            return 1;
        if (event == FL_RELEASE) {
            if (Fl::event_inside(this))
                Deliver(control_, [](Image& i) { i.UserClick(); });
            return 1;
        }
        return Fl_Box::handle(event);
    }

private:
    Image* control_;
    Picture picture_;
    std::unique_ptr<Fl_RGB_Image> image_;
};

class PictureBoxWidget final : public Fl_Group {
public:
    PictureBoxWidget(PictureBox& box) : Fl_Group(0, 0, 0, 0), box_(&box)
    {
        // Fl_Group's constructor opens the group for new widgets; end() closes it so widgets made
        // later are not put into it, and Build adds the box's children explicitly.
        end();
        // Without a resizable child, resizing the box moves nothing inside it; ApplyGeometry
        // places the children itself.
        resizable(nullptr);
    }
    void Detach() { box_ = nullptr; }
    void SetImage(const Picture& picture)
    {
        picture_ = picture;
        image_ = ToImage(picture);
    }
    // Children and the picture sit inside the border: ApplyGeometry offsets child controls by this
    // inset and draw clips the picture to it.
    int Inset() const { return box_ && box_->BorderStyle == vbFixedSingle ? kBoxBorder : 0; }

    void draw() override
    {
        // When only children changed, the background and picture are not drawn again, only the
        // children.
        if (damage() & ~FL_DAMAGE_CHILD) {
            const int inset = Inset();
            if (inset)
                draw_box(FL_DOWN_BOX, x(), y(), w(), h(), color());
            else
                fl_rectf(x(), y(), w(), h(), color());
            if (image_) {
                fl_push_clip(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset);
                image_->draw(x() + inset, y() + inset);
                fl_pop_clip();
            }
        }
        draw_children();
    }

    int handle(int event) override
    {
        // Children get the event first; a press none of them took belongs to the box, and its
        // release inside the box is the box's click.
        const int taken = Fl_Group::handle(event);
        if (event == FL_PUSH && !taken)
            return 1;
        if (event == FL_RELEASE && !taken) {
            if (Fl::event_inside(this))
                Deliver(box_, [](PictureBox& b) { b.UserClick(); });
            return 1;
        }
        return taken;
    }

private:
    PictureBox* box_;
    Picture picture_;
    std::unique_ptr<Fl_RGB_Image> image_;
};

class OptionWidget final : public Fl_Round_Button {
public:
    OptionWidget(OptionButton& option) : Fl_Round_Button(0, 0, 0, 0), option_(&option)
    {
        // As a toggle FLTK flips the value on each click; the callback then sets it back from the
        // model's Value, so the model alone decides which option is selected.
        type(FL_TOGGLE_BUTTON);
        callback([](Fl_Widget* w, void*) {
            auto* self = static_cast<OptionWidget*>(w);
            Deliver(self->option_, [](OptionButton& o) { o.UserClick(); });
            // The model decides: a click on the selected option keeps it.
            if (self->option_)
                self->value(self->option_->Value ? 1 : 0);
        });
    }
    void Detach() { option_ = nullptr; }

private:
    OptionButton* option_;
};

class ScrollWidget final : public Fl_Scrollbar {
public:
    ScrollWidget(ScrollBar& bar) : Fl_Scrollbar(0, 0, 0, 0), bar_(&bar)
    {
        // step 1 keeps the value on whole numbers, matching the integer Value the model holds.
        type(bar.Kind() == ControlKind::VScrollBar ? FL_VERTICAL : FL_HORIZONTAL);
        step(1);
        // Changes while the thumb is dragged are not reported; the release
        // always is, and the model drops a value that did not change.
        when(FL_WHEN_CHANGED | FL_WHEN_RELEASE_ALWAYS);
        callback([](Fl_Widget* w, void*) {
            auto* self = static_cast<ScrollWidget*>(w);
            // The value is copied into the action, since the widget may have moved on by the time
            // the queued action runs; afterwards Sync sets the widget back from the model.
            if (Fl::event() == FL_DRAG || !self->bar_)
                return;
            const int value = self->value();
            Deliver(self->bar_, [value](ScrollBar& b) { b.UserScroll(value); });
            if (self->bar_)
                self->Sync();
        });
    }
    void Detach() { bar_ = nullptr; }

    int handle(int event) override
    {
        // A scroll bar takes the focus (FLTK's refuses it), from Tab or a
        // click, and then its arrow keys move it.
        if (event == FL_FOCUS || event == FL_UNFOCUS)
            return Fl::visible_focus() ? 1 : 0;
        if (event == FL_PUSH && Fl::visible_focus() && Fl::focus() != this)
            FocusWidget(*this);
        return Fl_Scrollbar::handle(event);
    }

    void Sync()
    {
        const ScrollBar& b = *bar_;
        // Max below Min is allowed: the range is taken as the absolute difference.
        bounds(b.Min, b.Max);
        linesize(b.SmallChange);
        // FLTK pages by the thumb's share of the track; choose the share that
        // makes a page LargeChange.
        const double range = std::abs(static_cast<double>(b.Max) - b.Min);
        // Example: Min 0, Max 100, LargeChange 10 give 10 / 110, about 0.09; LargeChange 5 would
        // give 0.048, raised to 0.08 so the thumb stays big enough to grab; a zero range fills the
        // track.
        slider_size(range > 0 ? std::clamp(b.LargeChange / (range + b.LargeChange), 0.08, 1.0) : 1.0);
        value(b.Value);
    }

private:
    ScrollBar* bar_;
};

// The clip control: the window's background, and over it what the control's
// area shows of the current frame (the part the frame covers).
class AnimationWidget final : public Fl_Box {
public:
    // FL_FLAT_BOX makes draw_box fill the control with the window's colour before the frame is
    // drawn over it.
    AnimationWidget(Animation& clip) : Fl_Box(0, 0, 0, 0), clip_(&clip) { box(FL_FLAT_BOX); }
    void Detach() { clip_ = nullptr; }

    void draw() override
    {
        draw_box();
        if (!clip_)
            return;
        const Picture& area = clip_->Area();
        // Only the part both the frame and the area cover is drawn, from the area's top-left: an
        // area of 200 by 100 with a frame of 150 by 120 draws 150 by 100; the row stride stays the
        // area's full width of 4-byte pixels.
        const int coveredWidth = std::min(clip_->Frame().Width(), area.Width());
        const int coveredHeight = std::min(clip_->Frame().Height(), area.Height());
        if (area.IsEmpty() || coveredWidth <= 0 || coveredHeight <= 0)
            return;
        fl_push_clip(x(), y(), w(), h());
        fl_draw_image(area.Rgba(), x(), y(), coveredWidth, coveredHeight, 4, area.Width() * 4);
        fl_pop_clip();
    }

private:
    Animation* clip_;
};

template <class W>
void DetachIf(Fl_Widget* widget)
{
    // The destructor calls this once per widget class; the cast matches at most one of them, and
    // the others do nothing.
    if (auto* w = dynamic_cast<W*>(widget))
        w->Detach();
}

#if FL_API_VERSION < 10400
// Whether the only widgets of the group that must be drawn again are clip
// controls (which draw inside their own box); their boxes are added to the
// rectangle x0, y0 to x1, y1.
bool OnlyClipsDamaged(Fl_Group& group, int& x0, int& y0, int& x1, int& y1)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        // Hidden or undamaged children are skipped; a damaged child that is neither a clip control
        // nor a group whose own damage is only its children fails the test at once.
        if (!child->damage() || !child->visible())
            continue;
        if (dynamic_cast<const AnimationWidget*>(child)) {
            x0 = std::min(x0, child->x());
            y0 = std::min(y0, child->y());
            x1 = std::max(x1, child->x() + child->w());
            y1 = std::max(y1, child->y() + child->h());
            continue;
        }
        Fl_Group* inner = child->as_group();
        // A nested group passes only when its damage is exactly FL_DAMAGE_CHILD and all of its
        // damaged children pass in turn; the boxes found there widen the same rectangle.
        if (!inner || child->damage() != FL_DAMAGE_CHILD || !OnlyClipsDamaged(*inner, x0, y0, x1, y1))
            return false;
    }
    return true;
}
#endif

}  // namespace

// ------------------------------------------------------------ window

class FormWindow final : public Fl_Double_Window {
public:
    // The window is double-buffered and sized to the form's client area; like the picture box it
    // is closed with end() and gets no resizable child, so the layout stays fixed.
    FormWindow(FormWindowPeer& peer, Form& form)
        : Fl_Double_Window(form.ClientWidth, form.ClientHeight), peer_(&peer), form_(&form)
    {
        end();
        resizable(nullptr);
        color(FL_BACKGROUND_COLOR);
        // FLTK calls a window's callback both for its close box and for Escape; Escape is ignored
        // here, and a close posts the form's Unload as an event rather than hiding the window
        // itself.
        callback([](Fl_Widget* w, void*) {
            // Escape never closes a form; the close box unloads it.
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
                return;
            auto* self = static_cast<FormWindow*>(w);
            if (Form* form = self->form_)
                Dispatch([form] { form->Unload(); });
        });
    }

    // After Detach the callback, key handling and cursor code find no form or peer and do nothing.
    void Detach()
    {
        peer_ = nullptr;
        form_ = nullptr;
    }

#if FL_API_VERSION < 10400
    // A clip's next frame changes its control's box alone: that box is drawn
    // into the back buffer and copied to the window, where FLTK would copy
    // (or swap) the whole window. Anything else is drawn as FLTK does.
    // FLTK 1.4 keeps its back buffer to itself (on X and on Wayland alike),
    // and draws each frame as any other change.
    void flush() override
    {
        // The fast path needs a native window with a usable back buffer, damage that is only
        // children, and damaged children that are all clip controls; any other case goes through
        // FLTK's full flush.
        Fl_X* native = Fl_X::i(this);
        // The rectangle starts inverted (x0 at the width, x1 at 0) so the first clip box sets it;
        // for clips at 10,10 100x50 and 200,10 50x50 it becomes 10,10 to 250,60.
        int x0 = w(), y0 = h(), x1 = 0, y1 = 0;
        if (!native || !native->other_xid || native->backbuffer_bad || damage() != FL_DAMAGE_CHILD ||
            !OnlyClipsDamaged(*this, x0, y0, x1, y1)) {
            Fl_Double_Window::flush();
            return;
        }
        // The region FLTK gathered is the damaged widgets' boxes: they are
        // drawn whole.
        if (native->region) {
            // The rectangle replaces FLTK's gathered region as the clip; the region is dropped,
            // since this path draws and copies the whole rectangle.
            XDestroyRegion(native->region);
            native->region = nullptr;
        }
        // Clamped to the window so a clip partly outside it copies only what is on the window;
        // nothing left means nothing to draw.
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, w());
        y1 = std::min(y1, h());
        if (x1 <= x0 || y1 <= y0)
            return;
        make_current();
        fl_push_clip(x0, y0, x1 - x0, y1 - y0);
        // Drawing is pointed at the back buffer and then back at the window, and the drawn
        // rectangle is copied from one to the other in a single XCopyArea.
        fl_window = native->other_xid;
        draw();
        fl_window = native->xid;
        fl_pop_clip();
        XCopyArea(fl_display, native->other_xid, native->xid, fl_gc, x0, y0, static_cast<unsigned>(x1 - x0),
                  static_cast<unsigned>(y1 - y0), x0, y0);
    }
#endif

    int handle(int event) override
    {
        // Keys that no widget took: FL_KEYBOARD after the focus widget and
        // its parents, FL_SHORTCUT when no widget has the focus.
        if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && form_) {
            const int key = Fl::event_key();
            // Escape is taken here so it never reaches the base handler; Tab walks the form's tab
            // order, Shift+Tab backwards.
            if (key == FL_Escape)
                return 1;
            if (key == FL_Tab) {
                MoveFocus((Fl::event_state() & FL_SHIFT) ? -1 : 1);
                return 1;
            }
            if (key == FL_Enter || key == FL_KP_Enter)
                return PressDefault();
        }
        int result = Fl_Double_Window::handle(event);
        if (!result && event == FL_SHORTCUT && form_)
            result = ShortcutByKeyDigit(*this);
        // The cursor follows the pointer on every enter, move, drag and release, and goes back to
        // the default when the pointer leaves.
        if (event == FL_ENTER || event == FL_MOVE || event == FL_DRAG || event == FL_RELEASE)
            UpdateCursor();
        if (event == FL_LEAVE)
            SetHand(false);
        return result;
    }

private:
    void UpdateCursor()
    {
        // While another window is modal, this one keeps the cursor it has.
        if (!peer_ || (Fl::modal() && Fl::modal() != this))
            return;
        Control* control = peer_->ControlAt(Fl::event_x(), Fl::event_y());
        // The hand is shown only over an active control whose MousePointer is vbCustom; ControlAt
        // finds the topmost visible control at the pointer.
        SetHand(control && control->MousePointer == vbCustom && control->IsActive());
    }

    void SetHand(bool hand)
    {
        // hand_ keeps the cursor from being set again on every pointer move.
        if (hand == hand_)
            return;
        hand_ = hand;
        const CursorImage& cursor = HandCursor();
        if (hand)
            cursor_image(cursor);
        else
            Fl_Window::cursor(FL_CURSOR_DEFAULT);
    }

    void cursor_image(const CursorImage& cursor)
    {
        if (const Fl_RGB_Image* image = HandCursorImage())
            Fl_Window::cursor(image, cursor.HotX, cursor.HotY);
    }

    void MoveFocus(int direction)
    {
        std::vector<Control*> order;
        // Only controls that take input and have a widget are stops; a form with none leaves the
        // focus where it is.
        for (Control* control : form_->TabOrder())
            if (control->TakesInput() && peer_->WidgetOf(*control))
                order.push_back(control);
        if (order.empty())
            return;
        Control* current = peer_->ControlOf(Fl::focus());
        auto at = std::find(order.begin(), order.end(), current);
        size_t index = 0;
        if (at != order.end()) {
            const size_t n = order.size();
            // The step wraps with unsigned arithmetic: with 4 stops and the focus on the first,
            // direction -1 gives (0 + 4 + (size_t)-1) % 4 = 3, the last stop.
            index = (static_cast<size_t>(at - order.begin()) + n + static_cast<size_t>(direction)) % n;
        } else if (direction < 0) {
            // With the focus on no stop, Tab goes to the first and Shift+Tab to the last.
            index = order.size() - 1;
        }
        if (Fl_Widget* widget = peer_->WidgetOf(*order[index]))
            FocusWidget(*widget);
    }

    // Enter belongs to the form's default button wherever the focus stands, as
    // the headless toolkit has it: a window that opens with the focus on
    // another button still starts its default action. Only a form without a
    // default button that takes input lets Enter press the focused button.
    int PressDefault()
    {
        // The first default button that takes input and has a button widget is pressed; failing
        // that, a focused button of this window; otherwise 0.
        for (Control* control : form_->Controls()) {
            auto* button = dynamic_cast<CommandButton*>(control);
            if (!button || !button->Default || !button->TakesInput())
                continue;
            if (auto* widget = dynamic_cast<ButtonWidget*>(peer_->WidgetOf(*button))) {
                widget->Press();
                return 1;
            }
        }
        if (auto* focused = dynamic_cast<ButtonWidget*>(Fl::focus()); focused && focused->window() == this) {
            focused->Press();
            return 1;
        }
        return 0;
    }

    FormWindowPeer* peer_;
    Form* form_;
    bool hand_ = false;
};

// ------------------------------------------------------------ peer

FormWindowPeer::FormWindowPeer(Form& form) : form_(form)
{
    // Fl_Group::current is cleared so the new window is not added to whatever group happens to be
    // open, and restored afterwards.
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    window_ = new FormWindow(*this, form);
    Build(form, window_);
    Fl_Group::current(saved);
    FormChanged(Prop::Caption);
    // Controls are applied only once every widget exists, since placing a child control looks up
    // its picture box's widget.
    for (auto& [control, widget] : widgets_)
        Apply(*control);
}

FormWindowPeer::~FormWindowPeer()
{
    // Each widget is cut from its control first, so no callback that arrives later can reach a
    // control that is being destroyed.
    for (auto& [control, widget] : widgets_) {
        DetachIf<LabelWidget>(widget);
        DetachIf<ButtonWidget>(widget);
        DetachIf<ImageWidget>(widget);
        DetachIf<PictureBoxWidget>(widget);
        DetachIf<OptionWidget>(widget);
        DetachIf<ScrollWidget>(widget);
        DetachIf<AnimationWidget>(widget);
    }
    window_->Detach();
    // Only a window that was on the screen changes which launcher window should have the keyboard.
    if (window_->shown())
        WindowsChanged();
    window_->hide();
    // The window may be inside one of its own callbacks: delete it later.
    Fl::delete_widget(window_);
}

void FormWindowPeer::Build(ControlContainer& container, Fl_Group* group)
{
    // Each container's widgets are added in the order of its children; a picture box's children go
    // into its own group, recursively; a Timer makes no widget and gets no entry.
    for (Control* control : container.Children()) {
        Fl_Widget* widget = MakeWidget(*control);
        if (!widget)
            continue;
        widgets_[control] = widget;
        group->add(widget);
        if (auto* box = dynamic_cast<PictureBox*>(control))
            Build(*box, static_cast<Fl_Group*>(widget));
    }
}

Fl_Widget* FormWindowPeer::MakeWidget(Control& control)
{
    switch (control.Kind()) {
    case ControlKind::Label: return new LabelWidget(static_cast<Label&>(control));
    case ControlKind::CommandButton: return new ButtonWidget(static_cast<CommandButton&>(control));
    case ControlKind::Image: return new ImageWidget(static_cast<Image&>(control));
    case ControlKind::PictureBox: return new PictureBoxWidget(static_cast<PictureBox&>(control));
    case ControlKind::OptionButton: return new OptionWidget(static_cast<OptionButton&>(control));
    case ControlKind::HScrollBar:
    case ControlKind::VScrollBar: return new ScrollWidget(static_cast<ScrollBar&>(control));
    case ControlKind::Animation: return new AnimationWidget(static_cast<Animation&>(control));
    case ControlKind::Timer: return nullptr;
    }
    return nullptr;
}

Fl_Widget* FormWindowPeer::WidgetOf(Control& control) const
{
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

// A linear search over the widgets; nullptr for a widget of no control, such as no focus at all.
Control* FormWindowPeer::ControlOf(const Fl_Widget* widget) const
{
    for (const auto& [control, w] : widgets_)
        if (w == widget)
            return control;
    return nullptr;
}

void FormWindowPeer::ApplyGeometry(Control& control)
{
    Fl_Widget* widget = WidgetOf(control);
    if (!widget)
        return;
    int ox = 0;
    int oy = 0;
    // Left and Top are relative to the container: inside a picture box they are offset by the
    // box's position plus its inset, so a box at 20,30 with a fixed single border puts a child at
    // Left 5, Top 6 at 27,38.
    if (auto* box = dynamic_cast<PictureBox*>(&control.Container())) {
        auto* boxWidget = static_cast<PictureBoxWidget*>(WidgetOf(*box));
        ox = boxWidget->x() + boxWidget->Inset();
        oy = boxWidget->y() + boxWidget->Inset();
    }
    // Only this widget: a picture box places its own controls below.
    widget->Fl_Widget::resize(ox + control.Left, oy + control.Top, control.Width, control.Height);
    if (auto* box = dynamic_cast<PictureBox*>(&control))
        for (Control* child : box->Children())
            ApplyGeometry(*child);
}

void FormWindowPeer::Apply(Control& control)
{
    Fl_Widget* widget = WidgetOf(control);
    if (!widget)
        return;
    // Geometry comes first, then visibility, enabling and tooltip, then text properties, then the
    // kind's own state; an empty ToolTipText clears the tooltip.
    ApplyGeometry(control);
    if (control.Visible)
        widget->show();
    else
        widget->hide();
    if (control.Enabled)
        widget->activate();
    else
        widget->deactivate();
    widget->copy_tooltip(control.ToolTipText.get().empty() ? nullptr : control.ToolTipText.get().c_str());

    if (auto* text = dynamic_cast<TextControl*>(&control)) {
        widget->copy_label(Caption(text->Caption.get()).c_str());
        widget->labelfont(Font(text->FontName.get(), text->FontBold));
        widget->labelsize(FontPixels(text->FontSize));
        widget->labelcolor(FL_BLACK);
    }
    switch (control.Kind()) {
    case ControlKind::Label: {
        auto& label = static_cast<Label&>(control);
        // A label's text always starts at the top; vbCenter sets no horizontal flag, which centres
        // it.
        Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP;
        if (label.Alignment == vbRightJustify)
            align |= FL_ALIGN_RIGHT;
        else if (label.Alignment != vbCenter)
            align |= FL_ALIGN_LEFT;
        widget->align(align);
        widget->box(label.BackStyle == vbTransparent ? FL_NO_BOX : FL_FLAT_BOX);
        break;
    }
    case ControlKind::CommandButton:
        static_cast<ButtonWidget*>(widget)->SetImage(static_cast<CommandButton&>(control).Picture);
        break;
    case ControlKind::Image: static_cast<ImageWidget*>(widget)->SetImage(static_cast<Image&>(control).Picture); break;
    case ControlKind::PictureBox:
        static_cast<PictureBoxWidget*>(widget)->SetImage(static_cast<PictureBox&>(control).Picture);
        break;
    case ControlKind::OptionButton:
        static_cast<Fl_Button*>(widget)->value(static_cast<OptionButton&>(control).Value ? 1 : 0);
        break;
    case ControlKind::HScrollBar:
    case ControlKind::VScrollBar: static_cast<ScrollWidget*>(widget)->Sync(); break;
    default: break;
    }
    // A control without a background of its own shows what lies beneath it.
    if (widget->box() == FL_NO_BOX && widget->parent())
        widget->parent()->redraw();
    else
        widget->redraw();
}

void FormWindowPeer::Reorder(ControlContainer& container)
{
    // The picture box's own group is reordered for its children, the window for the form's.
    Fl_Group* group = window_;
    if (auto* box = dynamic_cast<PictureBox*>(&container))
        group = static_cast<Fl_Group*>(WidgetOf(*box));
    int index = 0;
    // Each child with a widget is inserted at the next index, which moves it there if it is
    // already in the group; children without a widget are skipped, so the indices stay contiguous.
    for (Control* control : container.Children())
        if (Fl_Widget* widget = WidgetOf(*control))
            group->insert(*widget, index++);
    group->redraw();
}

void FormWindowPeer::ControlChanged(Control& control, Prop id)
{
    if (id == Prop::ZOrder) {
        Reorder(control.Container());
        return;
    }
    // Tag and TabIndex change nothing visible; an animation's state only redraws its widget.
    if (id == Prop::Tag || id == Prop::TabIndex)
        return;
    if (id == Prop::AnimationState) {
        if (Fl_Widget* widget = WidgetOf(control))
            widget->redraw();
        return;
    }
    Apply(control);
}

void FormWindowPeer::ApplyWindowGeometry()
{
    const int w = form_.ClientWidth;
    const int h = form_.ClientHeight;
    window_->size(w, h);
    // A sizable form may be resized down to 1 by 1 pixel; any other has equal minimum and maximum,
    // which fixes its size.
    if (form_.BorderStyle == vbSizable)
        window_->size_range(1, 1);
    else
        window_->size_range(w, h, w, h);
}

void FormWindowPeer::FormChanged(Prop id)
{
    switch (id) {
    case Prop::Caption: window_->copy_label(form_.Caption.get().c_str()); break;
    case Prop::ClientWidth:
    case Prop::ClientHeight:
    case Prop::BorderStyle: ApplyWindowGeometry(); break;
    case Prop::FontName:
    case Prop::FontSize:
    case Prop::FontBold: window_->redraw(); break;
    default: break;
    }
}

void FormWindowPeer::Show(bool modal)
{
    // Geometry, identity and centring happen only on the first show; a form shown again keeps
    // where it was.
    if (!window_->shown()) {
        ApplyWindowGeometry();
        identity_.Prepare(*window_, form_.Name(), form_.Icon.get());
        if (form_.StartUpPosition == vbStartUpScreen || form_.StartUpPosition == vbStartUpWindowsDefault) {
            int sx = 0, sy = 0, sw = Fl::w(), sh = Fl::h();
            Fl::screen_work_area(sx, sy, sw, sh);
            // Centred on the work area: a 1920 by 1040 area at 0,0 puts a 640 by 480 window at
            // 640,280.
            window_->position(sx + (sw - window_->w()) / 2, sy + (sh - window_->h()) / 2);
        }
    }
    // The modal state is set or cleared on every show, so a form shown modally once can be shown
    // non-modal later.
    if (modal)
        window_->set_modal();
    else
        window_->clear_modal_states();
    // Called before show so FLTK does not ask the window manager for activation without a time;
    // after show come the hints, the first focus, and the owed keyboard request.
    ExpectKeyboard(*window_);
    window_->show();
    identity_.Apply(*window_);
    ApplyWindowManagerHints();
    FocusFirst();
    WindowsChanged();
}

void FormWindowPeer::Hide()
{
    // Hiding a window that was never shown changes no focus.
    if (window_->shown())
        WindowsChanged();
    window_->hide();
}

int32_t FormWindowPeer::NativeHandle() const
{
    // 0 stands for a form that is not on the screen; the X window id is otherwise narrowed to 32
    // bits.
    if (!window_->shown())
        return 0;
    return static_cast<int32_t>(fl_xid(window_));
}

void FormWindowPeer::FocusFirst()
{
    for (Control* control : form_.TabOrder()) {
        Fl_Widget* widget = WidgetOf(*control);
        // The first control in tab order that takes input and accepts the focus gets it; none
        // leaves the focus unset.
        if (widget && control->TakesInput() && FocusWidget(*widget))
            return;
    }
}

// The window manager learns what the era's window had: no maximise box, and
// no task bar entry where the form says so. Without a window manager (as
// under Xvfb) these hints change nothing.
void FormWindowPeer::ApplyWindowManagerHints()
{
    const Window xid = fl_xid(window_);
    if (!xid || !fl_display)
        return;

    // _MOTIF_WM_HINTS is five 32-bit items, which Xlib passes as longs; the flags say that the
    // functions and decorations fields are meant.
    struct MotifHints {
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    };
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncClose = 32;
    constexpr unsigned long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32;
    const bool sizable = form_.BorderStyle == vbSizable;
    MotifHints hints{kFunctions | kDecorations,
                     kFuncMove | kFuncMinimize | kFuncClose | (sizable ? kFuncResize : 0),
                     kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize | (sizable ? kDecorResize : 0), 0, 0};
    if (form_.MaxButton) {
        hints.functions |= 16;   // maximise
        hints.decorations |= 64; // maximise box
    }
    const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    // Replacing the property sets all of the hints at once; a window shown again gets the same
    // values.
    XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints), 5);

    if (!form_.ShowInTaskbar) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        // A _NET_WM_STATE request: l[0] 1 adds the state named in l[1], and l[3] 1 marks the
        // request as coming from a normal application.
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False));
        event.xclient.data.l[3] = 1;
        XSendEvent(fl_display, DefaultRootWindow(fl_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XFlush(fl_display);
}

Control* FormWindowPeer::ControlAtIn(const ControlContainer& container, int x, int y) const
{
    const auto& children = container.Children();
    // Children are searched from last to first, the order in which later ones are drawn over
    // earlier ones, so the topmost control at the point wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Control* control = *it;
        Fl_Widget* widget = WidgetOf(*control);
        if (!widget || !control->Visible || !widget->visible())
            continue;
        // The widget box is half-open: a point at x + w is already outside.
        if (x < widget->x() || y < widget->y() || x >= widget->x() + widget->w() || y >= widget->y() + widget->h())
            continue;
        // Inside a picture box a child control at the point is preferred; otherwise the box itself
        // is the control there.
        if (auto* box = dynamic_cast<PictureBox*>(control))
            if (Control* inner = ControlAtIn(*box, x, y))
                return inner;
        return control;
    }
    return nullptr;
}

Control* FormWindowPeer::ControlAt(int x, int y) const
{
    return ControlAtIn(form_, x, y);
}

}  // namespace vb::fltk
