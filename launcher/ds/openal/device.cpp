#define AL_ALEXT_PROTOTYPES
#include "ds/openal/device.h"

#include "ds/openal/no_device.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>

namespace ds::openal {

std::vector<std::weak_ptr<AlDevice>>& LoopbackDevices() {
  // Never destroyed: the launcher keeps its device in a module-level object that
  // may be dropped only while the program exits, after this would have gone.
  static auto* devices = new std::vector<std::weak_ptr<AlDevice>>;
  return *devices;
}

AlDevice::AlDevice(ALCdevice* device, bool loopback, int hardwareVoices)
    : DeviceShared(hardwareVoices), device_(device), loopback_(loopback) {}

HRESULT AlDevice::Open(bool loopback, int hardwareVoices, std::shared_ptr<AlDevice>& out) {
  out = nullptr;
  ALCdevice* handle = nullptr;
  if (loopback) {
    handle = alcLoopbackOpenDeviceSOFT(nullptr);
    if (handle != nullptr &&
        !alcIsRenderFormatSupportedSOFT(handle, kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      alcCloseDevice(handle);
      handle = nullptr;
    }
  } else {
    handle = OpenOutput();
  }
  if (handle == nullptr) return DSERR_NODRIVER;

  auto device = std::make_shared<AlDevice>(handle, loopback, hardwareVoices);
  if (!device->SetUp()) {
    if (!loopback) ReportUnusableDevice(device->Name());
    return DSERR_NODRIVER;
  }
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
  return alGetError() == AL_NO_ERROR;
}

std::string AlDevice::Name() const {
  const ALCchar* name = alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER);
  if (name == nullptr) name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  return name != nullptr ? name : "";
}

AlDevice::~AlDevice() {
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
  if (!loopback_ || frames < 0) return false;
  Use();
  if (frames > 0) alcRenderSamplesSOFT(device_, stereo, frames);
  return true;
}

}  // namespace ds::openal
