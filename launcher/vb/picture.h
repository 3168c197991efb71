// Pictures: plain RGBA pixels that the toolkits draw, LoadPicture, and the
// program's icon and hand cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vb {

// A picture, or the empty picture. Copies share the pixels, which never
// change; two pictures are equal when they share them.
class Picture {
public:
    Picture() = default;

    // width x height pixels of 4 bytes (red, green, blue, alpha), rows from
    // the top. Raises vb::Error 5 when the sizes do not fit the pixels.
    static Picture FromRgba(int width, int height, std::vector<uint8_t> rgba);

    bool IsEmpty() const { return data_ == nullptr; }
    int Width() const;
    int Height() const;
    // Width() * Height() * 4 bytes; nullptr for the empty picture.
    const uint8_t* Rgba() const;
    // One pixel as 0xRRGGBBAA; 0 outside the picture.
    uint32_t PixelAt(int x, int y) const;

    friend bool operator==(const Picture& a, const Picture& b) { return a.data_ == b.data_; }

private:
    struct Data {
        int width;
        int height;
        std::vector<uint8_t> rgba;
    };
    std::shared_ptr<const Data> data_;
};

// The empty picture.
Picture LoadPicture();
// A Windows bitmap file (.bmp), through the layer's own checked reader. A
// missing file raises 53 (76 when its folder is missing), a folder or an
// unreadable file 75, and anything that is not a well-formed bitmap 481.
Picture LoadPicture(std::string_view path);
// A bitmap file already in memory; 481 when it is not well formed.
Picture LoadPictureFromMemory(std::span<const uint8_t> bmpFile);

// A mouse pointer: its image (with alpha) and its hot spot.
struct CursorImage {
    Picture Image;
    int HotX = 0;
    int HotY = 0;
};

// The program hands its icon and hand cursor to the layer at start-up. Until
// it does, the layer uses pictures of its own drawn in code. A cursor must be
// non-empty with its hot spot inside; otherwise vb::Error 5.
void SetApplicationIcon(const Picture& icon);
void SetHandCursor(const CursorImage& cursor);
const Picture& ApplicationIcon();
// The program's icon at every size it comes in, for the desktop to choose
// from; until the program gives them (none may be empty, else vb::Error 5),
// ApplicationIcon alone.
void SetApplicationIconSizes(std::vector<Picture> icons);
std::vector<Picture> ApplicationIconSizes();
const CursorImage& HandCursor();

// The layer's own 32 x 32 icon and pointing hand (hot spot (5, 0)).
Picture BuiltInIcon();
CursorImage BuiltInHandCursor();

}  // namespace vb
