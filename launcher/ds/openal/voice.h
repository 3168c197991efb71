// A secondary buffer played by OpenAL Soft.
//
// Hardware location: one OpenAL source over the buffer's samples, rendered in
// full 3D by OpenAL Soft (HRTF too when headphones are set). DirectSound's
// left-handed coordinates become OpenAL's right-handed ones by negating z.
// DS3DMODE_DISABLE, and a buffer without 3D control, play unspatialised at the
// listener, at the level a source straight ahead at distance 1 has.
//
// Software location: the host-based emulation. A mono buffer is played as two
// sources over stereo copies of the samples, one holding them in the left
// channel and one in the right, both on OpenAL Soft's direct channels (no 3D
// rendering, no HRTF) and started together so that they stay sample-aligned.
// Their gains carry the pan and the distance attenuation worked out in
// emulation.h. A stereo buffer plays as it is on direct channels.
//
// A stereo buffer with 3D control plays unpositioned in either location.
#pragma once

#include <AL/al.h>

#include <memory>
#include <vector>

#include "ds/model.h"
#include "ds/openal/device.h"

namespace ds::openal {

class Voice final : public SecondaryBuffer {
 public:
  static HRESULT Make(std::shared_ptr<AlDevice> device, const DSBUFFERDESC& desc, Location where,
                      std::shared_ptr<IDirectSoundBuffer>& buffer);

  Voice(std::shared_ptr<AlDevice> device, const DSBUFFERDESC& desc, Location where);
  ~Voice() override;

  // Applies the device's settings again (a new rolloff factor).
  HRESULT Refresh() { return UpdateVoice(); }
  // Makes the voice again in the device's new context, from its state: its
  // samples, volume, mode and position, and playing again if it loops and
  // should play. A locked buffer gets its samples at its Unlock.
  void Rebuild();

 protected:
  HRESULT Upload() override;
  HRESULT StartVoice() override;
  HRESULT StopVoice() override;
  HRESULT UpdateVoice() override;

 private:
  HRESULT Create();
  HRESULT MakeSources();
  // Attaches the samples, from offset on, and plays them when asked.
  HRESULT Attach(bool play, ALint offset);
  bool Emulated() const;  // the two-source pan of a mono software buffer
  bool Playing() const;
  HRESULT Check() const;  // the AL error state as a result
  // Tells the device whether this voice's sources play now, after a change;
  // a source that ended on its own is noticed at the voice's next change.
  void Settle();

  std::shared_ptr<AlDevice> al_;
  std::vector<ALuint> sources_;
  std::vector<ALuint> buffers_;
  bool attached_ = false;
  bool sounding_ = false;
};

// The extra gain of an unspatialised source so that it plays as loud as a source
// straight ahead at distance 1. Measured with OpenAL Soft 1.19.1 on its loopback
// device at 44100 Hz: both play at -4.5 dB per channel (0.5956 of full level),
// with HRTF off and on, so no extra gain is needed. A test holds this.
constexpr float kStereoModeGain = 1.0f;

}  // namespace ds::openal
