// The launcher's built-in pictures: the main window's background, the
// pictures of the buttons that start the outside programs, the icon that
// every window carries on its title bar and the pointing-hand cursor of its
// controls. The data is drawn at build time by tools/launcher_art.
#pragma once

#include <cstddef>
#include <cstdint>

namespace assets {

// The picture behind the main window's buttons: a complete Windows .bmp file
// image, 640 x 480, 8 bits per pixel through a 256-colour palette,
// BITMAPINFOHEADER, uncompressed. It is drawn unscaled at the top-left of
// Main.Picture1 and cut off at the box's edges.
extern const unsigned char kMainBackgroundBmp[];
extern const std::size_t kMainBackgroundBmpSize;

// The pictures of the graphical buttons of Demo4 and Demo5, complete .bmp
// file images (BITMAPINFOHEADER, uncompressed). Each is larger than the space
// its button gives it and is shown centred and cut.
//
// Demo4.cmdPlay: 642 x 482, 8 bits per pixel through a 256-colour palette.
// Its caption lands on a white plate low in the middle of the picture.
extern const unsigned char kDemo4PlayBmp[];
extern const std::size_t kDemo4PlayBmpSize;
// Demo5.cmdPlay1 (the first game demo): 314 x 196, 24 bits per pixel.
extern const unsigned char kDemo5Play1Bmp[];
extern const std::size_t kDemo5Play1BmpSize;
// Demo5.cmdPlay2 (the second game demo): 302 x 202, 24 bits per pixel.
extern const unsigned char kDemo5Play2Bmp[];
extern const std::size_t kDemo5Play2BmpSize;

// A picture as straight (not premultiplied) 8-bit red, green, blue, alpha,
// width * height * 4 bytes, top row first.
struct RgbaImage {
    int width;
    int height;
    const std::uint8_t* rgba;
};

// A mouse pointer: a picture and the pixel that points.
struct CursorImage {
    int width;
    int height;
    int hotX;
    int hotY;
    const std::uint8_t* rgba; // as RgbaImage
};

// The window icon, 32 x 32 with soft (partly transparent) edges.
extern const RgbaImage kAppIcon;

// The same drawing at each size the package installs in the icon theme
// (16 to 256 pixels), smallest first: the windows carry them all, so that a
// task bar or switcher takes the size it shows, not a scaled 32 x 32.
extern const RgbaImage kAppIconSizes[];
extern const std::size_t kAppIconSizeCount;

// The same icon as a 32 x 32 24-bit .bmp file image, laid on the grey of a
// window's face for places that cannot take transparency.
extern const unsigned char kAppIconBmp[];
extern const std::size_t kAppIconBmpSize;

// The hand cursor: 32 x 32, black outline, white fill, fully transparent
// elsewhere (alpha 0 or 255 only), hot spot (5, 0) at the index finger's tip.
extern const CursorImage kHandCursor;

} // namespace assets
