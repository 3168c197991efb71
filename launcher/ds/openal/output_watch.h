// Notices an output that went away, and moves the sounds to the output that
// is the default now.
//
// A headset unplugged, a sink removed, or the sound server stopped: OpenAL
// Soft marks the device disconnected (ALC_EXT_disconnect's ALC_CONNECTED),
// stops every source and never plays through it again. The watch asks the
// device whether it is still connected, a few times a second while its
// output runs. Once it is not:
//
// - it says so once (Lost), whatever comes after;
// - it asks for a new output at once (Reopen), and again every retry
//   interval while a sound should be heard (Wanted), so that sounds come
//   back soon after the server returns; while none should, it sleeps
//   without a timeout until the next sound starts (Kick);
// - after a successful reopen it watches the new output as before.
//
// Nothing wakes while the output rests: the watch's thread ends when the
// output pauses and starts again on the next Kick, as the output gate's
// drain thread does.
//
// The hooks are called on the watch's thread (Step, for tests, on the
// caller's); they take whatever lock the device needs themselves. Kick and
// the destructor are called on the launcher's user-interface thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ds::openal {

class OutputWatch {
 public:
  using Interval = std::chrono::milliseconds;
  static constexpr Interval kCheck{250};  // while the output runs
  static constexpr Interval kRetry{500};  // while no output could be opened

  struct Hooks {
    std::function<bool()> connected;  // the output is still there
    std::function<bool()> running;    // the output runs (not paused)
    std::function<bool()> wanted;     // a sound should be heard
    std::function<bool()> reopen;     // a new output took over every sound
    std::function<void()> lost;       // say once that the output went away
  };

  explicit OutputWatch(Hooks hooks);
  // Ends the thread; a step in progress finishes first.
  ~OutputWatch();
  OutputWatch(const OutputWatch&) = delete;
  OutputWatch& operator=(const OutputWatch&) = delete;

  // The output starts running or a sound starts: look now, and keep looking.
  void Kick();

  // One look: how long until the next, or nothing when the watch may sleep
  // until the next Kick.
  std::optional<Interval> Step();

  bool Lost() const;
  bool ThreadRunning() const;

 private:
  void Run(Interval first);

  Hooks hooks_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool lost_ = false;
  bool kicked_ = false;
  bool closing_ = false;
  bool threadAlive_ = false;
  std::thread thread_;
};

}  // namespace ds::openal
