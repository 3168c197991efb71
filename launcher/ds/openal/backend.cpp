/*
 * Connects an OpenAL Soft device to the sound layer. OpenAlBackend::DirectSoundCreate opens an
 * AlDevice and wraps it in a Device, whose MakePrimary and MakeSecondary give that same shared
 * AlDevice to a Primary buffer or to Voice::Make. Primary and Device push format, volume, rolloff,
 * play state and speaker settings onto the AlDevice, and they reset to the old setting when a
 * change is refused. The free functions act on the newest loopback device still alive.
 */
#include "ds/openal/backend.h"

#include <AL/al.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ds/model.h"
#include "ds/openal/device.h"
#include "ds/openal/emulation.h"
#include "ds/openal/voice.h"

namespace ds::openal {

namespace {

class Primary final : public PrimaryBuffer {
 public:
  Primary(std::shared_ptr<AlDevice> device, DWORD flags)
      : PrimaryBuffer(device, flags), al_(std::move(device)) {}

 protected:
  WAVEFORMATEX DeviceFormat() const override {
    const auto rate = static_cast<DWORD>(al_->Rate());
    // Each frame is 4 bytes (two 16-bit samples), so the byte rate is rate * 4: 48000 Hz gives
    // 192000.
    return {WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
  }

  HRESULT ApplyFormat(const WAVEFORMATEX& format) override {
    // A loopback device renders at its fixed rate, so any format is taken without a reset.
    if (al_->loopback()) return DS_OK;
    const int old = al_->wantedRate;
    al_->wantedRate = static_cast<int>(format.nSamplesPerSec);
    if (al_->Reset()) return DS_OK;
    // The reset at the new rate failed, so the old rate is restored and applied again to keep the
    // device usable, but the call still fails.
    al_->wantedRate = old;
    al_->Reset();
    return DSERR_GENERIC;
  }

  HRESULT ApplyRolloff() override {
    HRESULT result = DS_OK;
    // Every voice is refreshed even after one fails, and the last failure is the one returned.
    for (Voice* voice : al_->voices) {
      HRESULT hr = voice->Refresh();
      if (FAILED(hr)) result = hr;
    }
    return result;
  }

  HRESULT ApplyVolume() override {
    al_->Use();
    // Kept on the device so that a rebuilt context gets the same listener gain.
    al_->listenerGain = static_cast<float>(VolumeToGain(volume()));
    alListenerf(AL_GAIN, al_->listenerGain);
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
  }

  // A playing primary buffer keeps the output running, silent or not.
  void ApplyPlaying() override {
    // Set before SettleOutput, which pauses only when neither the primary buffer nor any voice
    // sounds.
    al_->primaryPlaying = playing();
    if (playing()) {
      al_->WakeOutput();
    } else {
      al_->SettleOutput();
    }
  }

 private:
  std::shared_ptr<AlDevice> al_;
};

class Device final : public SoundDevice {
 public:
  explicit Device(std::shared_ptr<AlDevice> device) : SoundDevice(device), al_(std::move(device)) {}

 protected:
  HRESULT MakePrimary(DWORD flags, std::shared_ptr<IDirectSoundBuffer>& buffer) override {
    buffer = std::make_shared<Primary>(al_, flags);
    return DS_OK;
  }

  HRESULT MakeSecondary(const DSBUFFERDESC& desc, Location where,
                        std::shared_ptr<IDirectSoundBuffer>& buffer) override {
    return Voice::Make(al_, desc, where, buffer);
  }

  HRESULT ApplySpeakerConfig(DWORD config) override {
    const bool headphones = DSSPEAKER_CONFIG(config) == DSSPEAKER_HEADPHONE;
    // Headphones need the HRTF extension, and are refused before the device is touched.
    if (headphones && !al_->hrtfAvailable()) return DSERR_UNSUPPORTED;
    const bool old = al_->hrtfWanted;
    al_->hrtfWanted = headphones;
    const bool reset = al_->Reset();
    if (reset && (!headphones || al_->HrtfEnabled())) return DS_OK;
    // Refused, or HRTF would not come on (an output rate other than 44100 or
    // 48000 Hz): the device goes back to the setting it had.
    al_->hrtfWanted = old;
    al_->Reset();
    // The reset went through but HRTF stayed off: unsupported. The reset itself was refused: a
    // generic failure.
    return reset ? DSERR_UNSUPPORTED : DSERR_GENERIC;
  }

 private:
  std::shared_ptr<AlDevice> al_;
};

class OpenAlBackend final : public Backend {
 public:
  explicit OpenAlBackend(bool loopback) : loopback_(loopback) {}

  HRESULT DirectSoundCreate(const GUID* guid, std::shared_ptr<IDirectSound>& device,
                            void* outer) override {
    // Cleared first, so every failure leaves the caller without a device.
    device = nullptr;
    if (outer != nullptr) return DSERR_NOAGGREGATION;
    // Only the default device exists here.
    if (!IsDefaultDevice(guid)) return DSERR_NODRIVER;
    const char* loopback = std::getenv(kLoopbackVariable);
    // Only the exact text "1" turns loopback on; any other value opens the default output unless
    // the backend was made for loopback.
    const bool useLoopback = loopback_ || (loopback != nullptr && std::strcmp(loopback, "1") == 0);
    std::shared_ptr<AlDevice> al;
    HRESULT hr = AlDevice::Open(useLoopback, HardwareVoicesFromEnvironment(), al);
    if (FAILED(hr)) return hr;
    device = std::make_shared<Device>(std::move(al));
    return DS_OK;
  }

 private:
  bool loopback_;
};

// LoopbackDevices lists the newest last, so the walk goes from the back and returns the first
// device still alive, or null. Expired entries are skipped here, not removed.
std::shared_ptr<AlDevice> NewestLoopback() {
  auto& devices = LoopbackDevices();
  for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
    if (auto device = it->lock()) return device;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<Backend> MakeBackend() { return std::make_shared<OpenAlBackend>(false); }

std::shared_ptr<Backend> MakeLoopbackBackend() { return std::make_shared<OpenAlBackend>(true); }

int HardwareVoicesFromEnvironment() {
  const char* text = std::getenv(kHardwareVoicesVariable);
  if (text == nullptr || *text == '\0') return kDefaultHardwareVoices;
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  // Empty text, trailing characters, a negative count or one above kMaxHardwareVoices fall back to
  // the default: "12x" gives 8, while "0" gives 0 and "256" gives 256.
  if (*end != '\0' || count < 0 || count > kMaxHardwareVoices) return kDefaultHardwareVoices;
  return static_cast<int>(count);
}

bool RenderLoopback(int frames, std::vector<float>& stereo) {
  std::shared_ptr<AlDevice> device = NewestLoopback();
  if (!device || frames < 0) return false;
  // Two zeroed interleaved samples per frame. Negative frame counts are rejected above, before the
  // size is worked out.
  stereo.assign(static_cast<size_t>(frames) * 2, 0.0f);
  return device->Render(frames, stereo.data());
}

bool RenderLoopback(int frames, std::vector<std::int16_t>& stereo) {
  std::vector<float> mix;
  if (!RenderLoopback(frames, mix)) return false;
  stereo.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    // A sample is scaled by 32767, rounded to the nearest integer and clamped: 1.0 gives 32767,
    // 1.5 gives 49150 and then 32767, -1.2 gives -39320 and then -32768.
    const float scaled = std::nearbyint(mix[i] * 32767.0f);
    stereo[i] = static_cast<std::int16_t>(scaled > 32767.0f    ? 32767
                                          : scaled < -32768.0f ? -32768
                                                               : scaled);
  }
  return true;
}

bool LoopbackHrtfEnabled() {
  std::shared_ptr<AlDevice> device = NewestLoopback();
  return device && device->HrtfEnabled();
}

bool LoopbackOutputRunning() {
  std::shared_ptr<AlDevice> device = NewestLoopback();
  return device && device->OutputRunning();
}

}  // namespace ds::openal

namespace ds::openal {

bool DisconnectLoopback() {
  std::shared_ptr<AlDevice> device = NewestLoopback();
  if (!device) return false;
  // Taken under the device mutex, which Connected also holds when it reads the simulated loss.
  const DeviceShared::Guard guard(device->mutex);
  device->SimulateLoss();
  return true;
}

bool WatchLoopback(bool& lost) {
  std::shared_ptr<AlDevice> device = NewestLoopback();
  if (!device) return false;
  // One look only: the watch may reopen the device here, and Lost is read after that.
  device->watch().Step();
  lost = device->watch().Lost();
  return true;
}

}  // namespace ds::openal
