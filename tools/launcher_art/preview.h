// PNG previews for people to look at while working on the pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// An RGBA picture enlarged scale times over a grey checkerboard (so that
// transparency shows), optionally with one pixel outlined in red.
bool WriteEnlargedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, int scale,
                      int markX = -1, int markY = -1);

struct Rect {
    int left, top, width, height;
};

// The picture with rectangles outlined: where controls will lie over it.
bool WriteWithRectsPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
                       const std::vector<Rect>& rects);

class Canvas;
class Font;

// How the main window will look: the visible part of the background with
// era-style grey buttons and the black labels over it. withOptional shows the
// layout with the Demo 4 and Demo 5 buttons and "Internal Use Only".
bool WriteMainWindowMockupPng(const std::string& path, const Canvas& background, const Font& bold, bool withOptional);

// How a graphical button shows its picture (see ViewThroughButton): the
// button's face and frame, the part of the picture shown, and the caption in
// black on its baseline. rgb is the picture as shown (after any colour
// reduction).
bool WriteButtonMockupPng(const std::string& path, int pictureWidth, int pictureHeight, const std::vector<std::uint8_t>& rgb,
                          int buttonWidth, int buttonHeight, const std::string& caption, const Font& bold);

} // namespace art
