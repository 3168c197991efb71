// Writes a damaged copy of a clip for the end-to-end tests and benchmarks of
// the clip control: the clip's sizes, counts or index rewritten as one kind
// of damage says (tools/common/avi_edit.h lists them), and the file then
// padded with zeros to the given size (sparse: the padding takes no disk).
//
//   e2e_launcher_clipdamage <clip> <kind> <out> <padded size in MiB>
#include "avi_edit.h"
#include "bmp_write.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <clip> <kind> <out> <padded size in MiB>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> clip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::uint64_t padded = std::strtoull(argv[4], nullptr, 10) << 20;
    try {
        const std::vector<std::uint8_t> damaged = korrin::DamageAvi(clip, argv[2], padded);
        if (!korrin::WriteBytes(argv[3], damaged))
            throw std::runtime_error(std::string("cannot write ") + argv[3]);
        if (padded > damaged.size())
            std::filesystem::resize_file(argv[3], padded);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
