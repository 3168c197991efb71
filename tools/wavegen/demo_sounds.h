// The four looping sources of the 3D demonstration. Each is made to be easy to
// follow as it circles the listener (broadband, with clear onsets or rich
// harmonics) and to be heard apart from the others.
#pragma once

#include <string>
#include <vector>

namespace wavegen {

struct DemoSound {
    std::string fileName;    // as the demonstration window loads it
    std::string description;
    std::vector<double> samples; // one loop, unscaled
};

// Woodblock clave over a soft tick on every eighth note, 120 beats a minute.
DemoSound ClickTrain();
// A buzzing voice gliding through the vowels with a gentle melody.
DemoSound FormantBuzz();
// A small tune on struck metal chimes.
DemoSound Chime();
// A four-cylinder engine idling with a slight lope.
DemoSound EngineHum();

// All four, in the order of the demonstration's sources 1 to 4.
std::vector<DemoSound> AllDemoSounds();

} // namespace wavegen
