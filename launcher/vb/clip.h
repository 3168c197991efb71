// Clips: AVI files decoded frame by frame with FFmpeg's libraries, for the
// clip control (vb::Animation) to play.
//
// - Only the AVI container is read (whatever its codec: uncompressed 8, 16,
//   24 or 32 bits, run-length 8-bit, Video-1, Cinepak, ...); a file that is
//   not an AVI fails to open, even when FFmpeg could read it as something
//   else.
// - Opening decodes the first frame: a clip whose first frame cannot be
//   decoded fails to open. A later frame that fails is skipped.
// - Frames come out as RGBA, rows from the top, 4 * Width() bytes a row,
//   every pixel opaque (8-bit clips go through the palette that is current
//   at that frame, so palette changes show from their frame on; a clip's
//   unused alpha or padding byte never makes a pixel see-through).
// - After the last frame Next() starts the clip again from its first frame,
//   as if it had just been opened: repeating forever. The last frame is the
//   one the file's index lists last or, without an index, the one its
//   header's frame count ends on (the file's end when it gives neither):
//   whatever follows the clip's frames in the file is never read.
// - Whatever the file's sizes, counts and index say, reading is bounded:
//   opening reads at most kMaxHeaderBytes for the header and index, and as
//   much and a frame more for the first frames; a pass ends once it has read
//   kMinBytesWithoutFrame and the largest frame of the clip's size (4 bytes a
//   pixel) without a frame to show (a chunk that claims more is cut there).
//   FFmpeg allocates at most kMaxFfmpegBlock at a time.
// - A clip whose frames all fit in kMaxKeptBytes keeps them after its first
//   pass: its repeats read and decode nothing.
// - Each frame lasts FrameDuration(): one period of the clip's frame rate,
//   kept between kMinFrameDuration and kMaxFrameDuration; a clip without a
//   usable rate plays at kDefaultFrameDuration.
// - Frames larger than kMaxClipSide pixels a side, or kMaxClipPixels in all,
//   are refused: the control shows a 321 x 241 corner of them, and a
//   crafted header must not make it allocate gigabytes.
// - FFmpeg's log is silenced: a bad clip prints nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// 100 frames a second at the most: a window timer's pace, and what a faster
// clip plays at (each frame is still shown; the clip just runs slower).
inline constexpr std::chrono::microseconds kMinFrameDuration{10'000};
// A frame lasts 10 s at the most.
inline constexpr std::chrono::microseconds kMaxFrameDuration{10'000'000};
// 15 frames a second, the era's usual rate, when the clip gives none.
inline constexpr std::chrono::microseconds kDefaultFrameDuration{66'667};
inline constexpr int kMaxClipSide = 4096;
inline constexpr int64_t kMaxClipPixels = 4096LL * 2048;
// The header and index of a clip of a million frames.
inline constexpr int64_t kMaxHeaderBytes = 16LL << 20;
// What may lie between two frames beside a frame itself (a sound chunk of a
// few seconds, padding for alignment).
inline constexpr int64_t kMinBytesWithoutFrame = 1LL << 20;
// Twice the largest frame: its packet and its decoded picture.
inline constexpr size_t kMaxFfmpegBlock = 2 * 4 * static_cast<size_t>(kMaxClipPixels);
// Twice the package's longest clip.
inline constexpr int64_t kMaxKeptBytes = 32LL << 20;

// Why a clip could not be opened, in words.
// What the reason a clip is refused for says when its codec is not one of
// such clips: the control says that reason aloud.
inline constexpr std::string_view kNotAClipCodec = "not a codec of such clips";

class ClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ClipDecoder {
public:
    // Opens an AVI file (a Linux path) and decodes its first frame. Throws
    // ClipError when it is not an AVI or no first frame can be decoded.
    static std::unique_ptr<ClipDecoder> OpenFile(const std::string& path);
    // The same for an AVI file in memory.
    static std::unique_ptr<ClipDecoder> OpenMemory(std::vector<uint8_t> bytes);

    ~ClipDecoder();
    ClipDecoder(const ClipDecoder&) = delete;
    ClipDecoder& operator=(const ClipDecoder&) = delete;

    // The current frame: Width() x Height() pixels of 4 bytes (red, green,
    // blue, alpha 255), rows from the top.
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Rgba() const { return rgba_; }

    std::chrono::microseconds FrameDuration() const { return frameDuration_; }
    // The frame shown: 0 for the first frame of the clip, counting up to the
    // last and from 0 again on each repeat.
    int64_t FrameIndex() const { return frameIndex_; }
    // How often the clip has started again from its first frame.
    int64_t Repeats() const { return repeats_; }
    // Frames in one pass of the clip, once a whole pass has been decoded;
    // 0 until then.
    int64_t FramesPerPass() const { return framesPerPass_; }
    // The bytes read from the clip's file or memory since it was opened:
    // what opening and playing it cost.
    int64_t BytesRead() const;
    // Whether every frame of the clip is kept: Next() and Rewind() read and
    // decode nothing any more.
    bool FramesKept() const { return !kept_.empty() && !stream_; }
    // Stops reading the clip for good, from any thread: a Next() or Rewind()
    // running on another thread ends soon, and later ones that would read
    // fail. The frames kept stay playable.
    void Interrupt();

    // Shows the next frame, or after the last frame the first again. False
    // when no frame can be decoded any more; the current frame stays.
    bool Next();
    // Goes back to the first frame. False when it cannot be decoded again.
    bool Rewind();

private:
    struct Source;
    struct Stream;

    explicit ClipDecoder(std::unique_ptr<Source> source);
    // Opens the demuxer and decoder on the source from its start, or throws.
    void OpenStream();
    // The same, FFmpeg's reads during the opening ending at byte `end`.
    void OpenStreamReadingTo(int64_t end);
    // Decodes the next frame of the pass into rgba_; false at its end.
    bool DecodeNext();
    // Keeps the frame just decoded while the pass may still be kept whole.
    void KeepFrame();
    // Shows kept frame `index`.
    void ShowKept(int64_t index);

    std::unique_ptr<Source> source_;
    std::unique_ptr<Stream> stream_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgba_;
    std::chrono::microseconds frameDuration_ = kDefaultFrameDuration;
    int64_t frameIndex_ = 0;
    int64_t repeats_ = 0;
    int64_t framesPerPass_ = 0;
    // What a pass may read without a frame to show (see above).
    int64_t maxBytesWithoutFrame_ = kMinBytesWithoutFrame;
    // The frames of the pass decoded so far from its first frame, while they
    // fit in kMaxKeptBytes; all of them once the stream is closed.
    struct KeptFrame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };
    std::vector<KeptFrame> kept_;
    int64_t keptBytes_ = 0;
    bool keeping_ = true;
};

// A frame duration for a rate of num / den frames a second: one period,
// kept between kMinFrameDuration and kMaxFrameDuration; a zero, negative or
// missing rate gives kDefaultFrameDuration.
std::chrono::microseconds FrameDurationForRate(int64_t num, int64_t den);

// 8-bit pixels through a palette of 256 entries 0xAARRGGBB (FFmpeg's
// layout): width x height indices, rows stride bytes apart (negative when
// the rows run upwards in memory), into RGBA rows of 4 * width bytes from
// the top. Alpha is always 255.
void PalettedToRgba(const uint8_t* indices, int stride, int width, int height, const uint32_t* palette,
                    uint8_t* rgba);

// Copies what an area of areaWidth x areaHeight shows of a frame placed at
// its top-left corner: the frame cut at the area's right and bottom edges.
// Area pixels that the frame does not cover become 0 (transparent: the
// window's background shows there). Both are RGBA, rows from the top, with
// no padding; a size of 0 copies nothing.
void CopyIntoArea(const uint8_t* frame, int frameWidth, int frameHeight, uint8_t* area, int areaWidth,
                  int areaHeight);

}  // namespace vb
