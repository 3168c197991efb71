// Plays a clip's frames for the clip control (vb::Animation): the frame
// shown, and the next one made ready.
//
// - In the background mode a thread of the player's own reads and decodes
//   the next frame while the current one shows (as ffplay reads off its
//   display's thread): the window's thread never waits on the file or the
//   decoder. Each step of the clock takes the newest frame ready; when none
//   is ready yet, the frame shown stays until a later step.
// - The thread runs only while the clip plays, and sleeps without a timeout
//   between frames; once every frame of the clip is kept in memory (see
//   vb/clip.h) it ends, and the steps take the kept frames themselves.
// - In the inline mode (the headless toolkit's) each step decodes its frame
//   there and then, so that a virtual clock steps the clip exactly.
#pragma once

#include "vb/clip_plugin.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vb {

// A frame as the decoder gave it, with its place in the clip.
struct ClipFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    int64_t index = 0;
    int64_t repeats = 0;
};

class ClipPlayer {
public:
    enum class Mode { Inline, Background };
    // What a step did.
    enum class Step { Shown, NotReady, Ended };

    // Shows the decoder's current frame; nothing runs until Play.
    ClipPlayer(std::unique_ptr<Clip> clip, Mode mode);
    // Stops the thread, without waiting for the file.
    ~ClipPlayer();
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    const ClipFrame& Shown() const { return shown_; }
    std::chrono::microseconds FrameDuration() const { return frameDuration_; }

    // Starts making the next frame ready (the background thread).
    void Play();
    // Ends the thread, once the frame it is making is ready.
    void Pause();
    // Goes back to the first frame: shown at once in the inline mode, at
    // the next step in the background. False when it cannot be decoded
    // again (the next step then ends the clip).
    bool Restart();
    // The clock reached the next frame: shows it when it is ready.
    Step Advance();

private:
    enum class Job { None, Next, Rewind };
    // The decoder's frame as the job left it.
    struct Result {
        bool ready = false;
        bool ok = false;
        ClipFrame frame;
    };

    void Run();
    // Does a job on the decoder; the frame it leaves goes into `into`.
    bool Work(Job job, ClipFrame& into);
    void CaptureFrame(ClipFrame& into) const;
    void StopThread(bool interrupt);
    // A job for the thread, started when it is not running.
    void Ask(Job job);
    Step Take(Result& result);

    std::unique_ptr<Clip> clip_;
    Mode mode_;
    std::chrono::microseconds frameDuration_;
    ClipFrame shown_;
    bool ended_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    Job job_ = Job::None;      // the job asked for and not yet started
    bool busy_ = false;        // the thread is on a job
    uint64_t generation_ = 0;  // a restart makes earlier jobs' frames stale
    bool stopping_ = false;
    Result result_;
};

}  // namespace vb
