// Clips for the tests: Debian's ffmpeg command makes them and decodes them,
// so frames can be compared with a decoder no one here wrote.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace cliptest {

// Quotes one argument for /bin/sh.
inline std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

inline bool HaveFfmpeg()
{
    static const bool have = std::system("ffmpeg -version >/dev/null 2>&1") == 0;
    return have;
}

// Runs a shell command and returns its standard output; ok is false when it
// fails to start or exits with a status other than 0.
inline std::vector<uint8_t> Capture(const std::string& command, bool& ok)
{
    std::vector<uint8_t> out;
    ok = false;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.insert(out.end(), buf, buf + n);
    const int status = pclose(pipe);
    ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

// Makes a clip with ffmpeg: `arguments` go between the command and the
// output file. True when ffmpeg succeeded.
inline bool FfmpegMake(const std::string& arguments, const std::string& output)
{
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " " + Quote(output) + " 2>&1";
    bool ok = false;
    const std::vector<uint8_t> messages = Capture(command, ok);
    if (!ok)
        std::fprintf(stderr, "%s\n%.*s\n", command.c_str(), static_cast<int>(messages.size()),
                     reinterpret_cast<const char*>(messages.data()));
    return ok;
}

// ffmpeg's own decoding of every frame, one after another, in pixFmt
// ("rgba", "rgb24"), without dropping or repeating any. Empty on failure.
inline std::vector<uint8_t> FfmpegDecode(const std::string& path, const std::string& pixFmt = "rgba")
{
    bool ok = false;
    std::vector<uint8_t> out =
        Capture("ffmpeg -nostdin -hide_banner -loglevel error -i " + Quote(path) +
                    " -fps_mode passthrough -f rawvideo -pix_fmt " + pixFmt + " -", ok);
    if (!ok)
        out.clear();
    return out;
}

// One stream property as ffprobe reports it ("r_frame_rate", "nb_read_frames").
inline std::string FfprobeStream(const std::string& path, const std::string& entry, bool countFrames = false)
{
    bool ok = false;
    const std::vector<uint8_t> out =
        Capture("ffprobe -v error " + std::string(countFrames ? "-count_frames " : "") +
                    "-select_streams v:0 -show_entries stream=" + entry + " -of default=nw=1:nk=1 " + Quote(path),
                ok);
    std::string text(out.begin(), out.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return ok ? text : std::string();
}

// Palette indices that mix long runs (past 255), short runs and noise, so a
// run-length encoder meets every case. Top row first.
inline std::vector<uint8_t> MixedIndices(int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    size_t i = 0;
    while (i < out.size()) {
        const unsigned kind = rng() % 4;
        const size_t len = kind == 0 ? 1 + rng() % 600 : 1 + rng() % 6;
        const uint8_t value = static_cast<uint8_t>(rng());
        for (size_t k = 0; k < len && i < out.size(); ++k, ++i)
            out[i] = kind == 3 ? static_cast<uint8_t>(rng()) : value;
    }
    return out;
}

// A palette of distinct colours: entry i is (i, 255 - i, i * 7).
inline std::vector<uint8_t> RampPalette(int count = 256)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < count; ++i) {
        rgb.push_back(static_cast<uint8_t>(i));
        rgb.push_back(static_cast<uint8_t>(255 - i));
        rgb.push_back(static_cast<uint8_t>(i * 7));
    }
    return rgb;
}

// What palette indices look like through a palette of red, green, blue
// triplets: RGBA with alpha 255, or RGB as ffmpeg writes rgb24.
inline std::vector<uint8_t> ThroughPalette(const std::vector<uint8_t>& indices, const std::vector<uint8_t>& paletteRgb,
                                           bool alpha = true)
{
    std::vector<uint8_t> out;
    out.reserve(indices.size() * (alpha ? 4 : 3));
    for (uint8_t i : indices) {
        out.insert(out.end(), paletteRgb.begin() + 3 * i, paletteRgb.begin() + 3 * i + 3);
        if (alpha)
            out.push_back(255);
    }
    return out;
}

}  // namespace cliptest
