/*
 * Changes an AVI file held in memory. It parses the RIFF tree into a flat list of chunk headers,
 * then overwrites or inserts bytes at the offsets found there. Walk records each chunk and
 * recurses into RIFF and LIST contents. Every helper that needs offsets parses the file again, so
 * offsets stay right after an earlier edit or insertion. DamageAvi chooses helpers by the kind's
 * name; four kinds hide the index first, so a reader has to scan the chunks. All fields read or
 * written are little-endian 32-bit.
 */
#include "avi_edit.h"

#include <algorithm>
#include <cstring>

namespace korrin {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kAvixChunks = 300;
// The frame count that the count-1000 kind writes into the headers.
constexpr std::uint32_t kHeaderClaim = 1000;
// AVIIF_KEYFRAME, the flag set on an added 'idx1' entry.
constexpr std::uint32_t kAviifKeyframe = 0x10;

// One chunk header as Walk finds it. list stays zeroed for a plain chunk and for a list too short
// to hold its type.
struct Chunk {
    std::size_t at = 0;  // the chunk's header
    char tag[4] = {};
    std::uint32_t size = 0;
    char list[4] = {};  // a RIFF or LIST chunk's type
};

std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    // A field that runs past the buffer throws instead of being read.
    if (at + 4 > b.size())
        throw std::invalid_argument("the AVI file ends inside a field");
    // Little-endian: the bytes 10 00 00 00 give 16.
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (at + 4 > b.size())
        throw std::invalid_argument("the AVI file ends inside a field");
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool Is(const char* tag, const char* name)
{
    return std::memcmp(tag, name, 4) == 0;
}

// Every chunk inside [begin, end), lists' contents after their list.
void Walk(const Bytes& b, std::size_t begin, std::size_t end, std::vector<Chunk>& out)
{
    std::size_t at = begin;
    // A header needs 8 bytes for tag and size. Fewer bytes left before end are ignored.
    while (at + 8 <= end) {
        Chunk c;
        c.at = at;
        std::memcpy(c.tag, &b[at], 4);
        c.size = Get32(b, at + 4);
        // A size that overruns the parent is clamped to the parent's end, so the recursion stays
        // inside [begin, end).
        const std::size_t dataEnd = std::min<std::size_t>(end, at + 8 + c.size);
        const bool list = Is(c.tag, "LIST") || Is(c.tag, "RIFF");
        if (list && at + 12 <= dataEnd)
            std::memcpy(c.list, &b[at + 8], 4);
        out.push_back(c);
        // A list's contents follow the list's own entry, so the order is RIFF, LIST hdrl, avih,
        // and so on.
        if (list)
            Walk(b, at + 12, dataEnd, out);
        // An odd size is followed by a pad byte, so size 5 advances 8 + 5 + 1 = 14 bytes. An
        // overrunning size moves at past end, and the loop then stops.
        at += 8 + static_cast<std::size_t>(c.size) + (c.size & 1);
    }
}

std::vector<Chunk> Chunks(const Bytes& b)
{
    // The signature is checked before walking, so every later Find works on a RIFF 'AVI ' file.
    if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) != 0 || std::memcmp(&b[8], "AVI ", 4) != 0)
        throw std::invalid_argument("not a RIFF 'AVI ' file");
    std::vector<Chunk> out;
    Walk(b, 0, b.size(), out);
    return out;
}

// Returns the first match in walk order. When list is given, the list type must match too, as in
// Find(chunks, "LIST", "movi"). The reference points into chunks.
const Chunk& Find(const std::vector<Chunk>& chunks, const char* tag, const char* list = nullptr)
{
    for (const Chunk& c : chunks)
        if (Is(c.tag, tag) && (!list || Is(c.list, list)))
            return c;
    throw std::invalid_argument(std::string("the AVI file has no ") + tag + " chunk");
}

bool IsFrame(const Chunk& c)
{
    // Only the third and fourth tag characters are checked, so 'dc' and 'db' data chunks of any
    // stream number count as frames.
    return (c.tag[2] == 'd' && (c.tag[3] == 'c' || c.tag[3] == 'b'));
}

// Both indexes out of the reader's sight: the 'idx1' chunk and an OpenDML
// 'indx' become 'JUNK', which every reader skips.
void RemoveIndex(Bytes& b)
{
    // Only the tag changes and the size stays, so no offset moves and the chunks found before the
    // loop stay valid.
    for (const Chunk& c : Chunks(b))
        if (Is(c.tag, "idx1") || Is(c.tag, "indx"))
            std::memcpy(&b[c.at], "JUNK", 4);
}

void SetRiffSize(Bytes& b, std::uint32_t size)
{
    // The RIFF size is the field right after the 'RIFF' tag, at offset 4.
    Put32(b, 4, size);
}

// avih's total frames and the video strh's length.
void SetFrameCount(Bytes& b, std::uint32_t frames)
{
    const std::vector<Chunk> chunks = Chunks(b);
    // dwTotalFrames is 16 bytes into the avih data. dwLength is 32 bytes into the first 'strh',
    // which is taken as the video stream's.
    Put32(b, Find(chunks, "avih").at + 8 + 16, frames);
    Put32(b, Find(chunks, "strh").at + 8 + 32, frames);
}

// One more entry at the end of 'idx1', like the last frame's, for a frame at
// file offset `target` (the offset written in the index's own base: from the
// 'movi' tag, or from the file's start, as its first entry shows).
void AddIndexEntry(Bytes& b, std::uint64_t target)
{
    const std::vector<Chunk> chunks = Chunks(b);
    const Chunk& idx1 = Find(chunks, "idx1");
    const Chunk& movi = Find(chunks, "LIST", "movi");
    // Entries are 16 bytes each. A partial entry at the end is not counted.
    const std::size_t entries = idx1.size / 16;
    if (entries == 0)
        throw std::invalid_argument("the AVI file's index is empty");
    const std::size_t first = idx1.at + 8;
    std::size_t lastVideo = first;
    // The last entry whose tag has 'd' as its third byte is taken as the last video frame. If
    // there is none, the first entry is used.
    for (std::size_t e = 0; e < entries; ++e)
        if (b[first + 16 * e + 2] == 'd')
            lastVideo = first + 16 * e;
    // Offsets taken from 'movi' are counted from the list's 'movi' type tag, 8 bytes past the LIST
    // header.
    const std::uint64_t relative = movi.at + 8;
    const std::uint64_t firstOffset = Get32(b, first + 8);
    // If the first entry's offset, counted from 'movi', lands on the same tag as the entry, the
    // index is movi-relative. Otherwise its offsets are taken as counted from the file's start.
    const bool fromMovi = relative + firstOffset + 4 <= b.size() &&
                          std::memcmp(&b[static_cast<std::size_t>(relative + firstOffset)], &b[first], 4) == 0;
    const std::uint64_t base = fromMovi ? relative : 0;
    Bytes entry(16);
    std::memcpy(entry.data(), &b[lastVideo], 4);
    Put32(entry, 4, kAviifKeyframe);
    // The target is clamped to 0xFFFFFFF0 so that it fits 32 bits. Example: target 5,000,000 with
    // base 2,048 writes 4,997,952.
    Put32(entry, 8, static_cast<std::uint32_t>(std::min<std::uint64_t>(target, 0xFFFFFFF0u) - base));
    // The new entry repeats the size of the last video frame.
    Put32(entry, 12, Get32(b, lastVideo + 12));
    // The entry goes straight after the last whole entry. Everything after it moves 16 bytes.
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(first + 16 * entries), entry.begin(), entry.end());
    // idx1.size was read before the insertion, so adding 16 gives the new size. The RIFF size then
    // grows by the same 16 bytes.
    Put32(b, idx1.at + 4, idx1.size + 16);
    Put32(b, 4, Get32(b, 4) + 16);
}

void AppendAvixChunks(Bytes& b, int count)
{
    // Each block is an empty RIFF 'AVIX' holding an empty LIST 'movi'. 16 covers 'AVIX' plus the
    // 12-byte LIST, and 4 covers the type alone. At 24 bytes each, 300 of them add 7,200 bytes.
    static const std::uint8_t kEmptyAvix[24] = {'R', 'I', 'F', 'F', 16, 0, 0, 0, 'A', 'V', 'I', 'X',
                                                'L', 'I', 'S', 'T', 4,  0, 0, 0, 'm', 'o', 'v', 'i'};
    for (int i = 0; i < count; ++i)
        b.insert(b.end(), std::begin(kEmptyAvix), std::end(kEmptyAvix));
}

// The second frame's chunk (the first when there is one) claims `size`.
void SetFrameChunkSize(Bytes& b, std::uint32_t size)
{
    std::vector<const Chunk*> frames;
    const std::vector<Chunk> chunks = Chunks(b);
    for (const Chunk& c : chunks)
        if (IsFrame(c))
            frames.push_back(&c);
    if (frames.empty())
        throw std::invalid_argument("the AVI file has no frame chunk");
    // With a single frame, min(1, 0) picks that frame.
    Put32(b, frames[std::min<std::size_t>(1, frames.size() - 1)]->at + 4, size);
}

} // namespace

const std::vector<std::string>& AviDamageKinds()
{
    static const std::vector<std::string> kinds = {"index-into-padding", "index-past-end", "count-1000", "riff-0",
                                                   "riff-max",           "avix-300",       "chunk-1g",   "chunk-2g"};
    return kinds;
}

// avi is taken by value, and the edited copy is returned.
Bytes DamageAvi(Bytes avi, const std::string& kind, std::uint64_t paddedSize)
{
    if (kind == "index-into-padding") {
        // Example: a padded size of 1,000,001 and a 10,000-byte file give 500,000. The target
        // stays at least 16 bytes past the grown file and is rounded down to an even offset, as
        // chunks start on even offsets.
        AddIndexEntry(avi, std::max<std::uint64_t>(avi.size() + 16, paddedSize / 2) & ~std::uint64_t{1});
    } else if (kind == "index-past-end") {
        // The target lies 64 KiB past whichever is larger, the padded size or the grown file.
        AddIndexEntry(avi, std::max<std::uint64_t>(avi.size() + 16, paddedSize) + 65536);
    } else if (kind == "count-1000") {
        RemoveIndex(avi);
        SetFrameCount(avi, kHeaderClaim);
    } else if (kind == "riff-0" || kind == "riff-max") {
        RemoveIndex(avi);
        SetRiffSize(avi, kind == "riff-0" ? 0 : 0xFFFFFFFFu);
    } else if (kind == "avix-300") {
        RemoveIndex(avi);
        AppendAvixChunks(avi, kAvixChunks);
    } else if (kind == "chunk-1g" || kind == "chunk-2g") {
        // 1u << 30 is 1 GiB and 1u << 31 is 2 GiB. Both fit the unsigned 32-bit size field.
        SetFrameChunkSize(avi, kind == "chunk-1g" ? 1u << 30 : 1u << 31);
    } else {
        throw std::invalid_argument("unknown kind of damage: " + kind);
    }
    return avi;
}

} // namespace korrin
