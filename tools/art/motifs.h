// Pieces that the demonstration pictures share: a listener seen from above
// and the sound sources placed around it. Shapes are flat colours with
// anti-aliased edges, so that they also suit run-length coded clips.
#pragma once

#include "canvas.h"

namespace art {

struct ListenerColours {
    Rgb outline;
    Rgb skin;
    Rgb hair;
    Rgb shoulders;
};

// A head and shoulders seen from straight above, nose pointing up (the way
// the listener faces). size is about the head's height in pixels; the
// shoulders reach size on either side of the centre.
void DrawListenerFromAbove(Canvas& canvas, double cx, double cy, double size, const ListenerColours& colours);

// A sound source: a disc with a dark rim and a highlight.
void DrawSource(Canvas& canvas, double cx, double cy, double radius, const Rgb& colour, const Rgb& rim);

// Arcs of a sound wave around (cx, cy), facing the direction angle (radians,
// y down, clockwise from +x), count arcs spaced step apart from radius r0.
void DrawWaveArcs(Canvas& canvas, double cx, double cy, double angle, double r0, double step, int count, double width,
                  const Rgb& colour, double opacity);

// An ellipse's outline drawn as dashes: the path the sources circle on.
void DrawDashedEllipse(Canvas& canvas, double cx, double cy, double rx, double ry, int dashes, double width, const Rgb& colour,
                       double opacity);

} // namespace art
