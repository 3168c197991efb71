/*
 * Hands out and takes back heap blocks, either straight from malloc and free (flags 0) or tracked.
 * A tracked block gets a MemPacket header, optional guard bands on both sides, a place at the
 * newest end of the circular list hung on MemState.sentinel, and entries in the usage counters.
 * MemFree finds the header by stepping back LeadSize bytes, verifies it with MemVfy and unlinks
 * it. An allocation or free before MemInit runs MemInit(0), and later MemInit calls are refused,
 * so MemInit must set the flags before any allocation. VerifyList, MemShutdown, MemStats and
 * MemDump all walk the same list.
 */
#include "memory.h"

#include "errlog.h"
#include "platform/logfile.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(MemPacket) % 16 == 0, "user addresses must stay 16-byte aligned");
static_assert(sizeof(unsigned long) >= sizeof(void*), "%lX must hold a whole address");

// The sentinel's links are null until MemInit points them at itself, which is why every list walk
// first checks initialised.
MemManagerState MemState = {0, 0, "0123456789ABCDEF", {}, 0, 0, 0, 0, 0, 0, 0};

namespace {

// Sizes of the local message buffers; snprintf cuts an over-long line.
constexpr std::size_t kVfyMessageSize = 80;
constexpr std::size_t kGuardMessageSize = 84;
constexpr std::size_t kStatsMessageSize = 100;
constexpr std::size_t kAllocMessageSize = 204;

bool Tracked()
{
    return MemState.flags != 0;
}

bool GuardsOn()
{
    return (MemState.flags & kMemFlagGuards) != 0;
}

// This is the number of bytes from the header to the user address: sizeof(MemPacket), plus one
// 16-byte guard when guards are on, e.g. 48 + 16 = 64 on a 64-bit build. It is read from the
// current flags, so the flags must not change while blocks live.
std::size_t LeadSize()
{
    return sizeof(MemPacket) + (GuardsOn() ? kMemGuardSize : 0);
}

unsigned char* UserAddressOf(MemPacket* header)
{
    return reinterpret_cast<unsigned char*>(header) + LeadSize();
}

unsigned long AddressNumber(const void* p)
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p));
}

// The name is printed with a bound: a damaged header need not hold a NUL.
constexpr int kFileChars = kMemFileSize;

// The caller's buffer is overwritten, so the caller's own message must be logged before this call.
void LogFrom(char* buffer, std::size_t bufferSize, const MemPacket* header)
{
    std::snprintf(buffer, bufferSize, "  from %.*s line %d", kFileChars, header->file,
                  static_cast<int>(header->line));
    LogError(buffer);
}

const char* KindName(std::uint32_t magic)
{
    if (magic == kMemMagicLevel)
        return "Level";
    if (magic == kMemMagicBlock)
        return "Mem";
    return "?";
}

void* AllocTracked(std::uint32_t size, const char* sourcePath, int line, std::uint32_t magic)
{
    if (!MemState.initialised)
        MemInit(0);
    // A size of 0 returns null before any counting, in either mode.
    if (size == 0)
        return nullptr;
    // Untracked blocks get no header, no counters and no place in the list.
    if (!Tracked())
        return std::malloc(size);

    MemManagerState& s = MemState;
    s.totalAllocs += 1;
    s.currentAllocs += 1;
    // maxAllocs and maxBytes are high-water marks that only rise, while the current counts fall
    // again in MemFree.
    if (s.currentAllocs > s.maxAllocs)
        s.maxAllocs = s.currentAllocs;
    s.totalBytes += size;
    s.currentBytes += size;
    if (s.currentBytes > s.maxBytes)
        s.maxBytes = s.currentBytes;
    if (size > s.largestAlloc)
        s.largestAlloc = size;

    // Summed in size_t, so that a size near 4 GB cannot wrap the request.
    const std::size_t request = std::size_t{size} + sizeof(MemPacket) + (GuardsOn() ? 2 * kMemGuardSize : 0);
    // With guards on, a request of 100 bytes asks malloc for 100 + 48 + 32 = 180 bytes on a 64-bit
    // build: header, leading guard, user bytes, trailing guard.
    auto* p = static_cast<MemPacket*>(std::malloc(request));
    if (p == nullptr)
        return nullptr;

    p->magic = magic;
    p->size = size;
    MemBaseName(kMemFileSize, p->file, sourcePath);
    p->line = static_cast<std::uint32_t>(line) & 0xFFFFu;

    // The block goes in just before the sentinel, so sentinel.prev is the newest block and a walk
    // from sentinel.next runs oldest first.
    p->next = &s.sentinel;
    p->prev = s.sentinel.prev;
    s.sentinel.prev->next = p;
    s.sentinel.prev = p;

    unsigned char* user = UserAddressOf(p);
    if (GuardsOn()) {
        // The leading guard fills the last 16 bytes of the lead, right before the user address;
        // the trailing guard starts right after the last user byte.
        std::memcpy(user - kMemGuardSize, s.guardPattern, kMemGuardSize);
        std::memcpy(user + size, s.guardPattern, kMemGuardSize);
    }
    return user;
}

// tag, sourcePath and line only feed the message; a non-null block passes through unchanged.
void* AllocOrDie(void* a, std::uint32_t size, const char* tag, const char* sourcePath, int line)
{
    if (a == nullptr) {
        char buffer[kAllocMessageSize];
        std::snprintf(buffer, sizeof buffer, "No memory for %s (%ld bytes)(%s:%d)", tag,
                      static_cast<long>(size), sourcePath, line);
        LogError(buffer);
        FatalExit(kFatalExitCode);
    }
    return a;
}

// Walks the live list from the oldest block and stops at the first bad one.
void VerifyList()
{
    MemPacket* sentinel = &MemState.sentinel;
    // MemVfy returns 0 only for a bad magic, and the walk does not follow the links of that
    // header.
    for (MemPacket* p = sentinel->next; p != sentinel; p = p->next) {
        if (MemVfy(p) == 0)
            break;
    }
}

} // namespace

void MemInit(std::uint32_t flags)
{
    MemManagerState& s = MemState;
    // A second call is logged and changes nothing; this includes a call after the MemInit(0) that
    // a first allocation or free triggers.
    if (s.initialised == 1) {
        LogError("MemInit: Multiple calls to initialization");
        return;
    }
    s.flags = flags;
    s.largestAlloc = 0;
    s.totalBytes = 0;
    s.currentAllocs = 0;
    s.currentBytes = 0;
    s.maxBytes = 0;
    s.totalAllocs = 0;
    s.maxAllocs = 0;
    s.sentinel.size = 0;
    s.initialised = 1;
    s.sentinel.magic = kMemMagicSentinel;
    // A sentinel linked to itself is the empty list.
    s.sentinel.next = &s.sentinel;
    s.sentinel.prev = &s.sentinel;
}

void* MemAllocRaw(std::uint32_t size, const char* sourcePath, int line)
{
    return AllocTracked(size, sourcePath, line, kMemMagicBlock);
}

void* MemAllocLevelRaw(std::uint32_t size, const char* sourcePath, int line)
{
    return AllocTracked(size, sourcePath, line, kMemMagicLevel);
}

void* MemAlloc(std::uint32_t size, const char* tag, const char* sourcePath, int line)
{
    line &= 0xFFFF;
    // The line is cut to 16 bits before both uses, so the failure message shows the number stored
    // in the header. A size of 0 also comes back null from MemAllocRaw and so ends the program.
    return AllocOrDie(MemAllocRaw(size, sourcePath, line), size, tag, sourcePath, line);
}

void* MemAllocLevel(std::uint32_t size, const char* tag, const char* sourcePath, int line)
{
    line &= 0xFFFF;
    return AllocOrDie(MemAllocLevelRaw(size, sourcePath, line), size, tag, sourcePath, line);
}

void MemFree(void* userAddress, const char* /*sourcePath*/, int /*line*/)
{
    if (!MemState.initialised)
        MemInit(0);
    if (userAddress == nullptr)
        return;
    if (!Tracked()) {
        std::free(userAddress);
        return;
    }
    // The pointer must come from the tracked allocators here under the same flags; any other
    // address puts the header somewhere else.
    auto* header = reinterpret_cast<MemPacket*>(static_cast<unsigned char*>(userAddress) - LeadSize());
    // A header that fails verification was reported; the block stays put.
    if (MemVfy(header) == 0)
        return;

    // Only a block that passed MemVfy, which already checked its guards, is counted out and
    // unlinked.
    MemState.currentAllocs -= 1;
    MemState.currentBytes -= header->size;
    header->prev->next = header->next;
    header->next->prev = header->prev;
    header->magic = kMemMagicFreed;
    std::free(header);
}

void MemFreeWrap(void* userAddress, const char* sourcePath, int line)
{
    MemFree(userAddress, sourcePath, line & 0xFFFF);
}

int MemVfy(MemPacket* header)
{
    if (!Tracked())
        return 1;
    // Only the block and level magics count as live; the sentinel's magic and the freed magic both
    // fail here.
    if (header->magic == kMemMagicBlock || header->magic == kMemMagicLevel) {
        if (GuardsOn())
            MemVfyGuards(header);
        return 1;
    }
    char buffer[kVfyMessageSize];
    std::snprintf(buffer, sizeof buffer, "MemVfy: Bad magic %lX", AddressNumber(UserAddressOf(header)));
    LogError(buffer);
    LogFrom(buffer, sizeof buffer, header);
    MemBreak();
    return 0;
}

void MemVfyGuards(MemPacket* header)
{
    if (!Tracked() || !GuardsOn())
        return;
    const char* pattern = MemState.guardPattern;
    // The leading guard ends at the user address and the trailing guard starts size bytes after
    // it. Each damaged guard gets its own report with the size and the user address.
    unsigned char* user = UserAddressOf(header);
    struct Guard {
        unsigned char* bytes;
        const char* format;
    };
    const Guard guards[] = {
        {user - kMemGuardSize, "Crpt strt pkt sz/ad %lu/%lX"},
        {user + header->size, "Crpt end pkt sz/ad %lu/%lX"},
    };
    for (const Guard& g : guards) {
        if (std::memcmp(g.bytes, pattern, kMemGuardSize) == 0)
            continue;
        char buffer[kGuardMessageSize];
        std::snprintf(buffer, sizeof buffer, g.format, static_cast<unsigned long>(header->size),
                      AddressNumber(user));
        LogError(buffer);
        LogFrom(buffer, sizeof buffer, header);
        // Repaired, so that the same damage is reported only once.
        std::memcpy(g.bytes, pattern, kMemGuardSize);
        MemBreak();
    }
}

void MemVfyAll()
{
    if (MemState.initialised && Tracked())
        VerifyList();
}

void MemShutdown()
{
    // Nothing is freed or reset here; the blocks stay listed for MemStats or MemDump afterwards.
    if (!MemState.initialised || !Tracked())
        return;
    VerifyList();
    // Without kMemFlagLeakReport only the verification runs.
    if ((MemState.flags & kMemFlagLeakReport) == 0)
        return;
    MemPacket* sentinel = &MemState.sentinel;
    bool first = true;
    for (MemPacket* p = sentinel->next; p != sentinel; p = p->next) {
        if (first) {
            std::fprintf(stderr, "Unfreed memory found...\n");
            first = false;
        }
        std::fprintf(stderr, "Memory block size %lu at %lX\n", static_cast<unsigned long>(p->size),
                     AddressNumber(UserAddressOf(p)));
        std::fprintf(stderr, "  from MemAlloc in %.*s at line %d\n", kFileChars, p->file,
                     static_cast<int>(p->line));
    }
}

void MemBaseName(int bufferSize, char* dest, const char* path)
{
    if (bufferSize <= 0)
        return;
    const int length = static_cast<int>(std::strlen(path));
    int start = 0;
    int lastDot = -1;
    // Only a backslash or a colon ends a folder, and only the last full stop counts.
    // ..\zarn\optperf gives start 8 and a last dot at 1, which is before start, so end is 14 and
    // the 7 characters optperf are copied; C:\src\a.b.cpp gives a.b.
    for (int i = 0; i < length; ++i) {
        if (path[i] == '\\' || path[i] == ':')
            start = i + 1;
        else if (path[i] == '.')
            lastDot = i;
    }
    // A full stop in a folder name lies before start and does not count.
    int end = length - 1;
    if (lastDot >= 0 && lastDot >= start)
        end = lastDot - 1;
    int count = end - start + 1;
    // A path ending in a separator, or a name that is only an extension such as .cpp, gives count
    // 0 and an empty string. With bufferSize 20, at most 19 characters are kept.
    if (count < 0)
        count = 0;
    if (count >= bufferSize)
        count = bufferSize - 1;
    std::memcpy(dest, path + start, static_cast<std::size_t>(count));
    dest[count] = '\0';
}

void MemCheck(void* pointer, const char* what)
{
    if (pointer != nullptr)
        return;
    char buffer[kStatsMessageSize];
    std::snprintf(buffer, sizeof buffer, "No memory for %s - exiting", what);
    LogError(buffer);
    FatalExit(1);
}

void MemStats()
{
    const MemManagerState& s = MemState;
    char buffer[kStatsMessageSize];
    // The counters are logged only with kMemFlagStats. The block list below is logged whenever
    // MemInit has run, and it is empty in untracked mode.
    if (s.flags & kMemFlagStats) {
        const struct {
            const char* format;
            std::uint32_t value;
        } lines[] = {
            {"  Total # of allocations  : %8lu", s.totalAllocs},
            {"  Max simultaneous allocs : %8lu", s.maxAllocs},
            {"  Total allocated bytes   : %8lu", s.totalBytes},
            {"  Max simultaneous bytes  : %8lu", s.maxBytes},
            {"  Largest allocation      : %8lu", s.largestAlloc},
            {"  Current allocated bytes : %8lu", s.currentBytes},
            {"  Current allocs          : %8lu", s.currentAllocs},
        };
        for (const auto& l : lines) {
            std::snprintf(buffer, sizeof buffer, l.format, static_cast<unsigned long>(l.value));
            LogError(buffer);
        }
    }
    // Before the first MemInit there is no list to walk.
    if (!s.initialised)
        return;
    const MemPacket* sentinel = &s.sentinel;
    for (const MemPacket* p = sentinel->next; p != sentinel; p = p->next) {
        std::snprintf(buffer, sizeof buffer, "%8d from %.*s line %d : %s", static_cast<int>(p->size),
                      kFileChars, p->file, static_cast<int>(p->line), KindName(p->magic));
        LogError(buffer);
    }
}

int MemDumpCompare(const MemDumpRecord* a, const MemDumpRecord* b)
{
    // Compared, not subtracted: the difference of two addresses need not fit
    // an int.
    if (a->address < b->address)
        return -1;
    if (a->address > b->address)
        return 1;
    return 0;
}

void MemDump(const char* fileName)
{
    if (!MemState.initialised || !Tracked())
        return;
    MemPacket* sentinel = &MemState.sentinel;
    std::size_t count = 0;
    for (MemPacket* p = sentinel->next; p != sentinel; p = p->next)
        ++count;
    if (count == 0)
        return;

    // The records come from malloc directly, so the dump adds no block to the list it reports. An
    // empty list, a refused malloc or a file that will not open writes nothing.
    auto* records = static_cast<MemDumpRecord*>(std::malloc(count * sizeof(MemDumpRecord)));
    if (records == nullptr)
        return;
    std::size_t i = 0;
    for (MemPacket* p = sentinel->next; p != sentinel; p = p->next, ++i)
        records[i] = {p->size, p->file, p->line, reinterpret_cast<std::uintptr_t>(UserAddressOf(p)), p->magic};
    // The records are sorted by user address, lowest first, not in list order.
    std::qsort(records, count, sizeof(MemDumpRecord), [](const void* a, const void* b) {
        return MemDumpCompare(static_cast<const MemDumpRecord*>(a), static_cast<const MemDumpRecord*>(b));
    });

    std::FILE* f = LogFileOpen(fileName, LogFileMode::Replace);
    if (f == nullptr) {
        std::free(records);
        return;
    }
    for (i = 0; i < count; ++i) {
        const MemDumpRecord& r = records[i];
        std::fprintf(f, "%8.8lX : %7d : %.*s:%d : %s\n", static_cast<unsigned long>(r.address),
                     static_cast<int>(r.size), kFileChars, r.file, static_cast<int>(r.line),
                     KindName(r.magic));
    }
    LogFileClose(f, fileName);
    std::free(records);
}

void MemMessage(int /*unused*/, const char* message)
{
    LogError(message);
}

// noinline keeps this a real call and the empty volatile asm keeps its body from being dropped, so
// a breakpoint here is hit after every damage report.
[[gnu::noinline]] void MemBreak()
{
    // Deliberately empty.
    asm volatile("");
}
