// Renders a tone circling the listener through the sound layer on OpenAL Soft's
// loopback device and writes it to a stereo .wav file to listen to. The source
// moves as the 3D demonstration moves it: every 50 ms one step of 1/128 turn on
// a horizontal circle, starting straight ahead and going clockwise seen from
// above (ahead, right, behind, left). Prints the left and right RMS level of
// every second.
//
//   e2e_launcher_dslisten out.wav [--seconds S] [--radius R] [--software]
//                                 [--headphones] [--volume V]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ds/backend.h"
#include "ds/dsound.h"
#include "ds/openal/backend.h"
#include "wav_write.h"

namespace {

constexpr int kRate = 44100;
constexpr int kTickFrames = kRate / 20;  // 50 ms
// With 50 ms per step, 128 steps make one turn every 6.4 s.
constexpr int kStepsPerTurn = 128;

struct Options {
  std::string output;
  double seconds = 6.4;  // one turn
  float radius = 5.0f;
  bool software = false;
  bool headphones = false;
  // Handed to SetVolume unchanged, with no range check here.
  ds::LONG volume = 0;
};

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seconds" && hasValue) {
      options.seconds = std::atof(argv[++i]);
    } else if (arg == "--radius" && hasValue) {
      options.radius = static_cast<float>(std::atof(argv[++i]));
    } else if (arg == "--volume" && hasValue) {
      options.volume = std::atoi(argv[++i]);
    } else if (arg == "--software") {
      options.software = true;
    } else if (arg == "--headphones") {
      options.headphones = true;
    } else if (!arg.empty() && arg[0] != '-' && options.output.empty()) {
      options.output = arg;
    } else {
      return false;
    }
  }
  // The volume is not checked here; a bad value shows up as the SetVolume failure.
  return !options.output.empty() && options.seconds > 0.0 && options.radius >= 0.0f;
}

// One second of a 441 Hz tone with a few overtones (100 samples a period, so it
// loops without a seam), as 16-bit mono.
std::vector<std::uint8_t> Tone() {
  // 44100 samples hold exactly 441 periods, so the looping buffer wraps cleanly. The amplitudes
  // sum to at most 0.51, so a sample stays well inside int16. Each sample is stored low byte
  // first.
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < kRate; ++i) {
    const double t = 2.0 * M_PI * 441.0 * i / kRate;
    const double v = 0.3 * std::sin(t) + 0.12 * std::sin(2 * t) + 0.06 * std::sin(3 * t) +
                     0.03 * std::sin(5 * t);
    const auto sample = static_cast<std::int16_t>(std::lrint(v * 32767.0));
    bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
  }
  return bytes;
}

// Prints the failed step with its code in hex and its description. It returns 1 so that main can
// return it directly.
int Fail(const char* step, ds::HRESULT hr) {
  std::fprintf(stderr, "%s failed: 0x%08X %s\n", step, static_cast<unsigned>(hr),
               ds::DSErrorDescription(hr));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ds;
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s out.wav [--seconds S] [--radius R] [--software] [--headphones] "
                 "[--volume V]\n",
                 argv[0]);
    return 2;
  }

  // Must come before DirectSoundCreate, so that the device is made on the loopback backend.
  InstallBackend(openal::MakeLoopbackBackend());
  std::shared_ptr<IDirectSound> device;
  HRESULT hr = DirectSoundCreate(nullptr, device, nullptr);
  if (FAILED(hr)) return Fail("DirectSoundCreate", hr);
  if (FAILED(hr = device->SetCooperativeLevel(1, DSSCL_PRIORITY))) {
    return Fail("SetCooperativeLevel", hr);
  }
  // The primary buffer needs DSBCAPS_CTRL3D so that the listener interface can be queried from it.
  DSBUFFERDESC primaryDesc{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
  std::shared_ptr<IDirectSoundBuffer> primary;
  if (FAILED(hr = device->CreateSoundBuffer(&primaryDesc, primary, nullptr))) {
    return Fail("CreateSoundBuffer (primary)", hr);
  }
  std::shared_ptr<IDirectSound3DListener> listener;
  if (FAILED(hr = primary->QueryInterface(listener))) return Fail("listener", hr);
  if (FAILED(hr = listener->SetRolloffFactor(0.75f, DS3D_IMMEDIATE))) {
    return Fail("SetRolloffFactor", hr);
  }
  const DWORD speakers = options.headphones ? DSSPEAKER_HEADPHONE : 0x00B40004;
  if (FAILED(hr = device->SetSpeakerConfig(speakers))) return Fail("SetSpeakerConfig", hr);

  std::vector<std::uint8_t> tone = Tone();
  // Mono 16-bit PCM: 2 bytes per block and 88200 bytes a second. This matches Tone's byte order.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  const DWORD location = options.software ? DSBCAPS_LOCSOFTWARE : DSBCAPS_LOCHARDWARE;
  // The buffer is exactly one second of tone, 88200 bytes, with the software or hardware location
  // from the options.
  DSBUFFERDESC desc{DSBUFFERDESC_SIZE, 0x80B2 | location, static_cast<DWORD>(tone.size()), 0,
                    &format};
  std::shared_ptr<IDirectSoundBuffer> buffer;
  if (FAILED(hr = device->CreateSoundBuffer(&desc, buffer, nullptr))) {
    return Fail("CreateSoundBuffer", hr);
  }
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD l1 = 0, l2 = 0;
  // Locks the whole buffer. If the lock comes back in two parts, the tone is split across them at
  // l1.
  if (FAILED(hr = buffer->Lock(0, desc.dwBufferBytes, &p1, &l1, &p2, &l2, 0))) {
    return Fail("Lock", hr);
  }
  std::memcpy(p1, tone.data(), l1);
  if (l2 != 0) std::memcpy(p2, tone.data() + l1, l2);
  buffer->Unlock(p1, l1, p2, l2);
  std::shared_ptr<IDirectSound3DBuffer> in3d;
  if (FAILED(hr = buffer->QueryInterface(in3d))) return Fail("3D interface", hr);
  if (FAILED(hr = buffer->SetVolume(options.volume))) return Fail("SetVolume", hr);

  const int ticks = static_cast<int>(std::lround(options.seconds * 20.0));
  std::vector<std::int16_t> mix;
  mix.reserve(static_cast<size_t>(ticks) * kTickFrames * 2);
  int angle = 0;
  for (int tick = 0; tick < ticks; ++tick) {
    // Angle 0 gives x = 0 and z = radius, straight ahead. Angle 32 gives t = 1.57, so x is about
    // the radius and z about 0, to the right.
    const double t = angle * 6.28 / kStepsPerTurn;
    const auto x = static_cast<float>(std::sin(t) * options.radius);
    const auto z = static_cast<float>(std::cos(t) * options.radius);
    in3d->SetPosition(x, 0.0f, z, DS3D_IMMEDIATE);
    // Play starts only after the first position is set, so the first frames already come from
    // ahead.
    if (tick == 0) buffer->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<std::int16_t> part;
    if (!openal::RenderLoopback(kTickFrames, part)) {
      std::fprintf(stderr, "rendering failed\n");
      return 1;
    }
    mix.insert(mix.end(), part.begin(), part.end());
    // Wraps at 128 so that t stays within one turn.
    angle = (angle + 1) % kStepsPerTurn;
  }
  if (!korrin::WriteWavPcm16(options.output, kRate, 2, mix)) {
    std::fprintf(stderr, "cannot write %s\n", options.output.c_str());
    return 1;
  }

  std::printf("%s: %.2f s, %s location, %s, radius %g, volume %d\n", options.output.c_str(),
              static_cast<double>(mix.size() / 2) / kRate,
              options.software ? "software" : "hardware",
              options.headphones ? "headphones (HRTF)" : "stereo speakers",
              static_cast<double>(options.radius), options.volume);
  std::printf("second  direction   left RMS  right RMS   left dBFS  right dBFS\n");
  const size_t frames = mix.size() / 2;
  for (size_t start = 0; start < frames; start += kRate) {
    const size_t end = std::min(frames, start + kRate);
    double left = 0.0, right = 0.0;
    for (size_t i = start; i < end; ++i) {
      // The 16-bit samples are scaled to full scale 1.0 before squaring.
      left += std::pow(mix[2 * i] / 32768.0, 2);
      right += std::pow(mix[2 * i + 1] / 32768.0, 2);
    }
    left = std::sqrt(left / static_cast<double>(end - start));
    right = std::sqrt(right / static_cast<double>(end - start));
    // The direction at the middle of the second, in degrees clockwise from ahead.
    const double middleTick = (start + end) / 2.0 / kTickFrames;
    // floor picks the tick that was rendered at the middle, and fmod folds the angle into one
    // turn. For second 0, the middle tick is 10, giving 10 × 6.28 / 128 = 0.49 rad, about 28.1
    // degrees.
    const double degrees = std::fmod(std::floor(middleTick) * 6.28 / kStepsPerTurn, 2 * M_PI) *
                           180.0 / M_PI;
    std::printf("%4zu    %7.1f deg  %8.4f  %9.4f   %9.1f  %10.1f\n", start / kRate, degrees, left,
                right, 20.0 * std::log10(std::max(left, 1e-9)),
                20.0 * std::log10(std::max(right, 1e-9)));
  }
  // Exits with 0 once the file is written and the table is printed; every earlier failure has
  // already returned 1 or 2.
  return 0;
}
