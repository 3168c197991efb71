/*
 * Renders pictures for inspection as RGB PNGs: an RGBA picture enlarged over a checkerboard, a
 * picture with rectangle outlines, a mock-up of the main window, and a mock-up of a graphical
 * button showing its picture. Each function builds its pixels in memory and returns what the final
 * PNG write returns. Both mock-ups use a private helper that paints a raised grey button frame.
 * The window mock-up also centres multi-line captions in each control, and the button mock-up
 * takes the visible part and caption position from ViewThroughButton.
 */
#include "preview.h"

#include "button_pictures.h"
#include "canvas.h"
#include "png_write.h"
#include "text.h"

#include <cmath>
#include <sstream>

namespace art {

bool WriteEnlargedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, int scale,
                      int markX, int markY)
{
    const int w = width * scale, h = height * scale;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each source pixel becomes a scale x scale block.
            const int sx = x / scale, sy = y / scale;
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx)) * 4];
            // Checker squares are 8 output pixels wide whatever the scale. For example, output (9,
            // 0) gives 9/8 + 0 = 1, which is odd, so that square is grey 150.
            const double check = ((x / 8 + y / 8) % 2) ? 150 : 190;
            const double a = p[3] / 255.0;
            std::uint8_t* q = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
            for (int k = 0; k < 3; ++k)
                q[k] = static_cast<std::uint8_t>(p[k] * a + check * (1 - a) + 0.5);
            // edge is the outermost ring of pixels in the block.
            const bool edge = (x % scale == 0 || y % scale == 0 || x % scale == scale - 1 || y % scale == scale - 1);
            // With the default mark of -1, no source pixel matches and nothing is outlined.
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
    // put ignores points off the picture, so rectangles may run past its edges.
    auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint8_t* q = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
        q[0] = 255;
        q[1] = 40;
        q[2] = 200;
    };
    for (const Rect& r : rects) {
        // Draws one-pixel outlines on each rectangle's first and last row and column.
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

namespace {

struct MockControl {
    Rect at;
    // size is the font size handed to Font, and button false draws the caption with no frame.
    std::string caption; // lines separated by '\n'
    double size;
    bool button;
};

void CentredLines(Canvas& c, const Font& font, const MockControl& m, const Rgb& colour)
{
    std::vector<std::string> lines;
    std::istringstream in(m.caption);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const double lineHeight = m.size * 1.2;
    // The block of lines is centred vertically at 1.2 x size per line. For example, 3 lines at
    // size 13 in a 50-pixel box take 46.8 pixels and start 1.6 below the box's top.
    const double top = m.at.top + (m.at.height - lineHeight * static_cast<double>(lines.size())) / 2;
    // The mask covers the whole canvas because the glyphs are placed in canvas coordinates; all
    // lines are painted at once afterwards.
    Mask mask(c.Width(), c.Height());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double w = font.Width(lines[i], m.size);
        font.Draw(mask, lines[i], m.size, std::round(m.at.left + (m.at.width - w) / 2),
                  std::round(top + lineHeight * static_cast<double>(i) + m.size * 0.92));
    }
    c.Paint(mask, 0, 0, colour);
}

void Button(Canvas& c, const Rect& r)
{
    const Rgb face = FromHex(0xC0C0C0), light = FromHex(0xFFFFFF), shadow = FromHex(0x808080), dark = FromHex(0x000000);
    for (int y = r.top; y < r.top + r.height; ++y) {
        for (int x = r.left; x < r.left + r.width; ++x) {
            const int right = r.left + r.width - 1, bottom = r.top + r.height - 1;
            Rgb col = face;
            // The right and bottom edges are tested first, so the top-right and bottom-left
            // corners come out dark, as on a raised button.
            if (x == right || y == bottom)
                col = dark;
            else if (x == right - 1 || y == bottom - 1)
                col = shadow;
            else if (x == r.left || y == r.top)
                col = light;
            c.Blend(x, y, col, 1.0);
        }
    }
}

} // namespace

bool WriteMainWindowMockupPng(const std::string& path, const Canvas& background, const Font& bold, bool withOptional)
{
    constexpr int kClientW = 566, kClientH = 427;
    Canvas c(kClientW, kClientH);
    c.Fill([&](double x, double y) {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        // The picture box is 569 x 425 and starts at the corner; below it
        // the window's own grey shows.
        return py < 425 ? background.At(px, py) : FromHex(0xC0C0C0);
    });
    std::vector<MockControl> controls = {
        {{191, 16, 185, 25}, "Install DirectX 5.2a", 13, true},
        {{496, 360, 57, 57}, "Exit", 16, true},
        {{78, 56, 410, 50}, "Run Demo1\nSystem Acceleration Measurements\nVireo with Ambiolux3D  vs. Competitors", 13, true},
    };
    // With the optional buttons, Demo2 and Demo3 sit higher (120 and 184 instead of 136 and 216)
    // to leave room for Demo4 and Demo5.
    if (withOptional) {
        controls.push_back({{78, 120, 410, 50}, "Run Demo2\nSystem Performance Measurement Charts\nVireo with Ambiolux3D  vs. Competitors", 13, true});
        controls.push_back({{78, 184, 410, 50}, "Run Demo3\nSystem Acceleration Demo\nVireo with Ambioulx3D  vs. DirectSound SW Emulation", 13, true});
        controls.push_back({{78, 248, 410, 50}, "Run Demo4\n3D Listening\nExperience Sounds in a 3D World", 13, true});
        controls.push_back({{78, 312, 410, 50}, "Run Demo5\n3D Positional Audio\nPopular Game with Incredible 3D Audio", 13, true});
        controls.push_back({{207, 392, 153, 17}, "Internal Use Only", 13, false});
    } else {
        controls.push_back({{78, 136, 410, 50}, "Run Demo2\nSystem Performance Measurement Charts\nVireo with Ambiolux3D  vs. Competitors", 13, true});
        controls.push_back({{78, 216, 410, 50}, "Run Demo3\nSystem Acceleration Demo\nVireo with Ambioulx3D  vs. DirectSound SW Emulation", 13, true});
    }
    controls.push_back({{0, 408, 97, 17}, "Version 3.1.4", 11, false});
    controls.push_back({{207, 376, 153, 17}, "Korrin Technology, Inc.", 13, false});
    // Each frame is painted before its caption, in list order.
    for (const MockControl& m : controls) {
        if (m.button)
            Button(c, m.at);
        CentredLines(c, bold, m, FromHex(0x000000));
    }
    return korrin::WritePngRgb(path, kClientW, kClientH, c.ToRgb8().data());
}

bool WriteButtonMockupPng(const std::string& path, int pictureWidth, int pictureHeight, const std::vector<std::uint8_t>& rgb,
                          int buttonWidth, int buttonHeight, const std::string& caption, const Font& bold)
{
    // 12 pt bold, as the windows' own font.
    constexpr double kCaptionSize = 16;
    const ButtonView view = ViewThroughButton(buttonWidth, buttonHeight, pictureWidth, pictureHeight);
    Canvas c(buttonWidth, buttonHeight);
    c.Fill([](double, double) { return FromHex(0xC0C0C0); });
    Button(c, {0, 0, buttonWidth, buttonHeight});
    // Only the rows and columns that the view reports as shown are copied, offset to where the
    // picture's corner lies on the button.
    for (int py = view.top; py < view.bottom; ++py) {
        for (int px = view.left; px < view.right; ++px) {
            // rgb has 3 bytes per pixel and rows pictureWidth wide.
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(py) * static_cast<std::size_t>(pictureWidth) + static_cast<std::size_t>(px)) * 3];
            c.Blend(view.pictureX + px, view.pictureY + py, Rgb{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0}, 1.0);
        }
    }
    // The baseline is given in picture rows, so adding pictureY turns it into button rows; the
    // caption is centred on the button's middle.
    PaintText(c, bold, caption, kCaptionSize, buttonWidth / 2.0, view.pictureY + view.captionBaseline, Align::Centre,
              FromHex(0x000000));
    return korrin::WritePngRgb(path, buttonWidth, buttonHeight, c.ToRgb8().data());
}

} // namespace art
