// The arithmetic of the OpenAL Soft backend: the volume law, and the host-based
// 3D emulation that software buffers get (a plain stereo pan with distance
// attenuation, worked out here rather than by OpenAL Soft's 3D renderer).
#pragma once

#include "ds/dsound.h"

namespace ds::openal {

// Hundredths of a decibel to a linear gain: 10^(v / 2000). DSBVOLUME_MIN and
// anything below it is silence, exactly 0.
double VolumeToGain(LONG volume);

// Attenuation by distance from the listener at the origin, the inverse-distance
// law with the distance clamped to [1, 1e9]: 1 / (1 + rolloff * (d - 1)).
// It is the law OpenAL Soft applies to hardware buffers.
double DistanceGain(double x, double y, double z, double rolloff);

// The emulation's pan: only the sideways share of the direction counts,
// p = x / sqrt(x^2 + z^2) from -1 (left) to 1 (right), so a source behind sounds
// like its mirror image in front and height is ignored. Each side follows a
// -4.5 dB pan law, gain = t^k with t = (1 + p) / 2 for the right channel and
// (1 - p) / 2 for the left one: a centred source plays at -4.5 dB in both
// channels and one fully to a side at 0 dB in that side. Those are the levels
// OpenAL Soft gives a source straight ahead and one at the side on stereo
// output, so the software row sounds as loud as the hardware row. A source on
// the listener (x = z = 0) is centred.
struct PanGains {
  double left;
  double right;
};
PanGains Pan(double x, double z);

// The per-channel level of a centred source: -4.5 dB.
double CentreGain();

}  // namespace ds::openal
