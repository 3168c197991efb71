/*
 * The pure arithmetic behind the volume law, the distance law and the stereo pan of the software
 * emulation.
 */
#include "ds/openal/emulation.h"

#include <algorithm>
#include <cmath>

namespace ds::openal {

namespace {
constexpr double kCentreDb = -4.5;
constexpr double kMinDistance = 1.0;
constexpr double kMaxDistance = 1e9;

// t^k with 0.5^k equal to the centre level.
double PanLaw(double t) {
  // k = -4.5 / (20 * log10 0.5) ≈ 0.747, so PanLaw(0.5) ≈ 0.596, the same as CentreGain.
  static const double k = kCentreDb / (20.0 * std::log10(0.5));
  return t <= 0.0 ? 0.0 : std::pow(t, k);
}
}  // namespace

double VolumeToGain(LONG volume) {
  if (volume <= DSBVOLUME_MIN) return 0.0;
  return std::pow(10.0, static_cast<double>(volume) / 2000.0);
}

double DistanceGain(double x, double y, double z, double rolloff) {
  const double d = std::clamp(std::sqrt(x * x + y * y + z * z), kMinDistance, kMaxDistance);
  // A distance of 3 with rolloff 1 gives 1 / (1 + 2) ≈ 0.333. Rolloff 0 gives 1 at any distance.
  return kMinDistance / (kMinDistance + rolloff * (d - kMinDistance));
}

PanGains Pan(double x, double z) {
  const double across = std::sqrt(x * x + z * z);
  // With x = z = 0 the division is skipped and the source counts as centred.
  const double p = across > 0.0 ? std::clamp(x / across, -1.0, 1.0) : 0.0;
  return {PanLaw((1.0 - p) / 2.0), PanLaw((1.0 + p) / 2.0)};
}

double CentreGain() { return std::pow(10.0, kCentreDb / 20.0); }

}  // namespace ds::openal
