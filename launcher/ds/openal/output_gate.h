// Keeps a sound device's output running only while it has something to play.
//
// A running output mixes all the time, silence too: OpenAL Soft's mixer wakes
// every few milliseconds for as long as the device is open, so a launcher
// that plays nothing would still keep the processor from sleeping. The gate
// pauses the output while nothing plays:
//
// - Start, when the device has opened: nothing has been mixed yet, so the
//   output pauses at once.
// - Wake, before a sound starts: a paused output resumes first, so that the
//   sound's first samples go into the first mix after it, as they would on an
//   output that never paused.
// - Rest, once nothing plays any more: the output runs on for its drain time
//   before it pauses. By then the mixer has mixed the stop (OpenAL Soft 1.24
//   fades a stopped source out in its next mix) and the device has played
//   what it held, so the pause neither cuts a sound short nor keeps a piece of
//   it to be heard when the output resumes. A sound that starts during the
//   drain cancels the pause.
//
// The drain passes on the clock for a real device: a thread waits it out,
// pauses the output and ends; no thread is left while the output runs or
// rests. A loopback device mixes only when asked, so its drain passes in the
// frames it renders (Played).
//
// Without a pause switch (an OpenAL Soft without ALC_SOFT_pause_device) the
// output runs for as long as the device is open, as it always did.
//
// Wake, Rest, Played and Start are called on one thread (the launcher's
// user-interface thread); the switches may also be called on the drain's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ds::openal {

class OutputGate {
 public:
  using Switch = std::function<void()>;
  enum class Drain { OnTheClock, InPlayedTime };

  // No pause or no resume: the output is never switched.
  OutputGate(Switch pause, Switch resume, std::chrono::microseconds drain, Drain how);
  // Waits for a drain's thread; a pending pause is dropped.
  ~OutputGate();
  OutputGate(const OutputGate&) = delete;
  OutputGate& operator=(const OutputGate&) = delete;

  void Start();
  void Wake();
  void Rest();
  // For a drain in played time: the output has played this much more.
  void Played(std::chrono::microseconds time);

  bool Paused() const;
  bool Draining() const;

 private:
  enum class State { Running, Draining, Paused };

  bool Switchable() const { return pause_ && resume_; }
  void PauseNow();  // with the lock held
  void AwaitDrain();

  Switch pause_;
  Switch resume_;
  const std::chrono::microseconds drain_;
  const Drain how_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::Running;
  std::chrono::steady_clock::time_point deadline_;  // of a drain on the clock
  std::chrono::microseconds left_{0};               // of a drain in played time
  std::thread drainThread_;
  bool drainThreadAlive_ = false;
  bool closing_ = false;
};

}  // namespace ds::openal
