// Module1: the launcher's sound service. It owns the DirectSound device, the
// primary buffer (with 3D control) and the 3D listener for the whole run:
// Main.Form_Load starts the service and Main.form_unload ends it. The 3D
// demonstration sets and reads the primary format, chooses the speaker
// configuration and makes its sound buffers through the wave loader.
//
// Error modes, as the procedures are written:
// - InitDirectSound and CreatePrimaryBuffer turn every failure into a result
//   code and show nothing;
// - ReleaseDirectSound, SetPrimaryFormat (after its arithmetic),
//   GetPrimaryFormat and ApplySpeakerConfig run in skip mode and report
//   nothing;
// - a DirectSound failure code becomes a vb::Error of the calling statement
//   (DSCheck), and a call on an object that is nothing raises 91 (Object).
#pragma once

#include "ds/dsound.h"
#include "vb/error.h"
#include "vb/forms.h"

#include <cstdint>
#include <memory>

// The service's objects. Each holds one reference or nothing; all three start
// as nothing.
inline std::shared_ptr<ds::IDirectSound> gDirectSound;
inline std::shared_ptr<ds::IDirectSoundBuffer> gPrimaryBuffer;
inline std::shared_ptr<ds::IDirectSound3DListener> gListener;

// Opens the default device with the priority level on the window's native
// handle, creates the primary buffer and its listener with rolloff 0.75.
// 1 started; -1 the device was not created; -2 a later step failed. A failure
// leaves the objects made so far in place.
int16_t InitDirectSound(vb::Form& window);

// Stops the primary buffer, then drops the primary buffer, the listener and
// the device, in skip mode: a missing object fails its own step only.
void ReleaseDirectSound();

// Creates gPrimaryBuffer with 3D control. 1 created; -1 failed.
int16_t CreatePrimaryBuffer();

// Sets the primary buffer's PCM format. The byte arithmetic runs before skip
// mode, so its overflow (error 6) reaches the caller; a refused or impossible
// SetFormat is ignored.
void SetPrimaryFormat(const int32_t& Rate, const int16_t& Bits, const int16_t& Channels);

// Reads the primary buffer's format back; all three are 0 when it cannot be
// read.
void GetPrimaryFormat(int32_t& Rate, int16_t& Bits, int16_t& Channels);

// Sets the device's speaker configuration; a refusal changes nothing.
void ApplySpeakerConfig(int32_t Config);

// LoadWaveBuffer, the wave-file loader, belongs here too: it reads a wave
// file into a static secondary buffer made on gDirectSound.

// --- Helpers of the module's statements.

// Raises a DirectSound failure code as the failure of the calling statement:
// the code (negative) is the error number, DSErrorDescription the text.
void DSCheck(ds::HRESULT hr);

// The object behind a reference; a reference to nothing raises 91, as a call
// through an object variable that is not set did.
template <class T>
T& Object(const std::shared_ptr<T>& reference)
{
    if (!reference)
        vb::Raise(vb::err::ObjectNotSet);
    return *reference;
}
