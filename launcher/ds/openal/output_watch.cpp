#include "ds/openal/output_watch.h"

#include <system_error>
#include <utility>

namespace ds::openal {

OutputWatch::OutputWatch(Hooks hooks) : hooks_(std::move(hooks)) {}

OutputWatch::~OutputWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void OutputWatch::Kick() {
  std::lock_guard<std::mutex> lock(mutex_);
  kicked_ = true;
  if (threadAlive_) {
    changed_.notify_all();
    return;
  }
  // The thread before has said it ends and takes the lock no more.
  if (thread_.joinable()) thread_.join();
  try {
    thread_ = std::thread([this] { Run(Interval{0}); });
    threadAlive_ = true;
  } catch (const std::system_error&) {
    // No thread to spare: a lost output is noticed at the next Kick.
  }
}

std::optional<OutputWatch::Interval> OutputWatch::Step() {
  bool lost;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lost = lost_;
  }
  if (!lost) {
    if (hooks_.connected()) {
      if (hooks_.running()) return kCheck;
      return std::nullopt;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lost_ = true;
    }
    hooks_.lost();
  }
  // Nothing to be heard: nothing to retry for until a sound starts.
  if (!hooks_.wanted()) return std::nullopt;
  if (!hooks_.reopen()) return kRetry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lost_ = false;
  }
  if (hooks_.running()) return kCheck;
  return std::nullopt;
}

bool OutputWatch::Lost() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lost_;
}

bool OutputWatch::ThreadRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threadAlive_;
}

void OutputWatch::Run(Interval next) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait_for(lock, next, [this] { return closing_ || kicked_; });
    if (closing_) break;
    kicked_ = false;
    lock.unlock();
    const std::optional<Interval> after = Step();
    lock.lock();
    if (closing_) break;
    if (!after) {
      // A kick during the step looks again; otherwise sleep until the next.
      if (kicked_) {
        next = Interval{0};
        continue;
      }
      break;
    }
    next = *after;
  }
  threadAlive_ = false;
}

}  // namespace ds::openal
