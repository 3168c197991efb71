// korrindemo: the launcher. The program is its main window: the real window
// toolkit and sound backend go in, the program's icon and hand cursor are
// handed to the forms layer, and Main runs as the start-up form until the
// last window closes or a window ends the program. Its command line takes
// only --help and --version, which answer without opening a window.
#include "assets/assets.h"
#include "ds/backend.h"
#include "ds/openal/backend.h"
#include "main_form.h"
#include "vb/fltk/fltk_toolkit.h"
#include "vb/vb.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The data folders every package holds, as the windows name them: the grid's
// pictures and clips, the charts, and the 3D demonstration's waves with the
// benchmark. "demo4" and "demo5" may be left out of a package (their buttons
// then stay hidden), and "directx" and "setup" hold only outside programs.
constexpr std::string_view kShippedDataFolders[] = {"Demo1", "Demo2", "demo3"};

constexpr const char* kUsage =
    "Usage: korrindemo [--help | --version]\n"
    "\n"
    "The launcher of the Vireo demonstration package: opens its main window on\n"
    "the X display that DISPLAY names, and from there the five demonstrations.\n"
    "\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n";

// The version of the project the program was built from.
constexpr const char* kVersion = KORRIN_VERSION;

enum class Exit { Run = -1, Done = 0, Usage = 2 };

// Answers --help and --version on standard output; any other argument is a
// usage error, said on standard error with the usage. Run means that the
// program starts.
Exit ReadCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(kUsage, stdout);
            return Exit::Done;
        }
        if (argument == "--version") {
            std::printf("korrindemo %s\n", kVersion);
            return Exit::Done;
        }
        const char* what = argument.starts_with('-') ? "unknown option" : "unexpected argument";
        std::fprintf(stderr, "korrindemo: %s %s\n%s", what, argv[i], kUsage);
        return Exit::Usage;
    }
    return Exit::Run;
}

vb::Picture RgbaPicture(int width, int height, const std::uint8_t* rgba)
{
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    return vb::Picture::FromRgba(width, height, std::vector<uint8_t>(rgba, rgba + size));
}

}  // namespace

int main(int argc, char** argv)
{
    if (const Exit exit = ReadCommandLine(argc, argv); exit != Exit::Run)
        return static_cast<int>(exit);
    vb::ReportMissingPackageFolders(kShippedDataFolders);
    if (const std::string problem = vb::OpenDisplay(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    vb::FltkToolkit toolkit;
    ds::InstallBackend(ds::openal::MakeBackend());
    vb::SetApplicationIcon(RgbaPicture(assets::kAppIcon.width, assets::kAppIcon.height, assets::kAppIcon.rgba));
    std::vector<vb::Picture> iconSizes;
    for (std::size_t i = 0; i < assets::kAppIconSizeCount; ++i) {
        const assets::RgbaImage& icon = assets::kAppIconSizes[i];
        iconSizes.push_back(RgbaPicture(icon.width, icon.height, icon.rgba));
    }
    vb::SetApplicationIconSizes(std::move(iconSizes));
    const assets::CursorImage& hand = assets::kHandCursor;
    vb::SetHandCursor(vb::CursorImage{RgbaPicture(hand.width, hand.height, hand.rgba), hand.hotX, hand.hotY});
    return vb::Run<Main>();
}
