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

std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

void ResPackInstall(unsigned char* base)
{
    packBase = base;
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

    const std::uint32_t count = ReadU32(packBase);
    const unsigned char* entry = packBase + kDirectoryStart;
    for (std::uint32_t i = 0; i < count; ++i, entry += kEntryBytes) {
        if (std::memcmp(entry, key, kNameBytes) == 0)
            return packBase + ReadU32(entry + kNameBytes);
    }
    FatalNotFound(name);
}
