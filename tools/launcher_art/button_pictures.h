// The pictures of the three buttons that start outside programs: the 3D
// listening demonstration's button and the two game demos' buttons. Each
// says plainly that it is an illustration; none imitates a screenshot.
//
// A graphical button centres its picture in the space above its caption and
// cuts it at its edges, so the pictures keep their content in the middle and
// leave a calm, light place for the black caption: a plate low in the middle
// of the listening picture (which is larger than its button), and a band that
// fades into the button's grey at the bottom of the game pictures.
#pragma once

#include "canvas.h"
#include "text.h"

namespace art {

inline constexpr int kDemo4PlayWidth = 642, kDemo4PlayHeight = 482;
inline constexpr int kDemo5Play1Width = 314, kDemo5Play1Height = 196;
inline constexpr int kDemo5Play2Width = 302, kDemo5Play2Height = 202;

// Sounds circling a listener in a room, under the title "3D LISTENING".
Canvas DrawDemo4Play(const FontSet& fonts);
// A title card for the first game demo ("Orrin Rezezi").
Canvas DrawDemo5Play1(const FontSet& fonts);
// A title card for the second game demo.
Canvas DrawDemo5Play2(const FontSet& fonts);

} // namespace art
