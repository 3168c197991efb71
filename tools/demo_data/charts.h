// The three chart pictures of the chart windows. Each shows the subject its
// button names, its axes and the chips it would compare, and says that it is
// an illustration with no measured values: there are no bars, no lines and
// no numbers on its value axis.
#pragma once

#include "canvas.h"
#include "text.h"

#include <array>

namespace demo_data {

// The chart windows show their picture unscaled in a 540 x 415 area.
inline constexpr int kChartWidth = 540;
inline constexpr int kChartHeight = 415;

struct ChartSubject {
    const char* file;
    const char* test;     // the program measured
    const char* board;    // the graphics board it ran with
    const char* measure;  // what its value axis would count
};

// As the chart menu's buttons name them.
inline constexpr std::array<ChartSubject, 3> kCharts = {{
    {"chart1.bmp", "Orlek's Zarn Performance Test Win95", "w/ ATI 3D Rage Pro AGP", "Performance test score"},
    {"chart2.bmp", "Orlek's Zarn Performance Test Win95", "w/ STB Velocity 128 AGP (Nvidia)", "Performance test score"},
    {"chart3.bmp", "Harrowgate' Orrin Rezezi: Grim Tides II", "w/ ATI 3D Rage Pro AGP", "Frame rate"},
}};

art::Canvas DrawChart(const art::FontSet& fonts, const ChartSubject& subject);

} // namespace demo_data
