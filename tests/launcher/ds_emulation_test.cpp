// The OpenAL Soft backend's arithmetic: the volume law, distance attenuation
// and the software buffers' pan.
#include <gtest/gtest.h>

#include <cmath>

#include "ds/openal/emulation.h"

namespace ds::openal {
namespace {

TEST(EmulationTest, VolumeIsHundredthsOfADecibel) {
  struct Case {
    LONG volume;
    double gain;
  };
  const Case cases[] = {{0, 1.0},        {-600, 0.50118723}, {-700, 0.44668359}, {-2000, 0.1},
                        {-6000, 0.001},  {-9999, 1.0011521e-5}, {DSBVOLUME_MIN, 0.0},
                        {-20000, 0.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(VolumeToGain(c.volume), c.gain, c.gain * 1e-6) << c.volume;
  }
  EXPECT_EQ(VolumeToGain(DSBVOLUME_MIN), 0.0) << "silence is exact";
}

TEST(EmulationTest, DistanceIsTheClampedInverseLaw) {
  struct Case {
    double x, y, z, rolloff, gain;
  };
  const Case cases[] = {
      {5, 0, 0, 0.75, 0.25},        {0, 0, -5, 0.75, 0.25},      {3, 4, 0, 0.75, 0.25},
      {0, 3, 0, 0.75, 0.4},         {0.5, 0, 0, 0.75, 1.0},      {0, 0, 0, 0.75, 1.0},
      {1, 0, 0, 10.0, 1.0},         {11, 0, 0, 1.0, 1.0 / 11.0}, {5, 0, 0, 0.0, 1.0},
      {2e9, 0, 0, 1.0, 1.0 / 1e9},  // clamped at the maximum distance
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DistanceGain(c.x, c.y, c.z, c.rolloff), c.gain, c.gain * 1e-9)
        << c.x << "," << c.y << "," << c.z << " rolloff " << c.rolloff;
  }
}

TEST(EmulationTest, PanIsAPlainMinus4Point5DecibelLaw) {
  const double centre = std::pow(10.0, -4.5 / 20.0);  // 0.5957
  EXPECT_NEAR(CentreGain(), centre, 1e-12);
  struct Case {
    double x, z, left, right;
  };
  const Case cases[] = {
      {0, 5, centre, centre},      // ahead
      {0, -5, centre, centre},     // behind: no front and back in a pan
      {0, 0, centre, centre},      // on the listener
      {5, 0, 0.0, 1.0},            // right
      {-0.001, 0, 1.0, 0.0},       // left
      {3, 4, 0.3003, 0.8464},      // p = 0.6: 0.2^0.7474 and 0.8^0.7474
      {3, -4, 0.3003, 0.8464},     // its mirror image behind
      {-6, 8, 0.8464, 0.3003},
  };
  for (const Case& c : cases) {
    const PanGains pan = Pan(c.x, c.z);
    EXPECT_NEAR(pan.left, c.left, 1e-4) << c.x << "," << c.z;
    EXPECT_NEAR(pan.right, c.right, 1e-4) << c.x << "," << c.z;
  }
  // Moving right never makes the right channel quieter.
  double last = -1.0;
  for (int degrees = -90; degrees <= 90; ++degrees) {
    const double a = degrees * M_PI / 180.0;
    const PanGains pan = Pan(std::sin(a), std::cos(a));
    EXPECT_GE(pan.right, last) << degrees;
    last = pan.right;
  }
}

}  // namespace
}  // namespace ds::openal
