#include "preview.h"

#include "png_write.h"

namespace art {

bool WriteEnlargedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, int scale,
                      int markX, int markY)
{
    const int w = width * scale, h = height * scale;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int sx = x / scale, sy = y / scale;
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx)) * 4];
            const double check = ((x / 8 + y / 8) % 2) ? 150 : 190;
            const double a = p[3] / 255.0;
            std::uint8_t* q = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
            for (int k = 0; k < 3; ++k)
                q[k] = static_cast<std::uint8_t>(p[k] * a + check * (1 - a) + 0.5);
            const bool edge = (x % scale == 0 || y % scale == 0 || x % scale == scale - 1 || y % scale == scale - 1);
            if (sx == markX && sy == markY && edge) {
                q[0] = 255;
                q[1] = 0;
                q[2] = 0;
            }
        }
    }
    return korrin::WritePngRgb(path, w, h, out.data());
}

bool WriteWithRectsPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
                       const std::vector<Rect>& rects)
{
    std::vector<std::uint8_t> out = rgb;
    auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint8_t* q = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
        q[0] = 255;
        q[1] = 40;
        q[2] = 200;
    };
    for (const Rect& r : rects) {
        for (int x = r.left; x < r.left + r.width; ++x) {
            put(x, r.top);
            put(x, r.top + r.height - 1);
        }
        for (int y = r.top; y < r.top + r.height; ++y) {
            put(r.left, y);
            put(r.left + r.width - 1, y);
        }
    }
    return korrin::WritePngRgb(path, width, height, out.data());
}

} // namespace art
