// Lookup in the named-resource pack that carries the test's palette, fonts,
// logo and page texts.
//
// Layout, all numbers little-endian: a uint32 count, then count entries of
// 12 bytes (an 8-byte name padded with NUL bytes, a uint32 offset from the
// start of the pack), then the data. The pack knows no sizes or kinds; every
// reader knows the shape of what it asks for. An entry's data runs from its
// offset to the next entry's, the last entry's to the end of the pack.
#pragma once

#include <cstddef>

// The version of the test, kept beside the pack rather than in it.
inline constexpr char kVersionText[] = "1.4";

// Makes the size bytes at base the pack that ResPackFind searches (null:
// none).
void ResPackInstall(unsigned char* base, std::size_t size);

// The data of the first entry whose 8 name bytes equal the name's first 8
// characters padded with NUL bytes. A missing name is fatal (999), and so is
// a damaged entry: one whose data does not lie, at least one byte of it,
// between the directory and the end of the pack, or a directory that runs
// past the pack's end. Without an installed pack: a message on standard
// output and null.
unsigned char* ResPackFind(const char* name);
