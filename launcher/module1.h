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
#include <optional>
#include <span>
#include <string>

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

// The wave-file loader: reads a wave file whole, finds its format record
// after the first "fmt" and its samples after the first "data" from there,
// and makes a static secondary buffer on gDirectSound with Flags plus the
// fixed controls (frequency, global focus, volume, static), added, not
// combined. A refused hardware request is tried once more without the
// hardware location. The result:
//   1      created and filled, hardware requested and granted;
//   2      created and filled in software (asked for, or the retry);
//   empty  created and filled, no location asked for (not "loaded");
//   -1     creation refused, no hardware asked for;
//   -2     hardware refused and the retry refused too;
//   -3     the lock or the copy of the samples failed; Buffer holds the
//          unfilled buffer (or nothing when the file has no samples).
// Each negative result follows its own message box. Buffer is nothing unless
// a buffer was made. A failure of the read or the tag search (missing or
// empty file, no tag, a position past the 16-bit counter) is not handled
// here: it reaches the caller as a vb::Error.
//
// The file is opened for reading only, so a missing file is never created.
// Nothing is ever read outside the file image: a format record or a length
// cut off by the end of the file is taken as far as it goes, the rest as zero
// bytes. The buffer is sized to the sample bytes the file holds: a data length
// past the end of the file loads the samples that are there (never more
// memory than the file's own bytes), and one with no sample byte after it at
// all gives -3 with no buffer made. A data length above 64 MiB, more than any
// sound of the demonstration comes near, is refused as a buffer the device
// has no memory for (7: -1, or -2 after the retry, each with its message),
// and none of its samples is read. The file is read up to the end of its
// samples and no further, however long it is.
std::optional<int16_t> LoadWaveBuffer(const std::string& FileName, std::shared_ptr<ds::IDirectSoundBuffer>& Buffer,
                                      int32_t Flags);

// The same from a file image already read (the steps after the read).
std::optional<int16_t> LoadWaveImage(std::span<const uint8_t> image, std::shared_ptr<ds::IDirectSoundBuffer>& Buffer,
                                     int32_t Flags);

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
