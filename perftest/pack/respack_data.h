// The resource pack as the program sees it: one block of writable data built
// at build time by the pack generator (respack_gen) and linked in as
// kest_pack.
//
// Layout, all numbers little-endian: a uint32 entry count, then one 12-byte
// directory entry per resource (8-byte name padded with NULs, uint32 offset
// from the start of the pack), then the data of the entries back to back in
// directory order. The last byte is the NUL of the last text.
#pragma once

#include <cstddef>

// Writable: the palette entry is patched in place at start-up. The block
// starts on a 16-byte boundary.
extern unsigned char ResPackData[];
extern const std::size_t ResPackSize;
