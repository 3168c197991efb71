// The gate that keeps a sound device's output running only while something
// plays, over switches that write down how they were thrown.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "ds/openal/output_gate.h"

namespace ds::openal {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kDrain{250};

struct Switches {
  std::string calls;  // "P" a pause, "R" a resume, in order
  OutputGate Gate(OutputGate::Drain how, milliseconds drain = kDrain) {
    return OutputGate([this] { calls += "P"; }, [this] { calls += "R"; }, drain, how);
  }
};

// The steps of a played-time drain: S Start, W Wake, T Rest, and a number of
// milliseconds played.
void Take(OutputGate& gate, const std::string& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    switch (steps[i]) {
      case 'S': gate.Start(); break;
      case 'W': gate.Wake(); break;
      case 'T': gate.Rest(); break;
      case ' ': break;
      default: {
        size_t end = i;
        while (end < steps.size() && std::isdigit(static_cast<unsigned char>(steps[end]))) ++end;
        gate.Played(milliseconds(std::stoi(steps.substr(i, end - i))));
        i = end - 1;
      }
    }
  }
}

TEST(OutputGateTest, ThePauseFollowsWhatPlays) {
  struct Case {
    const char* what;
    const char* steps;
    const char* calls;
    bool paused;
  } cases[] = {
      {"a new device pauses at once", "S", "P", true},
      {"a sound starting resumes it first", "S W", "PR", false},
      {"a second sound finds it running", "S W W", "PR", false},
      {"the last stop pauses once the drain has played", "S W T 100 149", "PR", false},
      {"...and not before", "S W T 100 150", "PRP", true},
      {"one long render plays the whole drain", "S W T 1000", "PRP", true},
      {"a sound starting during the drain keeps it running", "S W T 200 W 100", "PR", false},
      {"the drain starts afresh at the next rest", "S W T 200 W T 200", "PR", false},
      {"...and ends", "S W T 200 W T 250", "PRP", true},
      {"a rest while draining keeps the first drain", "S W T 200 T 50", "PRP", true},
      {"time played while running counts for nothing", "S W 5000 T 249", "PR", false},
      {"resting while paused changes nothing", "S T 1000", "P", true},
      {"and the next sound resumes it", "S W T 250 W", "PRPR", false},
      {"a device that never started mixing drains like any other", "W T 250", "P", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Switches switches;
    OutputGate gate = switches.Gate(OutputGate::Drain::InPlayedTime);
    Take(gate, c.steps);
    EXPECT_EQ(switches.calls, c.calls);
    EXPECT_EQ(gate.Paused(), c.paused);
  }
}

TEST(OutputGateTest, WithoutAPauseSwitchTheOutputKeepsRunning) {
  // An OpenAL Soft without ALC_SOFT_pause_device: nothing is ever switched.
  for (const char* steps : {"S", "S W T 1000", "S T W T 1000 W"}) {
    SCOPED_TRACE(steps);
    int resumes = 0;
    OutputGate gate(nullptr, [&] { ++resumes; }, kDrain, OutputGate::Drain::InPlayedTime);
    Take(gate, steps);
    EXPECT_FALSE(gate.Paused());
    EXPECT_FALSE(gate.Draining());
    EXPECT_EQ(resumes, 0);
  }
}

// A drain on the clock ends on a thread of its own; the test waits for it
// (without a bound on how soon it comes, only on how long the test waits).
bool Eventually(const OutputGate& gate, bool paused) {
  for (int i = 0; i < 1000 && gate.Paused() != paused; ++i) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  return gate.Paused() == paused;
}

TEST(OutputGateTest, ADrainOnTheClockPausesOnItsOwnAndAWakeCancelsIt) {
  Switches switches;
  OutputGate gate = switches.Gate(OutputGate::Drain::OnTheClock, milliseconds(20));
  gate.Start();
  gate.Wake();
  gate.Rest();
  EXPECT_TRUE(Eventually(gate, true));
  EXPECT_FALSE(gate.Draining());
  gate.Wake();
  EXPECT_EQ(switches.calls, "PRPR");

  // A wake during a long drain: the pause never comes, and another drain
  // can start at once.
  OutputGate slow = switches.Gate(OutputGate::Drain::OnTheClock, milliseconds(60000));
  switches.calls.clear();
  slow.Wake();
  for (int i = 0; i < 20; ++i) {
    slow.Rest();
    EXPECT_TRUE(slow.Draining());
    slow.Wake();
  }
  EXPECT_FALSE(slow.Paused());
  EXPECT_EQ(switches.calls, "");
  // Dropped with a drain pending: it ends without pausing, and at once.
  slow.Rest();
}

TEST(OutputGateTest, ARestAfterAnEndedDrainPausesAgain) {
  Switches switches;
  OutputGate gate = switches.Gate(OutputGate::Drain::OnTheClock, milliseconds(10));
  for (int round = 0; round < 3; ++round) {
    gate.Wake();
    gate.Rest();
    ASSERT_TRUE(Eventually(gate, true)) << "round " << round;
  }
  EXPECT_EQ(switches.calls, "PRPRP");
}

}  // namespace
}  // namespace ds::openal
