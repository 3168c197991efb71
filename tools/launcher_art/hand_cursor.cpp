/*
 * Turns a 32-row grid of characters into a 32 x 32 RGBA pointer picture, with one four-byte pixel
 * per character and the top row first. It sets the hot spot at the fingertip, which is the 'X' in
 * column 5 of the top row.
 */
#include "hand_cursor.h"

#include <stdexcept>
#include <string>

namespace art {
namespace {

// 'X' black, 'o' white, anything else transparent. The hot spot is the
// black pixel at the very tip of the finger, (5, 0).
const char* const kHand[32] = {
    "     XX                         ",
    "    XooX                        ",
    "    XooX                        ",
    "    XooX                        ",
    "    XooX                        ",
    "    XooX                        ",
    "    XooX                        ",
    "    XooXXXX                     ",
    "    XooXoooXXXX                 ",
    "    XooXoooXoooX                ",
    "    XooXoooXoooXXX              ",
    "    XooXoooXoooXooX             ",
    " XX XooXoooXoooXooX             ",
    "XooXXooooooooooXooX             ",
    "XoooXoooooooooooooX             ",
    " XoooXooooooooooooX             ",
    "  XoooooooooooooooX             ",
    "   XooooooooooooooX             ",
    "    XoooooooooooooX             ",
    "     XooooooooooooX             ",
    "      XoooooooooooX             ",
    "      XooooooooooX              ",
    "      XXXXXXXXXXXX              ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

} // namespace

CursorPicture DrawHandCursor()
{
    CursorPicture c;
    c.width = 32;
    c.height = 32;
    c.hotX = 5;
    c.hotY = 0;
    // 32 x 32 pixels at 4 bytes each is 4096 bytes, so the loop never reallocates.
    c.rgba.reserve(32 * 32 * 4);
    for (const char* row : kHand) {
        // Each row must be exactly 32 characters. A shorter row would make the row[x] reads run
        // past its end, so a mistyped row stops the tool here instead of skewing the hand.
        if (std::string(row).size() != 32)
            throw std::logic_error("hand cursor rows must be 32 wide");
        for (int x = 0; x < 32; ++x) {
            const char p = row[x];
            // 'o' gives white; 'X' and every other character give black.
            const std::uint8_t v = p == 'o' ? 255 : 0;
            // Only 'X' and 'o' are opaque, so spaces become fully transparent black (0, 0, 0, 0).
            c.rgba.insert(c.rgba.end(), {v, v, v, static_cast<std::uint8_t>(p == 'X' || p == 'o' ? 255 : 0)});
        }
    }
    return c;
}

} // namespace art
