#include "vb/clip_player.h"

#include <system_error>
#include <utility>

namespace vb {

ClipPlayer::ClipPlayer(std::unique_ptr<Clip> clip, Mode mode)
    : clip_(std::move(clip)), mode_(mode), frameDuration_(clip_->FrameDuration())
{
    CaptureFrame(shown_);
}

ClipPlayer::~ClipPlayer()
{
    StopThread(true);
}

void ClipPlayer::CaptureFrame(ClipFrame& into) const
{
    into.width = clip_->Width();
    into.height = clip_->Height();
    into.rgba = clip_->Rgba();
    into.index = clip_->FrameIndex();
    into.repeats = clip_->Repeats();
}

bool ClipPlayer::Work(Job job, ClipFrame& into)
{
    const bool ok = job == Job::Rewind ? clip_->Rewind() : clip_->Next();
    CaptureFrame(into);
    return ok;
}

void ClipPlayer::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || job_ != Job::None; });
        if (stopping_)
            return;
        const Job job = std::exchange(job_, Job::None);
        const uint64_t generation = generation_;
        busy_ = true;
        lock.unlock();
        ClipFrame frame;
        const bool ok = Work(job, frame);
        lock.lock();
        busy_ = false;
        if (generation == generation_)
            result_ = Result{true, ok, std::move(frame)};
    }
}

void ClipPlayer::StopThread(bool interrupt)
{
    if (!thread_.joinable())
        return;
    if (interrupt)
        clip_->Interrupt();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    stopping_ = false;
}

void ClipPlayer::Ask(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = job;
    }
    wake_.notify_one();
}

void ClipPlayer::Play()
{
    if (mode_ == Mode::Inline || thread_.joinable())
        return;
    // A clip whose frames are all kept reads nothing: no thread for it,
    // once the thread has given what was asked of it.
    if (clip_->FramesKept()) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (job_ == Job::None && !result_.ready) {
            mode_ = Mode::Inline;
            return;
        }
    }
    try {
        thread_ = std::thread(&ClipPlayer::Run, this);
    } catch (const std::system_error&) {
        mode_ = Mode::Inline;  // no thread to be had: the steps decode
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!result_.ready && job_ == Job::None) {
        job_ = Job::Next;
        wake_.notify_one();
    }
}

void ClipPlayer::Pause()
{
    StopThread(false);
}

bool ClipPlayer::Restart()
{
    if (mode_ == Mode::Inline) {
        const bool ok = clip_->Rewind();
        if (ok)
            CaptureFrame(shown_);
        return ok;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        result_ = Result{};
    }
    Ask(Job::Rewind);
    return false;
}

ClipPlayer::Step ClipPlayer::Advance()
{
    if (mode_ == Mode::Inline) {
        if (!clip_->Next())
            return Step::Ended;
        CaptureFrame(shown_);
        return Step::Shown;
    }
    Result taken;
    bool kept = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!result_.ready) {
            // Nothing asked for yet (the thread was started after a step
            // that took the last frame ready): ask now.
            if (job_ == Job::None && !busy_ && thread_.joinable()) {
                job_ = Job::Next;
                lock.unlock();
                wake_.notify_one();
            }
            return Step::NotReady;
        }
        taken = std::exchange(result_, Result{});
        // The thread is idle now: the decoder may be asked directly.
        kept = clip_->FramesKept();
        if (taken.ok && !kept)
            job_ = Job::Next;
    }
    if (kept) {
        StopThread(false);
        mode_ = Mode::Inline;
    } else if (taken.ok) {
        wake_.notify_one();
    }
    if (!taken.ok)
        return Step::Ended;
    shown_ = std::move(taken.frame);
    return Step::Shown;
}

}  // namespace vb
