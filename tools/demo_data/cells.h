// The comparison grid's cells: for each of the five chips and each number
// of 3D buffers playing (0 to 4), a picture and a clip that fill the grid's
// 321 x 241 display area. They illustrate the cell, they show no
// measurements: each names its chip and its number of buffers, draws that
// many sound sources around a listener, and says that it is an illustration.
#pragma once

#include "canvas.h"
#include "text.h"

#include <array>
#include <cstdint>
#include <string>

namespace demo_data {

inline constexpr int kCellWidth = 321;
inline constexpr int kCellHeight = 241;
inline constexpr int kMostBuffers = 4;

struct Chip {
    char row;          // the row letter of the cell keys
    const char* name;  // as the row's label reads
    const char* stem;  // begins the row's file names
    std::uint32_t colour;
};

// Top to bottom as the grid shows them.
inline constexpr std::array<Chip, 5> kChips = {{
    {'V', "Vireo PCI Accelerator", "vireo", 0x1F6FD6},
    {'K', "Oskaro OSK815", "oskaro", 0x128C72},
    {'B', "Brannic Drimble", "drimble", 0x7D3C98},
    {'P', "Pellanor PLN462", "pellanor", 0xC0601A},
    {'H', "Halcyte QEL64", "qel", 0xB03030},
}};

// The clips play 12 frames a second. Sources go once round the listener in
// kCircleFrames, and the clip without buffers repeats every kCalmFrames:
// the last frame leads into the first as any other frame into the next.
inline constexpr int kClipRate = 12;
inline constexpr int kCircleFrames = 36;
inline constexpr int kCalmFrames = 24;

// "vireo3.bmp" and the like.
std::string CellFileName(const Chip& chip, int buffers, const char* extension);
// The cell clip of column 0 in every row.
inline constexpr const char* kNoBuffersClip = "static.avi";

// The cell's picture.
art::Canvas DrawCellPicture(const art::FontSet& fonts, const Chip& chip, int buffers);

// Frame `frame` (0 .. kCircleFrames - 1) of the clip of a cell with 1 to 4
// buffers playing.
art::Canvas DrawCellClipFrame(const art::FontSet& fonts, const Chip& chip, int buffers, int frame);

// Frame `frame` (0 .. kCalmFrames - 1) of "static.avi", the clip every row
// shows for no buffers playing: a calm pattern round a silent listener.
art::Canvas DrawNoBuffersFrame(const art::FontSet& fonts, int frame);

} // namespace demo_data
