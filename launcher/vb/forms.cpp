/*
 * Keeps the forms' lifecycle and the bookkeeping between forms, containers and controls. Two
 * process-wide lists hold the loaded forms in load order and the modal forms being shown, whose
 * top is the only form that takes input while the list is not empty. A control enters its
 * container's children and its form's control list and tab order when constructed, and leaves them
 * when destroyed. Load sets the state, creates the peer through the current toolkit and then runs
 * Form_Load; Unload runs Form_Unload and, unless cancelled, Drop removes the peer and tells every
 * control. Property changes reach the peer only while it exists.
 */
#include "vb/forms.h"

#include "vb/controls.h"
#include "vb/toolkit.h"

#include <algorithm>

namespace vb {

namespace {

// A function-local static, so the list is built at its first use whatever the order in which other
// statics start.
std::vector<Form*>& LoadedForms()
{
    static std::vector<Form*> forms;
    return forms;
}

std::vector<Form*>& ModalStack()
{
    static std::vector<Form*> stack;
    return stack;
}

void Erase(std::vector<Form*>& list, Form* form)
{
    list.erase(std::remove(list.begin(), list.end(), form), list.end());
}

bool IsIn(const std::vector<Form*>& list, const Form* form)
{
    return std::find(list.begin(), list.end(), form) != list.end();
}

}  // namespace

// A doubled "&" is a literal ampersand and is stepped over, and a final "&" has no character after
// it, so it gives 0. For "A&&B&c" the pair at 1 is skipped and the "&" at 4 returns 'c'.
char AccessKey(std::string_view caption)
{
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return 0;
}

// ---------------------------------------------------------------- Event

Event& Event::operator=(std::function<void()> procedure)
{
    procedure_ = std::move(procedure);
    return *this;
}

void Event::Raise()
{
    // Nothing runs while the form is not loaded, so the design values assigned in a form's
    // constructor raise no events; nothing runs once the program is ending either.
    if (!procedure_ || !owner_.Parent().IsLoaded() || ProgramIsEnding())
        return;
    // A copy, so that the procedure may rewire its own event.
    std::function<void()> procedure = procedure_;
    procedure();
}

// ---------------------------------------------------------------- Control

Control::Control(ControlContainer& container, ControlKind kind, std::string name, Rect layout)
    : Left(*this, Prop::Left, layout.Left),
      Top(*this, Prop::Top, layout.Top),
      Width(*this, Prop::Width, layout.Width),
      Height(*this, Prop::Height, layout.Height),
      TabIndex(*this, Prop::TabIndex, 0),
      form_(&container.ContainerForm()),
      container_(&container),
      kind_(kind),
      name_(std::move(name)),
      creationIndex_(0)
{
    // Checked before the control enters any list, so a throw leaves no pointer to it in the
    // container or the form.
    if (layout.Width < 0 || layout.Height < 0)
        throw std::invalid_argument("a control with a negative size: " + name_);
    // Appended last, so the control made latest is the frontmost.
    container_->children_.push_back(this);
    form_->Register(this);
}

Control::~Control()
{
    // A form destroyed while loaded loses its window before its controls.
    if (form_->peer_)
        form_->Drop();
    // Drop ran first while the control was still in every list, so the window went before any
    // control left it.
    auto& siblings = container_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    form_->Forget(this);
}

void Control::Move(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void Control::ZOrder(int position)
{
    auto& siblings = container_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Any value other than vbSendToBack brings the control to the front.
    if (position == vbSendToBack)
        siblings.insert(siblings.begin(), this);
    else
        siblings.push_back(this);
    PropertyChanged(Prop::ZOrder);
}

bool Control::IsShown() const
{
    if (!Visible || !form_->Visible)
        return false;
    // Each container between the control and its form must be a visible PictureBox; any other kind
    // of container counts as hidden.
    for (const ControlContainer* c = container_; c != form_;) {
        const auto* box = dynamic_cast<const PictureBox*>(c);
        if (!box || !box->Visible)
            return false;
        c = &box->Container();
    }
    return true;
}

bool Control::IsActive() const
{
    if (!Enabled)
        return false;
    for (const ControlContainer* c = container_; c != form_;) {
        const auto* box = dynamic_cast<const PictureBox*>(c);
        if (!box || !box->Enabled)
            return false;
        c = &box->Container();
    }
    return true;
}

bool Control::TakesInput() const
{
    return form_->TakesInput() && IsShown() && IsActive();
}

void Control::CheckProperty(Prop id, double value)
{
    // Zero stays allowed; only negative sizes and tab places raise InvalidPropertyValue.
    if ((id == Prop::Width || id == Prop::Height || id == Prop::TabIndex) && value < 0)
        Raise(err::InvalidPropertyValue);
}

void Control::PropertyChanged(Prop id)
{
    // MoveInTabOrder renumbers the others as well; its own assignments come back here and are
    // ignored through renumbering_.
    if (id == Prop::TabIndex)
        form_->MoveInTabOrder(this, TabIndex);
    if (FormPeer* peer = form_->Peer())
        peer->ControlChanged(*this, id);
}

// ---------------------------------------------------------------- Form

Form::Form(std::string name) : ControlContainer(this), name_(std::move(name)) {}

Form::~Form()
{
    // Drop runs no Form_Unload, and the form also leaves the modal list so that TakesInput of
    // other forms does not see it.
    if (IsLoaded() || peer_)
        Drop();
    Erase(ModalStack(), this);
}

void Form::Register(Control* control)
{
    // The counter only grows, so indexes stay distinct and Forget leaves gaps rather than reusing
    // them.
    control->creationIndex_ = nextCreationIndex_++;
    controls_.push_back(control);
    // A new control goes to the end: with three controls already, it gets TabIndex 3.
    MoveInTabOrder(control, static_cast<int>(tabOrder_.size()));
}

void Form::Forget(Control* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabOrder_.erase(std::remove(tabOrder_.begin(), tabOrder_.end(), control), tabOrder_.end());
}

void Form::MoveInTabOrder(Control* control, int index)
{
    // Each assignment to TabIndex below calls PropertyChanged, which calls this again; the flag
    // turns those calls into no-ops instead of endless recursion.
    if (renumbering_)
        return;
    tabOrder_.erase(std::remove(tabOrder_.begin(), tabOrder_.end(), control), tabOrder_.end());
    // With order [A, B, C], setting C's TabIndex to 0 removes C, inserts it at 0 for [C, A, B] and
    // renumbers 0, 1, 2; an index past the end clamps to the last place.
    const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(tabOrder_.size())));
    tabOrder_.insert(tabOrder_.begin() + static_cast<std::ptrdiff_t>(at), control);
    renumbering_ = true;
    for (size_t i = 0; i < tabOrder_.size(); ++i)
        tabOrder_[i]->TabIndex = static_cast<int>(i);
    renumbering_ = false;
}

void Form::NotifyControls()
{
    // Walks a copy, so a handler that changes controls_ does not break the loop.
    for (Control* control : std::vector<Control*>(controls_))
        control->FormStateChanged();
}

void Form::Load()
{
    if (IsLoaded())
        return;
    Toolkit& toolkit = CurrentToolkit();
    // The state and the loaded list change before Form_Load runs, so IsLoaded is true and events
    // raise during Form_Load.
    state_ = State::Loading;
    LoadedForms().push_back(this);
    NotifyControls();
    peer_ = toolkit.CreateFormPeer(*this);
    try {
        Form_Load();
    } catch (...) {
        Drop();
        throw;
    }
    // Form_Load may have unloaded the form; only a form still loading becomes loaded.
    if (state_ == State::Loading)
        state_ = State::Loaded;
}

void Form::Show(int style)
{
    if (style != vbModeless && style != vbModal)
        Raise(err::InvalidCall);
    if (style == vbModal && IsLoaded() && Visible)
        Raise(err::FormAlreadyDisplayed);
    // While a modal form is up, a modeless show is refused unless this form is itself on the modal
    // list or already visible.
    if (style == vbModeless && !ModalStack().empty() && !IsIn(ModalStack(), this) && !Visible)
        Raise(err::NonModalOverModal);
    Load();
    if (!IsLoaded())
        return;  // Form_Load unloaded it
    if (style == vbModeless) {
        Visible = true;
        return;
    }
    // Pushed before Visible is set, so the peer is shown as modal and this form is the top that
    // takes input; the catch undoes both before rethrowing.
    ModalStack().push_back(this);
    showingModal_ = true;
    try {
        Visible = true;
        CurrentToolkit().RunModal(*this);
    } catch (...) {
        showingModal_ = false;
        Erase(ModalStack(), this);
        throw;
    }
    showingModal_ = false;
    Erase(ModalStack(), this);
    if (ProgramIsEnding())
        throw EndProgram{};
}

void Form::Hide()
{
    // Hiding an unloaded form still loads it, running Form_Load.
    Load();
    Visible = false;
}

void Form::Unload()
{
    // An Unload called from Form_Unload itself does nothing.
    if (state_ == State::NotLoaded || state_ == State::Unloading)
        return;
    const State before = state_;
    state_ = State::Unloading;
    int Cancel = 0;
    try {
        Form_Unload(Cancel);
    } catch (...) {
        // A throwing Form_Unload restores the earlier state, unless something during it already
        // changed the state.
        if (state_ == State::Unloading)
            state_ = before;
        throw;
    }
    if (state_ != State::Unloading)
        return;  // dropped meanwhile (End)
    if (Cancel != 0) {
        state_ = before;
        return;
    }
    Drop();
}

void Form::Drop()
{
    state_ = State::NotLoaded;
    Erase(LoadedForms(), this);
    // Moved out first, so peer_ is already null while the peer is destroyed, and the Visible
    // change below finds no peer to hide.
    std::unique_ptr<FormPeer> peer = std::move(peer_);
    peer.reset();
    Visible = false;
    NotifyControls();
}

int32_t Form::hWnd() const
{
    return peer_ ? peer_->NativeHandle() : 0;
}

std::vector<Control*> Form::TabOrder() const
{
    std::vector<Control*> order;
    // Controls that cannot take the focus, which the base Control never can, are left out.
    for (Control* control : tabOrder_)
        if (control->CanTakeFocus())
            order.push_back(control);
    return order;
}

Control* Form::FindControl(std::string_view name) const
{
    for (Control* control : controls_)
        if (control->Name() == name)
            return control;
    return nullptr;
}

bool Form::TakesInput() const
{
    if (state_ != State::Loaded || !Visible || ProgramIsEnding())
        return false;
    // An empty modal list lets every form qualify; otherwise only the top modal form does.
    return ModalStack().empty() || ModalStack().back() == this;
}

void Form::CheckProperty(Prop id, double value)
{
    if ((id == Prop::ClientWidth || id == Prop::ClientHeight) && value < 0)
        Raise(err::InvalidPropertyValue);
    // A zero client size is allowed, but a font size must be above zero.
    if (id == Prop::FontSize && value <= 0)
        Raise(err::InvalidPropertyValue);
}

void Form::PropertyChanged(Prop id)
{
    if (id == Prop::Visible) {
        // Making an unloaded form visible loads it first; if Form_Load unloaded it again, nothing
        // is shown.
        if (Visible && !IsLoaded()) {
            Load();
            if (!IsLoaded())
                return;
        }
        if (peer_) {
            if (Visible)
                peer_->Show(showingModal_);
            else
                peer_->Hide();
        }
        return;
    }
    if (peer_)
        peer_->FormChanged(id);
}

// ---------------------------------------------------------------- statements

void ShowModalForm(std::unique_ptr<Form> form)
{
    // The form is owned here and destroyed on return, also when Show throws.
    form->Show(vbModal);
    // Hidden rather than unloaded: it is discarded all the same.
    form->Unload();
}

std::vector<Form*> Forms()
{
    // Returns a copy, so a caller may unload forms while walking it.
    return LoadedForms();
}

Form* TopModalForm()
{
    return ModalStack().empty() ? nullptr : ModalStack().back();
}

}  // namespace vb
