// Reads a recording of raw 16-bit little-endian stereo samples and prints,
// for each window of it, the start in milliseconds and the RMS level of the
// left and right channel (full scale 1.0). End-to-end tests judge from these
// whether a sound is heard and on which side.
//
//   e2e_launcher_levels file [--rate R] [--window MS]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: e2e_launcher_levels file [--rate R] [--window MS]\n");
  return 2;
}

bool Number(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  long rate = 48000;
  long windowMs = 100;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    if (option == "--rate") {
      if (!Number(argv[++i], 1000, 384000, rate)) return Usage();
    } else if (option == "--window") {
      if (!Number(argv[++i], 1, 60000, windowMs)) return Usage();
    } else {
      return Usage();
    }
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const long frames = rate * windowMs / 1000;
  long start = 0;
  for (;;) {
    double left = 0.0, right = 0.0;
    long got = 0;
    unsigned char frame[4];
    while (got < frames && std::fread(frame, 1, sizeof frame, file) == sizeof frame) {
      const auto l = static_cast<std::int16_t>(frame[0] | (frame[1] << 8));
      const auto r = static_cast<std::int16_t>(frame[2] | (frame[3] << 8));
      left += (l / 32768.0) * (l / 32768.0);
      right += (r / 32768.0) * (r / 32768.0);
      ++got;
    }
    if (got < frames) break;  // a part-window at the end is left out
    std::printf("%ld %.6f %.6f\n", start, std::sqrt(left / frames), std::sqrt(right / frames));
    start += windowMs;
  }
  std::fclose(file);
  return 0;
}
