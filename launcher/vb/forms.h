// Forms: the launcher's windows, their controls' common part and their
// lifecycle (Load, Show modeless or modal, Hide, Unload with its cancel flag).
//
// A window is a class derived from vb::Form. Its controls are members made
// from their stored layout, and its event procedures are member functions
// wired to the controls' events in the constructor:
//
//     class Demo4 : public vb::Form {
//     public:
//         Demo4();
//         void Form_Load() override;
//         void cmdPlay_Click();
//
//         vb::CommandButton cmdMain{*this, "cmdMain", vb::Px(8, 360, 57, 57)};
//         vb::Label Label1{*this, "Label1", vb::Px(75, 0, 417, 49)};
//         vb::CommandButton cmdPlay{*this, "cmdPlay", vb::Twips(285, 840, 7935, 4455)};
//     };
//
//     Demo4::Demo4() : Form("Demo4")
//     {
//         Caption = "Korrin Vireo Demo";
//         ClientWidth = 566;
//         ClientHeight = 427;
//         BorderStyle = vb::vbFixedSingle;
//         MaxButton = false;
//         cmdPlay.Default = true;
//         cmdPlay.Click = &Demo4::cmdPlay_Click;
//     }
//
// Members are created in declaration order, which is the tab order unless a
// TabIndex says otherwise, and the front-to-back order is the reverse
// (ZOrder(vbSendToBack) puts a control behind its siblings). A control in a
// picture box names the box as its container.
//
// Events fire only while their form is loaded: assigning design values in the
// constructor raises none. A click by the user reaches a control only when it
// is visible and enabled, inside visible and enabled containers, on a visible
// form that no modal form covers.
#pragma once

#include "vb/error.h"
#include "vb/layout.h"
#include "vb/picture.h"
#include "vb/property.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vb {

class Control;
class Form;
class FormPeer;

enum class ControlKind { Label, CommandButton, Image, PictureBox, OptionButton, HScrollBar, VScrollBar, Timer, Animation };

// Form.Show styles.
inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;
// Form.BorderStyle and PictureBox.BorderStyle.
inline constexpr int vbBSNone = 0;
inline constexpr int vbFixedSingle = 1;
inline constexpr int vbSizable = 2;
// Form.StartUpPosition.
inline constexpr int vbStartUpManual = 0;
inline constexpr int vbStartUpScreen = 2;
inline constexpr int vbStartUpWindowsDefault = 3;
// Label.Alignment.
inline constexpr int vbLeftJustify = 0;
inline constexpr int vbRightJustify = 1;
inline constexpr int vbCenter = 2;
// Label.BackStyle.
inline constexpr int vbTransparent = 0;
inline constexpr int vbOpaque = 1;
// CommandButton.Style.
inline constexpr int vbButtonStandard = 0;
inline constexpr int vbButtonGraphical = 1;
// MousePointer: vbCustom shows the program's hand cursor.
inline constexpr int vbDefault = 0;
inline constexpr int vbCustom = 99;
// ZOrder positions.
inline constexpr int vbBringToFront = 0;
inline constexpr int vbSendToBack = 1;

// A caption's line break is a carriage return alone.
inline const std::string vbCr = "\r";
inline const std::string vbCrLf = "\r\n";

// The access key of a caption: the character after a single "&", or 0.
char AccessKey(std::string_view caption);

// An event of a control, wired to an event procedure:
//     cmdExit.Click = &Demo1::cmdExit_Click;
//     MoveTimer.Timer = [this] { MoveTimer_Timer(); };
class Event {
public:
    explicit Event(Control& owner) : owner_(owner) {}
    Event(const Event&) = delete;

    Event& operator=(std::function<void()> procedure);
    template <class F>
        requires std::derived_from<F, Form>
    Event& operator=(void (F::*procedure)());

    explicit operator bool() const { return static_cast<bool>(procedure_); }

    // Runs the event procedure when the control's form is loaded.
    void Raise();

private:
    Control& owner_;
    std::function<void()> procedure_;
};

// The form or picture box that controls sit in.
class ControlContainer {
public:
    ControlContainer(const ControlContainer&) = delete;
    ControlContainer& operator=(const ControlContainer&) = delete;

    // The controls directly inside, from the back to the front.
    const std::vector<Control*>& Children() const { return children_; }
    Form& ContainerForm() const { return *form_; }

protected:
    explicit ControlContainer(Form* form) : form_(form) {}
    virtual ~ControlContainer() = default;

private:
    friend class Control;
    Form* form_;
    std::vector<Control*> children_;
};

class Control : public PropertyHost {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    const std::string& Name() const { return name_; }
    ControlKind Kind() const { return kind_; }
    Form& Parent() const { return *form_; }
    ControlContainer& Container() const { return *container_; }

    Property<std::string> Tag{*this, Prop::Tag};
    Property<bool> Visible{*this, Prop::Visible, true};
    Property<bool> Enabled{*this, Prop::Enabled, true};
    Property<int> Left;
    Property<int> Top;
    Property<int> Width;
    Property<int> Height;
    Property<std::string> ToolTipText{*this, Prop::ToolTipText};
    Property<int> MousePointer{*this, Prop::MousePointer, vbDefault};
    // Place in the form's tab order, from 0. Setting it moves the others up
    // or down to make room.
    Property<int> TabIndex;

    void Move(int left, int top, int width, int height);
    void ZOrder(int position = vbBringToFront);

    // Visible here, in every container up to the form, on a visible form.
    bool IsShown() const;
    // Enabled here and in every container up to the form.
    bool IsActive() const;
    // Whether the user can act on it now: shown, active, on a form that
    // takes input.
    bool TakesInput() const;
    virtual bool CanTakeFocus() const { return false; }
    // Position in the form's creation order.
    int CreationIndex() const { return creationIndex_; }

protected:
    Control(ControlContainer& container, ControlKind kind, std::string name, Rect layout);

    void CheckProperty(Prop, double value) override;
    void PropertyChanged(Prop) override;
    // The form was loaded or unloaded.
    virtual void FormStateChanged() {}

private:
    friend class Form;
    Form* form_;
    ControlContainer* container_;
    ControlKind kind_;
    std::string name_;
    int creationIndex_;
};

class Form : public PropertyHost, public ControlContainer {
public:
    explicit Form(std::string name);
    ~Form() override;

    const std::string& Name() const { return name_; }

    Property<std::string> Caption{*this, Prop::Caption};
    Property<std::string> Tag{*this, Prop::Tag};
    // The client area in pixels.
    Property<int> ClientWidth{*this, Prop::ClientWidth, 312};
    Property<int> ClientHeight{*this, Prop::ClientHeight, 213};
    Property<int> BorderStyle{*this, Prop::BorderStyle, vbSizable};
    Property<bool> MaxButton{*this, Prop::MaxButton, true};
    Property<bool> ShowInTaskbar{*this, Prop::ShowInTaskbar, true};
    Property<int> StartUpPosition{*this, Prop::StartUpPosition, vbStartUpWindowsDefault};
    Property<std::string> FontName{*this, Prop::FontName, "MS Sans Serif"};
    Property<double> FontSize{*this, Prop::FontSize, 8.25};
    Property<bool> FontBold{*this, Prop::FontBold, false};
    // The window's icon; the empty picture stands for the program's icon.
    Property<Picture> Icon{*this, Prop::Icon};
    // Whether the form is shown. Setting it shows (loading first) or hides.
    Property<bool> Visible{*this, Prop::Visible, false};

    virtual void Form_Load() {}
    virtual void Form_Unload(int& Cancel) { (void)Cancel; }

    // Creates the window and runs Form_Load, once. A failure in Form_Load
    // drops the window again (without Form_Unload) and reaches the caller.
    void Load();
    // Loads when needed and shows. vbModal returns only when the form is
    // unloaded or hidden; other windows take no input meanwhile. When End
    // runs during a modal show, the show never returns (EndProgram).
    void Show(int style = vbModeless);
    void Hide();
    // Runs Form_Unload(Cancel); a non-zero Cancel keeps the form loaded.
    void Unload();

    bool IsLoaded() const { return state_ != State::NotLoaded; }
    // The native window handle, 0 when the form has no window.
    int32_t hWnd() const;

    // Every control of the form, in creation order.
    const std::vector<Control*>& Controls() const { return controls_; }
    // The controls that can take the focus, in tab order.
    std::vector<Control*> TabOrder() const;
    Control* FindControl(std::string_view name) const;
    // Loaded, visible, not covered by a modal form, program not ending.
    bool TakesInput() const;
    FormPeer* Peer() const { return peer_.get(); }

protected:
    void PropertyChanged(Prop) override;
    void CheckProperty(Prop, double value) override;

private:
    friend class Control;
    friend void BeginProgramEnd();
    enum class State { NotLoaded, Loading, Loaded, Unloading };

    void Register(Control*);
    void Forget(Control*);
    // Puts a control at a place in the tab order and renumbers all.
    void MoveInTabOrder(Control*, int index);
    void Drop();  // unload without events
    void NotifyControls();

    std::string name_;
    State state_ = State::NotLoaded;
    bool showingModal_ = false;
    std::unique_ptr<FormPeer> peer_;
    std::vector<Control*> controls_;
    std::vector<Control*> tabOrder_;
    bool renumbering_ = false;
    int nextCreationIndex_ = 0;
};

// The statements.
inline void Load(Form& form)
{
    form.Load();
}
inline void Unload(Form& form)
{
    form.Unload();
}

// Creates a form, shows it modally and destroys it when it has closed: a
// window that is loaded anew at every opening.
void ShowModalForm(std::unique_ptr<Form> form);

template <class F, class... Args>
void ShowModal(Args&&... args)
{
    ShowModalForm(std::make_unique<F>(std::forward<Args>(args)...));
}

// The loaded forms, in the order they loaded.
std::vector<Form*> Forms();
// The modal form on top, or nullptr.
Form* TopModalForm();

// The loaded form of a class; raises 91 when none is loaded.
template <class F>
F& LoadedForm()
{
    for (Form* form : Forms())
        if (F* typed = dynamic_cast<F*>(form))
            return *typed;
    Raise(err::ObjectNotSet);
}

template <class F>
    requires std::derived_from<F, Form>
Event& Event::operator=(void (F::*procedure)())
{
    F* form = dynamic_cast<F*>(&owner_.Parent());
    if (!form)
        throw std::logic_error("an event procedure of another form");
    procedure_ = [form, procedure] { (form->*procedure)(); };
    return *this;
}

}  // namespace vb
