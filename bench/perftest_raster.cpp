// The texture mapper on the benchmark scene: 96 perspective triangles per
// frame through the 32-pixel span routine of each tuning, against the memory
// work any mapper has to do for the same spans (read each texel, write each
// pixel, from offsets computed beforehand).
//
// The scene is the results page's own (OptPerfScene): three corners circling
// by 3 degrees a frame, a 12 x 8 grid of cells, clamping into the chart area,
// the three compare-and-swaps; the texture is the page's 256 x 256 one,
// (7u + 3v) mod 256. Frames cycle through the 120 distinct angles.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfwrite.h"
#include "optperf.h"
#include "raster/spans.h"
#include "raster/tables.h"
#include "raster/texmap.h"

#include "median_reporter.h"

namespace {

constexpr int kAngles = 120;  // 3 degrees a frame: the picture repeats after 120

struct Bench {
    std::vector<std::uint8_t> frameBlock = std::vector<std::uint8_t>(kFrameWidth * (kFrameHeight + 2), 0);
    std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(65536);
    TexRecord record{};

    Bench()
    {
        BackBuffer = frameBlock.data() + kFrameWidth;
        TexTablesInit();
        for (int v = 0; v < 256; ++v)
            for (int u = 0; u < 256; ++u)
                texture[v * 256 + u] = static_cast<std::uint8_t>((3 * v + 7 * u) % 256);
        record.shift = 8;
        record.width = 256;
        record.height = 256;
        record.flags = 0;
        record.uMask = 0xff;
        record.vMask = 0xff00;
        record.spare = static_cast<std::int32_t>(0xffffff00u);
        record.affineMinDepth = std::bit_cast<float>(0x5a0e1bcau);
        record.affineTolerance = 0.0f;
        record.texels = texture.data();
    }
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

// One frame of the results page's scene (OptPerfScene) at the given angle,
// drawn with the given texture record.
void DrawScene(const TexRecord* record, float sceneAngle)
{
    OptPerfState.texRecord = *record;
    OptPerfState.sceneAngle = sceneAngle;
    OptPerfScene();
}

// ---------------------------------------------------------------------------
// The spans of every frame, with each pixel's texel offset, recorded by running
// the Pentium Pro routine over two probe textures (texel = u, texel = v).

struct SpanRecord {
    std::uint32_t destOffset;
    std::uint32_t pixels;
    std::uint32_t firstOffset;  // into Recording::offsets
};

struct Recording {
    std::vector<SpanRecord> spans[kAngles];
    std::vector<std::uint16_t> offsets;
    std::uint64_t pixels[kAngles] = {};
    std::uint64_t spanCount[kAngles] = {};
};

std::vector<std::uint8_t>* g_probeValues;

void ProbeSpan()
{
    TexSpan32P6();
    const TexSpanBlock& p = TexSpanParams;
    if (p.count >= 0)
        g_probeValues->insert(g_probeValues->end(), p.dest, p.dest + p.count + 1);
}

std::vector<SpanRecord>* g_spanSink;

void CollectSpan()
{
    const TexSpanBlock& p = TexSpanParams;
    if (p.count >= 0)
        g_spanSink->push_back(
            SpanRecord{static_cast<std::uint32_t>(p.dest - BackBuffer), static_cast<std::uint32_t>(p.count + 1), 0});
}

const Recording& TheRecording()
{
    static const Recording recording = [] {
        Bench& bench = TheBench();
        Recording rec;
        TexSelectRoutineSet(1);
        const TexRoutine saved = TexRoutineTable[0];
        TexRoutineTable[0] = ProbeSpan;

        std::vector<std::uint8_t> probe(65536);
        TexRecord probeRecord = bench.record;
        probeRecord.texels = probe.data();
        for (int f = 0; f < kAngles; ++f) {
            std::vector<std::uint8_t> us, vs;
            for (int i = 0; i < 65536; ++i)
                probe[i] = static_cast<std::uint8_t>(i & 0xff);
            g_probeValues = &us;
            DrawScene(&probeRecord, 3.0f * f);
            for (int i = 0; i < 65536; ++i)
                probe[i] = static_cast<std::uint8_t>(i >> 8);
            g_probeValues = &vs;
            DrawScene(&probeRecord, 3.0f * f);

            // The same spans once more, for their places in the frame.
            std::vector<SpanRecord>& spans = rec.spans[f];
            g_spanSink = &spans;
            TexRoutineTable[0] = CollectSpan;
            DrawScene(&bench.record, 3.0f * f);
            TexRoutineTable[0] = ProbeSpan;

            std::size_t at = 0;
            for (SpanRecord& s : spans) {
                s.firstOffset = static_cast<std::uint32_t>(rec.offsets.size());
                for (std::uint32_t i = 0; i < s.pixels; ++i, ++at)
                    rec.offsets.push_back(static_cast<std::uint16_t>(vs[at] << 8 | us[at]));
                rec.pixels[f] += s.pixels;
            }
            rec.spanCount[f] = spans.size();
        }
        TexRoutineTable[0] = saved;
        return rec;
    }();
    return recording;
}

double PixelsPerFrame()
{
    const Recording& rec = TheRecording();
    std::uint64_t total = 0;
    for (std::uint64_t p : rec.pixels)
        total += p;
    return static_cast<double>(total) / kAngles;
}

double SpansPerFrame()
{
    const Recording& rec = TheRecording();
    std::uint64_t total = 0;
    for (std::uint64_t s : rec.spanCount)
        total += s;
    return static_cast<double>(total) / kAngles;
}

void SetFrameCounters(benchmark::State& state)
{
    const double pixels = PixelsPerFrame();
    state.counters["pixels/frame"] = pixels;
    state.counters["spans/frame"] = SpansPerFrame();
    state.counters["ns/pixel"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void BM_SceneFrame(benchmark::State& state)
{
    Bench& bench = TheBench();
    TheRecording();
    TexSelectRoutineSet(static_cast<int>(state.range(0)));
    int f = 0;
    for (auto _ : state) {
        DrawScene(&bench.record, 3.0f * f);
        benchmark::ClobberMemory();
        f = f + 1 == kAngles ? 0 : f + 1;
    }
    SetFrameCounters(state);
    // The timed frames covered the 120 angles evenly only when the iteration
    // count is a multiple of 120; near enough for large counts.
}
BENCHMARK(BM_SceneFrame)->ArgName("ppro")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MemoryBaseline(benchmark::State& state)
{
    Bench& bench = TheBench();
    const Recording& rec = TheRecording();
    const std::uint8_t* texels = bench.texture.data();
    const std::uint16_t* offsets = rec.offsets.data();
    int f = 0;
    for (auto _ : state) {
        for (const SpanRecord& s : rec.spans[f]) {
            std::uint8_t* dst = BackBuffer + s.destOffset;
            const std::uint16_t* off = offsets + s.firstOffset;
            for (std::uint32_t i = 0; i < s.pixels; ++i)
                dst[i] = texels[off[i]];
        }
        benchmark::ClobberMemory();
        f = f + 1 == kAngles ? 0 : f + 1;
    }
    SetFrameCounters(state);
}
BENCHMARK(BM_MemoryBaseline)->Unit(benchmark::kMicrosecond);

// Single spans, for the cost per pixel of the inner loops alone.
void BM_Span(benchmark::State& state)
{
    Bench& bench = TheBench();
    const TexRoutine routines[4] = {TexSpan32P5, TexSpan32P6, TexSpanLinP5, TexSpanLinP6};
    const TexRoutine routine = routines[state.range(0)];
    const int count = static_cast<int>(state.range(1));
    TexSpanBlock p{};
    p.dest = BackBuffer + 100 * kFrameWidth + 5;
    p.xLeft = 5;
    p.count = count;
    p.texels = bench.texture.data();
    p.shift = 8;
    p.pitch = 256;
    p.uMask = 0xff;
    p.vMask = 0xff00;
    p.leftInvZ = 0.02f;
    p.leftUOverZ = 0.02f * 10.5f;
    p.leftVOverZ = 0.02f * 20.5f;
    p.rightInvZ = 0.01f;
    p.rightUOverZ = 0.01f * 200.5f;
    p.rightVOverZ = 0.01f * 150.5f;
    p.stepInvZ = static_cast<float>((0.01 - 0.02) / count);
    p.stepUOverZ = static_cast<float>((0.01 * 200.5 - 0.02 * 10.5) / count);
    p.stepVOverZ = static_cast<float>((0.01 * 150.5 - 0.02 * 20.5) / count);
    p.step32InvZ = p.stepInvZ * 32;
    p.step32UOverZ = p.stepUOverZ * 32;
    p.step32VOverZ = p.stepVOverZ * 32;
    for (auto _ : state) {
        TexSpanParams = p;
        routine();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (count + 1));
}
BENCHMARK(BM_Span)
    ->ArgNames({"routine", "count"})
    ->ArgsProduct({{0, 1, 2, 3}, {15, 63, 255, 500}});

// Prints the scene / baseline ratio of each tuning after the table.
class RatioReporter : public MedianReporter {
protected:
    void PrintFigures() override
    {
        const auto base = Time("BM_MemoryBaseline");
        if (!base)
            return;
        Print("\npixels per frame %.0f, spans per frame %.1f\n", PixelsPerFrame(), SpansPerFrame());
        Print("baseline: %.3f ns per pixel\n", *base * 1000.0 / PixelsPerFrame());
        for (const char* name : {"BM_SceneFrame/ppro:0", "BM_SceneFrame/ppro:1"}) {
            if (const auto scene = Time(name))
                Print("%s: %.3f ns per pixel, %.2f x the baseline\n", name,
                            *scene * 1000.0 / PixelsPerFrame(), *scene / *base);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
