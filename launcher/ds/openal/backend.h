// The sound layer on OpenAL Soft: what the program installs.
//
//   ds::InstallBackend(ds::openal::MakeBackend());
//
// Settings read from the environment each time a device is created:
//   KORRIN_HW3D_VOICES  the number of hardware 3D voices, 0 to 256 (default 8).
//                       Buffers asking for the hardware location take one each
//                       and give it back when released; a request beyond them
//                       is refused with DSERR_ALLOCATED.
//   KORRIN_DS_LOOPBACK  "1": open OpenAL Soft's loopback device instead of the
//                       default output, so the program runs without a sound
//                       card (nothing is heard; RenderLoopback pulls the mix).
//
// The device: the default OpenAL output (DSERR_NODRIVER when there is none, as
// on a machine without a sound card unless ALSOFT_DRIVERS=null is set). The
// listener stays at the origin facing ahead; distances follow the inverse law
// clamped to [1, 1e9] with the listener's rolloff factor applied to every
// buffer. Volumes in hundredths of a decibel become gains of 10^(v / 2000).
// DSSPEAKER_HEADPHONE turns OpenAL Soft's HRTF on (it needs an output rate of
// 44100 or 48000 Hz; DSERR_UNSUPPORTED when it could not be turned on), any
// other speaker setting turns it off. The primary buffer reports the format it
// was last given, else 16-bit stereo at the device's rate; a new rate is passed
// on to a real device, while a loopback device keeps rendering at 44100 Hz.
// The output is paused while no buffer plays (ALC_SOFT_pause_device; an
// OpenAL Soft without it keeps the output running). How buffers are
// rendered: ds/openal/voice.h. When the output goes away the sounds move to
// the default output: ds/openal/output_watch.h, ds/openal/device.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ds/backend.h"

namespace ds::openal {

constexpr int kDefaultHardwareVoices = 8;
constexpr int kMaxHardwareVoices = 256;
constexpr const char* kHardwareVoicesVariable = "KORRIN_HW3D_VOICES";
constexpr const char* kLoopbackVariable = "KORRIN_DS_LOOPBACK";

// The default output, or the loopback device when KORRIN_DS_LOOPBACK is "1".
std::shared_ptr<Backend> MakeBackend();
// Always the loopback device, rendering 44100 Hz stereo.
std::shared_ptr<Backend> MakeLoopbackBackend();

// The number of hardware voices a device created now gets.
int HardwareVoicesFromEnvironment();

// Renders the next frames of the newest loopback device still open into
// interleaved stereo (left, right), as floats (full scale 1.0) or as 16-bit
// samples. False when no loopback device is open.
bool RenderLoopback(int frames, std::vector<float>& stereo);
bool RenderLoopback(int frames, std::vector<std::int16_t>& stereo);

// Whether HRTF is on at the newest loopback device.
bool LoopbackHrtfEnabled();

// Whether the newest loopback device's output runs: it pauses while nothing
// plays, as a real output does (ds/openal/output_gate.h), and renders silence
// without mixing while paused.
bool LoopbackOutputRunning();

// Tests of an output that goes away, on the newest loopback device: from now
// on it reports its output gone, as a real device does when its output is
// removed or its sound server ends; WatchLoopback takes one look of its
// watch (ds/openal/output_watch.h), which notices, and reopens a loopback
// device in its place while a sound should be heard. False when no loopback
// device is open; else whether the output is lost after the look.
bool DisconnectLoopback();
bool WatchLoopback(bool& lost);

}  // namespace ds::openal
