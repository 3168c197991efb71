/*
 * Builds the text of a C++ source file in memory from the drawn pictures and writes it to disk in
 * one go. Each byte vector becomes a brace-initialised array of decimal numbers. The RGBA arrays
 * sit in an unnamed namespace, while the .bmp arrays, their sizes and the image tables that point
 * at the RGBA arrays are written after it. The icon arrays are named after their sizes, so the
 * table of sizes must walk iconSizes in the same order as the arrays were written.
 */
#include "cpp_emit.h"

#include <fstream>
#include <sstream>

namespace art {
namespace {

void Bytes(std::ostringstream& out, const char* declaration, const std::vector<std::uint8_t>& bytes)
{
    // declaration is the text before "=", such as "const unsigned char kName[]", so one helper
    // serves both element types.
    out << declaration << " = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A new line every 24 values keeps the generated lines short.
        if (i % 24 == 0)
            out << "\n   ";
        // The cast prints the byte as a number; streamed as a uint8_t it would come out as a
        // character.
        out << ' ' << static_cast<unsigned>(bytes[i]) << ',';
    }
    out << "\n};\n";
}

// A complete .bmp file image and its size.
void BmpFile(std::ostringstream& out, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    Bytes(out, ("const unsigned char " + name + "[]").c_str(), bytes);
    // Each element is one byte, so sizeof gives the file's byte count.
    out << "const std::size_t " << name << "Size = sizeof(" << name << ");\n\n";
}

} // namespace

bool WriteAssetsCpp(const std::string& path, const EmittedAssets& a)
{
    std::ostringstream out;
    out << "// Generated at build time by tools/launcher_art; edit the generator, not this file.\n"
           "#include \"assets/assets.h\"\n\n"
           "namespace assets {\n\n"
           "namespace {\n";
    Bytes(out, "const std::uint8_t kAppIconRgba[]", a.iconRgba);
    Bytes(out, "const std::uint8_t kHandCursorRgba[]", a.cursorRgba);
    for (const auto& [size, rgba] : a.iconSizes)
        Bytes(out, ("const std::uint8_t kAppIcon" + std::to_string(size) + "Rgba[]").c_str(), rgba);
    out << "} // namespace\n\n";
    BmpFile(out, "kMainBackgroundBmp", a.backgroundBmp);
    BmpFile(out, "kAppIconBmp", a.iconBmp);
    BmpFile(out, "kDemo4PlayBmp", a.demo4PlayBmp);
    BmpFile(out, "kDemo5Play1Bmp", a.demo5Play1Bmp);
    BmpFile(out, "kDemo5Play2Bmp", a.demo5Play2Bmp);
    out << "const RgbaImage kAppIcon = {" << a.iconWidth << ", " << a.iconHeight << ", kAppIconRgba};\n";
    out << "const RgbaImage kAppIconSizes[] = {";
    for (const auto& [size, rgba] : a.iconSizes)
        out << "\n    {" << size << ", " << size << ", kAppIcon" << size << "Rgba},";
    out << "\n};\nconst std::size_t kAppIconSizeCount = " << a.iconSizes.size() << ";\n";
    out << "const CursorImage kHandCursor = {" << a.cursorWidth << ", " << a.cursorHeight << ", " << a.cursorHotX << ", "
        << a.cursorHotY << ", kHandCursorRgba};\n\n"
           "} // namespace assets\n";

    // Binary mode writes the '\n' line ends unchanged.
    std::ofstream file(path, std::ios::binary);
    file << out.str();
    // flush returns the stream, whose state is false if opening or any write failed.
    return static_cast<bool>(file.flush());
}

} // namespace art
