#define AL_ALEXT_PROTOTYPES
#include "ds/openal/device.h"

#include "ds/openal/library.h"
#include "ds/openal/no_device.h"
#include "ds/openal/voice.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace ds::openal {

namespace {

// How long an output runs on after the last sound stopped: at least this,
// and at least twice what the device holds and mixes ahead (its latency and
// one mixing period), so that the stop has been mixed and played out.
constexpr std::chrono::milliseconds kShortestDrain{250};

// How long the device clock of a running output may stand before the output
// counts as gone: many times a mixing period, and well above what a busy
// machine delays a sound server by, so that only a server that is no longer
// there trips it.
constexpr std::chrono::milliseconds kLongestStall{750};

}  // namespace

std::vector<std::weak_ptr<AlDevice>>& LoopbackDevices() {
  // Never destroyed: the launcher keeps its device in a module-level object that
  // may be dropped only while the program exits, after this would have gone.
  static auto* devices = new std::vector<std::weak_ptr<AlDevice>>;
  return *devices;
}

AlDevice::AlDevice(ALCdevice* device, bool loopback, int hardwareVoices)
    : DeviceShared(hardwareVoices), device_(device), loopback_(loopback) {}

namespace {

ALCdevice* OpenLoopback() {
  ALCdevice* handle = alcLoopbackOpenDeviceSOFT(nullptr);
  if (handle != nullptr &&
      !alcIsRenderFormatSupportedSOFT(handle, kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(handle);
    handle = nullptr;
  }
  return handle;
}

}  // namespace

HRESULT AlDevice::Open(bool loopback, int hardwareVoices, std::shared_ptr<AlDevice>& out) {
  out = nullptr;
  ALCdevice* handle = nullptr;
  {
    const LibraryStart start;
    handle = loopback ? OpenLoopback() : OpenOutput();
  }
  if (handle == nullptr) return DSERR_NODRIVER;

  auto device = std::make_shared<AlDevice>(handle, loopback, hardwareVoices);
  if (!device->SetUp()) {
    if (!loopback) ReportUnusableDevice(device->Name());
    return DSERR_NODRIVER;
  }
  device->MakeGate();
  device->MakeWatch();
  if (loopback) LoopbackDevices().push_back(device);
  out = std::move(device);
  return DS_OK;
}

ALCdevice* AlDevice::OpenOutput() {
  OutputTried tried;
  ALCdevice* handle = nullptr;
  {
    QuietLibraries quiet;
    handle = alcOpenDevice(nullptr);
    if (handle == nullptr) tried = WhatOpenAlTried();
  }
  if (handle == nullptr) ReportNoDevice(tried);
  return handle;
}

bool AlDevice::SetUp() {
  hrtfAvailable_ = alcIsExtensionPresent(device_, "ALC_SOFT_HRTF") == ALC_TRUE;
  const std::vector<ALCint> attributes = Attributes();
  context_ = alcCreateContext(device_, attributes.data());
  if (context_ == nullptr) return false;
  Use();
  if (!alIsExtensionPresent("AL_SOFT_source_spatialize") ||
      !alIsExtensionPresent("AL_SOFT_direct_channels")) {
    return false;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alListenerf(AL_GAIN, listenerGain);
  outputName_ = loopback_ ? std::string() : Name();
  hasClock_ = alcIsExtensionPresent(device_, "ALC_SOFT_device_clock") == ALC_TRUE;
  lastClock_ = -1;
  return alGetError() == AL_NO_ERROR;
}

std::string AlDevice::Name() const {
  const ALCchar* name = alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER);
  if (name == nullptr) name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  return name != nullptr ? name : "";
}

AlDevice::~AlDevice() {
  // The watch's step may be waiting for the device; nobody else holds it now.
  watch_.reset();
  gate_.reset();
  if (context_ != nullptr) {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  alcCloseDevice(device_);
  auto& loopbacks = LoopbackDevices();
  loopbacks.erase(std::remove_if(loopbacks.begin(), loopbacks.end(),
                                 [](const std::weak_ptr<AlDevice>& d) { return d.expired(); }),
                  loopbacks.end());
}

void AlDevice::Use() const {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

std::vector<ALCint> AlDevice::Attributes() const {
  std::vector<ALCint> attributes;
  if (loopback_) {
    // A loopback device needs its whole format at every creation and reset.
    attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                  ALC_FREQUENCY,            kLoopbackRate};
  } else if (wantedRate > 0) {
    attributes = {ALC_FREQUENCY, wantedRate};
  }
  if (hrtfAvailable_) {
    // Asked for either way, so that a user's configuration cannot turn it on
    // behind the speaker setting's back.
    attributes.push_back(ALC_HRTF_SOFT);
    attributes.push_back(hrtfWanted ? ALC_TRUE : ALC_FALSE);
  }
  attributes.push_back(0);
  return attributes;
}

bool AlDevice::Reset() {
  const std::vector<ALCint> attributes = Attributes();
  return alcResetDeviceSOFT(device_, attributes.data()) == ALC_TRUE;
}

bool AlDevice::HrtfEnabled() const {
  if (!hrtfAvailable_) return false;
  ALCint status = ALC_HRTF_DISABLED_SOFT;
  alcGetIntegerv(device_, ALC_HRTF_SOFT, 1, &status);
  return status == ALC_TRUE;
}

int AlDevice::Rate() const {
  ALCint rate = 0;
  alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
  return rate;
}

bool AlDevice::Render(int frames, float* stereo) {
  const Guard guard(mutex);
  if (!loopback_ || frames < 0) return false;
  if (loopbackPaused_) {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    return true;
  }
  Use();
  if (frames > 0) alcRenderSamplesSOFT(device_, stereo, frames);
  gate_->Played(std::chrono::microseconds(std::int64_t{frames} * 1000000 / kLoopbackRate));
  return true;
}

void AlDevice::MakeGate() {
  if (loopback_) {
    // OpenAL Soft pauses no loopback device; it keeps time by what it renders.
    gate_ = std::make_unique<OutputGate>([this] { loopbackPaused_ = true; },
                                         [this] { loopbackPaused_ = false; }, kShortestDrain,
                                         OutputGate::Drain::InPlayedTime);
  } else if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
    ALCdevice* device = device_;
    gate_ = std::make_unique<OutputGate>([device] { alcDevicePauseSOFT(device); },
                                         [device] { alcDeviceResumeSOFT(device); }, DrainTime(),
                                         OutputGate::Drain::OnTheClock);
  } else {
    gate_ = std::make_unique<OutputGate>(nullptr, nullptr, kShortestDrain,
                                         OutputGate::Drain::OnTheClock);
  }
  gate_->Start();
}

std::chrono::microseconds AlDevice::DrainTime() const {
  ALCint refresh = 0;
  alcGetIntegerv(device_, ALC_REFRESH, 1, &refresh);
  std::int64_t aheadNs = refresh > 0 ? 1000000000 / refresh : 0;
  if (alcIsExtensionPresent(device_, "ALC_SOFT_device_clock") == ALC_TRUE) {
    ALCint64SOFT latency = 0;
    alcGetInteger64vSOFT(device_, ALC_DEVICE_LATENCY_SOFT, 1, &latency);
    if (latency > 0) aheadNs += latency;
  }
  using std::chrono::microseconds;
  const std::chrono::nanoseconds twiceAhead(2 * aheadNs);
  return std::max<microseconds>(kShortestDrain, std::chrono::duration_cast<microseconds>(twiceAhead));
}

void AlDevice::WakeOutput() {
  gate_->Wake();
  // The output runs: whether it is still there is worth a look from now on.
  if (!loopback_) watch_->Kick();
}

void AlDevice::SettleOutput() {
  if (soundingVoices == 0 && !primaryPlaying) gate_->Rest();
}

bool AlDevice::OutputRunning() const { return !gate_->Paused(); }

void AlDevice::MakeWatch() {
  OutputWatch::Hooks hooks;
  hooks.connected = [this] { return Connected(); };
  hooks.running = [this] {
    const Guard guard(mutex);
    return OutputRunning();
  };
  hooks.wanted = [this] { return SoundWanted(); };
  hooks.reopen = [this] { return Reopen(); };
  hooks.lost = [this] { SayLost(); };
  watch_ = std::make_unique<OutputWatch>(std::move(hooks));
}

bool AlDevice::Connected() {
  const Guard guard(mutex);
  if (simulatedLoss_) return false;
  ALCint connected = ALC_TRUE;
  alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
  return connected != ALC_FALSE && !Stalled();
}

void AlDevice::SayLost() {
  const Guard guard(mutex);
  backUnsaid_ = false;
  if (lossSaid_ || loopback_) return;
  lossSaid_ = true;
  ReportLostOutput(outputName_);
}

bool AlDevice::Stalled() {
  const auto now = std::chrono::steady_clock::now();
  if (loopback_ || !hasClock_ || gate_->Paused()) {
    lastClock_ = -1;
    return false;
  }
  ALCint64SOFT clock = 0;
  alcGetInteger64vSOFT(device_, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
  if (clock != lastClock_) {
    // The first reading after a wake or a reopen is where the clock stands.
    if (lastClock_ >= 0 && backUnsaid_) {
      backUnsaid_ = false;
      lossSaid_ = false;
      ReportOutputBack(outputName_);
    }
    lastClock_ = clock;
    clockMoved_ = now;
    return false;
  }
  return now - clockMoved_ >= kLongestStall;
}

bool AlDevice::SoundWanted() const {
  const Guard guard(mutex);
  if (primaryPlaying) return true;
  // A sound played once has been cut short; only a looping one carries on.
  return std::any_of(voices.begin(), voices.end(), [](const Voice* voice) {
    return voice->state().playing && voice->state().looping;
  });
}

ALCdevice* AlDevice::OpenAgain() const {
  if (loopback_) return OpenLoopback();
  // Opened while other threads run, standard error cannot be set aside; the
  // library's own log is off unless asked for (ds/openal/library.h).
  return alcOpenDevice(nullptr);
}

bool AlDevice::Reopen() {
  // Opening may wait on the sound server: not while holding the device.
  ALCdevice* handle = OpenAgain();
  if (handle == nullptr) return false;

  const Guard guard(mutex);
  // The drain's pause names the old handle; it ends before the handle goes.
  gate_.reset();
  ALCdevice* oldDevice = device_;
  ALCcontext* oldContext = context_;
  const std::string oldName = outputName_;
  device_ = handle;
  context_ = nullptr;
  if (!SetUp()) {
    if (context_ != nullptr) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    alcCloseDevice(handle);
    device_ = oldDevice;
    context_ = oldContext;
    outputName_ = oldName;
    Use();
    MakeGate();
    return false;
  }
  MakeGate();
  for (Voice* voice : voices) voice->Rebuild();
  alcDestroyContext(oldContext);
  alcCloseDevice(oldDevice);
  simulatedLoss_ = false;
  if (primaryPlaying) WakeOutput();
  if (!loopback_ && lossSaid_) {
    // Said once the new output's clock moves; without a clock, now.
    backUnsaid_ = hasClock_;
    if (!hasClock_) {
      lossSaid_ = false;
      ReportOutputBack(outputName_);
    }
  }
  return true;
}

}  // namespace ds::openal
