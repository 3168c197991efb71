// The behaviour every backend of the sound layer shares: argument checks, the
// cooperative level, the primary buffer's format, the hardware voice pool, the
// contents of static buffers and their lock regions, and the play, volume, mode
// and position state of each buffer. A backend derives from these classes and
// renders the state (OpenAL Soft) or records it (tests).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ds/dsound.h"

namespace ds {

// The hardware voices of one device. A capacity below 0 means unlimited.
class VoicePool {
 public:
  explicit VoicePool(int capacity) : capacity_(capacity) {}
  bool Available() const { return capacity_ < 0 || inUse_ < capacity_; }
  void Take() { ++inUse_; }
  void Give() {
    if (inUse_ > 0) --inUse_;
  }
  void Resize(int capacity) { capacity_ = capacity; }
  int capacity() const { return capacity_; }
  int inUse() const { return inUse_; }

 private:
  int capacity_;
  int inUse_ = 0;
};

enum class Location { Hardware, Software };

// What a device shares with the buffers made from it. Buffers keep it alive, so
// a buffer dropped after its device still finds it. Backends extend it.
struct DeviceShared {
  explicit DeviceShared(int hardwareVoices) : voices(hardwareVoices) {}
  virtual ~DeviceShared() = default;

  DWORD cooperativeLevel = 0;  // 0 until SetCooperativeLevel succeeds
  DWORD speakerConfig = DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE);
  D3DVALUE rolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
  VoicePool voices;

  // Held by every call into the device and its buffers, and by whatever
  // changes the device behind their back (a backend moving its sounds to a
  // new output from a thread of its own). Recursive, since a buffer's call
  // may drop another buffer.
  using Guard = std::lock_guard<std::recursive_mutex>;
  mutable std::recursive_mutex mutex;
};

// Checks shared by the backends; each answers DS_OK or the failure code.
HRESULT CheckPcmFormat(const WAVEFORMATEX& format);      // DSERR_BADFORMAT
HRESULT CheckApply(DWORD apply);                         // DS3D_IMMEDIATE only
HRESULT CheckSpeakerConfig(DWORD config);                // DSERR_INVALIDPARAM
// A lock that fails leaves no pointer behind.
void ClearLockOutputs(void** ptr1, DWORD* len1, void** ptr2, DWORD* len2);

// The state of a secondary buffer, as the backends render it.
struct SecondaryState {
  DWORD flags = 0;
  WAVEFORMATEX format{};
  Location location = Location::Software;
  std::vector<std::uint8_t> data;  // the buffer's bytes, as written through Lock
  bool playing = false;            // Play was the last of Play and Stop
  bool looping = false;
  LONG volume = DSBVOLUME_MAX;
  DWORD mode = DS3DMODE_NORMAL;
  D3DVALUE x = 0.0f, y = 0.0f, z = 0.0f;

  bool has3D() const { return (flags & DSBCAPS_CTRL3D) != 0; }
};

class SecondaryBuffer : public IDirectSoundBuffer,
                        public IDirectSound3DBuffer,
                        public std::enable_shared_from_this<SecondaryBuffer> {
 public:
  ~SecondaryBuffer() override;

  HRESULT QueryInterface(std::shared_ptr<IDirectSound3DListener>& listener) override;
  HRESULT QueryInterface(std::shared_ptr<IDirectSound3DBuffer>& buffer3d) override;
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* len1, void** ptr2, DWORD* len2,
               DWORD flags) override;
  HRESULT Unlock(void* ptr1, DWORD len1, void* ptr2, DWORD len2) override;
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT Stop() override;
  HRESULT SetMode(DWORD mode, DWORD apply) override;
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

  const SecondaryState& state() const { return state_; }
  bool locked() const { return lock_.has_value(); }

 protected:
  // Takes a hardware voice from the device's pool when where is Hardware; the
  // destructor gives it back.
  SecondaryBuffer(std::shared_ptr<DeviceShared> device, const DSBUFFERDESC& desc, Location where);

  DeviceShared& device() const { return *device_; }

  // Rendering hooks, called after the state has changed. A failure undoes the
  // state change and becomes the call's result.
  virtual HRESULT Upload() { return DS_OK; }       // after Unlock: state().data is new
  virtual HRESULT StartVoice() { return DS_OK; }   // Play
  virtual HRESULT StopVoice() { return DS_OK; }    // Stop
  virtual HRESULT UpdateVoice() { return DS_OK; }  // volume, mode or position
  // For a lock of bytes at offset that does not run past the buffer's end: the
  // length of the first region (1 to bytes; anything else means bytes). The
  // rest is the second region, which follows the first.
  virtual DWORD FirstRegionLength(DWORD offset, DWORD bytes) const;

 private:
  struct LockedRegions {
    void* ptr1;
    DWORD len1;
    void* ptr2;
    DWORD len2;
  };

  std::shared_ptr<DeviceShared> device_;
  SecondaryState state_;
  std::optional<LockedRegions> lock_;
};

class PrimaryBuffer : public IDirectSoundBuffer,
                      public IDirectSound3DListener,
                      public std::enable_shared_from_this<PrimaryBuffer> {
 public:
  HRESULT QueryInterface(std::shared_ptr<IDirectSound3DListener>& listener) override;
  HRESULT QueryInterface(std::shared_ptr<IDirectSound3DBuffer>& buffer3d) override;
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* len1, void** ptr2, DWORD* len2,
               DWORD flags) override;
  HRESULT Unlock(void* ptr1, DWORD len1, void* ptr2, DWORD len2) override;
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT Stop() override;
  HRESULT SetRolloffFactor(D3DVALUE rolloff, DWORD apply) override;

  DWORD flags() const { return flags_; }
  bool playing() const { return playing_; }
  LONG volume() const { return volume_; }
  // The format GetFormat reports: the one last set, else the device's own.
  WAVEFORMATEX Format() const;

 protected:
  PrimaryBuffer(std::shared_ptr<DeviceShared> device, DWORD flags);

  DeviceShared& device() const { return *device_; }

  virtual WAVEFORMATEX DeviceFormat() const = 0;
  virtual HRESULT ApplyFormat(const WAVEFORMATEX&) { return DS_OK; }
  virtual HRESULT ApplyRolloff() { return DS_OK; }  // device().rolloffFactor is new
  virtual HRESULT ApplyVolume() { return DS_OK; }   // volume() is new
  virtual void ApplyPlaying() {}                    // playing() is new

 private:
  std::shared_ptr<DeviceShared> device_;
  DWORD flags_;
  std::optional<WAVEFORMATEX> format_;
  bool playing_ = false;
  LONG volume_ = DSBVOLUME_MAX;
};

class SoundDevice : public IDirectSound {
 public:
  HRESULT SetCooperativeLevel(std::int32_t hwnd, DWORD level) override;
  // The primary buffer is made once; while it lives, asking again hands out the
  // same object. A secondary buffer asking for DSBCAPS_LOCHARDWARE needs a free
  // hardware voice (else DSERR_ALLOCATED); one asking for neither location gets
  // hardware while a voice is free, else software.
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, std::shared_ptr<IDirectSoundBuffer>& buffer,
                            void* outer) override;
  HRESULT SetSpeakerConfig(DWORD config) override;

  const DeviceShared& shared() const { return *shared_; }

 protected:
  explicit SoundDevice(std::shared_ptr<DeviceShared> shared);

  virtual HRESULT MakePrimary(DWORD flags, std::shared_ptr<IDirectSoundBuffer>& buffer) = 0;
  virtual HRESULT MakeSecondary(const DSBUFFERDESC& desc, Location where,
                                std::shared_ptr<IDirectSoundBuffer>& buffer) = 0;
  virtual HRESULT ApplySpeakerConfig(DWORD) { return DS_OK; }  // shared().speakerConfig is new

  std::shared_ptr<DeviceShared> shared_;

 private:
  std::weak_ptr<IDirectSoundBuffer> primary_;
};

}  // namespace ds
