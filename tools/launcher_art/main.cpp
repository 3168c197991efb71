// Draws the launcher's pictures (the main window's background, the icon, the
// hand cursor and the pictures of the Demo4 and Demo5 buttons) and writes them as C++ data for the
// launcher_assets library, with PNG previews for people to look at, and the
// icon as PNG files at the icon theme's sizes (<n>x<n>.png) for the desktop.
//
//   launcher_art --cpp <out.cpp> --bold <ttf> --bold-italic <ttf> --regular <ttf> [--preview <dir>]
//                [--icons <dir> --icon-sizes <n>,<n>,...]
#include "background.h"
#include "bmp_write.h"
#include "button_pictures.h"
#include "cpp_emit.h"
#include "hand_cursor.h"
#include "icon.h"
#include "preview.h"
#include "quantise.h"
#include "text.h"

#include "png_write.h"
#include "tool_main.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Where the main window's controls lie over the picture.
const std::vector<art::Rect> kMainControls = {
    {191, 16, 185, 25},  // cmdInstall
    {78, 56, 410, 50},   // cmdDemo1
    {78, 120, 410, 50},  // cmdDemo2, with demo4
    {78, 136, 410, 50},  // cmdDemo2, without
    {78, 184, 410, 50},  // cmdDemo3, with demo4
    {78, 216, 410, 50},  // cmdDemo3, without
    {78, 248, 410, 50},  // cmdDemo4
    {78, 312, 410, 50},  // cmdDemo5
    {496, 360, 57, 57},  // cmdExit
    {0, 408, 97, 17},    // version label
    {207, 376, 153, 17}, // maker label
    {207, 392, 153, 17}, // "Internal Use Only"
    {0, 0, 566, 425},    // what the window shows of the picture
};

// A window face grey for the icon's .bmp, which has no transparency.
constexpr std::uint8_t kFaceGrey = 192;

std::vector<std::uint8_t> OnGrey(const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const double a = rgba[i + 3] / 255.0;
        for (int k = 0; k < 3; ++k)
            rgb.push_back(static_cast<std::uint8_t>(rgba[i + static_cast<std::size_t>(k)] * a + kFaceGrey * (1 - a) + 0.5));
    }
    return rgb;
}

// The sizes as given: whole numbers from 1 to 1024 separated by commas.
std::vector<int> IconSizes(const std::string& list)
{
    std::vector<int> sizes;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        std::size_t used = 0;
        const int size = item.empty() ? 0 : std::stoi(item, &used);
        if (used != item.size() || size < 1 || size > 1024)
            throw std::invalid_argument("bad icon size \"" + item + "\" in --icon-sizes " + list);
        sizes.push_back(size);
        start = comma + 1;
    }
    return sizes;
}

bool WriteThemeIcons(const std::string& dir, const art::EmittedAssets& assets)
{
    bool ok = true;
    for (const auto& [size, rgba] : assets.iconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size) + ".png";
        ok = korrin::WritePngRgba(dir + "/" + name, size, size, rgba.data()) && ok;
    }
    return ok;
}

int Run(const korrin::ToolArgs& args)
{
    const art::Font bold(args.at("--bold"));
    const art::Font boldItalic(args.at("--bold-italic"));
    const art::Font regular(args.at("--regular"));

    const art::Canvas background = art::DrawMainBackground({bold, boldItalic, regular});
    const art::PalettedPicture paletted = art::Quantise(background, 0.8);
    const art::Canvas icon = art::DrawAppIcon();
    const art::CursorPicture cursor = art::DrawHandCursor();
    const art::FontSet fonts{bold, boldItalic, regular};
    const art::PalettedPicture demo4Play = art::Quantise(art::DrawDemo4Play(fonts), 0.8);
    const art::Canvas demo5Play1 = art::DrawDemo5Play1(fonts);
    const art::Canvas demo5Play2 = art::DrawDemo5Play2(fonts);

    art::EmittedAssets out;
    out.backgroundBmp = korrin::EncodeBmp8(paletted.width, paletted.height, paletted.width, paletted.indices.data(),
                                           paletted.palette.data(), 256);
    out.iconWidth = icon.Width();
    out.iconHeight = icon.Height();
    out.iconRgba = icon.ToRgba8();
    out.iconBmp = korrin::EncodeBmp24(icon.Width(), icon.Height(), OnGrey(out.iconRgba).data());
    // The windows carry the icon at the sizes the desktop's theme gets it,
    // the same pictures; without a list, at the windows' own size only.
    const auto icons = args.find("--icons");
    const auto iconSizes = args.find("--icon-sizes");
    if (icons != args.end() && iconSizes == args.end())
        throw std::invalid_argument("--icons needs --icon-sizes");
    std::vector<int> sizes = iconSizes != args.end() ? IconSizes(iconSizes->second) : std::vector<int>{icon.Width()};
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    for (int size : sizes)
        out.iconSizes.emplace_back(size, art::DrawAppIcon(size).ToRgba8());
    out.cursorWidth = cursor.width;
    out.cursorHeight = cursor.height;
    out.cursorHotX = cursor.hotX;
    out.cursorHotY = cursor.hotY;
    out.cursorRgba = cursor.rgba;
    out.demo4PlayBmp = korrin::EncodeBmp8(demo4Play.width, demo4Play.height, demo4Play.width, demo4Play.indices.data(),
                                          demo4Play.palette.data(), 256);
    out.demo5Play1Bmp = korrin::EncodeBmp24(demo5Play1.Width(), demo5Play1.Height(), demo5Play1.ToRgb8().data());
    out.demo5Play2Bmp = korrin::EncodeBmp24(demo5Play2.Width(), demo5Play2.Height(), demo5Play2.ToRgb8().data());
    if (!art::WriteAssetsCpp(args.at("--cpp"), out)) {
        std::fprintf(stderr, "launcher_art: cannot write %s\n", args.at("--cpp").c_str());
        return 1;
    }

    if (icons != args.end() && !WriteThemeIcons(icons->second, out)) {
        std::fprintf(stderr, "launcher_art: cannot write the icons in %s\n", icons->second.c_str());
        return 1;
    }

    const auto preview = args.find("--preview");
    if (preview != args.end()) {
        const std::string dir = preview->second;
        const std::vector<std::uint8_t> rgb = art::ToRgb(paletted);
        bool ok = korrin::WritePngRgb(dir + "/background.png", paletted.width, paletted.height, rgb.data());
        ok = art::WriteWithRectsPng(dir + "/background_layout.png", paletted.width, paletted.height, rgb, kMainControls) && ok;
        ok = korrin::WritePngRgb(dir + "/background_truecolour.png", background.Width(), background.Height(), background.ToRgb8().data()) && ok;
        art::Canvas shown(paletted.width, paletted.height);
        shown.Fill([&](double x, double y) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(paletted.width) + static_cast<std::size_t>(x)) * 3];
            return art::Rgb{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
        });
        ok = art::WriteMainWindowMockupPng(dir + "/main_window.png", shown, bold, false) && ok;
        ok = art::WriteMainWindowMockupPng(dir + "/main_window_demo4_demo5.png", shown, bold, true) && ok;
        ok = art::WriteEnlargedPng(dir + "/icon_x8.png", icon.Width(), icon.Height(), out.iconRgba, 8) && ok;
        ok = korrin::WriteBytes(dir + "/icon.bmp", out.iconBmp) && ok;
        ok = korrin::WriteBytes(dir + "/background.bmp", out.backgroundBmp) && ok;
        ok = art::WriteEnlargedPng(dir + "/cursor_x12.png", cursor.width, cursor.height, cursor.rgba, 12, cursor.hotX, cursor.hotY) && ok;
        // The three button pictures, and the buttons as the windows show them.
        const std::vector<std::uint8_t> demo4Rgb = art::ToRgb(demo4Play);
        ok = korrin::WritePngRgb(dir + "/demo4_play.png", demo4Play.width, demo4Play.height, demo4Rgb.data()) && ok;
        ok = art::WriteButtonMockupPng(dir + "/demo4_play_button.png", demo4Play.width, demo4Play.height, demo4Rgb,
                                       art::kDemo4ButtonWidth, art::kDemo4ButtonHeight, "<Click to Play Demo>", bold) && ok;
        ok = korrin::WritePngRgb(dir + "/demo5_play1.png", demo5Play1.Width(), demo5Play1.Height(), demo5Play1.ToRgb8().data()) && ok;
        ok = art::WriteButtonMockupPng(dir + "/demo5_play1_button.png", demo5Play1.Width(), demo5Play1.Height(), demo5Play1.ToRgb8(),
                                       art::kDemo5ButtonWidth, art::kDemo5ButtonHeight, "Click to Play", bold) && ok;
        ok = korrin::WritePngRgb(dir + "/demo5_play2.png", demo5Play2.Width(), demo5Play2.Height(), demo5Play2.ToRgb8().data()) && ok;
        ok = art::WriteButtonMockupPng(dir + "/demo5_play2_button.png", demo5Play2.Width(), demo5Play2.Height(), demo5Play2.ToRgb8(),
                                       art::kDemo5ButtonWidth, art::kDemo5ButtonHeight, "Click to Play", bold) && ok;
        if (!ok) {
            std::fprintf(stderr, "launcher_art: cannot write the previews in %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return korrin::ToolMain(argc, argv, "launcher_art", {"--cpp", "--bold", "--bold-italic", "--regular"},
                            "--cpp <out.cpp> --bold <ttf> --bold-italic <ttf> --regular <ttf> [--preview <dir>]"
                            " [--icons <dir> --icon-sizes <n>,<n>,...]",
                            Run);
}
