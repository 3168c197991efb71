// The seed corpora of the fuzz targets, made at build time from the package's
// own data and from the files the unit tests make: a few inputs per target
// that already reach its main paths, for the fuzzer to start from.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace seeds {

using Bytes = std::vector<std::uint8_t>;

// One input of a corpus and a short name for its file.
struct Seed {
    std::string name;
    Bytes input;
};

// launcher_wave_fuzz: a control byte (the caller's flags and the device's
// faults), then a wave file. The package's own wave files come in whole
// or cut, and changed in each way the loader tells apart.
std::vector<Seed> WaveSeeds(const std::vector<Bytes>& packageWaves);

// launcher_bmp_fuzz: bitmap files of every header, depth and compression the
// reader takes.
std::vector<Seed> BitmapSeeds();

// perftest_rle_fuzz: the four sprite forms, inside the frame and cut by
// each of its edges.
std::vector<Seed> SpriteSeeds();

// perftest_triangle_fuzz: triangles in each texture mode and routine set,
// perspective and affine, of every shape the set-up tells apart.
std::vector<Seed> TriangleSeeds();

// launcher_clip_fuzz: AVI clips from our own writer.
std::vector<Seed> ClipSeeds();

}  // namespace seeds
