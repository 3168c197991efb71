// The main window's start screen: the picture that lies under its buttons.
#pragma once

#include "canvas.h"
#include "text.h"

namespace art {

// The visible part is the top-left 566 x 425 (the window's client area cut by
// its picture box); the rest of the 640 x 480 continues the picture.
inline constexpr int kBackgroundWidth = 640;
inline constexpr int kBackgroundHeight = 480;

Canvas DrawMainBackground(const FontSet& fonts);

} // namespace art
