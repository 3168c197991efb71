// Fuzzes the clip control's open-and-decode path: the input is a clip file,
// handed to vb::Animation::Open on the headless toolkit through an in-memory
// file, then played for a few frames on the virtual clock. FFmpeg's own
// parsers are fuzzed upstream; this checks our part around them:
//
// - a clip either opens or fails with "Invalid file format" (321), nothing
//   else, and a failed open leaves the area empty;
// - every frame has a size within the limits and only opaque pixels (the
//   palette and conversion paths force alpha, whatever the clip says);
// - the area is exactly 321 x 241 and shows the frame at its top-left, cut
//   at its edges, with nothing (alpha 0) beside it: checked pixel for pixel
//   against a plain model;
// - the frame period lies within the limits whatever rate the header gives
//   (zero, huge), and playing advances one frame per period, repeating;
// - memory is bounded as the launcher bounds it: no single allocation above
//   the largest block FFmpeg may take (kMaxFfmpegBlock), and the process
//   within kMaxRssMb, so that a clip making FFmpeg allocate block after block
//   (a decoder per stream, each at its bitstream's own frame size) is found
//   as a crash. Both are libFuzzer's own limits, set here unless given.
#include "vb/clip.h"
#include "vb/headless.h"
#include "vb/vb.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kAreaWidth = 321;
constexpr int kAreaHeight = 241;
// Frames played after the open.
constexpr int kSteps = 4;
// The process's memory at the most: the sanitizers' own share and a few of
// the largest frames.
constexpr int kMaxRssMb = 1024;

class ClipWindow : public vb::Form {
public:
    ClipWindow() : Form("ClipWindow") {}
    vb::Animation anmAVI{*this, "anmAVI", vb::Px(240, 88, kAreaWidth, kAreaHeight)};
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The frame and the area as the control shows them now.
void CheckPictures(const vb::Animation& clip)
{
    const vb::Picture& frame = clip.Frame();
    const vb::Picture& area = clip.Area();
    Check(!frame.IsEmpty() && !area.IsEmpty());
    const int fw = frame.Width();
    const int fh = frame.Height();
    Check(fw >= 1 && fh >= 1 && fw <= vb::kMaxClipSide && fh <= vb::kMaxClipSide);
    Check(static_cast<int64_t>(fw) * fh <= vb::kMaxClipPixels);
    const uint8_t* f = frame.Rgba();
    for (size_t i = 3; i < static_cast<size_t>(fw) * fh * 4; i += 4)
        Check(f[i] == 255);

    // Row by row: the frame's row as far as both reach, zeros after it.
    Check(area.Width() == kAreaWidth && area.Height() == kAreaHeight);
    static const uint8_t kNothing[kAreaWidth * 4] = {};
    const uint8_t* a = area.Rgba();
    for (int y = 0; y < kAreaHeight; ++y) {
        const uint8_t* row = a + static_cast<size_t>(y) * kAreaWidth * 4;
        const size_t covered = y < fh ? static_cast<size_t>(std::min(fw, kAreaWidth)) * 4 : 0;
        if (covered > 0)
            Check(std::memcmp(row, f + static_cast<size_t>(y) * fw * 4, covered) == 0);
        Check(std::memcmp(row + covered, kNothing, kAreaWidth * 4 - covered) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vb::UseClipLibrary(vb::DecoderLibrary());
    // libFuzzer reads its options after this: add ours where the command
    // line gives none of its own.
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static std::string malloc = "-malloc_limit_mb=" + std::to_string(vb::kMaxFfmpegBlock >> 20);
    static std::string rss = "-rss_limit_mb=" + std::to_string(kMaxRssMb);
    auto given = [&](const char* flag) {
        return std::any_of(arguments.begin(), arguments.end(),
                           [&](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
    };
    if (!given("-malloc_limit_mb="))
        arguments.insert(arguments.begin() + 1, malloc.data());
    if (!given("-rss_limit_mb="))
        arguments.insert(arguments.begin() + 1, rss.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The control opens files by name: give it one in memory.
    const int fd = memfd_create("clip.avi", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) {
            close(fd);
            return 0;
        }
        written += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    {
        vb::HeadlessToolkit tk;
        ClipWindow& window = tk.Start<ClipWindow>();
        vb::Animation& clip = window.anmAVI;
        bool opened = false;
        try {
            clip.Open(path);
            opened = true;
        } catch (const vb::Error& e) {
            Check(e.Number == vb::err::InvalidFileFormat);
        }
        if (!opened) {
            Check(clip.Area().IsEmpty() && clip.Frame().IsEmpty() && clip.OpenFile().empty());
        } else {
            Check(clip.FrameIndex() == 0);
            const auto period = clip.FramePeriod();
            Check(period >= vb::kMinFrameDuration && period <= vb::kMaxFrameDuration);
            CheckPictures(clip);
            clip.Play();
            const int64_t periodMs = (period.count() + 999) / 1000;
            for (int step = 1; step <= kSteps && clip.Playing(); ++step) {
                const int64_t before = clip.FrameIndex();
                const int64_t repeatsBefore = clip.Repeats();
                tk.AdvanceClock(periodMs);
                Check(!tk.Ended());
                if (!clip.Playing())
                    break;  // nothing more could be decoded: the last frame stays
                // One frame on, or the first again after the last.
                Check(clip.FrameIndex() == before + 1 || (clip.FrameIndex() == 0 && clip.Repeats() == repeatsBefore + 1));
                CheckPictures(clip);
            }
            clip.Close();
            Check(clip.Area().IsEmpty());
        }
    }
    close(fd);
    return 0;
}
