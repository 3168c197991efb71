/*
 * Implements the behaviour of the launcher's controls. Each control's property checks reject a bad
 * value before it is stored. Reactions after a change keep their rules: fonts taken from the form,
 * one default button, option groups, and scroll values inside their range. User input goes through
 * the UserClick and UserScroll methods, which do nothing unless TakesInput allows it. Timer and
 * Animation tell the active toolkit whenever their running state may have changed, including from
 * their destructors, which first set dying_ so that Running reads false. Animation opens clips
 * into a ClipPlayer and turns each shown frame into a picture and a composed Width x Height area.
 */
#include "vb/controls.h"

#include "vb/app.h"
#include "vb/paths.h"
#include "vb/toolkit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace vb {

namespace {

// The Integer range. Scroll bar Min and Max must lie in it, and Toward clamps its target to it.
constexpr int kIntegerMin = -32768;
constexpr int kIntegerMax = 32767;

// Both bounds are inclusive: a value equal to low or high passes.
void RequireRange(double value, double low, double high)
{
    if (value < low || value > high)
        Raise(err::InvalidPropertyValue);
}

}  // namespace

// ---------------------------------------------------------------- TextControl

TextControl::TextControl(ControlContainer& container, ControlKind kind, std::string name, Rect layout)
    : Control(container, kind, std::move(name), layout)
{
}

void TextControl::CheckProperty(Prop id, double value)
{
    // A font size of 0 or less is refused before the base class checks anything.
    if (id == Prop::FontSize && value <= 0)
        Raise(err::InvalidPropertyValue);
    Control::CheckProperty(id, value);
    // A size or weight given in the layout counts even when it equals the
    // default (a label of 8.25 pt on a 12 pt form stays 8.25 pt); an unchanged
    // value never reaches PropertyChanged.
    if (!adoptingFont_) {
        sizeGiven_ = sizeGiven_ || id == Prop::FontSize;
        boldGiven_ = boldGiven_ || id == Prop::FontBold;
    }
}

void TextControl::PropertyChanged(Prop id)
{
    if (!adoptingFont_) {
        // Any change made outside font adoption marks that part of the font as the control's own,
        // so later form loads leave it alone.
        nameGiven_ = nameGiven_ || id == Prop::FontName;
        sizeGiven_ = sizeGiven_ || id == Prop::FontSize;
        boldGiven_ = boldGiven_ || id == Prop::FontBold;
    }
    Control::PropertyChanged(id);
}

void TextControl::FormStateChanged()
{
    if (!Parent().IsLoaded())
        return;
    // Without this flag, the assignments below would mark the adopted parts as given, and a later
    // form load would no longer follow a changed form font.
    adoptingFont_ = true;
    if (!nameGiven_)
        FontName = Parent().FontName;
    if (!sizeGiven_)
        FontSize = Parent().FontSize;
    if (!boldGiven_)
        FontBold = Parent().FontBold;
    adoptingFont_ = false;
}

// ---------------------------------------------------------------- Label

Label::Label(ControlContainer& container, std::string name, Rect layout)
    : TextControl(container, ControlKind::Label, std::move(name), layout)
{
}

bool Label::UserClick()
{
    if (!TakesInput())
        return false;
    Click.Raise();
    return true;
}

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(ControlContainer& container, std::string name, Rect layout)
    : TextControl(container, ControlKind::CommandButton, std::move(name), layout)
{
}

bool CommandButton::UserClick()
{
    if (!TakesInput())
        return false;
    Click.Raise();
    return true;
}

void CommandButton::PropertyChanged(Prop id)
{
    TextControl::PropertyChanged(id);
    // Only the change that turns Default on clears every other CommandButton among the parent's
    // controls. Clearing them sets false, which does not come back into this branch.
    if (id == Prop::Default && Default) {
        for (Control* control : Parent().Controls())
            if (auto* button = dynamic_cast<CommandButton*>(control); button && button != this)
                button->Default = false;
    }
}

// ---------------------------------------------------------------- Image

Image::Image(ControlContainer& container, std::string name, Rect layout)
    : Control(container, ControlKind::Image, std::move(name), layout)
{
}

bool Image::UserClick()
{
    if (!TakesInput())
        return false;
    Click.Raise();
    return true;
}

void Image::PropertyChanged(Prop id)
{
    Control::PropertyChanged(id);
    // The empty picture skips this, so the control keeps its size; setting Width and Height goes
    // through their own property handling.
    if (id == Prop::Picture && !Picture.get().IsEmpty()) {
        Width = Picture.get().Width();
        Height = Picture.get().Height();
    }
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(ControlContainer& container, std::string name, Rect layout)
    : Control(container, ControlKind::PictureBox, std::move(name), layout),
      ControlContainer(&container.ContainerForm())
{
}

bool PictureBox::UserClick()
{
    if (!TakesInput())
        return false;
    Click.Raise();
    return true;
}

// ---------------------------------------------------------------- OptionButton

OptionButton::OptionButton(ControlContainer& container, std::string name, Rect layout)
    : TextControl(container, ControlKind::OptionButton, std::move(name), layout)
{
}

bool OptionButton::UserClick()
{
    if (!TakesInput())
        return false;
    // The group clearing and Click happen in PropertyChanged. Clicking an option that is already
    // selected leaves Value unchanged, so no Click fires.
    Value = true;
    return true;
}

void OptionButton::PropertyChanged(Prop id)
{
    TextControl::PropertyChanged(id);
    if (id != Prop::Value || !Value)
        return;
    // The group is the immediate container, not the whole form. The loop walks a copy of the
    // children list while the siblings' Values are set.
    for (Control* sibling : std::vector<Control*>(Container().Children()))
        if (auto* option = dynamic_cast<OptionButton*>(sibling); option && option != this)
            option->Value = false;
    Click.Raise();
}

// ---------------------------------------------------------------- ScrollBar

ScrollBar::ScrollBar(ControlContainer& container, ControlKind kind, std::string name, Rect layout)
    : Control(container, kind, std::move(name), layout)
{
}

HScrollBar::HScrollBar(ControlContainer& container, std::string name, Rect layout)
    : ScrollBar(container, ControlKind::HScrollBar, std::move(name), layout)
{
}

VScrollBar::VScrollBar(ControlContainer& container, std::string name, Rect layout)
    : ScrollBar(container, ControlKind::VScrollBar, std::move(name), layout)
{
}

int ScrollBar::Clamp(int value) const
{
    // Bounds are ordered first so that a reversed range works: with Min=100 and Max=0, Clamp(150)
    // gives 100 and Clamp(-5) gives 0.
    return std::clamp(value, std::min<int>(Min, Max), std::max<int>(Min, Max));
}

int ScrollBar::Toward(int amount, int steps) const
{
    // Positive steps move toward Max. With Min=100, Max=0, Value=50, SmallChange=10 and steps=1,
    // the direction is -1 and the target is 40.
    const long long direction = Max >= Min ? 1 : -1;
    // The arithmetic is done in long long, so a large amount times steps cannot overflow. For
    // example, 32000 + 32767*3 = 130301, which is cut to 32767 and then to the range.
    long long target = static_cast<long long>(Value) + direction * amount * steps;
    target = std::clamp<long long>(target, kIntegerMin, kIntegerMax);
    return Clamp(static_cast<int>(target));
}

int ScrollBar::ValueAfterArrows(int steps) const
{
    return Toward(SmallChange, steps);
}

int ScrollBar::ValueAfterPages(int steps) const
{
    return Toward(LargeChange, steps);
}

bool ScrollBar::UserScroll(int value)
{
    if (!TakesInput())
        return false;
    Value = Clamp(value);
    return true;
}

void ScrollBar::CheckProperty(Prop id, double value)
{
    switch (id) {
    // Value must lie in the range in force when it is set. A change of Min or Max later re-clamps
    // Value in PropertyChanged.
    case Prop::Value: RequireRange(value, std::min<int>(Min, Max), std::max<int>(Min, Max)); break;
    case Prop::Min:
    case Prop::Max: RequireRange(value, kIntegerMin, kIntegerMax); break;
    case Prop::SmallChange:
    case Prop::LargeChange: RequireRange(value, 1, kIntegerMax); break;
    default: Control::CheckProperty(id, value);
    }
}

void ScrollBar::PropertyChanged(Prop id)
{
    Control::PropertyChanged(id);
    if (id == Prop::Min || id == Prop::Max)
        Value = Clamp(Value);
    else if (id == Prop::Value)
        Change.Raise();
}

// ---------------------------------------------------------------- Timer

Timer::Timer(ControlContainer& container, std::string name)
    : Control(container, ControlKind::Timer, std::move(name), Rect{})
{
}

Timer::~Timer()
{
    // Set before telling the toolkit, so that it finds this timer not running.
    dying_ = true;
    if (Toolkit* toolkit = ActiveToolkit())
        toolkit->TimerChanged(*this);
}

bool Timer::Running() const
{
    // An Interval of 0 stops the timer as surely as Enabled being false.
    return !dying_ && Enabled && Interval > 0 && Parent().IsLoaded() && !ProgramIsEnding();
}

void Timer::Fire()
{
    // A tick that reaches a timer which has stopped raises nothing.
    if (Running())
        Tick.Raise();
}

void Timer::CheckProperty(Prop id, double value)
{
    if (id == Prop::Interval)
        RequireRange(value, 0, 65535);
    else
        Control::CheckProperty(id, value);
}

void Timer::PropertyChanged(Prop id)
{
    Control::PropertyChanged(id);
    // Both changes go through FormStateChanged, so the toolkit hears of them just as it does when
    // the form loads or unloads.
    if (id == Prop::Enabled || id == Prop::Interval)
        FormStateChanged();
}

void Timer::FormStateChanged()
{
    if (Toolkit* toolkit = ActiveToolkit())
        toolkit->TimerChanged(*this);
}

// ---------------------------------------------------------------- Animation

Animation::Animation(ControlContainer& container, std::string name, Rect layout)
    : Control(container, ControlKind::Animation, std::move(name), layout)
{
}

Animation::~Animation()
{
    // As in Timer: Running reads false by the time the toolkit hears.
    dying_ = true;
    if (Toolkit* toolkit = ActiveToolkit())
        toolkit->AnimationChanged(*this);
}

bool Animation::Running() const
{
    return !dying_ && playing_ && player_ && Parent().IsLoaded() && !ProgramIsEnding();
}

std::chrono::microseconds Animation::FramePeriod() const
{
    return player_ ? player_->FrameDuration() : std::chrono::microseconds(0);
}

int64_t Animation::FrameIndex() const
{
    return player_ ? player_->Shown().index : -1;
}

int64_t Animation::Repeats() const
{
    return player_ ? player_->Shown().repeats : 0;
}

namespace {

// A clip in a codec the control does not play is refused with one line on
// standard error (other bad clips fail quietly, as they always did); the same
// line is not said twice in a row.
void SayRefused(const std::string& path, const std::string& why)
{
    // Only codec refusals are reported. A mutex guards last, and only a repeat of the line just
    // printed is dropped: A, B, A prints three lines.
    if (why.find(kNotAClipCodec) == std::string::npos)
        return;
    static std::mutex mutex;
    static std::string last;
    const std::string line = App.Title + ": " + path + ": " + why;
    std::lock_guard lock(mutex);
    if (line == last)
        return;
    last = line;
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void Animation::Open(std::string_view file)
{
    BeforeService(Service::AnimationOpen);
    // Closing first means that any failure below leaves no clip open and the area empty.
    Close();
    const std::string path = MapPath(file);
    struct stat st;
    // stat follows links; anything that is not a regular file, such as a folder, raises
    // FileNotFound.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        Raise(err::FileNotFound);
    const Toolkit* toolkit = ActiveToolkit();
    // Without a toolkit, or with one that does not decode in the background, each step decodes
    // inline.
    const auto mode = toolkit && toolkit->DecodesClipsInBackground() ? ClipPlayer::Mode::Background
                                                                       : ClipPlayer::Mode::Inline;
    // Opening reads the header and decodes the first frame: off the
    // window's thread, which keeps drawing meanwhile.
    std::unique_ptr<ClipPlayer> player;
    try {
        // The player goes into a local and reaches player_ only after opening succeeds. A
        // ClipError becomes InvalidFileFormat, and player_ stays empty.
        Await([&] { player = std::make_unique<ClipPlayer>(OpenClipFile(path), mode); });
    } catch (const ClipError& e) {
        SayRefused(path, e.what());
        Raise(err::InvalidFileFormat);
    }
    player_ = std::move(player);
    file_ = path;
    ShowFrame();
    PropertyChanged(Prop::AnimationState);
}

void Animation::Play()
{
    if (!player_)
        Raise(err::InvalidCall);
    // Play starts at the first frame, also when the clip has moved on; a
    // clip that cannot go back stops at its next frame (NextFrame).
    if (player_->Shown().index != 0 && player_->Restart())
        ShowFrame();
    SetPlaying(true);
    PropertyChanged(Prop::AnimationState);
}

void Animation::Close()
{
    const bool wasOpen = player_ != nullptr;
    // The player's destructor returns without waiting for a frame its thread is decoding.
    player_.reset();
    file_.clear();
    frame_ = vb::Picture();
    area_ = vb::Picture();
    SetPlaying(false);
    // Reported only when a clip was actually closed, so the Close at the start of Open on an empty
    // control says nothing.
    if (wasOpen)
        PropertyChanged(Prop::AnimationState);
}

void Animation::NextFrame()
{
    if (!Running())
        return;
    switch (player_->Advance()) {
    case ClipPlayer::Step::Shown:
        ShowFrame();
        PropertyChanged(Prop::AnimationState);
        break;
    case ClipPlayer::Step::NotReady: break;  // the frame shown stays a tick longer
    case ClipPlayer::Step::Ended:
        // Nothing can be decoded any more: the last frame stays.
        SetPlaying(false);
        break;
    }
}

void Animation::SetPlaying(bool playing)
{
    // The toolkit hears of every Play, so that a clip played again counts
    // its frames from now.
    playing_ = playing;
    // Starts the background thread, or ends it, to match Running. Pausing waits for the frame the
    // thread is on.
    SyncPlayer();
    if (Toolkit* toolkit = ActiveToolkit())
        toolkit->AnimationChanged(*this);
}

void Animation::SyncPlayer()
{
    if (!player_)
        return;
    if (Running())
        player_->Play();
    else
        player_->Pause();
}

void Animation::ShowFrame()
{
    // Each frame is shown once: its pixels become the picture.
    const ClipFrame& shown = player_->Shown();
    // TakeShownPixels empties the shown frame's pixels, so each frame can be turned into a picture
    // only once.
    frame_ = vb::Picture::FromRgba(shown.width, shown.height, player_->TakeShownPixels());
    ComposeArea();
}

void Animation::ComposeArea()
{
    if (frame_.IsEmpty() || Width <= 0 || Height <= 0) {
        area_ = vb::Picture();
        return;
    }
    // Computed in size_t, after Width and Height were checked to be positive.
    std::vector<uint8_t> area(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4);
    CopyIntoArea(frame_.Rgba(), frame_.Width(), frame_.Height(), area.data(), Width, Height);
    area_ = vb::Picture::FromRgba(Width, Height, std::move(area));
}

void Animation::PropertyChanged(Prop id)
{
    // The area is rebuilt before the base class hears of the new size.
    if (id == Prop::Width || id == Prop::Height)
        ComposeArea();
    Control::PropertyChanged(id);
}

void Animation::FormStateChanged()
{
    // After Close, player_ is empty, so SyncPlayer returns at once; on a loaded form it plays or
    // pauses to match Running.
    if (!Parent().IsLoaded())
        Close();
    SyncPlayer();
    if (Toolkit* toolkit = ActiveToolkit())
        toolkit->AnimationChanged(*this);
}

}  // namespace vb
