#include "vb/clip_player.h"

#include <system_error>
#include <utility>

namespace vb {

ClipPlayer::ClipPlayer(std::unique_ptr<Clip> clip, Mode mode)
    : shared_(std::make_shared<Shared>()), clip_(*clip), mode_(mode), frameDuration_(clip->FrameDuration())
{
    shared_->clip = std::move(clip);
    CaptureFrame(clip_, shown_);
}

ClipPlayer::~ClipPlayer()
{
    StopThread(true);
}

void ClipPlayer::CaptureFrame(const Clip& clip, ClipFrame& into)
{
    into.width = clip.Width();
    into.height = clip.Height();
    into.rgba = clip.Rgba();
    into.index = clip.FrameIndex();
    into.repeats = clip.Repeats();
}

bool ClipPlayer::Work(Clip& clip, Job job, ClipFrame& into)
{
    const bool ok = job == Job::Rewind ? clip.Rewind() : clip.Next();
    CaptureFrame(clip, into);
    return ok;
}

void ClipPlayer::Run(std::shared_ptr<Shared> shared)
{
    Shared& s = *shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&s] { return s.stopping || s.job != Job::None; });
        if (s.stopping)
            return;
        const Job job = std::exchange(s.job, Job::None);
        const uint64_t generation = s.generation;
        s.busy = true;
        lock.unlock();
        ClipFrame frame;
        const bool ok = Work(*s.clip, job, frame);
        lock.lock();
        s.busy = false;
        if (generation == s.generation)
            s.result = Result{true, ok, std::move(frame)};
    }
}

void ClipPlayer::StopThread(bool leave)
{
    if (!thread_.joinable())
        return;
    if (leave)
        clip_.Interrupt();
    bool busy = false;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
        busy = shared_->busy;
    }
    shared_->wake.notify_one();
    if (leave && busy) {
        // The thread ends after the frame it is on and frees the decoder
        // with the last hold on what it shares. An idle thread ends at once
        // and is joined.
        thread_.detach();
        return;
    }
    thread_.join();
    shared_->stopping = false;
}

void ClipPlayer::Ask(Job job)
{
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->job = job;
    }
    shared_->wake.notify_one();
}

void ClipPlayer::Play()
{
    if (mode_ == Mode::Inline || thread_.joinable())
        return;
    Shared& s = *shared_;
    // A clip whose frames are all kept reads nothing: no thread for it,
    // once the thread has given what was asked of it.
    if (clip_.FramesKept()) {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.job == Job::None && !s.result.ready) {
            mode_ = Mode::Inline;
            return;
        }
    }
    try {
        thread_ = std::thread(&ClipPlayer::Run, shared_);
    } catch (const std::system_error&) {
        mode_ = Mode::Inline;  // no thread to be had: the steps decode
        return;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.result.ready && s.job == Job::None) {
        s.job = Job::Next;
        s.wake.notify_one();
    }
}

void ClipPlayer::Pause()
{
    StopThread(false);
}

bool ClipPlayer::Restart()
{
    if (mode_ == Mode::Inline) {
        const bool ok = clip_.Rewind();
        if (ok)
            CaptureFrame(clip_, shown_);
        return ok;
    }
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        ++shared_->generation;
        shared_->result = Result{};
    }
    Ask(Job::Rewind);
    return false;
}

ClipPlayer::Step ClipPlayer::Advance()
{
    if (mode_ == Mode::Inline) {
        if (!clip_.Next())
            return Step::Ended;
        CaptureFrame(clip_, shown_);
        return Step::Shown;
    }
    Shared& s = *shared_;
    Result taken;
    bool kept = false;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        if (!s.result.ready) {
            // Nothing asked for yet (the thread was started after a step
            // that took the last frame ready): ask now.
            if (s.job == Job::None && !s.busy && thread_.joinable()) {
                s.job = Job::Next;
                lock.unlock();
                s.wake.notify_one();
            }
            return Step::NotReady;
        }
        taken = std::exchange(s.result, Result{});
        // The thread is idle now: the decoder may be asked directly.
        kept = clip_.FramesKept();
        if (taken.ok && !kept)
            s.job = Job::Next;
    }
    if (kept) {
        StopThread(false);
        mode_ = Mode::Inline;
    } else if (taken.ok) {
        s.wake.notify_one();
    }
    if (!taken.ok)
        return Step::Ended;
    shown_ = std::move(taken.frame);
    return Step::Shown;
}

}  // namespace vb
