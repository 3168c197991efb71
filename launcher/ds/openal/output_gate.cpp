#include "ds/openal/output_gate.h"

#include <system_error>
#include <utility>

namespace ds::openal {

OutputGate::OutputGate(Switch pause, Switch resume, std::chrono::microseconds drain, Drain how)
    : pause_(std::move(pause)), resume_(std::move(resume)), drain_(drain), how_(how) {}

OutputGate::~OutputGate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (drainThread_.joinable()) drainThread_.join();
}

void OutputGate::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Switchable() && state_ == State::Running) PauseNow();
}

void OutputGate::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Paused) resume_();
    state_ = State::Running;
  }
  changed_.notify_all();
}

void OutputGate::Rest() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Switchable() || state_ != State::Running) return;
  state_ = State::Draining;
  if (how_ == Drain::InPlayedTime) {
    left_ = drain_;
    if (left_.count() <= 0) PauseNow();
    return;
  }
  deadline_ = std::chrono::steady_clock::now() + drain_;
  if (drainThreadAlive_) return;  // it waits for the new deadline
  // The thread before has said it ends and takes the lock no more.
  if (drainThread_.joinable()) drainThread_.join();
  try {
    drainThread_ = std::thread([this] { AwaitDrain(); });
    drainThreadAlive_ = true;
  } catch (const std::system_error&) {
    // No thread to spare: the output keeps running, as it would without
    // the switch.
    state_ = State::Running;
  }
}

void OutputGate::Played(std::chrono::microseconds time) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (how_ != Drain::InPlayedTime || state_ != State::Draining) return;
  left_ -= time;
  if (left_.count() <= 0) PauseNow();
}

bool OutputGate::Paused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::Paused;
}

bool OutputGate::Draining() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::Draining;
}

void OutputGate::PauseNow() {
  pause_();
  state_ = State::Paused;
}

void OutputGate::AwaitDrain() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (state_ == State::Draining && !closing_) {
    const auto deadline = deadline_;
    const bool timedOut = changed_.wait_until(lock, deadline) == std::cv_status::timeout;
    // Woken by a wake, a new rest or the end, it looks again.
    if (timedOut && state_ == State::Draining && !closing_ && deadline_ == deadline) PauseNow();
  }
  drainThreadAlive_ = false;
}

}  // namespace ds::openal
