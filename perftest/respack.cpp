#include "respack.h"

#include "errlog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kDirectoryStart = 4;

unsigned char* packBase = nullptr;
std::size_t packSize = 0;

std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

void ResPackInstall(unsigned char* base, std::size_t size)
{
    packBase = base;
    packSize = base != nullptr ? size : 0;
}

unsigned char* ResPackFind(const char* name)
{
    if (packBase == nullptr) {
        std::printf("Font table not initialized!\n");
        return nullptr;
    }
    // Of a longer name only the first 8 characters count.
    char key[kNameBytes + 1] = {};
    std::strncpy(key, name, kNameBytes);

    // A damaged pack must not send a reader outside it: the directory has to
    // lie inside the pack, and the entry's data between the directory's end
    // and the pack's end. Counted in 64 bits, so that no sum wraps.
    const std::uint64_t count = packSize >= kDirectoryStart ? ReadU32(packBase) : 0;
    const std::uint64_t dataStart = kDirectoryStart + kEntryBytes * count;
    if (packSize < kDirectoryStart || dataStart > packSize)
        FatalNotFound(name);

    const unsigned char* entry = packBase + kDirectoryStart;
    for (std::uint64_t i = 0; i < count; ++i, entry += kEntryBytes) {
        if (std::memcmp(entry, key, kNameBytes) != 0)
            continue;
        // The data runs to the next entry's; an entry without a byte of it
        // inside the pack is as good as missing.
        const std::uint64_t start = ReadU32(entry + kNameBytes);
        const std::uint64_t end = i + 1 < count ? ReadU32(entry + kEntryBytes + kNameBytes) : packSize;
        if (start < dataStart || start >= end || end > packSize)
            break;
        return packBase + start;
    }
    FatalNotFound(name);
}
