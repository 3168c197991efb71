// Lookup in the named-resource pack that carries the test's palette, fonts,
// logo and page texts.
//
// Layout, all numbers little-endian: a uint32 count, then count entries of
// 12 bytes (an 8-byte name padded with NUL bytes, a uint32 offset from the
// start of the pack), then the data. The pack knows no sizes or kinds; every
// reader knows the shape of what it asks for.
#pragma once

// Makes base the pack that ResPackFind searches (null: none).
void ResPackInstall(unsigned char* base);

// The data of the first entry whose 8 name bytes equal the name's first 8
// characters padded with NUL bytes. A missing name is fatal (999). Without an
// installed pack: a message on standard output and null.
unsigned char* ResPackFind(const char* name);
