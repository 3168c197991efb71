// The pictures of the three buttons that start outside programs: the 3D
// listening demonstration's button and the two game demos' buttons. Each
// says plainly that it is an illustration; none imitates a screenshot.
//
// A graphical button centres its picture in the space above its caption and
// cuts it at its edges, so the pictures keep everything a user must read
// inside the part the button shows: the listening picture (larger than its
// button) puts a plate under the caption just above the last row shown, and
// the game pictures keep their words clear of the cut sides and fade into
// the button's grey at the bottom, where the caption stands.
#pragma once

#include "canvas.h"
#include "text.h"

namespace art {

inline constexpr int kDemo4PlayWidth = 642, kDemo4PlayHeight = 482;
inline constexpr int kDemo5Play1Width = 314, kDemo5Play1Height = 196;
inline constexpr int kDemo5Play2Width = 302, kDemo5Play2Height = 202;

// The buttons that show them: Demo4.cmdPlay, and Demo5.cmdPlay1 and cmdPlay2.
inline constexpr int kDemo4ButtonWidth = 529, kDemo4ButtonHeight = 297;
inline constexpr int kDemo5ButtonWidth = 273, kDemo5ButtonHeight = 225;

// What a graphical button shows of its picture, as the launcher's toolkit
// draws it: inside a 3-pixel frame, the caption takes one line at the
// bottom, 19 pixels high in the windows' 12 pt bold (16 px Liberation Sans
// Bold) with its baseline 4 pixels above the bottom; the picture is centred
// in the inside above that line, halves rounded towards zero, and cut at the
// frame. When the button has the focus, the dots of its focus rectangle run
// along the first row and column shown and the last row and column but one.
struct ButtonView {
    // The part of the picture shown, in the picture's pixels; right and
    // bottom are one past the last column and row shown.
    int left, top, right, bottom;
    // The caption's baseline, in the picture's rows (the letters stand on
    // the rows above it).
    int captionBaseline;
    // Where the picture's top left corner lies on the button.
    int pictureX, pictureY;
};
ButtonView ViewThroughButton(int buttonWidth, int buttonHeight, int pictureWidth, int pictureHeight);

// The words of a picture, and the plate the caption stands on, are what a
// user must be able to read. Drawn without them, a picture shows its scene
// alone, which tells what pixels they take.
enum class Lettering { Drawn, LeftOut };

// Sounds circling a listener in a room, under the title "3D LISTENING".
Canvas DrawDemo4Play(const FontSet& fonts, Lettering lettering = Lettering::Drawn);
// A title card for the first game demo ("Orrin Rezezi").
Canvas DrawDemo5Play1(const FontSet& fonts, Lettering lettering = Lettering::Drawn);
// A title card for the second game demo.
Canvas DrawDemo5Play2(const FontSet& fonts, Lettering lettering = Lettering::Drawn);

} // namespace art
