// korrindemo: the launcher. The program is its main window: the real window
// toolkit and sound backend go in, the program's icon and hand cursor are
// handed to the forms layer, and Main runs as the start-up form until the
// last window closes or a window ends the program.
#include "assets/assets.h"
#include "ds/backend.h"
#include "ds/openal/backend.h"
#include "main_form.h"
#include "vb/fltk/fltk_toolkit.h"
#include "vb/vb.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace {

// The data folders every package holds, as the windows name them: the grid's
// pictures and clips, the charts, and the 3D demonstration's waves with the
// benchmark. "demo4" and "demo5" may be left out of a package (their buttons
// then stay hidden), and "directx" and "setup" hold only outside programs.
constexpr std::string_view kShippedDataFolders[] = {"Demo1", "Demo2", "demo3"};

vb::Picture RgbaPicture(int width, int height, const std::uint8_t* rgba)
{
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    return vb::Picture::FromRgba(width, height, std::vector<uint8_t>(rgba, rgba + size));
}

}  // namespace

int main()
{
    vb::ReportMissingPackageFolders(kShippedDataFolders);
    vb::FltkToolkit toolkit;
    ds::InstallBackend(ds::openal::MakeBackend());
    vb::SetApplicationIcon(RgbaPicture(assets::kAppIcon.width, assets::kAppIcon.height, assets::kAppIcon.rgba));
    const assets::CursorImage& hand = assets::kHandCursor;
    vb::SetHandCursor(vb::CursorImage{RgbaPicture(hand.width, hand.height, hand.rgba), hand.hotX, hand.hotY});
    return vb::Run<Main>();
}
