/*
 * Holds picture data and the application-wide icon and hand cursor. A Picture shares one immutable
 * RGBA buffer (four bytes per pixel, row by row) through a shared pointer, so copies share the
 * pixels and an empty Picture has none. Pictures load from BMP files or memory through the bmp
 * decoder. Setters store the program's icon, icon sizes and hand cursor in function-local statics.
 * The getters fall back to built-in images drawn here when nothing was set.
 */
#include "vb/picture.h"

#include "vb/bmp.h"
#include "vb/error.h"
#include "vb/files.h"
#include "vb/toolkit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace vb {

namespace {

std::optional<Picture>& GivenIcon()
{
    static std::optional<Picture> icon;
    return icon;
}

std::vector<Picture>& GivenIconSizes()
{
    static std::vector<Picture> icons;
    return icons;
}

std::optional<CursorImage>& GivenHandCursor()
{
    static std::optional<CursorImage> cursor;
    return cursor;
}

// The pointing hand: '#' outline, 'o' fill, anything else clear. The tip of
// the index finger is at (5, 0).
constexpr std::string_view kHand[] = {
    "     ##",
    "    #oo#",
    "    #oo#",
    "    #oo#",
    "    #oo#",
    "    #oo###",
    "    #oo#oo###",
    "    #oo#oo#oo##",
    "    #oo#oo#oo#o#",
    " ## #oo#oo#oo#oo#",
    "#oo##oooooooooo#",
    "#ooo#ooooooooooo#",
    " #ooooooooooooooo#",
    "  #oooooooooooooo#",
    "  #oooooooooooooo#",
    "   #ooooooooooooo#",
    "   #oooooooooooo#",
    "    #ooooooooooo#",
    "    #ooooooooooo#",
    "     #oooooooooo#",
    "     #oooooooooo#",
    "     ############",
};

// Writes one opaque pixel. The buffer must be width*4 bytes per row, and (x, y) must lie inside
// it, since nothing here checks.
void Put(std::vector<uint8_t>& rgba, int width, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

}  // namespace

Picture Picture::FromRgba(int width, int height, std::vector<uint8_t> rgba)
{
    // The buffer must hold exactly width*height*4 bytes: a 2x3 picture needs 24.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        Raise(err::InvalidCall);
    Picture picture;
    // The data is const behind a shared pointer, so every copy of this Picture sees the same
    // pixels and none can change them.
    picture.data_ = std::make_shared<const Data>(Data{width, height, std::move(rgba)});
    return picture;
}

int Picture::Width() const
{
    return data_ ? data_->width : 0;
}

int Picture::Height() const
{
    return data_ ? data_->height : 0;
}

const uint8_t* Picture::Rgba() const
{
    return data_ ? data_->rgba.data() : nullptr;
}

uint32_t Picture::PixelAt(int x, int y) const
{
    // Outside the picture, or on an empty one, the answer is 0, which is transparent black.
    if (!data_ || x < 0 || y < 0 || x >= data_->width || y >= data_->height)
        return 0;
    const uint8_t* p = &data_->rgba[static_cast<size_t>((y * data_->width + x) * 4)];
    // The bytes are packed as 0xRRGGBBAA: red in the top byte and alpha in the lowest.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

Picture LoadPicture()
{
    // The empty picture: no data, and width and height of 0.
    return Picture();
}

Picture LoadPicture(std::string_view path)
{
    // Gives the toolkit its chance to fail this service before the file is touched.
    BeforeService(Service::LoadPicture);
    // Read no further than its headers allow: a picture followed by a
    // gigabyte of anything costs what the picture needs.
    const std::vector<uint8_t> file =
        detail::ReadFileStart(path, bmp::kHeadBytes, [](std::span<const uint8_t> start, uint64_t) { return bmp::NeededSize(start); });
    return LoadPictureFromMemory(file);
}

Picture LoadPictureFromMemory(std::span<const uint8_t> bmpFile)
{
    std::optional<bmp::Image> image = bmp::Decode(bmpFile);
    if (!image)
        Raise(err::InvalidPicture);
    return Picture::FromRgba(image->Width, image->Height, std::move(image->Rgba));
}

void SetApplicationIcon(const Picture& icon)
{
    if (icon.IsEmpty())
        Raise(err::InvalidCall);
    GivenIcon() = icon;
}

void SetHandCursor(const CursorImage& cursor)
{
    const Picture& image = cursor.Image;
    // The hot spot must fall inside the image: for a 32x32 image, 0 to 31 on each axis.
    if (image.IsEmpty() || cursor.HotX < 0 || cursor.HotY < 0 || cursor.HotX >= image.Width() ||
        cursor.HotY >= image.Height())
        Raise(err::InvalidCall);
    GivenHandCursor() = cursor;
}

const Picture& ApplicationIcon()
{
    // The built-in icon is drawn once, on first use. A set icon is checked on every call, so one
    // set later still takes effect.
    static const Picture builtIn = BuiltInIcon();
    return GivenIcon() ? *GivenIcon() : builtIn;
}

void SetApplicationIconSizes(std::vector<Picture> icons)
{
    if (icons.empty() || std::any_of(icons.begin(), icons.end(), [](const Picture& p) { return p.IsEmpty(); }))
        Raise(err::InvalidCall);
    GivenIconSizes() = std::move(icons);
}

std::vector<Picture> ApplicationIconSizes()
{
    // Without a set list, the answer is the single icon, given or built in.
    if (GivenIconSizes().empty())
        return {ApplicationIcon()};
    return GivenIconSizes();
}

const CursorImage& HandCursor()
{
    static const CursorImage builtIn = BuiltInHandCursor();
    return GivenHandCursor() ? *GivenHandCursor() : builtIn;
}

CursorImage BuiltInHandCursor()
{
    constexpr int kSize = 32;
    std::vector<uint8_t> rgba(kSize * kSize * 4, 0);
    // The widest pattern row is 18 characters and there are 22 rows, so the pattern fits in 32x32.
    // Spaces and the area past the pattern stay zero, fully transparent.
    for (size_t y = 0; y < std::size(kHand); ++y) {
        for (size_t x = 0; x < kHand[y].size(); ++x) {
            const char c = kHand[y][x];
            if (c == '#')
                Put(rgba, kSize, static_cast<int>(x), static_cast<int>(y), 0, 0, 0);
            else if (c == 'o')
                Put(rgba, kSize, static_cast<int>(x), static_cast<int>(y), 255, 255, 255);
        }
    }
    // The hot spot (5, 0) is the fingertip, so a click lands where the finger points.
    return CursorImage{Picture::FromRgba(kSize, kSize, std::move(rgba)), 5, 0};
}

Picture BuiltInIcon()
{
    // A loudspeaker with sound waves, white on dark blue.
    constexpr int kSize = 32;
    std::vector<uint8_t> rgba(kSize * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Each pixel starts opaque dark blue, so the icon has no transparent part.
            Put(rgba, kSize, x, y, 0, 0, 128);
            const bool body = x >= 5 && x <= 10 && y >= 12 && y <= 19;
            // The cone widens by two half-rows per column from x=10: at x=10 it spans rows 12 to
            // 19, and at x=17 it spans rows 5 to 26.
            const bool cone = x >= 10 && x <= 17 && std::abs(y * 2 - 31) <= 7 + (x - 10) * 2;
            const double r = std::hypot(x - 12.0, y - 15.5);
            // These are two arcs of radius 9 and 13 around (12, 15.5), each about 1.8 px thick.
            // They lie right of x=18 and are cut to within 0.6 r of the centre row.
            const bool wave = x > 18 && (std::abs(r - 9.0) < 0.9 || std::abs(r - 13.0) < 0.9) && std::abs(y - 15.5) < r * 0.6;
            if (body || cone || wave)
                Put(rgba, kSize, x, y, 255, 255, 255);
        }
    }
    return Picture::FromRgba(kSize, kSize, std::move(rgba));
}

}  // namespace vb
