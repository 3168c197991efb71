// Writes one fuzz target's seed corpus into a folder, one file per input.
//
//   fuzz_seedgen wave <package wave file>... <folder>
//   fuzz_seedgen bmp | sprite | triangle | clip <folder>
#include "seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole file in binary. The result is false when the file could not be opened, because
// that failbit is still set afterwards. An empty file comes back as true with no bytes, and main
// rejects it separately.
bool ReadFile(const std::string& path, seeds::Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

// Returns 2 so that a usage mistake gives a different exit status from a read or write failure,
// which give 1.
int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s wave <package wave file>... <folder>\n       %s bmp|sprite|triangle|clip <folder>\n",
                 program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every kind needs at least the kind word and the folder, so two arguments after the program
    // name.
    if (argc < 3)
        return Usage(argv[0]);
    const std::string kind = argv[1];
    const std::filesystem::path folder = argv[argc - 1];
    // Only the arguments between the kind and the folder are inputs, so `bmp out` gives an empty
    // list.
    std::vector<std::string> inputs(argv + 2, argv + argc - 1);

    std::vector<seeds::Seed> corpus;
    if (kind == "wave") {
        std::vector<seeds::Bytes> waves;
        for (const std::string& path : inputs) {
            seeds::Bytes bytes;
            if (!ReadFile(path, bytes) || bytes.empty()) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            waves.push_back(std::move(bytes));
        }
        if (waves.empty())
            return Usage(argv[0]);
        corpus = seeds::WaveSeeds(waves);
    } else if (!inputs.empty()) {
        return Usage(argv[0]);
    } else if (kind == "bmp") {
        corpus = seeds::BitmapSeeds();
    } else if (kind == "sprite") {
        corpus = seeds::SpriteSeeds();
    } else if (kind == "triangle") {
        corpus = seeds::TriangleSeeds();
    } else if (kind == "clip") {
        corpus = seeds::ClipSeeds();
    } else {
        return Usage(argv[0]);
    }

    std::error_code error;
    // The error_code form does not throw when the folder already exists. A real failure here shows
    // up as the first write error below.
    std::filesystem::create_directories(folder, error);
    int number = 0;
    for (const seeds::Seed& seed : corpus) {
        char prefix[8];
        // Numbers the files in corpus order, so the fifth seed named x.bmp is written as 05-x.bmp.
        // Equal names from different seeds therefore never overwrite each other.
        std::snprintf(prefix, sizeof prefix, "%02d-", ++number);
        const std::filesystem::path path = folder / (prefix + seed.name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.input.data()), static_cast<std::streamsize>(seed.input.size()));
        // One check covers both a file that could not be opened and a write that failed.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
