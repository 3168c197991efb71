/*
 * Stands in for a windowing toolkit so that scripts can drive forms: peers only hand out handles,
 * and each user action passes through Act, which checks that the control takes input before
 * dispatching it. A virtual clock, moved only by AdvanceClock, fires timers and clip frames in due
 * order. Each modal show consumes the next handler queued with OnModal, message boxes and program
 * starts are recorded, and a service can be made to fail at its next use.
 */
#include "vb/headless.h"

#include <cctype>
#include <limits>

namespace vb {

namespace {

class HeadlessPeer final : public FormPeer {
public:
    // Each peer gets the next value of nextHandle_, so hWnd tells forms apart.
    explicit HeadlessPeer(int32_t handle) : handle_(handle) {}
    void FormChanged(Prop) override {}
    void ControlChanged(Control&, Prop) override {}
    void Show(bool) override {}
    void Hide() override {}
    int32_t NativeHandle() const override { return handle_; }

private:
    int32_t handle_;
};

char Upper(char c)
{
    // The cast to unsigned char keeps toupper defined for characters above 127.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

HeadlessToolkit::HeadlessToolkit() = default;

HeadlessToolkit::~HeadlessToolkit()
{
    // The forms go while their toolkit is still installed.
    startedForms_.clear();
}

void HeadlessToolkit::StartForm(std::unique_ptr<Form> form)
{
    // Without this flag a toolkit that never started a form would count as ended, since no forms
    // are loaded.
    everStarted_ = true;
    Form& started = *form;
    startedForms_.push_back(std::move(form));
    StartStartupForm(started);
}

bool HeadlessToolkit::Act(Control& control, const std::function<void()>& action)
{
    if (!control.TakesInput())
        return false;
    Dispatch(action);
    return true;
}

bool HeadlessToolkit::Click(CommandButton& button)
{
    return Act(button, [&] { button.UserClick(); });
}

bool HeadlessToolkit::Click(Label& label)
{
    return Act(label, [&] { label.UserClick(); });
}

bool HeadlessToolkit::Click(Image& image)
{
    return Act(image, [&] { image.UserClick(); });
}

bool HeadlessToolkit::Click(PictureBox& box)
{
    return Act(box, [&] { box.UserClick(); });
}

bool HeadlessToolkit::Click(OptionButton& option)
{
    return Act(option, [&] { option.UserClick(); });
}

bool HeadlessToolkit::ScrollSteps(ScrollBar& bar, int steps, bool page)
{
    // Steps count toward zero: -3 walks i = 0, -1, -2 with direction -1, and 0 steps does nothing
    // and returns false. The loop stops at the first step not taken, for example when a handler
    // disabled the bar.
    const int direction = steps < 0 ? -1 : 1;
    bool acted = false;
    for (int i = 0; i != steps; i += direction) {
        const bool done = Act(bar, [&] {
            bar.UserScroll(page ? bar.ValueAfterPages(direction) : bar.ValueAfterArrows(direction));
        });
        if (!done)
            break;
        acted = true;
    }
    return acted;
}

bool HeadlessToolkit::ScrollArrow(ScrollBar& bar, int steps)
{
    return ScrollSteps(bar, steps, false);
}

bool HeadlessToolkit::ScrollPage(ScrollBar& bar, int steps)
{
    return ScrollSteps(bar, steps, true);
}

bool HeadlessToolkit::DragThumb(ScrollBar& bar, int value)
{
    return Act(bar, [&] { bar.UserScroll(value); });
}

bool HeadlessToolkit::PressAccessKey(Form& form, char key)
{
    if (!form.TakesInput())
        return false;
    // The first control in tab order whose key matches, ignoring case, and that takes input
    // decides; other text controls with a match are passed over.
    for (Control* control : form.TabOrder()) {
        auto* text = dynamic_cast<TextControl*>(control);
        if (!text || !text->TakesInput() || Upper(AccessKey(text->Caption.get())) != Upper(key))
            continue;
        if (auto* button = dynamic_cast<CommandButton*>(text))
            return Click(*button);
        if (auto* option = dynamic_cast<OptionButton*>(text))
            return Click(*option);
    }
    return false;
}

bool HeadlessToolkit::PressEnter(Form& form)
{
    if (!form.TakesInput())
        return false;
    // The first Default button in creation order is clicked, whether or not it takes input.
    for (Control* control : form.Controls())
        if (auto* button = dynamic_cast<CommandButton*>(control); button && button->Default)
            return Click(*button);
    return false;
}

bool HeadlessToolkit::PressEscape(Form& form)
{
    // Escape does nothing; the result only says whether the form would have taken the key.
    return form.TakesInput();
}

bool HeadlessToolkit::CloseBox(Form& form)
{
    if (!form.TakesInput())
        return false;
    // Form_Unload may cancel, yet the close counts as acted on.
    Dispatch([&] { form.Unload(); });
    return true;
}

void HeadlessToolkit::AdvanceClock(int64_t milliseconds)
{
    // Each round picks the earliest timer and the earliest clip frame, ties going to the control
    // made first and a timer beating a clip due at the same time, fires it and advances now_ to
    // its time. Rounds stop at the first event past the target or when the program ends, and the
    // clock then lands on the target.
    const int64_t target = now_ + milliseconds;
    while (!ProgramIsEnding()) {
        Timer* timer = nullptr;
        int64_t timerDue = std::numeric_limits<int64_t>::max();
        for (const auto& [candidate, when] : timerDue_) {
            // Ties go to the timer made first.
            if (when < timerDue || (when == timerDue && timer && candidate->CreationIndex() < timer->CreationIndex())) {
                timer = candidate;
                timerDue = when;
            }
        }
        Animation* clip = nullptr;
        int64_t clipDue = std::numeric_limits<int64_t>::max();
        for (const auto& [candidate, count] : clipCounts_) {
            // Frames are due in microseconds from the clip's start and rounded up to milliseconds:
            // with a 66667 us period from 0, frame 1 falls at 67 ms and frame 2 at 134 ms.
            const int64_t dueUs = count.startUs + (count.frames + 1) * candidate->FramePeriod().count();
            const int64_t when = (dueUs + 999) / 1000;
            if (when < clipDue || (when == clipDue && clip && candidate->CreationIndex() < clip->CreationIndex())) {
                clip = candidate;
                clipDue = when;
            }
        }
        if (timer && timerDue <= clipDue && timerDue <= target) {
            now_ = timerDue;
            // Rescheduled from its due time, not from later, and before the handler runs, so a
            // handler that stops the timer erases this entry rather than having it brought back.
            timerDue_[timer] = timerDue + timer->Interval;
            Dispatch([timer] { timer->Fire(); });
        } else if (clip && clipDue <= target) {
            now_ = clipDue;
            // Counted before the frame is dispatched, so a handler that stops the clip removes an
            // entry that is already up to date.
            ++clipCounts_[clip].frames;
            Dispatch([clip] { clip->NextFrame(); });
        } else {
            break;
        }
    }
    now_ = target;
}

void HeadlessToolkit::OnModal(std::function<void(Form&)> handler)
{
    modalHandlers_.push_back(std::move(handler));
}

void HeadlessToolkit::FailNext(Service service, int32_t number, std::string description)
{
    faults_.emplace(service, Error(number, std::move(description)));
}

bool HeadlessToolkit::Ended() const
{
    return ProgramIsEnding() || (everStarted_ && Forms().empty());
}

std::unique_ptr<FormPeer> HeadlessToolkit::CreateFormPeer(Form&)
{
    return std::make_unique<HeadlessPeer>(nextHandle_++);
}

void HeadlessToolkit::RunModal(Form& form)
{
    // Handlers are used first in, first out, one per modal show; the handler must unload or hide
    // the form unless the program ends meanwhile.
    if (modalHandlers_.empty())
        throw HeadlessScriptError("no OnModal handler for the modal form " + form.Name());
    std::function<void(Form&)> handler = std::move(modalHandlers_.front());
    modalHandlers_.pop_front();
    handler(form);
    if (!ProgramIsEnding() && form.IsLoaded() && form.Visible)
        throw HeadlessScriptError("the modal form " + form.Name() + " was left open by its OnModal handler");
}

void HeadlessToolkit::MessageBox(const std::string& text, const std::string& title)
{
    const MessageBoxRecord record{text, title};
    // Recorded before the handler runs, so the record exists even when the handler throws.
    messageBoxes_.push_back(record);
    if (messageBoxHandler_)
        messageBoxHandler_(record);
}

void HeadlessToolkit::TimerChanged(Timer& timer)
{
    // A running timer is due one Interval after the current virtual time; a stopped one leaves the
    // schedule.
    if (timer.Running())
        timerDue_[&timer] = now_ + timer.Interval;
    else
        timerDue_.erase(&timer);
}

void HeadlessToolkit::AnimationChanged(Animation& clip)
{
    // A running clip counts its frames anew from the current time, kept in microseconds.
    if (clip.Running())
        clipCounts_[&clip] = ClipCount{now_ * 1000, 0};
    else
        clipCounts_.erase(&clip);
}

int64_t HeadlessToolkit::StartProgram(const ProgramStart& start)
{
    programStarts_.push_back(start);
    // Unless started for real, only recorded and answered with ascending task ids.
    if (startForReal_)
        return SpawnProgram(start);
    return nextTaskId_++;
}

void HeadlessToolkit::BeforeService(Service service)
{
    auto fault = faults_.find(service);
    if (fault == faults_.end())
        return;
    const Error error = fault->second;
    // Erased before the throw, so the fault hits only one use of the service.
    faults_.erase(fault);
    throw error;
}

}  // namespace vb
