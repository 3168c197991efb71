// The plugin's side of vb/clip_plugin.h: ClipDecoder behind the Clip
// interface. Built into the clip plugin (and into the tests that link the
// decoder in), never into the launcher.
#include "vb/clip_plugin.h"

#include "vb/clip.h"

#include <new>
#include <utility>

namespace vb {

namespace {

class DecoderClip final : public Clip {
public:
    explicit DecoderClip(std::unique_ptr<ClipDecoder> decoder) : decoder_(std::move(decoder)) {}

#define KORRIN_CLIP_FORWARD(result, name, parameters, arguments, qualifier) \
    result name parameters qualifier override { return decoder_->name arguments; }
    KORRIN_CLIP_METHODS(KORRIN_CLIP_FORWARD)
#undef KORRIN_CLIP_FORWARD

private:
    std::unique_ptr<ClipDecoder> decoder_;
};

// Runs an opening of the decoder, turning its failure into words.
template <class Open>
ClipOpening Opening(Open open)
{
    ClipOpening opening;
    try {
        opening.clip = std::make_unique<DecoderClip>(open());
    } catch (const ClipError& e) {
        opening.error = e.what();
    } catch (const std::bad_alloc&) {
        opening.error = "out of memory";
    }
    return opening;
}

class Decoders final : public ClipLibrary {
public:
    ClipOpening OpenFile(const std::string& path) const override
    {
        return Opening([&] { return ClipDecoder::OpenFile(path); });
    }
    ClipOpening OpenMemory(std::vector<uint8_t> bytes) const override
    {
        return Opening([&] { return ClipDecoder::OpenMemory(std::move(bytes)); });
    }
};

}  // namespace

const ClipLibrary& DecoderLibrary()
{
    static const Decoders library;
    return library;
}

}  // namespace vb

extern "C" const vb::ClipLibrary* korrin_clip_library(int version)
{
    return version == vb::kClipPluginVersion ? &vb::DecoderLibrary() : nullptr;
}
