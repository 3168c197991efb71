// respack_gen: builds the performance test's resource pack at build time and
// writes it as a C++ source (and, on request, as the raw pack).
//
//   respack_gen --font <bold sans .ttf> --source <out.cpp> [--binary <out.bin>]

#include "font8x8_glyphs.h"
#include "font_render.h"
#include "logo.h"
#include "pack_fonts.h"
#include "pack_texts.h"
#include "pack_writer.h"
#include "palette_design.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

using packgen::PackEntry;

// Copies any byte range that has begin and end, such as a fixed-size array, into a vector for a
// pack entry.
template <class Bytes>
std::vector<std::uint8_t> ToVector(const Bytes& bytes)
{
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The push order is the pack's directory order. Keeping the texts last matches the layout rule
// that the pack ends with the NUL of the last text. Exceptions from font rendering or encoding
// pass up to main.
std::vector<PackEntry> PackEntries(const std::string& fontPath)
{
    packgen::FontRenderer renderer(fontPath);
    const packgen::Palette palette = packgen::BuildSystemPalette();

    std::vector<PackEntry> entries;
    entries.push_back({"SYS_PAL", ToVector(packgen::PaletteBytes(palette))});
    entries.push_back({"F8", ToVector(packgen::BuildFont8x8())});
    entries.push_back({"FONTBIG", packgen::EncodePropFont(packgen::BuildFontBig(renderer))});
    entries.push_back({"FONTSML", packgen::EncodePropFont(packgen::BuildFontSmall(renderer))});
    entries.push_back({"LOGO", packgen::BuildLogo(renderer, palette)});
    for (const packgen::PackText& text : packgen::PackTexts()) {
        const std::string s(text.text);
        std::vector<std::uint8_t> bytes(s.begin(), s.end());
        // Each text is stored with a terminating NUL, so its entry is its length plus one byte.
        bytes.push_back(0);
        entries.push_back({text.name, std::move(bytes)});
    }
    return entries;
}

// Writes through a temporary file so that an interrupted build never leaves a
// half-written output that looks up to date.
bool WriteFile(const std::string& path, const void* data, std::size_t size)
{
    const std::string temporary = path + ".tmp";
    {
        // The inner scope closes the stream before the rename, so the written bytes are flushed to
        // the temporary file first.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), std::streamsize(size));
        if (!out.good())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: respack_gen --font <file.ttf> --source <out.cpp> [--binary <out.bin>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string fontPath, sourcePath, binaryPath;
    // Options come in name and value pairs. A name with no value after it, or an unknown name,
    // prints the usage text and exits with 2. A repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (option == "--font")
            fontPath = value;
        else if (option == "--source")
            sourcePath = value;
        else if (option == "--binary")
            binaryPath = value;
        else
            return Usage();
    }
    if (fontPath.empty() || sourcePath.empty())
        return Usage();

    // Any std::exception thrown while building, encoding or formatting the pack is reported and
    // ends with exit code 1.
    try {
        const std::vector<std::uint8_t> pack = packgen::BuildResPack(PackEntries(fontPath));
        const std::string source = packgen::ResPackSource(pack);
        if (!WriteFile(sourcePath, source.data(), source.size())) {
            std::fprintf(stderr, "respack_gen: cannot write %s\n", sourcePath.c_str());
            return 1;
        }
        // The source is written before the binary, so when the binary write fails, 1 is returned
        // with the source already replaced.
        if (!binaryPath.empty() && !WriteFile(binaryPath, pack.data(), pack.size())) {
            std::fprintf(stderr, "respack_gen: cannot write %s\n", binaryPath.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "respack_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
