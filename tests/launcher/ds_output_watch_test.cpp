// The watch over a sound device's output, over hooks that play the device:
// each says what a look finds and writes down that it was asked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "ds/openal/output_watch.h"

namespace ds::openal {
namespace {

using std::chrono::milliseconds;
using Interval = OutputWatch::Interval;

struct FakeDevice {
  std::atomic<bool> connected{true};
  std::atomic<bool> running{true};
  std::atomic<bool> wanted{true};
  std::atomic<bool> reopens{false};  // whether a reopen succeeds
  std::atomic<int> looks{0};         // every hook call counts as a wakeup's work
  std::atomic<int> reopenCalls{0};
  std::atomic<int> lostCalls{0};

  OutputWatch::Hooks Hooks() {
    OutputWatch::Hooks hooks;
    hooks.connected = [this] {
      ++looks;
      return connected.load();
    };
    hooks.running = [this] { return running.load(); };
    hooks.wanted = [this] { return wanted.load(); };
    hooks.reopen = [this] {
      ++reopenCalls;
      if (!reopens) return false;
      connected = true;
      return true;
    };
    hooks.lost = [this] { ++lostCalls; };
    return hooks;
  }
};

std::string Text(std::optional<Interval> next) {
  return next ? std::to_string(next->count()) + "ms" : "sleep";
}

TEST(OutputWatchTest, EachLookNoticesALossOnceRetriesWhileASoundIsWantedAndSleepsOtherwise) {
  // Each row: what the device is like before a look, and what the look does.
  struct Row {
    bool connected, running, wanted, reopens;
    const char* next;
    int lostCalls, reopenCalls;
    bool lostAfter;
  };
  const Row rows[] = {
      {true, true, true, false, "250ms", 0, 0, false},    // plays: look again soon
      {true, false, true, false, "sleep", 0, 0, false},   // paused output: nothing to watch
      {false, true, true, false, "500ms", 1, 1, true},    // gone, server away: retry
      {false, true, true, false, "500ms", 1, 2, true},    // still away: said only once
      {false, true, false, false, "sleep", 1, 2, true},   // nothing wanted: no retry
      {false, true, true, true, "250ms", 1, 3, false},    // back: watched as before
      {true, true, true, false, "250ms", 1, 3, false},
      {false, false, true, true, "sleep", 2, 4, false},   // a second loss is said again
  };
  FakeDevice device;
  OutputWatch watch(device.Hooks());
  int i = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(i++));
    device.connected = row.connected;
    device.running = row.running;
    device.wanted = row.wanted;
    device.reopens = row.reopens;
    EXPECT_EQ(Text(watch.Step()), row.next);
    EXPECT_EQ(device.lostCalls, row.lostCalls);
    EXPECT_EQ(device.reopenCalls, row.reopenCalls);
    EXPECT_EQ(watch.Lost(), row.lostAfter);
  }
}

// Waits up to five seconds for a condition; the watch's own pace is far
// quicker, so this only bounds a test that would otherwise hang.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return condition();
}

TEST(OutputWatchTest, TheThreadNoticesALossAndReopensOnceTheOutputIsBack) {
  FakeDevice device;
  OutputWatch watch(device.Hooks());
  watch.Kick();
  EXPECT_TRUE(Eventually([&] { return device.looks > 0; }));
  EXPECT_TRUE(watch.ThreadRunning());
  device.connected = false;
  EXPECT_TRUE(Eventually([&] { return device.lostCalls == 1; }));
  EXPECT_TRUE(Eventually([&] { return device.reopenCalls >= 2; }));  // it keeps trying
  device.reopens = true;
  EXPECT_TRUE(Eventually([&] { return !watch.Lost(); }));
  EXPECT_EQ(device.lostCalls, 1);
  // The output rests: the thread ends, and a kick starts it again.
  device.running = false;
  EXPECT_TRUE(Eventually([&] { return !watch.ThreadRunning(); }));
  device.running = true;
  watch.Kick();
  EXPECT_TRUE(watch.ThreadRunning());
}

TEST(OutputWatchTest, NothingWantedWhileTheOutputIsGoneEndsTheThreadUntilASoundStarts) {
  FakeDevice device;
  device.connected = false;
  device.wanted = false;
  OutputWatch watch(device.Hooks());
  watch.Kick();
  EXPECT_TRUE(Eventually([&] { return device.lostCalls == 1 && !watch.ThreadRunning(); }));
  EXPECT_EQ(device.reopenCalls, 0);
  // A sound starts (the kick comes with it): the output is opened at once.
  device.wanted = true;
  device.reopens = true;
  watch.Kick();
  EXPECT_TRUE(Eventually([&] { return device.reopenCalls == 1 && !watch.Lost(); }));
}

TEST(OutputWatchTest, ItsDestructorEndsAThreadThatRetries) {
  FakeDevice device;
  device.connected = false;
  {
    OutputWatch watch(device.Hooks());
    watch.Kick();
    EXPECT_TRUE(Eventually([&] { return device.reopenCalls >= 1; }));
  }
  const int calls = device.reopenCalls;
  std::this_thread::sleep_for(OutputWatch::kRetry * 2);
  EXPECT_EQ(device.reopenCalls, calls);
}

}  // namespace
}  // namespace ds::openal
