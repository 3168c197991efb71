// Tracked memory manager: every dynamic block of the test goes through here.
//
// In tracked mode each block carries a MemPacket header, sits in one circular
// list of live blocks and may be wrapped in two 16-byte guard bands; damage is
// logged when a block is freed and at shut-down, and unfreed blocks are listed
// on standard error. In untracked mode (flags 0) requests go straight to the
// C heap.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kMemMagicBlock = 0x12345678;    // "Mem"
inline constexpr std::uint32_t kMemMagicLevel = 0x12345679;    // "Level"
inline constexpr std::uint32_t kMemMagicFreed = 0x33abcdef;
inline constexpr std::uint32_t kMemMagicSentinel = 0x71625344;

// MemInit flag bits; 0 is untracked mode, anything else tracked mode.
inline constexpr std::uint32_t kMemFlagGuards = 1u << 0;
inline constexpr std::uint32_t kMemFlagStats = 1u << 1;
inline constexpr std::uint32_t kMemFlagLeakReport = 1u << 2;

inline constexpr int kMemGuardSize = 16;
inline constexpr int kMemFileSize = 20;

// The header in front of every tracked block. The fields keep their order and
// sit back to back apart from the padding that the 8-byte pointers bring:
// 48 bytes on a 64-bit build. Being a multiple of 16, and the guard being 16
// bytes, the user address keeps the 16-byte alignment of malloc.
struct MemPacket {
    std::uint32_t magic;
    std::uint32_t size;        // the caller's byte count
    MemPacket* next;           // next younger block, or the sentinel
    MemPacket* prev;           // next older block, or the sentinel
    char file[kMemFileSize];   // base name of the caller's source, NUL-terminated
    std::uint32_t line;        // the caller's line, low 16 bits only
};

struct MemManagerState {
    int initialised;
    std::uint32_t flags;
    const char* guardPattern;  // 16 bytes, no terminator belongs to a guard
    MemPacket sentinel;        // next = oldest block, prev = newest
    std::uint32_t largestAlloc;
    std::uint32_t totalBytes;
    std::uint32_t currentAllocs;
    std::uint32_t currentBytes;
    std::uint32_t maxBytes;
    std::uint32_t totalAllocs;
    std::uint32_t maxAllocs;
};

extern MemManagerState MemState;

// One live block as MemDump lists it. The address holds a full pointer.
struct MemDumpRecord {
    std::uint32_t size;
    const char* file;          // points into the live header
    std::uint32_t line;
    std::uintptr_t address;    // the user address
    std::uint32_t magic;
};

void MemInit(std::uint32_t flags);

// Never returns null: a failed request is logged and ends the program (999).
void* MemAlloc(std::uint32_t size, const char* tag, const char* sourcePath, int line);
void* MemAllocLevel(std::uint32_t size, const char* tag, const char* sourcePath, int line);
void MemFree(void* userAddress, const char* sourcePath, int line);
void MemFreeWrap(void* userAddress, const char* sourcePath, int line);

// Null for a request of 0 bytes or when the heap refuses.
void* MemAllocRaw(std::uint32_t size, const char* sourcePath, int line);
void* MemAllocLevelRaw(std::uint32_t size, const char* sourcePath, int line);

// 1 when the header is sound (or the manager is untracked), 0 for a bad
// magic. Damaged guards are reported and repaired but still give 1.
int MemVfy(MemPacket* header);
void MemVfyGuards(MemPacket* header);
void MemVfyAll();

// Verifies every live block and lists the unfreed ones on standard error.
void MemShutdown();

// Writes the base name of path (no folders, no extension) into dest, cut to
// bufferSize - 1 characters.
void MemBaseName(int bufferSize, char* dest, const char* path);

// Ends the program with exit code 1 when pointer is null.
void MemCheck(void* pointer, const char* what);
void MemStats();
// Writes the report of live blocks to fileName in the error log's folder
// (platform/logfile.h), only ever as a regular file.
void MemDump(const char* fileName);
int MemDumpCompare(const MemDumpRecord* a, const MemDumpRecord* b);
void MemMessage(int unused, const char* message);

// Called after every damage report: the place for a debugger breakpoint.
void MemBreak();
