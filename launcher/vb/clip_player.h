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
// - A player that goes (the clip closed, another cell chosen, the window
//   left) never waits for a frame its thread is decoding: the thread is told
//   to stop and left to finish that frame; the decoder and everything the
//   thread uses are its to free then.
#pragma once

#include "vb/clip_plugin.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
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
    // Tells the thread to stop and returns at once: neither the file nor a
    // frame being decoded is waited for.
    ~ClipPlayer();
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    const ClipFrame& Shown() const { return shown_; }
    // The shown frame's pixels, given up (Shown().rgba is empty after): a
    // large frame is handed on rather than copied on the window's thread.
    std::vector<uint8_t> TakeShownPixels() { return std::move(shown_.rgba); }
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

    // What the thread shares with the player: the decoder and the jobs.
    // The thread holds it too, so that a player that goes first leaves it
    // to the thread.
    struct Shared {
        std::unique_ptr<Clip> clip;
        std::mutex mutex;
        std::condition_variable wake;
        Job job = Job::None;      // the job asked for and not yet started
        bool busy = false;        // the thread is on a job
        uint64_t generation = 0;  // a restart makes earlier jobs' frames stale
        bool stopping = false;
        Result result;
    };

    static void Run(std::shared_ptr<Shared> shared);
    // Does a job on the decoder; the frame it leaves goes into `into`.
    static bool Work(Clip& clip, Job job, ClipFrame& into);
    static void CaptureFrame(const Clip& clip, ClipFrame& into);
    // Ends the thread: once the frame it is making is ready, or (leave) at
    // once, the file's reads failing from then on and a frame being made
    // left to the thread to finish.
    void StopThread(bool leave);
    // A job for the thread, started when it is not running.
    void Ask(Job job);

    std::shared_ptr<Shared> shared_;
    Clip& clip_;
    Mode mode_;
    std::chrono::microseconds frameDuration_;
    ClipFrame shown_;

    std::thread thread_;
};

}  // namespace vb
