#include "cpp_emit.h"

#include <fstream>
#include <sstream>

namespace art {
namespace {

void Bytes(std::ostringstream& out, const char* declaration, const std::vector<std::uint8_t>& bytes)
{
    out << declaration << " = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0)
            out << "\n   ";
        out << ' ' << static_cast<unsigned>(bytes[i]) << ',';
    }
    out << "\n};\n";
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
    out << "} // namespace\n\n";
    Bytes(out, "const unsigned char kMainBackgroundBmp[]", a.backgroundBmp);
    out << "const std::size_t kMainBackgroundBmpSize = sizeof(kMainBackgroundBmp);\n\n";
    Bytes(out, "const unsigned char kAppIconBmp[]", a.iconBmp);
    out << "const std::size_t kAppIconBmpSize = sizeof(kAppIconBmp);\n\n";
    out << "const RgbaImage kAppIcon = {" << a.iconWidth << ", " << a.iconHeight << ", kAppIconRgba};\n";
    out << "const CursorImage kHandCursor = {" << a.cursorWidth << ", " << a.cursorHeight << ", " << a.cursorHotX << ", "
        << a.cursorHotY << ", kHandCursorRgba};\n\n"
           "} // namespace assets\n";

    std::ofstream file(path, std::ios::binary);
    file << out.str();
    return static_cast<bool>(file.flush());
}

} // namespace art
