/*
 * Plays a DirectSound secondary buffer through OpenAL Soft sources; AL_ALEXT_PROTOTYPES makes
 * alext.h declare the SOFT extension functions used below. A voice holds one source and one
 * buffer, or two of each for a mono software buffer, which is panned by the launcher's own gains
 * across two stereo copies. Make creates the names and registers the voice with the device. Upload
 * and Attach refill the buffers and reattach them at the same sample, StartVoice and StopVoice map
 * Play and Stop onto play and pause, and UpdateVoice turns volume and 3D position into gains.
 * Every change of playing state ends in Settle, which keeps the device's soundingVoices count and
 * lets it settle its output.
 */
#define AL_ALEXT_PROTOTYPES
#include "ds/openal/voice.h"

#include <AL/alext.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ds/openal/emulation.h"

namespace ds::openal {

// On failure the buffer is left untouched and the voice is released here; its destructor finds no
// names to delete.
HRESULT Voice::Make(std::shared_ptr<AlDevice> device, const DSBUFFERDESC& desc, Location where,
                    std::shared_ptr<IDirectSoundBuffer>& buffer) {
  auto voice = std::make_shared<Voice>(std::move(device), desc, where);
  HRESULT hr = voice->Create();
  if (FAILED(hr)) return hr;
  buffer = std::move(voice);
  return DS_OK;
}

Voice::Voice(std::shared_ptr<AlDevice> device, const DSBUFFERDESC& desc, Location where)
    : SecondaryBuffer(device, desc, where), al_(std::move(device)) {}

Voice::~Voice() {
  // The device's lock is held because the destructor changes the device's shared voice list and
  // sounding count.
  const DeviceShared::Guard guard(al_->mutex);
  al_->Use();
  if (!sources_.empty()) {
    alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
  }
  if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  // Clears any error from the deletes, so a later Check does not report it.
  alGetError();
  auto& voices = al_->voices;
  voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
  // A voice that was counted as sounding leaves the count, and SettleOutput may then let the
  // output rest.
  if (sounding_) --al_->soundingVoices;
  al_->SettleOutput();
}

bool Voice::Emulated() const {
  // Only mono software buffers are emulated; stereo and hardware buffers use a single source.
  return state().location == Location::Software && state().format.nChannels == 1;
}

bool Voice::Playing() const {
  if (sources_.empty()) return false;  // a rebuild that found no source
  // If the query fails, AL_INITIAL stays in status and the voice counts as not playing.
  ALint status = AL_INITIAL;
  alGetSourcei(sources_[0], AL_SOURCE_STATE, &status);
  return status == AL_PLAYING;
}

// alGetError also clears the error, so an error from any earlier call since the last read fails
// here too; callers clear it before the calls they check.
HRESULT Voice::Check() const { return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC; }

void Voice::Settle() {
  const bool sounding = Playing();
  // The count changes only on a transition: Settle called twice while playing adds 1 once.
  if (sounding != sounding_) al_->soundingVoices += sounding ? 1 : -1;
  sounding_ = sounding;
  al_->SettleOutput();
}

HRESULT Voice::Create() {
  HRESULT hr = MakeSources();
  if (FAILED(hr)) return hr;
  // The voice joins the device's list only once its names exist.
  al_->voices.push_back(this);
  return UpdateVoice();
}

void Voice::Rebuild() {
  // The old names went with the old context and device.
  sources_.clear();
  buffers_.clear();
  attached_ = false;
  if (sounding_) --al_->soundingVoices;
  sounding_ = false;
  // If this fails, the voice keeps no sources, so Playing returns false and Attach returns
  // DSERR_GENERIC; a locked buffer stays unattached.
  if (FAILED(MakeSources()) || FAILED(UpdateVoice()) || locked()) return;
  // Only a buffer that was playing and looping starts again, from the start; a one-shot sound does
  // not.
  Attach(state().playing && state().looping, 0);
}

HRESULT Voice::MakeSources() {
  al_->Use();
  // Clears any old error, so that only the generating calls below are checked.
  alGetError();
  const ALsizei count = Emulated() ? 2 : 1;
  sources_.resize(static_cast<size_t>(count));
  alGenSources(count, sources_.data());
  if (alGetError() != AL_NO_ERROR) {
    sources_.clear();
    // A hardware voice that cannot be had is reported as allocated; a software voice as out of
    // memory.
    return state().location == Location::Hardware ? DSERR_ALLOCATED : DSERR_OUTOFMEMORY;
  }
  buffers_.resize(static_cast<size_t>(count));
  alGenBuffers(count, buffers_.data());
  if (alGetError() != AL_NO_ERROR) {
    buffers_.clear();
    // A voice is whole or has nothing: its calls index both alike.
    alDeleteSources(count, sources_.data());
    alGetError();
    sources_.clear();
    return DSERR_OUTOFMEMORY;
  }

  for (ALuint source : sources_) {
    alSourcef(source, AL_REFERENCE_DISTANCE, DS3D_DEFAULTMINDISTANCE);
    alSourcef(source, AL_MAX_DISTANCE, DS3D_DEFAULTMAXDISTANCE);
    if (state().location == Location::Software) {
      // The emulation's gains are all ours: nothing of OpenAL's 3D path.
      alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
      alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }
  // Nothing is attached until the first Unlock: until then it plays silence.
  return Check();
}

HRESULT Voice::Upload() {
  al_->Use();

  // A buffer in use cannot be refilled: detach it, and carry on from the same
  // sample afterwards. One played before it held anything starts now.
  const bool wasPlaying = attached_ ? Playing() : state().playing;
  ALint offset = 0;
  // Only the first source is read; the two sources of an emulated voice start, stop and seek
  // together.
  if (attached_ && !sources_.empty()) alGetSourcei(sources_[0], AL_SAMPLE_OFFSET, &offset);
  return Attach(wasPlaying, offset);
}

HRESULT Voice::Attach(bool play, ALint offset) {
  if (sources_.empty()) return DSERR_GENERIC;
  const SecondaryState& s = state();
  const ALsizei count = static_cast<ALsizei>(sources_.size());
  alSourceStopv(count, sources_.data());
  for (ALuint source : sources_) alSourcei(source, AL_BUFFER, 0);
  attached_ = false;

  const size_t blockAlign = s.format.nBlockAlign;
  // For example, 1000 bytes of 16-bit stereo (blockAlign 4) make 250 frames; a trailing partial
  // frame is dropped.
  const size_t frames = s.data.size() / blockAlign;
  // An empty buffer stays detached and plays nothing.
  if (frames == 0) return Check();
  const ALsizei rate = static_cast<ALsizei>(s.format.nSamplesPerSec);
  const bool eightBit = s.format.wBitsPerSample == 8;

  if (Emulated()) {
    // Two stereo copies, the samples on one side and silence on the other.
    const std::uint8_t silence = eightBit ? 0x80 : 0x00;
    // Each stereo frame takes 2 × blockAlign bytes. For 16-bit mono (blockAlign 2), frame i goes
    // to bytes 4i–4i+1 of left and bytes 4i+2–4i+3 of right. 0x80 is silence for unsigned 8-bit
    // samples and 0 for 16-bit samples.
    std::vector<std::uint8_t> left(frames * blockAlign * 2, silence);
    std::vector<std::uint8_t> right(left);
    for (size_t i = 0; i < frames; ++i) {
      const std::uint8_t* sample = &s.data[i * blockAlign];
      std::copy(sample, sample + blockAlign, &left[2 * i * blockAlign]);
      std::copy(sample, sample + blockAlign, &right[(2 * i + 1) * blockAlign]);
    }
    const ALenum format = eightBit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    const auto bytes = static_cast<ALsizei>(left.size());
    alBufferData(buffers_[0], format, left.data(), bytes, rate);
    alBufferData(buffers_[1], format, right.data(), bytes, rate);
  } else {
    ALenum format;
    if (s.format.nChannels == 1) {
      format = eightBit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    } else {
      format = eightBit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    }
    alBufferData(buffers_[0], format, s.data.data(), static_cast<ALsizei>(frames * blockAlign),
                 rate);
  }
  for (size_t i = 0; i < sources_.size(); ++i) {
    alSourcei(sources_[i], AL_BUFFER, static_cast<ALint>(buffers_[i]));
  }
  HRESULT hr = Check();
  if (FAILED(hr)) {
    // The sources are stopped by now, so Settle takes the voice out of the sounding count.
    Settle();
    return hr;
  }
  attached_ = true;
  // An offset at or past the new end, as after a shrink, starts from the first sample: offset 300
  // with 250 frames plays from 0.
  if (offset > 0 && static_cast<size_t>(offset) < frames) {
    for (ALuint source : sources_) alSourcei(source, AL_SAMPLE_OFFSET, offset);
  }
  if (play) {
    for (ALuint source : sources_) alSourcei(source, AL_LOOPING, s.looping ? AL_TRUE : AL_FALSE);
    al_->WakeOutput();
    alSourcePlayv(count, sources_.data());
  }
  hr = Check();
  Settle();
  return hr;
}

HRESULT Voice::StartVoice() {
  al_->Use();
  for (ALuint source : sources_) alSourcei(source, AL_LOOPING, state().looping ? AL_TRUE : AL_FALSE);
  // Playing an OpenAL source that plays already would restart it; DirectSound
  // only takes the new looping flag.
  if (attached_ && !Playing()) {
    // A paused output resumes first, so that the first mix holds the start.
    al_->WakeOutput();
    // Without attached data only DirectSound's state records the play; the next Upload starts the
    // sound.
    alSourcePlayv(static_cast<ALsizei>(sources_.size()), sources_.data());
  }
  const HRESULT hr = Check();
  Settle();
  return hr;
}

HRESULT Voice::StopVoice() {
  al_->Use();
  // Paused, not stopped: DirectSound's Play carries on where Stop left off.
  if (Playing()) alSourcePausev(static_cast<ALsizei>(sources_.size()), sources_.data());
  const HRESULT hr = Check();
  Settle();
  return hr;
}

HRESULT Voice::UpdateVoice() {
  al_->Use();
  if (sources_.empty()) return DSERR_GENERIC;
  const SecondaryState& s = state();
  const double gain = VolumeToGain(s.volume);
  // A 3D buffer in DS3DMODE_DISABLE is treated like a buffer without 3D.
  const bool positioned = s.has3D() && s.mode != DS3DMODE_DISABLE;

  if (s.location == Location::Software) {
    if (Emulated()) {
      double distance = 1.0;
      // A buffer without a position sounds centred, at full distance gain.
      PanGains pan{CentreGain(), CentreGain()};
      if (positioned) {
        distance = DistanceGain(s.x, s.y, s.z, device().rolloffFactor);
        pan = Pan(s.x, s.z);
      }
      // Both sides change in the same mix, never one before the other.
      alDeferUpdatesSOFT();
      alSourcef(sources_[0], AL_GAIN, static_cast<float>(gain * distance * pan.left));
      alSourcef(sources_[1], AL_GAIN, static_cast<float>(gain * distance * pan.right));
      alProcessUpdatesSOFT();
    } else {
      alSourcef(sources_[0], AL_GAIN, static_cast<float>(gain));
    }
    return Check();
  }

  const ALuint source = sources_[0];
  if (positioned) {
    alSourcei(source, AL_SOURCE_RELATIVE, s.mode == DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
    // z is negated because DirectSound's coordinates are left-handed and OpenAL's are
    // right-handed.
    alSource3f(source, AL_POSITION, s.x, s.y, -s.z);
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_AUTO_SOFT);
    alSourcef(source, AL_ROLLOFF_FACTOR, device().rolloffFactor);
    // Caps the effective gain at unity for positioned sounds.
    alSourcef(source, AL_MAX_GAIN, 1.0f);
    alSourcef(source, AL_GAIN, static_cast<float>(gain));
  } else {
    // At the listener, so that no distance attenuation applies either.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
    // The cap is raised to at least kStereoModeGain, so OpenAL does not clamp the gain set on the
    // next line.
    alSourcef(source, AL_MAX_GAIN, std::max(1.0f, kStereoModeGain));
    alSourcef(source, AL_GAIN, static_cast<float>(gain) * kStereoModeGain);
  }
  return Check();
}

}  // namespace ds::openal
