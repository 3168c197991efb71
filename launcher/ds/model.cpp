/*
 * Implements what every sound backend shares: argument checks, lock bookkeeping, format and
 * speaker-configuration validation, and the state of a device and its buffers. Most calls take the
 * device's recursive mutex, check their arguments, change state, then call a virtual rendering
 * hook; setters wrapped in ChangeThen restore the old value when the hook fails. Buffers hold the
 * DeviceShared record, so the device and all its buffers see one cooperative level, rolloff
 * factor, speaker configuration and voice pool. Backends supply MakePrimary, MakeSecondary and
 * DeviceFormat.
 */
#include "ds/model.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace ds {

namespace {

// Every format copy moves exactly this packed size, 18 bytes, so bytes past cbSize are never read.
constexpr DWORD kFormatSize = sizeof(WAVEFORMATEX);

// With a format given, a sizeAllocated below 18 is refused before anything is written; 40 still
// receives just 18 bytes, and sizeWritten may be null.
HRESULT CopyFormatOut(const WAVEFORMATEX& from, WAVEFORMATEX* format, DWORD sizeAllocated,
                      DWORD* sizeWritten) {
  if (format == nullptr) {
    if (sizeWritten == nullptr) return DSERR_INVALIDPARAM;
    *sizeWritten = kFormatSize;
    return DS_OK;
  }
  if (sizeAllocated < kFormatSize) return DSERR_INVALIDPARAM;
  std::memcpy(format, &from, kFormatSize);
  if (sizeWritten != nullptr) *sizeWritten = kFormatSize;
  return DS_OK;
}

// Sets a value, runs the rendering hook, and puts the old value back when the
// hook fails.
template <typename T, typename Hook>
HRESULT ChangeThen(T& field, T value, Hook hook) {
  T old = field;
  field = value;
  HRESULT hr = hook();
  // Example: SetVolume(-500) on a buffer at -100 whose hook fails leaves the volume at -100 and
  // returns the hook's code.
  if (FAILED(hr)) field = old;
  return hr;
}

}  // namespace

void ClearLockOutputs(void** ptr1, DWORD* len1, void** ptr2, DWORD* len2) {
  if (ptr1 != nullptr) *ptr1 = nullptr;
  if (len1 != nullptr) *len1 = 0;
  if (ptr2 != nullptr) *ptr2 = nullptr;
  if (len2 != nullptr) *len2 = 0;
}

// nBlockAlign must be one frame's size: stereo 16-bit needs 2*16/8 = 4, mono 8-bit needs 1; the
// rate must lie in 100 to 100000.
HRESULT CheckPcmFormat(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (format.nChannels != 1 && format.nChannels != 2) return DSERR_BADFORMAT;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return DSERR_BADFORMAT;
  if (format.nSamplesPerSec < DSBFREQUENCY_MIN || format.nSamplesPerSec > DSBFREQUENCY_MAX) {
    return DSERR_BADFORMAT;
  }
  // cbSize means nothing for PCM and is not looked at: the launcher's wave
  // loader fills it with whatever follows the format chunk.
  if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return DSERR_BADFORMAT;
  return DS_OK;
}

HRESULT CheckApply(DWORD apply) {
  if (apply == DS3D_IMMEDIATE) return DS_OK;
  if (apply == DS3D_DEFERRED) return DSERR_UNSUPPORTED;
  return DSERR_INVALIDPARAM;
}

HRESULT CheckSpeakerConfig(DWORD config) {
  // Only the kind byte (bits 0-7) and the geometry byte (bits 16-23), as DSSPEAKER_COMBINED builds
  // them, may be set.
  if ((config & 0xFF00FF00u) != 0) return DSERR_INVALIDPARAM;
  DWORD kind = DSSPEAKER_CONFIG(config);
  DWORD geometry = DSSPEAKER_GEOMETRY(config);
  if (kind < DSSPEAKER_HEADPHONE || kind > DSSPEAKER_SURROUND) return DSERR_INVALIDPARAM;
  // Zero geometry passes for every kind, so plain DSSPEAKER_MONO is accepted; non-zero geometry is
  // for stereo only, 5 to 180 degrees: COMBINED(STEREO, 20) passes, COMBINED(STEREO, 3) and
  // COMBINED(QUAD, 20) fail.
  if (geometry == 0) return DS_OK;
  if (kind != DSSPEAKER_STEREO) return DSERR_INVALIDPARAM;
  if (geometry < DSSPEAKER_GEOMETRY_MIN || geometry > DSSPEAKER_GEOMETRY_MAX) {
    return DSERR_INVALIDPARAM;
  }
  return DS_OK;
}

// ---------------------------------------------------------------------------
// Secondary buffers

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<DeviceShared> device, const DSBUFFERDESC& desc,
                                 Location where)
    : device_(std::move(device)) {
  state_.flags = desc.dwFlags;
  std::memcpy(&state_.format, desc.lpwfxFormat, kFormatSize);
  state_.location = where;
  // A bad_alloc from this zero-filled allocation that reaches CreateSoundBuffer becomes
  // DSERR_OUTOFMEMORY.
  state_.data.assign(desc.dwBufferBytes, 0);
  // Taken unchecked: CreateSoundBuffer only chooses Hardware when Available() is true, under the
  // device mutex.
  if (where == Location::Hardware) device_->voices.Take();
}

SecondaryBuffer::~SecondaryBuffer() {
  const DeviceShared::Guard guard(device_->mutex);
  if (state_.location == Location::Hardware) device_->voices.Give();
}

HRESULT SecondaryBuffer::QueryInterface(std::shared_ptr<IDirectSound3DListener>& listener) {
  listener = nullptr;
  return E_NOINTERFACE;
}

HRESULT SecondaryBuffer::QueryInterface(std::shared_ptr<IDirectSound3DBuffer>& buffer3d) {
  buffer3d = nullptr;
  if (!state_.has3D()) return E_NOINTERFACE;
  buffer3d = shared_from_this();
  return DS_OK;
}

HRESULT SecondaryBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) {
  return CopyFormatOut(state_.format, format, sizeAllocated, sizeWritten);
}

HRESULT SecondaryBuffer::SetFormat(const WAVEFORMATEX*) {
  // Only the primary buffer's format can change.
  return DSERR_INVALIDCALL;
}

DWORD SecondaryBuffer::FirstRegionLength(DWORD, DWORD bytes) const { return bytes; }

HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* len1, void** ptr2,
                              DWORD* len2, DWORD flags) {
  const DeviceShared::Guard guard(device_->mutex);
  // Cleared before any check, so every refusal below leaves null pointers and zero lengths.
  ClearLockOutputs(ptr1, len1, ptr2, len2);
  if (ptr1 == nullptr || len1 == nullptr) return DSERR_INVALIDPARAM;
  // Neither locking from the write cursor nor the whole-buffer flag is offered.
  if (flags != 0) return DSERR_INVALIDPARAM;
  const DWORD size = static_cast<DWORD>(state_.data.size());
  // bytes may be the whole size from a non-zero offset and then wraps: size 100, offset 60, bytes
  // 100 gives 40 bytes at 60 and 60 bytes at 0.
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  // One lock at a time: a second Lock before Unlock answers DSERR_INVALIDCALL.
  if (lock_) return DSERR_INVALIDCALL;

  // A lock that runs past the end wraps to the start in a second region. One
  // that fits may still be handed out in two pieces when the backend says so.
  DWORD first = size - offset;
  // Offset 10, bytes 30 and a backend answer of 12 give 12 bytes at 10 and 18 at 22; an answer of
  // 0 or over 30 means one region of 30.
  if (bytes <= first) {
    first = FirstRegionLength(offset, bytes);
    if (first == 0 || first > bytes) first = bytes;
  }
  const DWORD second = bytes - first;
  // Refused before lock_ is set, so the buffer stays unlocked.
  if (second != 0 && (ptr2 == nullptr || len2 == nullptr)) return DSERR_INVALIDPARAM;

  std::uint8_t* base = state_.data.data();
  LockedRegions regions{base + offset, first, nullptr, 0};
  if (second != 0) {
    regions.ptr2 = base + (offset + first) % size;
    regions.len2 = second;
  }
  *ptr1 = regions.ptr1;
  *len1 = regions.len1;
  if (ptr2 != nullptr) *ptr2 = regions.ptr2;
  if (len2 != nullptr) *len2 = regions.len2;
  lock_ = regions;
  return DS_OK;
}

HRESULT SecondaryBuffer::Unlock(void* ptr1, DWORD len1, void* ptr2, DWORD len2) {
  const DeviceShared::Guard guard(device_->mutex);
  if (!lock_) return DSERR_INVALIDCALL;
  // Shorter lengths than were locked are accepted; ptr2 is compared only when len2 is non-zero, so
  // a one-region lock can be unlocked with null and 0.
  if (ptr1 != lock_->ptr1 || len1 > lock_->len1) return DSERR_INVALIDPARAM;
  if (len2 != 0 && (ptr2 != lock_->ptr2 || len2 > lock_->len2)) return DSERR_INVALIDPARAM;
  // Dropped before Upload, so a failed upload still leaves the buffer unlocked with its new bytes.
  lock_.reset();
  return Upload();
}

HRESULT SecondaryBuffer::Play(DWORD reserved1, DWORD priority, DWORD flags) {
  const DeviceShared::Guard guard(device_->mutex);
  if (reserved1 != 0 || priority != 0) return DSERR_INVALIDPARAM;
  if ((flags & ~DSBPLAY_LOOPING) != 0) return DSERR_INVALIDPARAM;
  // Restored when StartVoice fails, so a failed Play leaves playing and looping as they were; Play
  // on a playing buffer calls StartVoice again with the new looping.
  const bool oldLooping = state_.looping;
  const bool oldPlaying = state_.playing;
  state_.looping = (flags & DSBPLAY_LOOPING) != 0;
  state_.playing = true;
  HRESULT hr = StartVoice();
  if (FAILED(hr)) {
    state_.looping = oldLooping;
    state_.playing = oldPlaying;
  }
  return hr;
}

HRESULT SecondaryBuffer::SetVolume(LONG volume) {
  const DeviceShared::Guard guard(device_->mutex);
  if ((state_.flags & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  return ChangeThen(state_.volume, volume, [this] { return UpdateVoice(); });
}

HRESULT SecondaryBuffer::Stop() {
  const DeviceShared::Guard guard(device_->mutex);
  // Stop on a stopped buffer still calls StopVoice.
  return ChangeThen(state_.playing, false, [this] { return StopVoice(); });
}

HRESULT SecondaryBuffer::SetMode(DWORD mode, DWORD apply) {
  const DeviceShared::Guard guard(device_->mutex);
  // The mode is checked before apply, so an unknown mode with DS3D_DEFERRED answers
  // DSERR_INVALIDPARAM.
  if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
  HRESULT hr = CheckApply(apply);
  if (FAILED(hr)) return hr;
  return ChangeThen(state_.mode, mode, [this] { return UpdateVoice(); });
}

HRESULT SecondaryBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  const DeviceShared::Guard guard(device_->mutex);
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return DSERR_INVALIDPARAM;
  HRESULT hr = CheckApply(apply);
  if (FAILED(hr)) return hr;
  // The three coordinates are restored together when UpdateVoice fails; NaN and infinities were
  // refused before any change.
  const D3DVALUE ox = state_.x, oy = state_.y, oz = state_.z;
  state_.x = x;
  state_.y = y;
  state_.z = z;
  hr = UpdateVoice();
  if (FAILED(hr)) {
    state_.x = ox;
    state_.y = oy;
    state_.z = oz;
  }
  return hr;
}

// ---------------------------------------------------------------------------
// The primary buffer

PrimaryBuffer::PrimaryBuffer(std::shared_ptr<DeviceShared> device, DWORD flags)
    : device_(std::move(device)), flags_(flags) {}

HRESULT PrimaryBuffer::QueryInterface(std::shared_ptr<IDirectSound3DListener>& listener) {
  listener = nullptr;
  if ((flags_ & DSBCAPS_CTRL3D) == 0) return E_NOINTERFACE;
  listener = shared_from_this();
  return DS_OK;
}

HRESULT PrimaryBuffer::QueryInterface(std::shared_ptr<IDirectSound3DBuffer>& buffer3d) {
  buffer3d = nullptr;
  return E_NOINTERFACE;
}

WAVEFORMATEX PrimaryBuffer::Format() const { return format_ ? *format_ : DeviceFormat(); }

HRESULT PrimaryBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) {
  const DeviceShared::Guard guard(device_->mutex);
  return CopyFormatOut(Format(), format, sizeAllocated, sizeWritten);
}

HRESULT PrimaryBuffer::SetFormat(const WAVEFORMATEX* format) {
  const DeviceShared::Guard guard(device_->mutex);
  if (format == nullptr) return DSERR_INVALIDPARAM;
  // Fails until SetCooperativeLevel has stored DSSCL_PRIORITY or higher, since the level starts at
  // 0.
  if (device_->cooperativeLevel < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  WAVEFORMATEX copy;
  std::memcpy(&copy, format, kFormatSize);
  HRESULT hr = CheckPcmFormat(copy);
  if (FAILED(hr)) return hr;
  hr = ApplyFormat(copy);
  if (FAILED(hr)) return hr;
  // Stored only after ApplyFormat succeeds, so a refused format leaves GetFormat reporting the
  // previous one.
  format_ = copy;
  return DS_OK;
}

HRESULT PrimaryBuffer::Lock(DWORD, DWORD, void** ptr1, DWORD* len1, void** ptr2, DWORD* len2,
                            DWORD) {
  ClearLockOutputs(ptr1, len1, ptr2, len2);
  // Writing the primary buffer directly is not offered at any level.
  if (device_->cooperativeLevel < DSSCL_WRITEPRIMARY) return DSERR_PRIOLEVELNEEDED;
  // At DSSCL_WRITEPRIMARY the lock fails too; no lock is ever held, so Unlock always refuses.
  return DSERR_UNSUPPORTED;
}

HRESULT PrimaryBuffer::Unlock(void*, DWORD, void*, DWORD) { return DSERR_INVALIDCALL; }

HRESULT PrimaryBuffer::Play(DWORD reserved1, DWORD priority, DWORD flags) {
  const DeviceShared::Guard guard(device_->mutex);
  // The primary buffer only ever plays looping: it keeps the mixer running.
  if (reserved1 != 0 || priority != 0 || flags != DSBPLAY_LOOPING) return DSERR_INVALIDPARAM;
  playing_ = true;
  // ApplyPlaying cannot report failure, so Play answers DS_OK once its arguments pass, and Stop
  // always does.
  ApplyPlaying();
  return DS_OK;
}

HRESULT PrimaryBuffer::SetVolume(LONG volume) {
  const DeviceShared::Guard guard(device_->mutex);
  if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  return ChangeThen(volume_, volume, [this] { return ApplyVolume(); });
}

HRESULT PrimaryBuffer::Stop() {
  const DeviceShared::Guard guard(device_->mutex);
  playing_ = false;
  ApplyPlaying();
  return DS_OK;
}

HRESULT PrimaryBuffer::SetRolloffFactor(D3DVALUE rolloff, DWORD apply) {
  const DeviceShared::Guard guard(device_->mutex);
  // A negated range test, so a NaN rolloff, failing every comparison, is refused too.
  if (!(rolloff >= DS3D_MINROLLOFFFACTOR && rolloff <= DS3D_MAXROLLOFFFACTOR)) {
    return DSERR_INVALIDPARAM;
  }
  HRESULT hr = CheckApply(apply);
  if (FAILED(hr)) return hr;
  return ChangeThen(device_->rolloffFactor, rolloff, [this] { return ApplyRolloff(); });
}

// ---------------------------------------------------------------------------
// The device

SoundDevice::SoundDevice(std::shared_ptr<DeviceShared> shared) : shared_(std::move(shared)) {}

HRESULT SoundDevice::SetCooperativeLevel(std::int32_t, DWORD level) {
  const DeviceShared::Guard guard(shared_->mutex);
  // The window handle only named the window whose focus decided who was heard;
  // here every buffer is always heard, so any handle is taken.
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  // The primary buffer's SetFormat and Lock read this; a refused level keeps the previous one.
  shared_->cooperativeLevel = level;
  return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc,
                                       std::shared_ptr<IDirectSoundBuffer>& buffer, void* outer) {
  const DeviceShared::Guard guard(shared_->mutex);
  buffer = nullptr;
  if (outer != nullptr) return DSERR_NOAGGREGATION;
  // dwSize must be 20, not sizeof(DSBUFFERDESC), which is 24 with 64-bit pointers.
  if (desc == nullptr || desc->dwSize != DSBUFFERDESC_SIZE || desc->dwReserved != 0) {
    return DSERR_INVALIDPARAM;
  }
  const DWORD flags = desc->dwFlags;
  const bool hardware = (flags & DSBCAPS_LOCHARDWARE) != 0;
  const bool software = (flags & DSBCAPS_LOCSOFTWARE) != 0;
  if (hardware && software) return DSERR_INVALIDPARAM;

  if ((flags & DSBCAPS_PRIMARYBUFFER) != 0) {
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
    // primary_ is weak, so the device does not keep the primary alive; while anyone holds it, a
    // request with other flags gets that same object.
    if (auto existing = primary_.lock()) {
      buffer = existing;
      return DS_OK;
    }
    HRESULT hr = MakePrimary(flags, buffer);
    if (SUCCEEDED(hr)) primary_ = buffer;
    return hr;
  }

  if (desc->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) {
    return DSERR_INVALIDPARAM;
  }
  WAVEFORMATEX format;
  std::memcpy(&format, desc->lpwfxFormat, kFormatSize);
  HRESULT hr = CheckPcmFormat(format);
  if (FAILED(hr)) return hr;

  // LOCHARDWARE without a free voice fails, LOCSOFTWARE always gets software, and neither gets
  // hardware only while a voice is free: capacity 2 with 2 in use sends an unflagged buffer to
  // software.
  Location where = Location::Software;
  if (hardware) {
    if (!shared_->voices.Available()) return DSERR_ALLOCATED;
    where = Location::Hardware;
  } else if (!software && shared_->voices.Available()) {
    where = Location::Hardware;
  }
  // Only bad_alloc becomes a result code; the output is cleared again in case MakeSecondary set it
  // before throwing.
  try {
    return MakeSecondary(*desc, where, buffer);
  } catch (const std::bad_alloc&) {
    // The size comes from a wave file's data length, up to DSBSIZE_MAX.
    buffer = nullptr;
    return DSERR_OUTOFMEMORY;
  }
}

HRESULT SoundDevice::SetSpeakerConfig(DWORD config) {
  const DeviceShared::Guard guard(shared_->mutex);
  HRESULT hr = CheckSpeakerConfig(config);
  if (FAILED(hr)) return hr;
  // The config is stored before the hook runs and restored if ApplySpeakerConfig fails.
  return ChangeThen(shared_->speakerConfig, config, [this, config] { return ApplySpeakerConfig(config); });
}

}  // namespace ds
