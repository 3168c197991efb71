// One OpenAL Soft device and its context, shared by the sound device object and
// every buffer made from it: the context lives until the last of them is gone.
#pragma once

#include <AL/alc.h>

#include <memory>
#include <string>
#include <vector>

#include "ds/model.h"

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

  // The live voices, so that a new rolloff factor reaches every one of them.
  std::vector<Voice*> voices;

  AlDevice(ALCdevice* device, bool loopback, int hardwareVoices);

 private:
  // The default output, quietly (see no_device.h); nullptr when none opened,
  // after saying so on standard error.
  static ALCdevice* OpenOutput();
  // The context and the AL settings every device gets; false when OpenAL
  // refused them or lacks an extension the layer needs.
  bool SetUp();
  std::string Name() const;
  std::vector<ALCint> Attributes() const;

  ALCdevice* device_;
  ALCcontext* context_ = nullptr;
  bool loopback_;
  bool hrtfAvailable_ = false;
};

// The rate of every loopback device.
constexpr int kLoopbackRate = 44100;

// The loopback devices alive, newest last.
std::vector<std::weak_ptr<AlDevice>>& LoopbackDevices();

}  // namespace ds::openal
