#include "vb/clip.h"

#include "vb/file_descriptor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace vb {

namespace {

// FFmpeg reads the clip through a buffer of this size.
constexpr int kIoBufferSize = 32 * 1024;
// A run of failures this long while the decoder drains ends the pass: a
// decoder that keeps failing must not keep its caller.
constexpr int kMaxDrainFailures = 64;
// The most RIFF chunks (an 'AVI ' and its 'AVIX' extensions, each up to a
// gigabyte as writers make them), or chunks inside one, that are walked to
// find where the clip's chunks end.
constexpr int kMaxChunksWalked = 1024;
// Rows of the conversion's scratch frame start on this boundary and the
// frame has this much to spare: FFmpeg's converters write whole vectors.
constexpr int kScratchAlign = 64;

// The video codecs clips of this kind were made with, and the only decoders
// FFmpeg may open for a clip, while it learns the streams as well as for the
// frames shown: run-length 8 and 4 bits, Video-1 (CRAM), Cinepak and
// uncompressed frames. Their frames are as large as the clip's header says;
// a modern codec's frames may be any size its bitstream gives, whatever the
// header claims.
constexpr AVCodecID kClipCodecs[] = {AV_CODEC_ID_MSRLE, AV_CODEC_ID_MSVIDEO1, AV_CODEC_ID_CINEPAK, AV_CODEC_ID_RAWVIDEO};
constexpr const char* kClipCodecNames = "msrle,msvideo1,cinepak,rawvideo";

bool IsClipCodec(AVCodecID id)
{
    return std::find(std::begin(kClipCodecs), std::end(kClipCodecs), id) != std::end(kClipCodecs);
}

// What every decoder FFmpeg opens for a clip is held to: one thread, the
// clip codecs alone, and no frame beyond the clip's limits.
AVDictionary* DecoderOptions()
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "threads", "1", 0);
    av_dict_set(&options, "codec_whitelist", kClipCodecNames, 0);
    av_dict_set_int(&options, "max_pixels", kMaxClipPixels, 0);
    return options;
}

// FFmpeg's log is silenced, and no block it allocates may be larger than a
// clip can need: a chunk that claims gigabytes is refused, not allocated.
void SetUpFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kMaxFfmpegBlock);
    });
}

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A chunk's tag as writers make them: four printable characters ("00dc",
// "idx1", "JUNK"). Zeros and noise are not one.
bool IsTag(const uint8_t* p)
{
    return std::all_of(p, p + 4, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

bool SizeAllowed(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxClipSide && height <= kMaxClipSide &&
           static_cast<int64_t>(width) * height <= kMaxClipPixels;
}

// What a pass may read without a frame to show, for frames of this size:
// the allowance for what lies between frames and one frame at 4 bytes a
// pixel.
int64_t BytesWithoutFrame(int width, int height)
{
    return kMinBytesWithoutFrame + 4 * static_cast<int64_t>(width) * height;
}

}  // namespace

// The clip's bytes: a file kept open, or a copy in memory, read from any
// offset so that the clip can be opened again from its start.
struct ClipDecoder::Source {
    std::vector<uint8_t> bytes;
    FileDescriptor fd;  // not valid for a copy in memory
    int64_t size = 0;
    int64_t pos = 0;
    // Reads end here (the size is still reported whole): see RiffEnd.
    int64_t readEnd = 0;
    int64_t riffEnd = 0;
    int64_t bytesRead = 0;
    // What may still be read before reads end as at the file's end: given
    // afresh at each step of opening and at each frame shown.
    int64_t allowance = 0;
    // Set from another thread: reads fail from then on.
    std::atomic<bool> interrupted{false};

    // Up to n bytes from offset at into buffer: the count, or -1.
    ssize_t ReadAt(int64_t at, uint8_t* buffer, size_t n)
    {
        if (!fd.valid()) {
            n = static_cast<size_t>(std::clamp<int64_t>(size - at, 0, static_cast<int64_t>(n)));
            if (n == 0)
                return 0;
            std::memcpy(buffer, bytes.data() + at, n);
            return static_cast<ssize_t>(n);
        }
        ssize_t got;
        do {
            got = pread(fd.get(), buffer, n, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        return got;
    }

    // Where the file's RIFF chunks end: the first ('AVI ') and any 'AVIX'
    // extensions that follow it, as their headers give their sizes; the
    // file's size when it does not start with a RIFF chunk. Opening a clip
    // that has no index makes FFmpeg's reader look through everything after
    // the clip's data for one, eight bytes at a time: whatever lies after
    // the RIFF chunks is not the clip's. A RIFF size of 0 (left unwritten by
    // a writer that stopped) or past the file's end is not believed: the
    // chunks inside it say where it ends, and no RIFF chunk after it counts.
    int64_t RiffEnd()
    {
        int64_t end = 0;
        for (int chunks = 0; chunks < kMaxChunksWalked; ++chunks) {
            uint8_t header[12];
            if (end > size - 12 || ReadAt(end, header, sizeof header) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
                std::memcmp(header + 8, end == 0 ? "AVI " : "AVIX", 4) != 0)
                break;
            const uint32_t chunk = Le32(header + 4);
            const int64_t next = end + 8 + static_cast<int64_t>(chunk) + (chunk & 1);
            if (chunk < 4 || next > size)
                return ChunksEnd(end + 12);
            end = next;
        }
        return end > 0 ? end : size;
    }

    // Where the chunks from `at` on end, walked one by one while each has a
    // tag and lies within the file; the file's end for a chunk that runs
    // past it (the file was cut short: all of it is the clip's).
    int64_t ChunksEnd(int64_t at)
    {
        for (int chunks = 0; chunks < kMaxChunksWalked && at <= size - 8; ++chunks) {
            uint8_t header[8];
            if (ReadAt(at, header, sizeof header) != 8 || !IsTag(header))
                break;
            const uint32_t chunk = Le32(header + 4);
            const int64_t next = at + 8 + static_cast<int64_t>(chunk) + (chunk & 1);
            if (next > size)
                return size;
            at = next;
        }
        return std::min(at, size);
    }

    static int Read(void* opaque, uint8_t* buffer, int wanted)
    {
        auto* s = static_cast<Source*>(opaque);
        if (s->interrupted.load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        if (wanted <= 0 || s->pos >= s->readEnd || s->allowance <= 0)
            return AVERROR_EOF;
        const size_t n = static_cast<size_t>(std::min({static_cast<int64_t>(wanted), s->readEnd - s->pos, s->allowance}));
        const ssize_t got = s->ReadAt(s->pos, buffer, n);
        if (got < 0)
            return AVERROR(EIO);
        if (got == 0)
            return AVERROR_EOF;  // the file shrank since it was opened
        s->pos += got;
        s->bytesRead += got;
        s->allowance -= got;
        return static_cast<int>(got);
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* s = static_cast<Source*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return s->size;
        int64_t base = 0;
        if (whence == SEEK_CUR)
            base = s->pos;
        else if (whence == SEEK_END)
            base = s->size;
        else if (whence != SEEK_SET)
            return AVERROR(EINVAL);
        if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
            return AVERROR(EINVAL);
        s->pos = base + offset;
        return s->pos;
    }
};

// One opening of the clip: demuxer, decoder and converter, freed in the
// reverse order of their making.
struct ClipDecoder::Stream {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> scratch;
    int index = -1;
    bool draining = false;
    // A pass ends after the packet of the clip's last frame, which the
    // file's index gives, or else its header's count of frames: read on to
    // the end of the file, FFmpeg's reader would search whatever follows the
    // frames, byte by byte, for one more chunk. Without either, the pass ends
    // where the file does.
    int64_t lastTimestamp = AV_NOPTS_VALUE;  // the index's last frame
    int64_t headerFrames = 0;
    int64_t firstTimestamp = AV_NOPTS_VALUE;  // the pass's first packet

    bool EndsPass(const AVPacket& p)
    {
        if (p.dts == AV_NOPTS_VALUE)
            return false;
        if (lastTimestamp != AV_NOPTS_VALUE)
            return p.dts >= lastTimestamp;
        if (headerFrames <= 0)
            return false;
        if (firstTimestamp == AV_NOPTS_VALUE)
            firstTimestamp = p.dts;
        // Frame times count empty chunks too, as the header's count does.
        int64_t since;
        return __builtin_sub_overflow(p.dts, firstTimestamp, &since) || since >= headerFrames - 1;
    }

    ~Stream()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Converts the decoded frame into rgba (resized to fit); false when the
    // frame cannot be shown (a size beyond the limits, an unknown format).
    bool Convert(std::vector<uint8_t>& rgba, int& width, int& height)
    {
        const int w = frame->width;
        const int h = frame->height;
        if (!SizeAllowed(w, h) || !frame->data[0])
            return false;
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        if (frame->format == AV_PIX_FMT_PAL8) {
            // Bottom-up clips come out with a negative stride.
            if (!frame->data[1] || std::abs(frame->linesize[0]) < w)
                return false;
            rgba.resize(rowBytes * static_cast<size_t>(h));
            PalettedToRgba(frame->data[0], frame->linesize[0], w, h, reinterpret_cast<const uint32_t*>(frame->data[1]),
                           rgba.data());
        } else {
            scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                          AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (!scaler)
                return false;
            const size_t stride = (rowBytes + kScratchAlign - 1) / kScratchAlign * kScratchAlign;
            scratch.resize(stride * static_cast<size_t>(h) + 2 * kScratchAlign);
            // The vector's storage is aligned to 16 only: start at the next
            // 64-byte boundary inside it.
            const auto base = reinterpret_cast<uintptr_t>(scratch.data());
            uint8_t* aligned = scratch.data() + ((kScratchAlign - base % kScratchAlign) % kScratchAlign);
            uint8_t* dst[4] = {aligned, nullptr, nullptr, nullptr};
            int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
            if (sws_scale(scaler, frame->data, frame->linesize, 0, h, dst, dstStride) != h)
                return false;
            rgba.resize(rowBytes * static_cast<size_t>(h));
            for (int y = 0; y < h; ++y) {
                const uint8_t* src = aligned + stride * static_cast<size_t>(y);
                uint8_t* out = rgba.data() + rowBytes * static_cast<size_t>(y);
                std::memcpy(out, src, rowBytes);
                for (size_t x = 3; x < rowBytes; x += 4)
                    out[x] = 255;
            }
        }
        width = w;
        height = h;
        return true;
    }
};

// ---------------------------------------------------------------- ClipDecoder

ClipDecoder::ClipDecoder(std::unique_ptr<Source> source) : source_(std::move(source))
{
    source_->riffEnd = source_->RiffEnd();
    OpenStream();
    if (!DecodeNext())
        throw ClipError("no frame of the clip could be decoded");
    KeepFrame();
}

ClipDecoder::~ClipDecoder() = default;

int64_t ClipDecoder::BytesRead() const
{
    return source_->bytesRead;
}

void ClipDecoder::Interrupt()
{
    source_->interrupted.store(true, std::memory_order_relaxed);
}

std::unique_ptr<ClipDecoder> ClipDecoder::OpenFile(const std::string& path)
{
    SetUpFfmpeg();
    auto source = std::make_unique<Source>();
    struct stat st;
    FileDescriptor fd = OpenRegularFileForReading(path, st);
    if (!fd.valid())
        throw ClipError(errno == EINVAL ? path + " is not a file" : "cannot open " + path + ": " + std::strerror(errno));
    source->fd = std::move(fd);
    source->size = st.st_size;
    return std::unique_ptr<ClipDecoder>(new ClipDecoder(std::move(source)));
}

std::unique_ptr<ClipDecoder> ClipDecoder::OpenMemory(std::vector<uint8_t> bytes)
{
    SetUpFfmpeg();
    auto source = std::make_unique<Source>();
    source->size = static_cast<int64_t>(bytes.size());
    source->bytes = std::move(bytes);
    return std::unique_ptr<ClipDecoder>(new ClipDecoder(std::move(source)));
}

void ClipDecoder::OpenStream()
{
    // Read only the RIFF chunks while opening; when the clip's header does
    // not lie within them after all, the whole file.
    try {
        OpenStreamReadingTo(source_->riffEnd);
    } catch (const ClipError&) {
        if (source_->riffEnd >= source_->size)
            throw;
        OpenStreamReadingTo(source_->size);
    }
}

void ClipDecoder::OpenStreamReadingTo(int64_t end)
{
    stream_.reset();
    source_->pos = 0;
    source_->readEnd = end;
    auto s = std::make_unique<Stream>();

    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer)
        throw ClipError("out of memory");
    s->io = avio_alloc_context(buffer, kIoBufferSize, 0, source_.get(), &Source::Read, nullptr, &Source::Seek);
    if (!s->io) {
        av_free(buffer);
        throw ClipError("out of memory");
    }
    s->format = avformat_alloc_context();
    if (!s->format)
        throw ClipError("out of memory");
    s->format->pb = s->io;
    // Only the AVI reader: a file FFmpeg would take for something else is
    // not a clip. On failure FFmpeg frees the context (not our reader).
    s->format->codec_whitelist = av_strdup(kClipCodecNames);
    source_->allowance = kMaxHeaderBytes;
    if (avformat_open_input(&s->format, nullptr, av_find_input_format("avi"), nullptr) < 0)
        throw ClipError("not an AVI file");
    // The stream shown: the first video stream in a clip codec, of a size
    // within the limits, chosen from the headers before any frame is
    // decoded. FFmpeg learns nothing of the others: they are never read.
    s->index = -1;
    const AVCodecParameters* refused = nullptr;
    for (unsigned i = 0; i < s->format->nb_streams; ++i) {
        const AVCodecParameters* p = s->format->streams[i]->codecpar;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (s->index < 0 && IsClipCodec(p->codec_id) && SizeAllowed(p->width, p->height))
            s->index = static_cast<int>(i);
        else if (!refused)
            refused = p;
    }
    for (unsigned i = 0; i < s->format->nb_streams; ++i)
        if (static_cast<int>(i) != s->index)
            s->format->streams[i]->discard = AVDISCARD_ALL;
    if (s->index < 0) {
        if (!refused)
            throw ClipError("the AVI file holds no video");
        if (!IsClipCodec(refused->codec_id))
            throw ClipError(std::string("the clip's video is ") + avcodec_get_name(refused->codec_id) + ", " +
                            std::string(kNotAClipCodec) + " (RLE, Video-1, Cinepak or uncompressed)");
        throw ClipError("the clip's frame size is out of range");
    }
    // The index as the file gives it: reading packets adds to it.
    std::vector<int64_t> indexEnds;
    for (unsigned i = 0; i < s->format->nb_streams; ++i) {
        AVStream* st = s->format->streams[i];
        const int entries = avformat_index_get_entries_count(st);
        const AVIndexEntry* last = entries > 0 ? avformat_index_get_entry(st, entries - 1) : nullptr;
        indexEnds.push_back(last ? last->timestamp : AV_NOPTS_VALUE);
    }
    // The first frames, which FFmpeg reads to learn the streams, may be as
    // large as the largest frame the streams' sizes allow.
    maxBytesWithoutFrame_ = kMinBytesWithoutFrame;
    for (unsigned i = 0; i < s->format->nb_streams; ++i) {
        const AVCodecParameters* p = s->format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && SizeAllowed(p->width, p->height))
            maxBytesWithoutFrame_ = std::max(maxBytesWithoutFrame_, BytesWithoutFrame(p->width, p->height));
    }
    source_->allowance = kMaxHeaderBytes + maxBytesWithoutFrame_;
    {
        std::vector<AVDictionary*> options(s->format->nb_streams, nullptr);
        for (AVDictionary*& o : options)
            o = DecoderOptions();
        const int found = avformat_find_stream_info(s->format, options.data());
        for (AVDictionary*& o : options)
            av_dict_free(&o);
        if (found < 0)
            throw ClipError("the AVI file's streams cannot be read");
    }

    const AVStream* video = s->format->streams[s->index];
    const AVCodec* decoder = avcodec_find_decoder(video->codecpar->codec_id);
    if (!decoder)
        throw ClipError("no decoder for the clip's video");
    if (static_cast<size_t>(s->index) < indexEnds.size())
        s->lastTimestamp = indexEnds[static_cast<size_t>(s->index)];
    s->headerFrames = video->nb_frames;
    if (!SizeAllowed(video->codecpar->width, video->codecpar->height))
        throw ClipError("the clip's frame size is out of range");

    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec)
        throw ClipError("out of memory");
    if (avcodec_parameters_to_context(s->codec, video->codecpar) < 0)
        throw ClipError("the clip's video cannot be decoded");
    // One thread, the caller's: frames are small.
    AVDictionary* options = DecoderOptions();
    const int opened = avcodec_open2(s->codec, decoder, &options);
    av_dict_free(&options);
    if (opened < 0)
        throw ClipError("the clip's video cannot be decoded");
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->frame || !s->packet)
        throw ClipError("out of memory");

    // In an AVI file each video chunk is one tick of the stream's time
    // base, the header's scale / rate (FFmpeg puts its own rate in place of
    // a zero one).
    frameDuration_ = FrameDurationForRate(video->time_base.den, video->time_base.num);
    maxBytesWithoutFrame_ = BytesWithoutFrame(video->codecpar->width, video->codecpar->height);
    source_->readEnd = source_->size;
    source_->allowance = maxBytesWithoutFrame_;
    stream_ = std::move(s);
}

bool ClipDecoder::DecodeNext()
{
    Stream& s = *stream_;
    int failures = 0;
    for (;;) {
        const int received = avcodec_receive_frame(s.codec, s.frame);
        if (received == 0) {
            const bool shown = s.Convert(rgba_, width_, height_);
            av_frame_unref(s.frame);
            if (shown) {
                source_->allowance = maxBytesWithoutFrame_;
                return true;
            }
            continue;
        }
        if (received == AVERROR_EOF)
            return false;
        if (s.draining) {
            // A frame that failed while draining; the next may still come.
            if (received == AVERROR(EAGAIN) || ++failures > kMaxDrainFailures)
                return false;
            continue;
        }
        // The end of the file (or a part that cannot be read) ends the pass
        // as the clip's last frame does.
        bool ends = av_read_frame(s.format, s.packet) < 0;
        if (!ends) {
            if (s.packet->stream_index == s.index) {
                ends = s.EndsPass(*s.packet);
                avcodec_send_packet(s.codec, s.packet);  // a packet that fails is skipped
            }
            av_packet_unref(s.packet);
        }
        if (ends) {
            // What the decoder still holds comes out, then the pass ends.
            s.draining = true;
            if (avcodec_send_packet(s.codec, nullptr) < 0)
                return false;
        }
    }
}

bool ClipDecoder::Next()
{
    if (FramesKept()) {
        const int64_t next = frameIndex_ + 1 < static_cast<int64_t>(kept_.size()) ? frameIndex_ + 1 : 0;
        if (next == 0)
            ++repeats_;
        ShowKept(next);
        return true;
    }
    if (!stream_)
        return false;
    if (DecodeNext()) {
        ++frameIndex_;
        KeepFrame();
        return true;
    }
    if (source_->interrupted.load(std::memory_order_relaxed))
        return false;  // not the pass's end: what was kept is not all
    if (framesPerPass_ == 0)
        framesPerPass_ = frameIndex_ + 1;
    if (keeping_ && static_cast<int64_t>(kept_.size()) == frameIndex_ + 1) {
        // Every frame is kept: the clip is not read again.
        stream_.reset();
        ShowKept(0);
        ++repeats_;
        return true;
    }
    if (!Rewind())
        return false;
    ++repeats_;
    return true;
}

bool ClipDecoder::Rewind()
{
    if (FramesKept()) {
        ShowKept(0);
        return true;
    }
    // Opened again rather than sought: after a seek FFmpeg keeps the palette
    // that the clip's last palette change set, and the first frames of the
    // repeat would show in the wrong colours.
    kept_.clear();
    keptBytes_ = 0;
    try {
        OpenStream();
    } catch (const ClipError&) {
        stream_.reset();
        return false;
    }
    if (!DecodeNext()) {
        stream_.reset();
        return false;
    }
    frameIndex_ = 0;
    KeepFrame();
    return true;
}

void ClipDecoder::KeepFrame()
{
    if (!keeping_)
        return;
    const auto bytes = static_cast<int64_t>(rgba_.size());
    if (static_cast<int64_t>(kept_.size()) != frameIndex_ || keptBytes_ + bytes > kMaxKeptBytes) {
        // Too long to keep (or not a pass from its start): it is read at
        // every repeat, as ever.
        keeping_ = false;
        kept_ = {};
        keptBytes_ = 0;
        return;
    }
    kept_.push_back(KeptFrame{width_, height_, rgba_});
    keptBytes_ += bytes;
}

void ClipDecoder::ShowKept(int64_t index)
{
    const KeptFrame& frame = kept_[static_cast<size_t>(index)];
    width_ = frame.width;
    height_ = frame.height;
    rgba_ = frame.rgba;
    frameIndex_ = index;
}

}  // namespace vb
