/*
 * Reduces a canvas to at most 256 colours and one index per pixel. Colours are counted from the
 * 8-bit RGB form, and median cut over the distinct colours builds a palette that a few k-means
 * rounds then adjust. Pixels are mapped to the palette with error diffusion. All colour work uses
 * 0..255 values and the weighted squared Distance, so splitting, refining and matching agree on
 * what counts as near.
 */
#include "quantise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace art {
namespace {

// The palette size; any index fits in one byte.
constexpr int kColours = 256;

// Differences in green show most, blue least.
constexpr double kWeight[3] = {2.0, 4.0, 3.0};

struct Colour {
    double c[3];
};

double Distance(const double* a, const double* b)
{
    // The weights are 2, 4 and 3 for red, green and blue, so a difference of 1 in every channel
    // gives 9.
    double d = 0;
    for (int k = 0; k < 3; ++k)
        d += kWeight[k] * (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

struct Entry {
    Colour colour;
    double count;
};

struct Box {
    std::vector<Entry> entries;
    double spread = 0; // weighted squared error about the mean

    // A count-weighted mean. Boxes never become empty, because a split always leaves at least one
    // entry on each side.
    Colour Mean() const
    {
        Colour m{{0, 0, 0}};
        double n = 0;
        for (const Entry& e : entries) {
            for (int k = 0; k < 3; ++k)
                m.c[k] += e.colour.c[k] * e.count;
            n += e.count;
        }
        for (double& v : m.c)
            v /= n;
        return m;
    }

    void Measure()
    {
        const Colour m = Mean();
        // Spread must be recomputed whenever the entries change, because MedianCut always splits
        // the box with the largest stored spread.
        spread = 0;
        for (const Entry& e : entries)
            spread += e.count * Distance(e.colour.c, m.c);
    }
};

// Splits the box with the largest error at the weighted median of its widest
// channel until there are enough boxes.
std::vector<Colour> MedianCut(std::vector<Entry> entries)
{
    std::vector<Box> boxes(1);
    boxes[0].entries = std::move(entries);
    boxes[0].Measure();
    while (static_cast<int>(boxes.size()) < kColours) {
        auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.spread < b.spread; });
        // Histogram entries are distinct, so zero spread means a single colour. When the worst box
        // has no spread, no box has any, every box holds one colour, and the palette is exact.
        if (worst->entries.size() < 2 || worst->spread <= 0)
            break;
        int axis = 0;
        double widest = -1;
        for (int k = 0; k < 3; ++k) {
            double lo = 1e9, hi = -1e9;
            for (const Entry& e : worst->entries) {
                lo = std::min(lo, e.colour.c[k]);
                hi = std::max(hi, e.colour.c[k]);
            }
            // Ranges are scaled by the square root of the weight so they compare in the same units
            // as Distance.
            if ((hi - lo) * std::sqrt(kWeight[k]) > widest) {
                widest = (hi - lo) * std::sqrt(kWeight[k]);
                axis = k;
            }
        }
        std::vector<Entry>& e = worst->entries;
        std::sort(e.begin(), e.end(), [axis](const Entry& a, const Entry& b) { return a.colour.c[axis] < b.colour.c[axis]; });
        double total = 0;
        for (const Entry& x : e)
            total += x.count;
        double run = 0;
        // The cut falls after the entry where the running count first reaches half. Counts 5, 1, 1
        // (total 7) cut after the first entry; counts 1, 1, 5 run to the end and are clamped to 2,
        // so each side keeps at least one entry.
        std::size_t cut = 1;
        for (; cut < e.size(); ++cut) {
            run += e[cut - 1].count;
            if (run >= total / 2)
                break;
        }
        cut = std::clamp<std::size_t>(cut, 1, e.size() - 1);
        // The lower half stays in place, and the upper half is appended only after both are
        // measured, because push_back may reallocate boxes and invalidate worst and e.
        Box upper;
        upper.entries.assign(e.begin() + static_cast<std::ptrdiff_t>(cut), e.end());
        e.resize(cut);
        worst->Measure();
        upper.Measure();
        boxes.push_back(std::move(upper));
    }
    std::vector<Colour> palette;
    for (const Box& b : boxes)
        palette.push_back(b.Mean());
    return palette;
}

int Nearest(const std::vector<Colour>& palette, const double* c)
{
    int best = 0;
    double bestD = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const double d = Distance(palette[i].c, c);
        // The comparison is strict, so ties go to the lowest index.
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void Refine(std::vector<Colour>& palette, const std::vector<Entry>& entries, int rounds)
{
    struct Sum {
        double c[3] = {0, 0, 0};
        double n = 0;
    };
    // Each round assigns every distinct colour, weighted by its count, to its nearest palette
    // entry and moves each entry to the mean of its members; entries with no members keep their
    // colour.
    for (int round = 0; round < rounds; ++round) {
        std::vector<Sum> sums(palette.size());
        for (const Entry& e : entries) {
            Sum& s = sums[static_cast<std::size_t>(Nearest(palette, e.colour.c))];
            for (int k = 0; k < 3; ++k)
                s.c[k] += e.colour.c[k] * e.count;
            s.n += e.count;
        }
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (sums[i].n > 0)
                for (int k = 0; k < 3; ++k)
                    palette[i].c[k] = sums[i].c[k] / sums[i].n;
        }
    }
}

} // namespace

PalettedPicture Quantise(const Canvas& picture, double ditherStrength)
{
    const int w = picture.Width(), h = picture.Height();
    const std::vector<std::uint8_t> rgb = picture.ToRgb8();

    // Distinct colours and how often each occurs.
    std::map<std::uint32_t, double> histogram;
    // Keys are 0xRRGGBB, and the ordered map yields the entries in a fixed order, so the palette
    // does not vary between runs.
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        histogram[(static_cast<std::uint32_t>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2]] += 1;
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto& [key, count] : histogram)
        entries.push_back({{{static_cast<double>(key >> 16), static_cast<double>((key >> 8) & 0xFF), static_cast<double>(key & 0xFF)}}, count});

    std::vector<Colour> palette = MedianCut(entries);
    Refine(palette, entries, 6);
    // Rounded to whole values so that dithering measures error against the colours actually
    // stored.
    for (Colour& c : palette)
        for (double& v : c.c)
            v = std::round(std::clamp(v, 0.0, 255.0));

    PalettedPicture out;
    out.width = w;
    out.height = h;
    out.indices.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (std::size_t i = 0; i < palette.size(); ++i)
        for (int k = 0; k < 3; ++k)
            out.palette[i * 3 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(palette[i].c[k]);
    // Unused entries repeat the first colour so the table is always full.
    for (std::size_t i = palette.size(); i < kColours; ++i)
        for (int k = 0; k < 3; ++k)
            out.palette[i * 3 + static_cast<std::size_t>(k)] = out.palette[static_cast<std::size_t>(k)];

    // Floyd-Steinberg, serpentine, with the error of the current and the next row.
    std::vector<double> err(static_cast<std::size_t>(w + 2) * 3 * 2, 0.0);
    // Two rows of w + 2 pixels, selected by row parity. The +1 offset leaves a padding column on
    // each side, so diffusion to x - 1 or x + 1 at the edges lands in padding rather than outside
    // the buffer.
    auto errAt = [&](int row, int x) { return &err[(static_cast<std::size_t>(row & 1) * static_cast<std::size_t>(w + 2) + static_cast<std::size_t>(x + 1)) * 3]; };
    for (int y = 0; y < h; ++y) {
        // Even rows run left to right and odd rows right to left; dir follows the scan so error is
        // always pushed ahead.
        const bool rightward = (y % 2) == 0;
        // The next row's buffer still holds error from two rows back, so it is cleared, padding
        // included, before this row diffuses into it.
        for (int x = 0; x < w + 2; ++x)
            std::fill(errAt(y + 1, x - 1), errAt(y + 1, x - 1) + 3, 0.0);
        for (int step = 0; step < w; ++step) {
            const int x = rightward ? step : w - 1 - step;
            const int dir = rightward ? 1 : -1;
            const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            double want[3];
            for (int k = 0; k < 3; ++k)
                want[k] = std::clamp(rgb[p * 3 + static_cast<std::size_t>(k)] + errAt(y, x)[k], 0.0, 255.0);
            const int i = Nearest(palette, want);
            out.indices[p] = static_cast<std::uint8_t>(i);
            for (int k = 0; k < 3; ++k) {
                // ditherStrength scales the error: 0 gives plain nearest matching, 1 full
                // diffusion. An error of 16 spreads 7 ahead, 3 to the lower pixel behind, 5 below
                // and 1 to the lower pixel ahead.
                const double e = (want[k] - palette[static_cast<std::size_t>(i)].c[k]) * ditherStrength;
                // Only the same-row write needs a check, because next-row writes at the edges fall
                // into padding.
                if (x + dir >= 0 && x + dir < w)
                    errAt(y, x + dir)[k] += e * 7 / 16;
                errAt(y + 1, x - dir)[k] += e * 3 / 16;
                errAt(y + 1, x)[k] += e * 5 / 16;
                errAt(y + 1, x + dir)[k] += e * 1 / 16;
            }
        }
    }
    return out;
}

} // namespace art
