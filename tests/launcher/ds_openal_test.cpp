// The OpenAL Soft backend, listened to on OpenAL Soft's loopback device: a
// steady tone goes in through the sound layer and the rendered stereo mix is
// measured per channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ds/backend.h"
#include "ds/dsound.h"
#include "ds/model.h"
#include "ds/openal/backend.h"
#include "ds/openal/emulation.h"
#include "ds/openal/library.h"
#include "ds/openal/no_device.h"
#include "thread_count.h"

namespace ds {
namespace {

using launchertest::Threads;
using launchertest::ThreadsOnceSettled;

constexpr int kRate = 44100;
constexpr double kAmplitude = 0.5;  // of full scale
constexpr DWORD kLoaderFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME |
                               DSBCAPS_STATIC | DSBCAPS_CTRL3D;
constexpr DWORD kSpeakers = 0x00B40004;

struct Levels {
  double left;
  double right;
  double Energy() const { return left * left + right * right; }
};

double Db(double ratio) { return 20.0 * std::log10(ratio); }
double EnergyDb(const Levels& a, const Levels& b) { return 10.0 * std::log10(a.Energy() / b.Energy()); }

// RMS of the tone at full level, the reference for every gain below.
double ToneRms() { return kAmplitude / std::sqrt(2.0); }

// One second of a 441 Hz sine (exactly 100 samples a period, so it loops
// without a seam) in the left channel; a stereo tone leaves the right one silent.
std::vector<std::uint8_t> ToneBytes(int channels, int bits) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < kRate; ++i) {
    const double s = kAmplitude * std::sin(2.0 * M_PI * 441.0 * i / kRate);
    for (int c = 0; c < channels; ++c) {
      const double v = c == 0 ? s : 0.0;
      if (bits == 8) {
        bytes.push_back(static_cast<std::uint8_t>(128 + std::lrint(v * 127.0)));
      } else {
        const auto sample = static_cast<std::int16_t>(std::lrint(v * 32767.0));
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
      }
    }
  }
  return bytes;
}

void Fill(IDirectSoundBuffer& buffer, const std::vector<std::uint8_t>& bytes) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD l1 = 0, l2 = 0;
  ASSERT_EQ(buffer.Lock(0, static_cast<DWORD>(bytes.size()), &p1, &l1, &p2, &l2, 0), DS_OK);
  ASSERT_EQ(l1, bytes.size());
  ASSERT_EQ(l2, 0u);
  std::memcpy(p1, bytes.data(), l1);
  ASSERT_EQ(buffer.Unlock(p1, l1, p2, l2), DS_OK);
}

struct Source {
  std::shared_ptr<IDirectSoundBuffer> buffer;
  std::shared_ptr<IDirectSound3DBuffer> in3d;
};

const char* Name(DWORD location) {
  return location == DSBCAPS_LOCHARDWARE ? "hardware" : "software";
}

class OpenAlLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(openal::kHardwareVoicesVariable);
    InstallBackend(openal::MakeLoopbackBackend());
    ASSERT_EQ(DirectSoundCreate(nullptr, device_, nullptr), DS_OK);
    ASSERT_EQ(device_->SetCooperativeLevel(1, DSSCL_PRIORITY), DS_OK);
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, primary_, nullptr), DS_OK);
    ASSERT_EQ(primary_->QueryInterface(listener_), DS_OK);
    ASSERT_EQ(listener_->SetRolloffFactor(0.75f, DS3D_IMMEDIATE), DS_OK);
  }

  void TearDown() override {
    listener_ = nullptr;
    primary_ = nullptr;
    device_ = nullptr;
    InstallBackend(nullptr);
  }

  // A looping tone buffer created as the wave loader creates them, placed at
  // (x, y, z) and playing at full volume.
  Source Tone(DWORD location, float x, float y, float z, int channels = 1, int bits = 16) {
    Source source;
    WAVEFORMATEX format{WAVE_FORMAT_PCM,
                        static_cast<WORD>(channels),
                        kRate,
                        static_cast<DWORD>(kRate * channels * bits / 8),
                        static_cast<WORD>(channels * bits / 8),
                        static_cast<WORD>(bits),
                        0};
    const std::vector<std::uint8_t> bytes = ToneBytes(channels, bits);
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, kLoaderFlags | location,
                      static_cast<DWORD>(bytes.size()), 0, &format};
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, source.buffer, nullptr), DS_OK);
    if (!source.buffer) return source;
    Fill(*source.buffer, bytes);
    EXPECT_EQ(source.buffer->QueryInterface(source.in3d), DS_OK);
    EXPECT_EQ(source.in3d->SetPosition(x, y, z, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(source.buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    return source;
  }

  // Lets parameter changes settle, then measures one second of the mix.
  static Levels Listen() {
    std::vector<float> mix;
    EXPECT_TRUE(openal::RenderLoopback(kRate / 10, mix));
    EXPECT_TRUE(openal::RenderLoopback(kRate, mix));
    double left = 0.0, right = 0.0;
    for (int i = 0; i < kRate; ++i) {
      left += static_cast<double>(mix[2 * i]) * mix[2 * i];
      right += static_cast<double>(mix[2 * i + 1]) * mix[2 * i + 1];
    }
    return {std::sqrt(left / kRate), std::sqrt(right / kRate)};
  }

  // The largest sample magnitude of the next tenth of a second.
  static float Peak() {
    std::vector<float> mix;
    EXPECT_TRUE(openal::RenderLoopback(kRate / 10, mix));
    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::fabs(v));
    return peak;
  }

  std::shared_ptr<IDirectSound> device_;
  std::shared_ptr<IDirectSoundBuffer> primary_;
  std::shared_ptr<IDirectSound3DListener> listener_;
};

TEST_F(OpenAlLoopbackTest, SideOfTheSourceIsTheLouderChannel) {
  struct Case {
    DWORD location;
    float x, z;
    bool rightLouder;
    double minDb;  // how much louder at least
  };
  const Case cases[] = {
      {DSBCAPS_LOCHARDWARE, 5, 0, true, 40.0},  {DSBCAPS_LOCHARDWARE, -5, 0, false, 40.0},
      {DSBCAPS_LOCSOFTWARE, 5, 0, true, 40.0},  {DSBCAPS_LOCSOFTWARE, -5, 0, false, 40.0},
      {DSBCAPS_LOCHARDWARE, 3, 4, true, 6.0},   {DSBCAPS_LOCSOFTWARE, -3, -4, false, 6.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.location)) + " at x=" + std::to_string(c.x) +
                 " z=" + std::to_string(c.z));
    Source source = Tone(c.location, c.x, 0.0f, c.z);
    const Levels levels = Listen();
    const double louder = c.rightLouder ? levels.right : levels.left;
    const double quieter = c.rightLouder ? levels.left : levels.right;
    EXPECT_GT(louder, 0.01);
    EXPECT_GT(Db(louder / std::max(quieter, 1e-9)), c.minDb);
  }
}

TEST_F(OpenAlLoopbackTest, AheadIsInFrontOfTheListener) {
  // DirectSound's +z is ahead. On stereo speakers OpenAL Soft plays a source
  // behind the listener about 3 dB quieter than the same source ahead, which
  // shows whether the layer turned z round.
  Levels ahead, behind;
  {
    Source source = Tone(DSBCAPS_LOCHARDWARE, 0.0f, 0.0f, 2.0f);
    ahead = Listen();
  }
  {
    Source source = Tone(DSBCAPS_LOCHARDWARE, 0.0f, 0.0f, -2.0f);
    behind = Listen();
  }
  EXPECT_GT(EnergyDb(ahead, behind), 2.0);
}

TEST_F(OpenAlLoopbackTest, DistanceFollowsTheClampedInverseLawWithTheListenersRolloff) {
  struct Case {
    float distance;
    float rolloff;
    double gain;  // 1 / (1 + rolloff * (max(d, 1) - 1))
  };
  const Case cases[] = {
      {5.0f, 0.75f, 0.25}, {3.0f, 0.75f, 0.4}, {0.5f, 0.75f, 1.0},
      {5.0f, 0.0f, 1.0},   {5.0f, 2.0f, 1.0 / 9.0},
  };
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    // Made before the rolloff changes: a new factor reaches existing buffers.
    Source source = Tone(location, 5.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Name(location)) + " d=" + std::to_string(c.distance) +
                   " rolloff=" + std::to_string(c.rolloff));
      ASSERT_EQ(listener_->SetRolloffFactor(c.rolloff, DS3D_IMMEDIATE), DS_OK);
      ASSERT_EQ(source.in3d->SetPosition(c.distance, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
      const Levels levels = Listen();
      // Fully to the right, the right channel carries the whole distance gain.
      EXPECT_NEAR(levels.right / ToneRms(), c.gain, 0.02 * c.gain);
      EXPECT_LT(levels.left, 0.01 * levels.right);
    }
  }
}

TEST_F(OpenAlLoopbackTest, VolumeIsHundredthsOfADecibel) {
  const LONG volumes[] = {0, -100, -600, -2000, -4000};
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    Source source = Tone(location, 5.0f, 0.0f, 0.0f);
    const Levels full = Listen();
    for (LONG v : volumes) {
      SCOPED_TRACE(std::string(Name(location)) + " volume " + std::to_string(v));
      ASSERT_EQ(source.buffer->SetVolume(v), DS_OK);
      const double expected = std::pow(10.0, v / 2000.0);  // -600: 0.501
      EXPECT_NEAR(Listen().right / full.right, expected, 0.01 * expected);
    }
    ASSERT_EQ(source.buffer->SetVolume(DSBVOLUME_MIN), DS_OK);
    Listen();
    EXPECT_EQ(Peak(), 0.0f) << Name(location) << " at DSBVOLUME_MIN";
  }
}

TEST_F(OpenAlLoopbackTest, MinimumVolumeIsSilentWithHeadphonesToo) {
  ASSERT_EQ(device_->SetSpeakerConfig(DSSPEAKER_HEADPHONE), DS_OK);
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    Source source = Tone(location, 2.0f, 0.0f, 3.0f);
    ASSERT_EQ(source.buffer->SetVolume(DSBVOLUME_MIN), DS_OK);
    Listen();
    EXPECT_EQ(Peak(), 0.0f) << Name(location);
  }
}

TEST_F(OpenAlLoopbackTest, StereoModePlaysCentredAtTheLevelOfASourceAheadAtDistanceOne) {
  Levels ahead;
  {
    Source reference = Tone(DSBCAPS_LOCHARDWARE, 0.0f, 0.0f, 1.0f);
    ahead = Listen();
  }
  EXPECT_NEAR(Db(ahead.left / ahead.right), 0.0, 0.05);

  struct Case {
    float x, y, z;
  };
  const Case positions[] = {{5, 0, 0}, {-5, 0, 0}, {0, 0, -8}, {2, 10, 1}};
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    for (const Case& p : positions) {
      SCOPED_TRACE(std::string(Name(location)) + " at " + std::to_string(p.x) + "," +
                   std::to_string(p.y) + "," + std::to_string(p.z));
      Source source = Tone(location, p.x, p.y, p.z);
      ASSERT_EQ(source.in3d->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
      const Levels levels = Listen();
      EXPECT_NEAR(Db(levels.left / levels.right), 0.0, 0.1);
      EXPECT_NEAR(Db(levels.left / ahead.left), 0.0, 0.25);
      // Back to 3D: the position counts again.
      ASSERT_EQ(source.in3d->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE), DS_OK);
      const Levels placed = Listen();
      if (p.x != 0.0f) {
        EXPECT_GT(std::fabs(Db(placed.left / placed.right)), 3.0);
      }
    }
  }
}

TEST_F(OpenAlLoopbackTest, SoftwareRowPlaysAsLoudAsTheHardwareRow) {
  struct Case {
    float x, z;
  };
  // The sides, ahead, and two directions in between (radius 5). Behind the
  // listener OpenAL Soft's own renderer plays quieter than a plain pan.
  const Case positions[] = {{5, 0}, {-5, 0}, {0, 5}, {2.5f, 4.33f}, {-3.54f, 3.54f}};
  for (const Case& p : positions) {
    SCOPED_TRACE("at x=" + std::to_string(p.x) + " z=" + std::to_string(p.z));
    Levels hardware, software, softwareRow;
    {
      Source source = Tone(DSBCAPS_LOCHARDWARE, p.x, 0.0f, p.z);
      hardware = Listen();
    }
    {
      Source source = Tone(DSBCAPS_LOCSOFTWARE, p.x, 0.0f, p.z);
      software = Listen();
      // The launcher's software row plays with 700 more hundredths of attenuation.
      ASSERT_EQ(source.buffer->SetVolume(-700), DS_OK);
      softwareRow = Listen();
    }
    EXPECT_NEAR(EnergyDb(software, hardware), 0.0, 1.0);
    EXPECT_NEAR(EnergyDb(softwareRow, hardware), -7.0, 1.0);
  }
}

TEST_F(OpenAlLoopbackTest, HeadphonesTurnHrtfOnWithoutTouchingTheSoftwarePan) {
  ASSERT_FALSE(openal::LoopbackHrtfEnabled());
  ASSERT_EQ(device_->SetSpeakerConfig(DSSPEAKER_HEADPHONE), DS_OK);
  EXPECT_TRUE(openal::LoopbackHrtfEnabled());
  {
    Source source = Tone(DSBCAPS_LOCHARDWARE, 5.0f, 0.0f, 0.0f);
    const Levels levels = Listen();
    EXPECT_GT(Db(levels.right / levels.left), 3.0);
    // HRTF reaches the far ear too, which plain panning never does.
    EXPECT_GT(levels.left, 0.01 * levels.right);
  }
  {
    Source source = Tone(DSBCAPS_LOCSOFTWARE, 5.0f, 0.0f, 0.0f);
    const Levels levels = Listen();
    EXPECT_GT(levels.right, 0.01);
    EXPECT_EQ(levels.left, 0.0);
  }
  ASSERT_EQ(device_->SetSpeakerConfig(kSpeakers), DS_OK);
  EXPECT_FALSE(openal::LoopbackHrtfEnabled());
  Source source = Tone(DSBCAPS_LOCHARDWARE, 5.0f, 0.0f, 0.0f);
  EXPECT_LT(Listen().left, 1e-4);
}

// A stopped or released buffer falls silent within two milliseconds, and Play
// goes on from the sample where Stop left it. OpenAL Soft 1.19 cuts a stopped
// sound off at once and goes on at full level; 1.24 fades it out over 64
// samples (1.5 ms at 44100 Hz), so that it does not click, and fades it in
// again over as many. Either way that is what a user hears.
constexpr int kFadeFrames = kRate / 500;

std::vector<float> Render(int frames) {
  std::vector<float> mix;
  EXPECT_TRUE(openal::RenderLoopback(frames, mix));
  return mix;
}

float PeakOf(const std::vector<float>& mix, size_t fromFrame = 0) {
  float peak = 0.0f;
  for (size_t i = 2 * fromFrame; i < mix.size(); ++i) peak = std::max(peak, std::fabs(mix[i]));
  return peak;
}

TEST_F(OpenAlLoopbackTest, StopPausesAndPlayGoesOn) {
  constexpr int kPeriod = 100;  // frames of one period of the tone
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    SCOPED_TRACE(Name(location));
    Source source = Tone(location, 1.0f, 0.0f, 1.0f);
    Render(10 * kPeriod);
    // The last period before the stop: the tone goes on with its first sample.
    const std::vector<float> period = Render(kPeriod);
    EXPECT_GT(PeakOf(period), 0.1f);
    ASSERT_EQ(source.buffer->Stop(), DS_OK);
    EXPECT_EQ(PeakOf(Render(kRate / 10), kFadeFrames), 0.0f);
    ASSERT_EQ(source.buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::vector<float> resumed = Render(4 * kPeriod);
    float worst = 0.0f;
    for (size_t i = 2 * kFadeFrames; i < resumed.size(); ++i) {
      worst = std::max(worst, std::fabs(resumed[i] - period[i % (2 * kPeriod)]));
    }
    EXPECT_LT(worst, 1e-4f);
    // Play on a playing buffer does not restart it, it keeps on sounding.
    ASSERT_EQ(source.buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_GT(Peak(), 0.1f);
  }
}

// Renders until a stopped output has drained and paused; false when it
// never does.
bool RenderUntilPaused() {
  std::vector<float> mix;
  for (int i = 0; i < 100 && openal::LoopbackOutputRunning(); ++i) {
    if (!openal::RenderLoopback(kRate / 20, mix)) return false;
  }
  return !openal::LoopbackOutputRunning();
}

TEST_F(OpenAlLoopbackTest, TheOutputPausesWhileNothingPlaysAndASoundStartsAsOnARunningOne) {
  // The start of a tone right after Play, on a paused output and on one
  // that a silent buffer keeps running: the same samples from the first on.
  auto start = [this](bool keepRunning) {
    Source silence;
    if (keepRunning) {
      silence = Tone(DSBCAPS_LOCSOFTWARE, 0.0f, 0.0f, 1.0f);
      Fill(*silence.buffer, std::vector<std::uint8_t>(kRate * 2, 0));
    }
    EXPECT_EQ(openal::LoopbackOutputRunning(), keepRunning);
    Source tone = Tone(DSBCAPS_LOCHARDWARE, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(openal::LoopbackOutputRunning());
    std::vector<float> mix;
    EXPECT_TRUE(openal::RenderLoopback(512, mix));
    tone.buffer->Stop();
    if (silence.buffer) silence.buffer->Stop();
    EXPECT_TRUE(RenderUntilPaused());
    return mix;
  };
  EXPECT_FALSE(openal::LoopbackOutputRunning()) << "a device that has played nothing yet";
  const std::vector<float> fromPause = start(false);
  const std::vector<float> running = start(true);
  EXPECT_EQ(fromPause, running);
  EXPECT_GT(*std::max_element(fromPause.begin(), fromPause.begin() + 16), 0.01f)
      << "the start was lost";
}

TEST_F(OpenAlLoopbackTest, AStoppedSoundIsHeardOutBeforeThePauseAndNothingOfItAfter) {
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    SCOPED_TRACE(Name(location));
    Source tone = Tone(location, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(Peak(), 0.1f);
    ASSERT_EQ(tone.buffer->Stop(), DS_OK);
    // The output runs on for a quarter of a second: enough to mix the stop
    // (a fade of the tone, in OpenAL Soft 1.24) and play out what the device
    // holds, then pauses.
    EXPECT_TRUE(openal::LoopbackOutputRunning());
    std::vector<float> drain;
    ASSERT_TRUE(openal::RenderLoopback(kRate / 5, drain));
    EXPECT_TRUE(openal::LoopbackOutputRunning());
    ASSERT_TRUE(RenderUntilPaused());
    // Another buffer starts the output again: nothing of the tone comes
    // back with it, and the tone itself carries on where it stopped.
    Source silence = Tone(location, 1.0f, 0.0f, 1.0f);
    Fill(*silence.buffer, std::vector<std::uint8_t>(kRate * 2, 0));
    EXPECT_TRUE(openal::LoopbackOutputRunning());
    EXPECT_EQ(Peak(), 0.0f);
    ASSERT_EQ(tone.buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_GT(Peak(), 0.1f);
    tone.buffer = nullptr;
    tone.in3d = nullptr;
    silence.buffer = nullptr;
    silence.in3d = nullptr;
    EXPECT_TRUE(RenderUntilPaused()) << "released buffers keep nothing running";
  }
}

TEST_F(OpenAlLoopbackTest, APlayingPrimaryBufferKeepsTheOutputRunning) {
  ASSERT_EQ(primary_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_TRUE(openal::LoopbackOutputRunning());
  std::vector<float> mix;
  ASSERT_TRUE(openal::RenderLoopback(kRate, mix));
  EXPECT_TRUE(openal::LoopbackOutputRunning());
  ASSERT_EQ(primary_->Stop(), DS_OK);
  EXPECT_TRUE(RenderUntilPaused());
}

TEST_F(OpenAlLoopbackTest, AReleasedBufferFallsSilent) {
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    SCOPED_TRACE(Name(location));
    {
      Source source = Tone(location, 1.0f, 0.0f, 1.0f);
      EXPECT_GT(Peak(), 0.1f);
    }
    EXPECT_EQ(PeakOf(Render(kRate / 10), kFadeFrames), 0.0f);
  }
}

TEST_F(OpenAlLoopbackTest, WithoutLoopingTheSoundEndsWithTheBuffer) {
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    SCOPED_TRACE(Name(location));
    Source source = Tone(location, 1.0f, 0.0f, 1.0f);
    ASSERT_EQ(source.buffer->Stop(), DS_OK);
    Peak();
    ASSERT_EQ(source.buffer->Play(0, 0, 0), DS_OK);
    EXPECT_GT(Peak(), 0.1f);
    std::vector<float> rest;
    ASSERT_TRUE(openal::RenderLoopback(kRate, rest));  // past the one second it holds
    EXPECT_EQ(Peak(), 0.0f);
  }
}

TEST_F(OpenAlLoopbackTest, RewritingAPlayingBufferIsHeardAtOnce) {
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    SCOPED_TRACE(Name(location));
    Source source = Tone(location, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(Peak(), 0.1f);
    Fill(*source.buffer, std::vector<std::uint8_t>(kRate * 2, 0));
    Peak();
    EXPECT_EQ(Peak(), 0.0f);
    Fill(*source.buffer, ToneBytes(1, 16));
    EXPECT_GT(Peak(), 0.1f);
  }
}

TEST_F(OpenAlLoopbackTest, ABufferPlayedBeforeItIsWrittenSoundsOnceItIs) {
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    SCOPED_TRACE(Name(location));
    Peak();  // the last turn's buffer, released while it sounded, fades out here
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, kLoaderFlags | location, kRate * 2, 0, &format};
    std::shared_ptr<IDirectSoundBuffer> buffer;
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, buffer, nullptr), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Peak(), 0.0f);
    Fill(*buffer, ToneBytes(1, 16));
    EXPECT_GT(Peak(), 0.1f);
  }
}

TEST_F(OpenAlLoopbackTest, EightBitAndStereoBuffers) {
  {
    // 8-bit unsigned mono: placed like a 16-bit one.
    Source source = Tone(DSBCAPS_LOCHARDWARE, 5.0f, 0.0f, 0.0f, 1, 8);
    const Levels levels = Listen();
    EXPECT_NEAR(levels.right / ToneRms(), 0.25, 0.01);
    EXPECT_LT(levels.left, 0.01 * levels.right);
  }
  {
    Source source = Tone(DSBCAPS_LOCSOFTWARE, -5.0f, 0.0f, 0.0f, 1, 8);
    const Levels levels = Listen();
    EXPECT_NEAR(levels.left / ToneRms(), 0.25, 0.01);
    EXPECT_EQ(levels.right, 0.0);
  }
  for (DWORD location : {DSBCAPS_LOCHARDWARE, DSBCAPS_LOCSOFTWARE}) {
    // A stereo 3D buffer plays unpositioned: its left channel stays on the left
    // although the buffer is placed far to the right.
    SCOPED_TRACE(Name(location));
    Source source = Tone(location, 5.0f, 0.0f, 0.0f, 2, 16);
    const Levels levels = Listen();
    EXPECT_GT(Db(levels.left / std::max(levels.right, 1e-9)), 3.0);
  }
}

// An output that goes away (unplugged, or its sound server ended): the
// loopback device plays one, and the watch moves the sounds to a new one.
TEST_F(OpenAlLoopbackTest, SoundsLostWithTheirOutputCarryOnAsTheyWereOnTheNewOne) {
  struct Case {
    DWORD speakers;
    LONG listenerVolume;
  };
  const Case cases[] = {{kSpeakers, 0}, {DSSPEAKER_HEADPHONE, -600}};
  for (const Case& c : cases) {
    SCOPED_TRACE("speakers " + std::to_string(c.speakers));
    ASSERT_EQ(device_->SetSpeakerConfig(c.speakers), DS_OK);
    // The listener's volume goes through the primary buffer, as Demo3's mute.
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME,
                      0, 0, nullptr};
    std::shared_ptr<IDirectSoundBuffer> primary;
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, primary, nullptr), DS_OK);
    primary->SetVolume(c.listenerVolume);
    Source right = Tone(DSBCAPS_LOCHARDWARE, 4.0f, 0.0f, 1.0f);
    Source left = Tone(DSBCAPS_LOCSOFTWARE, -2.0f, 0.0f, 0.0f);
    ASSERT_EQ(left.buffer->SetVolume(-900), DS_OK);
    Source still = Tone(DSBCAPS_LOCHARDWARE, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(still.buffer->Stop(), DS_OK);  // stopped: stays silent
    const Levels before = Listen();

    ASSERT_TRUE(openal::DisconnectLoopback());
    bool lost = false;
    ASSERT_TRUE(openal::WatchLoopback(lost));
    EXPECT_FALSE(lost);  // a new output took over at once
    EXPECT_TRUE(openal::LoopbackOutputRunning());
    EXPECT_EQ(openal::LoopbackHrtfEnabled(), c.speakers == DSSPEAKER_HEADPHONE);
    const Levels after = Listen();
    EXPECT_GT(after.left, 0.001);
    EXPECT_NEAR(Db(after.left / before.left), 0.0, 0.5);
    EXPECT_NEAR(Db(after.right / before.right), 0.0, 0.5);

    // The sounds go on being driven as before: moved, stopped, started.
    ASSERT_EQ(right.in3d->SetPosition(-5.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(left.buffer->Stop(), DS_OK);
    const Levels moved = Listen();
    EXPECT_GT(Db(moved.left / std::max(moved.right, 1e-9)), 3.0);  // HRTF softens it to ~5 dB
    ASSERT_EQ(right.buffer->Stop(), DS_OK);
    Peak();  // OpenAL Soft 1.24 fades a stopped source out over its next mix
    EXPECT_LT(Peak(), 1e-4f);
    ASSERT_EQ(still.buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_GT(Listen().right, 0.01);
  }
}

TEST_F(OpenAlLoopbackTest, AnOutputLostWhileNothingPlaysIsReplacedWhenASoundStarts) {
  Source source = Tone(DSBCAPS_LOCHARDWARE, 5.0f, 0.0f, 0.0f);
  ASSERT_EQ(source.buffer->Stop(), DS_OK);
  ASSERT_TRUE(openal::DisconnectLoopback());
  bool lost = false;
  ASSERT_TRUE(openal::WatchLoopback(lost));
  EXPECT_TRUE(lost);  // nothing to be heard: no new output yet
  ASSERT_EQ(source.buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_TRUE(openal::WatchLoopback(lost));
  EXPECT_FALSE(lost);
  const Levels levels = Listen();
  EXPECT_GT(levels.right, 0.01);
  EXPECT_GT(Db(levels.right / std::max(levels.left, 1e-9)), 40.0);
}

TEST_F(OpenAlLoopbackTest, PrimaryFormatIsReportedAsSet) {
  WAVEFORMATEX format{};
  DWORD written = 0;
  ASSERT_EQ(primary_->GetFormat(&format, sizeof format, &written), DS_OK);
  EXPECT_EQ(written, 18u);
  EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  EXPECT_EQ(format.wBitsPerSample, 16);

  const WAVEFORMATEX wanted{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 18};
  ASSERT_EQ(primary_->SetFormat(&wanted), DS_OK);
  ASSERT_EQ(primary_->GetFormat(&format, sizeof format, &written), DS_OK);
  EXPECT_EQ(std::memcmp(&format, &wanted, sizeof format), 0);
  // The loopback device keeps its rate, so sound goes on as before.
  Source source = Tone(DSBCAPS_LOCHARDWARE, 5.0f, 0.0f, 0.0f);
  EXPECT_NEAR(Listen().right / ToneRms(), 0.25, 0.005);
}

TEST_F(OpenAlLoopbackTest, HardwareVoicesRunOutAtTheConfiguredCount) {
  setenv(openal::kHardwareVoicesVariable, "2", 1);
  std::shared_ptr<IDirectSound> device;
  ASSERT_EQ(DirectSoundCreate(nullptr, device, nullptr), DS_OK);
  unsetenv(openal::kHardwareVoicesVariable);
  ASSERT_EQ(device->SetCooperativeLevel(1, DSSCL_PRIORITY), DS_OK);

  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  auto create = [&](DWORD location, std::shared_ptr<IDirectSoundBuffer>& buffer) {
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, kLoaderFlags | location, 4410, 0, &format};
    return device->CreateSoundBuffer(&desc, buffer, nullptr);
  };
  auto location = [](const std::shared_ptr<IDirectSoundBuffer>& buffer) {
    return dynamic_cast<const SecondaryBuffer&>(*buffer).state().location;
  };

  std::shared_ptr<IDirectSoundBuffer> first, second, third, any;
  ASSERT_EQ(create(DSBCAPS_LOCHARDWARE, first), DS_OK);
  ASSERT_EQ(create(DSBCAPS_LOCHARDWARE, second), DS_OK);
  EXPECT_EQ(create(DSBCAPS_LOCHARDWARE, third), DSERR_ALLOCATED);
  EXPECT_EQ(third, nullptr);
  // Neither location asked for: software once the voices are gone.
  ASSERT_EQ(create(0, any), DS_OK);
  EXPECT_EQ(location(any), Location::Software);
  ASSERT_EQ(create(DSBCAPS_LOCSOFTWARE, third), DS_OK);

  // A voice comes back only when both the buffer and its 3D interface are gone.
  std::shared_ptr<IDirectSound3DBuffer> in3d;
  ASSERT_EQ(first->QueryInterface(in3d), DS_OK);
  first = nullptr;
  std::shared_ptr<IDirectSoundBuffer> again;
  EXPECT_EQ(create(DSBCAPS_LOCHARDWARE, again), DSERR_ALLOCATED);
  in3d = nullptr;
  ASSERT_EQ(create(DSBCAPS_LOCHARDWARE, again), DS_OK);
  EXPECT_EQ(location(again), Location::Hardware);
  // The fixture's device, made without the variable, has the default count.
  std::vector<std::shared_ptr<IDirectSoundBuffer>> voices(openal::kDefaultHardwareVoices);
  DSBUFFERDESC desc{DSBUFFERDESC_SIZE, kLoaderFlags | DSBCAPS_LOCHARDWARE, 4410, 0, &format};
  for (auto& voice : voices) ASSERT_EQ(device_->CreateSoundBuffer(&desc, voice, nullptr), DS_OK);
  EXPECT_EQ(device_->CreateSoundBuffer(&desc, any, nullptr), DSERR_ALLOCATED);
}

TEST(OpenAlEnvironmentTest, HardwareVoiceCountFromTheEnvironment) {
  struct Case {
    const char* value;  // nullptr: unset
    int voices;
  };
  const Case cases[] = {{nullptr, 8}, {"", 8},  {"0", 0},   {"3", 3},  {"256", 256},
                        {"257", 8},   {"-1", 8}, {"four", 8}, {"4x", 8}};
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      unsetenv(openal::kHardwareVoicesVariable);
    } else {
      setenv(openal::kHardwareVoicesVariable, c.value, 1);
    }
    EXPECT_EQ(openal::HardwareVoicesFromEnvironment(), c.voices) << (c.value ? c.value : "unset");
  }
  unsetenv(openal::kHardwareVoicesVariable);
}

TEST(OpenAlEnvironmentTest, SixteenBitRenderingRoundsTheFloatMix) {
  InstallBackend(openal::MakeLoopbackBackend());
  std::shared_ptr<IDirectSound> device;
  ASSERT_EQ(DirectSoundCreate(nullptr, device, nullptr), DS_OK);
  std::vector<std::int16_t> samples;
  ASSERT_TRUE(openal::RenderLoopback(64, samples));
  EXPECT_EQ(samples, std::vector<std::int16_t>(128, 0));
  device = nullptr;
  // With no loopback device open there is nothing to render.
  EXPECT_FALSE(openal::RenderLoopback(64, samples));
  InstallBackend(nullptr);
}

// OpenAL Soft reads ALSOFT_DRIVERS once per process, so these run in a fresh
// process each.
class OpenAlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  static int OpenDefault() {
    InstallBackend(openal::MakeBackend());
    std::shared_ptr<IDirectSound> device;
    const HRESULT hr = DirectSoundCreate(nullptr, device, nullptr);
    if (FAILED(hr)) return device == nullptr && hr == DSERR_NODRIVER ? 10 : 11;
    std::shared_ptr<IDirectSoundBuffer> primary;
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    if (device->SetCooperativeLevel(1, DSSCL_PRIORITY) != DS_OK) return 12;
    if (device->CreateSoundBuffer(&desc, primary, nullptr) != DS_OK) return 13;
    std::vector<float> mix;
    return openal::RenderLoopback(16, mix) ? 20 : 21;
  }
};

TEST_F(OpenAlDeviceTest, NoOutputDeviceFailsWithNoDriver) {
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
        unsetenv(openal::kLoopbackVariable);
        std::exit(OpenDefault());
      },
      ::testing::ExitedWithCode(10), "");
}

TEST_F(OpenAlDeviceTest, NullDriverGivesAWorkingSilentDevice) {
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv(openal::kLoopbackVariable);
        std::exit(OpenDefault());
      },
      ::testing::ExitedWithCode(21), "");
}

TEST_F(OpenAlDeviceTest, TheOutputMixesOnlyWhileASoundPlays) {
  // On the silent output the mixer is a thread of OpenAL Soft's that runs
  // while the output does, and the watch over the output (whether it is
  // still there) one of ours: a device that plays nothing has neither,
  // playing starts both, and both go again once the last sound stopped or
  // was released. Changing the output's settings starts neither.
  auto run = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv(openal::kLoopbackVariable);
    InstallBackend(openal::MakeBackend());
    std::shared_ptr<IDirectSound> device;
    if (DirectSoundCreate(nullptr, device, nullptr) != DS_OK) return 10;
    if (device->SetCooperativeLevel(1, DSSCL_PRIORITY) != DS_OK) return 11;
    const int idle = Threads();
    std::shared_ptr<IDirectSoundBuffer> primary;
    DSBUFFERDESC primaryDesc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0,
                             nullptr};
    if (device->CreateSoundBuffer(&primaryDesc, primary, nullptr) != DS_OK) return 12;
    const WAVEFORMATEX cd{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};
    primary->SetFormat(&cd);
    device->SetSpeakerConfig(DSSPEAKER_HEADPHONE);
    device->SetSpeakerConfig(kSpeakers);
    if (Threads() != idle) return 20;

    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
    const std::vector<std::uint8_t> tone = ToneBytes(1, 16);
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, kLoaderFlags | DSBCAPS_LOCHARDWARE,
                      static_cast<DWORD>(tone.size()), 0, &format};
    std::shared_ptr<IDirectSoundBuffer> buffer;
    if (device->CreateSoundBuffer(&desc, buffer, nullptr) != DS_OK) return 13;
    Fill(*buffer, tone);
    if (Threads() != idle) return 21;
    if (buffer->Play(0, 0, DSBPLAY_LOOPING) != DS_OK) return 14;
    const int playing = Threads();
    if (playing != idle + 2) return 22;
    if (buffer->Stop() != DS_OK) return 15;
    if (ThreadsOnceSettled(idle) != idle) return 23;
    if (buffer->Play(0, 0, DSBPLAY_LOOPING) != DS_OK) return 16;
    if (Threads() != playing) return 24;
    buffer = nullptr;  // released while it plays, as Demo3 does when it closes
    if (ThreadsOnceSettled(idle) != idle) return 25;
    return 0;
  };
  EXPECT_EXIT(std::exit(run()), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenAlDeviceTest, LoopbackVariableOpensTheLoopbackDevice) {
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
        setenv(openal::kLoopbackVariable, "1", 1);
        std::exit(OpenDefault());
      },
      ::testing::ExitedWithCode(20), "");
}

// Without a sound card, or with an output that will not open, the program
// says so in one line of its own instead of the libraries' complaints; they
// come back when the user asks for OpenAL Soft's log. The output is ALSA's,
// named as a device no machine has, so the open fails on every machine.
class NoOutputDeviceTest : public OpenAlDeviceTest {
 protected:
  static int OpenUnopenableOutput(const char* logLevel) {
    // A file of this process's own: tests run side by side, and one truncating
    // a shared file leaves another's OpenAL Soft an empty configuration.
    const std::string config =
        ::testing::TempDir() + "korrin_no_output_alsoft." + std::to_string(getpid()) + ".conf";
    std::ofstream(config) << "[alsa]\ndevice = korrin_no_such_pcm\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "alsa", 1);
    if (logLevel != nullptr) {
      setenv(openal::kLogLevelVariable, logLevel, 1);
    } else {
      unsetenv(openal::kLogLevelVariable);
    }
    unsetenv(openal::kLoopbackVariable);
    const int result = OpenDefault();
    std::remove(config.c_str());
    return result;
  }

  // The line starts with the name of the program it is printed by.
  static std::string Program() { return program_invocation_short_name; }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
};

TEST_F(NoOutputDeviceTest, OneLineNamesTheOutputTriedAndNothingElseIsPrinted) {
  EXPECT_EXIT(std::exit(OpenUnopenableOutput(nullptr)), ::testing::ExitedWithCode(10),
              ::testing::ResultOf(Lines, ::testing::ElementsAre(Program() +
                                                                ": no sound device could be opened: the sound "
                                                                "driver named in ALSOFT_DRIVERS (alsa) opened no "
                                                                "output (ALSOFT_LOGLEVEL=3 shows why)")));
}

TEST_F(NoOutputDeviceTest, TheLibrariesLinesAppearWhenTheirLogIsAskedFor) {
  using ::testing::AllOf;
  using ::testing::AnyOf;
  using ::testing::Contains;
  using ::testing::HasSubstr;
  using ::testing::StartsWith;
  // At the level the launcher's line points to, ALSA's line and OpenAL Soft's
  // both name the output that failed. OpenAL Soft 1.19 begins its lines with
  // "AL lib: " and reports the failure as an error; 1.24 begins them with
  // "[ALSOFT] " and reports it as a warning, which level 1 leaves out.
  EXPECT_EXIT(std::exit(OpenUnopenableOutput("3")), ::testing::ExitedWithCode(10),
              ::testing::ResultOf(
                  Lines, ::testing::AllOf(
                             Contains(AllOf(StartsWith("ALSA lib "), HasSubstr("korrin_no_such_pcm"))),
                             Contains(AllOf(AnyOf(StartsWith("AL lib: "), StartsWith("[ALSOFT] ")),
                                            HasSubstr("korrin_no_such_pcm"))),
                             Contains(Program() + ": no sound device could be opened: the sound driver "
                                                  "named in ALSOFT_DRIVERS (alsa) opened no output"))));
}

TEST_F(NoOutputDeviceTest, AClosedStandardErrorIsLeftClosed) {
  // Setting aside a closed descriptor 2 would hand it to whatever the
  // libraries open next, and giving it back would close that under them.
  EXPECT_EXIT(
      {
        close(STDERR_FILENO);
        const int result = OpenUnopenableOutput(nullptr);
        std::_Exit(fcntl(STDERR_FILENO, F_GETFD) < 0 ? result : 30);
      },
      ::testing::ExitedWithCode(10), "");
}

TEST_F(NoOutputDeviceTest, NoDriverAtAllIsSaidInOneLine) {
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
        unsetenv(openal::kLogLevelVariable);
        unsetenv(openal::kLoopbackVariable);
        std::exit(OpenDefault());
      },
      ::testing::ExitedWithCode(10),
      ::testing::ResultOf(Lines, ::testing::ElementsAre(Program() +
                                                        ": no sound device could be opened: the sound driver "
                                                        "named in ALSOFT_DRIVERS (nosuchdriver) opened no output "
                                                        "(ALSOFT_LOGLEVEL=3 shows why)")));
}

TEST(NoDeviceLineTest, SaysWhatIsMissingInTheUsersTerms) {
  // Never the library's name for its output ("ALSA Default"): the user reads
  // which of the driver they named, the sound server or the card is missing.
  struct Case {
    openal::OutputTried tried;
    bool logRequested;
    const char* line;
  } cases[] = {
      {{nullptr, false, false}, false,
       "korrindemo: no sound device could be opened: no sound server is running and this machine has "
       "no sound card (ALSOFT_LOGLEVEL=3 shows why)"},
      {{nullptr, false, true}, true,
       "korrindemo: no sound device could be opened: no sound server is running and the sound card "
       "would not open"},
      {{nullptr, true, true}, false,
       "korrindemo: no sound device could be opened: the sound server is running but gave no output "
       "(ALSOFT_LOGLEVEL=3 shows why)"},
      {{"sndio,oss", true, false}, false,
       "korrindemo: no sound device could be opened: the sound driver named in ALSOFT_DRIVERS "
       "(sndio,oss) opened no output (ALSOFT_LOGLEVEL=3 shows why)"},
      {{"wave", false, false}, true,
       "korrindemo: no sound device could be opened: the sound driver named in ALSOFT_DRIVERS (wave) "
       "opened no output"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(openal::NoDeviceLine("korrindemo", c.tried, c.logRequested), c.line);
  }
}

TEST(NoDeviceLineTest, AServerIsRunningWhenItsSocketAnswers) {
  // A folder of our own as the runtime folder: a socket file nobody listens
  // on (a server that ended) is no server; one that listens is.
  char folder[] = "/tmp/korrin_runtime_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pulse = std::string(folder) + "/pulse";
  ASSERT_EQ(mkdir(pulse.c_str(), 0700), 0);
  const std::string socketPath = pulse + "/native";
  EXPECT_EXIT(
      {
        setenv("XDG_RUNTIME_DIR", folder, 1);
        unsetenv("PULSE_SERVER");
        unsetenv("PIPEWIRE_REMOTE");
        unsetenv("ALSOFT_DRIVERS");
        int code = openal::WhatOpenAlTried().serverRunning ? 1 : 0;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        code |= openal::WhatOpenAlTried().serverRunning ? 2 : 0;  // bound, not listening
        listen(fd, 1);
        code |= openal::WhatOpenAlTried().serverRunning ? 4 : 0;
        close(fd);
        code |= openal::WhatOpenAlTried().serverRunning ? 8 : 0;  // ended, the file left behind
        std::exit(code);
      },
      ::testing::ExitedWithCode(4), "");
  unlink(socketPath.c_str());
  rmdir(pulse.c_str());
  rmdir(folder);
}

TEST(LauncherConfigurationTest, TheUsersFileComesFirstAndOnlyMovesAreAdded) {
  // OpenAL Soft takes the last value of a key, so the user's settings stand
  // unless they are the one the launcher adds.
  const struct {
    const char* user;
    const char* text;
  } cases[] = {
      {"", "[pulse]\nallow-moves = true\n"},
      {"[general]\nhrtf = false", "[general]\nhrtf = false\n[pulse]\nallow-moves = true\n"},
      {"[alsa]\ndevice = x\n", "[alsa]\ndevice = x\n[pulse]\nallow-moves = true\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(openal::LauncherConfiguration(c.user), c.text);
}

TEST_F(OpenAlDeviceTest, TheEnvironmentIsTheUsersAgainOnceTheLibraryStarted) {
  // Programs the launcher starts must see the user's settings only; and a
  // file the user names is still read (the silent driver it picks opens).
  EXPECT_EXIT(
      {
        const std::string config =
            ::testing::TempDir() + "korrin_user_alsoft." + std::to_string(getpid()) + ".conf";
        std::ofstream(config) << "[general]\ndrivers = null\n";
        setenv("ALSOFT_CONF", config.c_str(), 1);
        unsetenv("ALSOFT_DRIVERS");
        unsetenv(openal::kLogLevelVariable);
        unsetenv(openal::kLoopbackVariable);
        int code = OpenDefault() == 21 ? 0 : 1;  // a real output: no loopback to render
        const char* conf = std::getenv("ALSOFT_CONF");
        if (conf == nullptr || config != conf) code |= 2;
        if (std::getenv(openal::kLogLevelVariable) != nullptr) code |= 4;
        std::remove(config.c_str());
        std::exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LostOutputLineTest, NamesTheOutputThatWentAndTheOneThatPlays) {
  EXPECT_EQ(openal::LostOutputLine("korrindemo", "Headset Analog Stereo"),
            "korrindemo: the sound output \"Headset Analog Stereo\" went away; the sounds go on when "
            "there is an output again");
  EXPECT_EQ(openal::LostOutputLine("korrindemo", ""),
            "korrindemo: the sound output in use went away; the sounds go on when there is an output "
            "again");
  EXPECT_EQ(openal::OutputBackLine("korrindemo", "Built-in Audio Analog Stereo"),
            "korrindemo: the sounds play on \"Built-in Audio Analog Stereo\" now");
}

TEST_F(OpenAlDeviceTest, ADeviceKeptUntilTheProgramEndsClosesCleanly) {
  // As the launcher's module-level objects are when the service half started.
  auto keepUntilExit = [] {
    static std::shared_ptr<IDirectSound> kept;
    static std::shared_ptr<IDirectSoundBuffer> primary;
    InstallBackend(openal::MakeLoopbackBackend());
    DirectSoundCreate(nullptr, kept, nullptr);
    DSBUFFERDESC desc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    kept->CreateSoundBuffer(&desc, primary, nullptr);
    std::exit(kept && primary ? 0 : 1);
  };
  EXPECT_EXIT(keepUntilExit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenAlDeviceTest, OnlyTheDefaultDeviceExists) {
  InstallBackend(openal::MakeLoopbackBackend());
  std::shared_ptr<IDirectSound> device;
  const GUID zero{};
  EXPECT_EQ(DirectSoundCreate(&zero, device, nullptr), DS_OK);
  EXPECT_NE(device, nullptr);
  const GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(DirectSoundCreate(&other, device, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
  int outer = 0;
  EXPECT_EQ(DirectSoundCreate(nullptr, device, &outer), DSERR_NOAGGREGATION);
  EXPECT_EQ(device, nullptr);
  InstallBackend(nullptr);
}

}  // namespace
}  // namespace ds
