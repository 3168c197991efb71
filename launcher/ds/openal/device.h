// One OpenAL Soft device and its context, shared by the sound device object and
// every buffer made from it: the context lives until the last of them is gone.
#pragma once

#include <AL/alc.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ds/model.h"
#include "ds/openal/output_gate.h"
#include "ds/openal/output_watch.h"

namespace ds::openal {

class Voice;

class AlDevice : public DeviceShared {
 public:
  // Opens the default output device, or a loopback device that renders only
  // when asked (RenderLoopback). No device, or one without the extensions the
  // layer needs (source spatialisation, direct channels): DSERR_NODRIVER, and
  // for the default output one line on standard error that says so.
  static HRESULT Open(bool loopback, int hardwareVoices, std::shared_ptr<AlDevice>& device);
  ~AlDevice() override;

  // Makes this device's context the current one; every AL call goes after it.
  void Use() const;

  // Output settings: HRTF on or off, and the output rate of a real device
  // (0 keeps the device's own). Reset applies both; false when OpenAL refused.
  bool hrtfWanted = false;
  int wantedRate = 0;
  bool Reset();
  bool HrtfEnabled() const;
  int Rate() const;
  bool loopback() const { return loopback_; }
  bool hrtfAvailable() const { return hrtfAvailable_; }

  // Renders frames of stereo float samples; only on a loopback device.
  bool Render(int frames, float* stereo);

  // The output runs only while something plays (ds/openal/output_gate.h):
  // WakeOutput before a source starts, SettleOutput after sources stopped,
  // changed or went away. A real output pauses with ALC_SOFT_pause_device
  // where OpenAL Soft has it; a paused loopback device renders silence
  // without mixing, as a paused output would have given it.
  void WakeOutput();
  void SettleOutput();
  bool OutputRunning() const;

  // The output's name as OpenAL Soft lists it ("" for a loopback device).
  const std::string& outputName() const { return outputName_; }

  // When the output goes away (ds/openal/output_watch.h), the device opens
  // the default output again and rebuilds its context, the listener and every
  // voice from the layer's own record of them (their samples, play state,
  // volume, mode and position), so that what played carries on, looping
  // sounds from their start. A real device is watched on a thread of its
  // own; a loopback device only when a test steps its watch.
  bool Connected();
  bool SoundWanted() const;
  bool Reopen();
  OutputWatch& watch() { return *watch_; }
  // Tests: a loopback device reports its output gone from now on, until it
  // is reopened.
  void SimulateLoss() { simulatedLoss_ = true; }

  // The listener's gain, applied again to a rebuilt context.
  float listenerGain = 1.0f;

  // The live voices, so that a new rolloff factor reaches every one of them.
  std::vector<Voice*> voices;
  // What keeps the output running: the voices whose sources play, and the
  // primary buffer while it plays.
  int soundingVoices = 0;
  bool primaryPlaying = false;

  AlDevice(ALCdevice* device, bool loopback, int hardwareVoices);

 private:
  // The default output, quietly (see no_device.h); nullptr when none opened,
  // after saying so on standard error.
  static ALCdevice* OpenOutput();
  // A new handle for this kind of device, without a word on failure.
  ALCdevice* OpenAgain() const;
  void MakeWatch();
  // The context and the AL settings every device gets; false when OpenAL
  // refused them or lacks an extension the layer needs.
  bool SetUp();
  std::string Name() const;
  std::vector<ALCint> Attributes() const;
  // The gate over the output's pause, once the context is made, and how
  // long a real output drains.
  void MakeGate();
  std::chrono::microseconds DrainTime() const;

  ALCdevice* device_;
  ALCcontext* context_ = nullptr;
  bool loopback_;
  bool hrtfAvailable_ = false;
  std::unique_ptr<OutputGate> gate_;
  bool loopbackPaused_ = false;
  std::string outputName_;
  std::unique_ptr<OutputWatch> watch_;
  bool simulatedLoss_ = false;
  // The device clock's last reading and when it last moved: OpenAL Soft 1.24
  // does not mark its PipeWire device disconnected when the server ends, it
  // just stops mixing, so a clock that stands while the output runs counts
  // as a lost output too.
  bool Stalled();
  bool hasClock_ = false;
  long long lastClock_ = -1;
  std::chrono::steady_clock::time_point clockMoved_{};
  // An outage is said once: its first loss says that the output went, and
  // the output that plays afterwards is named once its clock has moved. A
  // reopen may succeed while the server is still away (OpenAL Soft 1.24
  // opens a PipeWire device it remembers), and stall again.
  void SayLost();
  bool lossSaid_ = false;
  bool backUnsaid_ = false;
};

// The rate of every loopback device.
constexpr int kLoopbackRate = 44100;

// The loopback devices alive, newest last.
std::vector<std::weak_ptr<AlDevice>>& LoopbackDevices();

}  // namespace ds::openal
