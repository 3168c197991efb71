// The clip plugin's interface: what the launcher sees of the clip decoder
// (vb/clip.h) across the shared object that holds the decoder and links
// FFmpeg's libraries, so that only opening a clip loads them.
//
// - Clip is the decoder's frame-by-frame interface, one virtual method for
//   each method of ClipDecoder that the launcher uses, listed once in
//   KORRIN_CLIP_METHODS: the plugin forwards each to its ClipDecoder, so a
//   method added to the decoder is added to the launcher's view by one line
//   of that list.
// - ClipLibrary opens clips as ClipDecoder::OpenFile and OpenMemory do; a
//   clip that cannot be opened comes back as the reason, not as an
//   exception, so that no exception crosses the plugin's edge.
// - The plugin exports one C function, korrin_clip_library, which gives its
//   library only to a caller built with the same kClipPluginVersion.
// - The launcher never unloads the plugin: a Clip's code lives there.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vb {

// Raise with every change to Clip, ClipLibrary or ClipOpening: a plugin of
// another version is refused rather than called.
inline constexpr int kClipPluginVersion = 1;

// The clip's methods, one a line: result, name, parameters in parentheses,
// the arguments that pass them on in parentheses, and const for a method
// that only looks.
#define KORRIN_CLIP_METHODS(METHOD)                                 \
    METHOD(int, Width, (), (), const)                               \
    METHOD(int, Height, (), (), const)                              \
    METHOD(const std::vector<uint8_t>&, Rgba, (), (), const)        \
    METHOD(std::chrono::microseconds, FrameDuration, (), (), const) \
    METHOD(int64_t, FrameIndex, (), (), const)                      \
    METHOD(int64_t, Repeats, (), (), const)                         \
    METHOD(int64_t, FramesPerPass, (), (), const)                   \
    METHOD(int64_t, BytesRead, (), (), const)                       \
    METHOD(bool, Next, (), (), )                                    \
    METHOD(bool, Rewind, (), (), )

// An open clip: ClipDecoder's methods of the same names.
class Clip {
public:
    virtual ~Clip() = default;

#define KORRIN_CLIP_DECLARE(result, name, parameters, arguments, qualifier) \
    virtual result name parameters qualifier = 0;
    KORRIN_CLIP_METHODS(KORRIN_CLIP_DECLARE)
#undef KORRIN_CLIP_DECLARE
};

// What an opening gives: the clip showing its first frame, or no clip and
// why not, in words.
struct ClipOpening {
    std::unique_ptr<Clip> clip;
    std::string error;
};

class ClipLibrary {
public:
    // A clip from an AVI file (a Linux path), or from one in memory.
    virtual ClipOpening OpenFile(const std::string& path) const = 0;
    virtual ClipOpening OpenMemory(std::vector<uint8_t> bytes) const = 0;

protected:
    ~ClipLibrary() = default;
};

// The decoder's library, for programs that link the decoder in rather than
// load the plugin (tests, benchmarks).
const ClipLibrary& DecoderLibrary();

}  // namespace vb

// The plugin's one export: its library when `version` is its own
// kClipPluginVersion, else null.
extern "C" const vb::ClipLibrary* korrin_clip_library(int version);
