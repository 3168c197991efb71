// Writes the data of the comparison grid and the chart windows into the
// package: in "Demo1" the 25 cell pictures, the 20 cell clips and
// "static.avi"; in "Demo2" the three chart pictures. Pictures are 8-bit
// Windows bitmaps, clips 8-bit run-length AVI files, each with one palette.
//
//   demo_data --package <dir> --bold <ttf> --bold-italic <ttf> --regular <ttf> [--preview <dir>]
//
// --preview writes PNG files for people to look at: all cell pictures on one
// sheet, the charts, and four frames of each clip.
#include "cells.h"
#include "charts.h"

#include "avi_write.h"
#include "bmp_write.h"
#include "png_write.h"
#include "quantise.h"
#include "text.h"
#include "tool_main.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using demo_data::kCellHeight;
using demo_data::kCellWidth;

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (!korrin::WriteBytes(path, bytes))
        throw std::runtime_error("cannot write " + path);
}

void WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb)
{
    if (!korrin::WritePngRgb(path, width, height, rgb.data()))
        throw std::runtime_error("cannot write " + path);
}

// A picture with a palette of its own, without dithering: its areas are flat.
art::PalettedPicture Paletted(const art::Canvas& picture)
{
    return art::MapToPalette(picture, art::ChoosePalette({&picture}));
}

std::vector<std::uint8_t> EncodeBmp(const art::PalettedPicture& p)
{
    return korrin::EncodeBmp8Rle(p.width, p.height, p.indices.data(), p.palette.data(), 256);
}

// Pictures laid out in a grid of `columns` with a gap, on grey.
class Sheet {
public:
    Sheet(int columns, int rows, int width, int height)
        : columns_(columns), width_(width), height_(height), sheetWidth_(columns * (width + kGap) + kGap),
          sheetHeight_(rows * (height + kGap) + kGap), rgb_(static_cast<std::size_t>(sheetWidth_) * static_cast<std::size_t>(sheetHeight_) * 3, 96)
    {
    }
    void Put(int index, const std::vector<std::uint8_t>& rgb)
    {
        const int left = kGap + (index % columns_) * (width_ + kGap), top = kGap + (index / columns_) * (height_ + kGap);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_ * 3; ++x)
                rgb_[(static_cast<std::size_t>(top + y) * static_cast<std::size_t>(sheetWidth_)) * 3 + static_cast<std::size_t>(left * 3 + x)] =
                    rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3 + static_cast<std::size_t>(x)];
    }
    void Save(const std::string& path) const { WritePng(path, sheetWidth_, sheetHeight_, rgb_); }

private:
    static constexpr int kGap = 6;
    int columns_, width_, height_, sheetWidth_, sheetHeight_;
    std::vector<std::uint8_t> rgb_;
};

// A clip of `count` frames sharing one palette, written run-length coded;
// with a preview, four frames a quarter of the loop apart.
void WriteClip(const std::string& path, int count, const std::function<art::Canvas(int)>& draw, const std::string& preview)
{
    std::vector<art::Canvas> canvases;
    std::vector<const art::Canvas*> all;
    canvases.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        canvases.push_back(draw(i));
    for (const art::Canvas& c : canvases)
        all.push_back(&c);
    const art::Palette palette = art::ChoosePalette(all);
    std::vector<std::vector<std::uint8_t>> frames;
    Sheet sheet(2, 2, kCellWidth, kCellHeight);
    for (int i = 0; i < count; ++i) {
        const art::PalettedPicture p = art::MapToPalette(canvases[static_cast<std::size_t>(i)], palette);
        if (i % (count / 4) == 0)
            sheet.Put(i / (count / 4), art::ToRgb(p));
        frames.push_back(p.indices);
    }
    Write(path, korrin::EncodeAvi8(kCellWidth, kCellHeight, demo_data::kClipRate, 1, frames, palette.data(), 256, true));
    if (!preview.empty())
        sheet.Save(preview);
}

int Run(const korrin::ToolArgs& args)
{
    const art::Font bold(args.at("--bold"));
    const art::Font boldItalic(args.at("--bold-italic"));
    const art::Font regular(args.at("--regular"));
    const art::FontSet fonts{bold, boldItalic, regular};
    const std::string demo1 = args.at("--package") + "/Demo1/";
    const std::string demo2 = args.at("--package") + "/Demo2/";
    const auto previewArg = args.find("--preview");
    const std::string preview = previewArg == args.end() ? std::string() : previewArg->second + "/";
    for (const std::string& dir : {demo1, demo2, preview})
        if (!dir.empty())
            std::filesystem::create_directories(dir);

    Sheet cells(demo_data::kMostBuffers + 1, static_cast<int>(demo_data::kChips.size()), kCellWidth, kCellHeight);
    int cell = 0;
    for (const demo_data::Chip& chip : demo_data::kChips) {
        for (int buffers = 0; buffers <= demo_data::kMostBuffers; ++buffers, ++cell) {
            const art::PalettedPicture picture = Paletted(demo_data::DrawCellPicture(fonts, chip, buffers));
            Write(demo1 + demo_data::CellFileName(chip, buffers, ".bmp"), EncodeBmp(picture));
            cells.Put(cell, art::ToRgb(picture));
            if (buffers == 0)
                continue;
            const std::string clip = demo_data::CellFileName(chip, buffers, ".avi");
            WriteClip(demo1 + clip, demo_data::kCircleFrames,
                      [&](int frame) { return demo_data::DrawCellClipFrame(fonts, chip, buffers, frame); },
                      preview.empty() ? std::string() : preview + clip + ".png");
        }
    }
    WriteClip(demo1 + demo_data::kNoBuffersClip, demo_data::kCalmFrames,
              [&](int frame) { return demo_data::DrawNoBuffersFrame(fonts, frame); },
              preview.empty() ? std::string() : preview + demo_data::kNoBuffersClip + ".png");

    for (const demo_data::ChartSubject& subject : demo_data::kCharts) {
        const art::PalettedPicture chart = Paletted(demo_data::DrawChart(fonts, subject));
        Write(demo2 + subject.file, EncodeBmp(chart));
        if (!preview.empty())
            WritePng(preview + subject.file + ".png", chart.width, chart.height, art::ToRgb(chart));
    }
    if (!preview.empty())
        cells.Save(preview + "cells.png");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return korrin::ToolMain(argc, argv, "demo_data", {"--package", "--bold", "--bold-italic", "--regular"},
                            "--package <dir> --bold <ttf> --bold-italic <ttf> --regular <ttf> [--preview <dir>]", Run);
}
