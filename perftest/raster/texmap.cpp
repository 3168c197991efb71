#include "texmap.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "affine.h"
#include "fixedpoint.h"
#include "spans.h"

const TexRoutine TexRoutinesP5[kTexRoutineSlots] = {
    TexSpan32P5,  TexSpan32TransP5,  TexSpan32TileP5,  TexSpan32TileTransP5,
    TexSpanLinP5, TexSpanLinTransP5, TexSpanLinTileP5, TexSpanLinTileTransP5,
    TexTrapP5,    TexTrapTransP5,    TexTrapTileP5,    TexTrapTileTransP5,
};

const TexRoutine TexRoutinesP6[kTexRoutineSlots] = {
    TexSpan32P6,  TexSpan32TransP6,  TexSpan32TileP6,  TexSpan32TileTransP6,
    TexSpanLinP6, TexSpanLinTransP6, TexSpanLinTileP6, TexSpanLinTileTransP6,
    TexTrapP6,    TexTrapTransP6,    TexTrapTileP6,    TexTrapTileTransP6,
};

std::int32_t TexSpanEndsSwitch = 0;
std::int32_t TexAffineOff = 0;
float affineRatioNum = 0.0f;
float affineRatioDen = 0.0f;

TexVertex TexNearCopies[3];

void TexSelectRoutineSet(int ppro)
{
    std::memcpy(TexRoutineTable, ppro != 0 ? TexRoutinesP6 : TexRoutinesP5, sizeof TexRoutineTable);
}

namespace {

// 1/z, u/z and v/z at one vertex.
struct VertexTerms {
    float q;
    float uq;
    float vq;
};

VertexTerms TermsOf(const TexVertex& vertex, const TexUV& uv)
{
    VertexTerms t;
    t.q = static_cast<float>(1.0 / vertex.z);
    t.uq = static_cast<float>(static_cast<double>(uv.u) * t.q);
    t.vq = static_cast<float>(static_cast<double>(uv.v) * t.q);
    return t;
}

// The change of a quantity per pixel to the right, over the enlarged area.
double Gradient(float top, float middle, float bottom, std::int32_t rowsUpper, std::int32_t rows, double R)
{
    return ((static_cast<double>(bottom) - top) * rowsUpper + (static_cast<double>(top) - middle) * rows) * R;
}

// One edge of the triangle, advanced row by row in floats. No sub-pixel
// correction: the value at the edge's first row is the vertex's own.
struct Edge {
    float x, q, uq, vq;
    float dx, dq, duq, dvq;

    void Start(const TexVertex& from, const VertexTerms& f, const TexVertex& to, const VertexTerms& t, std::int32_t rows)
    {
        const double inv = 1.0 / rows;
        x = from.x;
        q = f.q;
        uq = f.uq;
        vq = f.vq;
        dx = static_cast<float>((static_cast<double>(to.x) - from.x) * inv);
        dq = static_cast<float>((static_cast<double>(t.q) - f.q) * inv);
        duq = static_cast<float>((static_cast<double>(t.uq) - f.uq) * inv);
        dvq = static_cast<float>((static_cast<double>(t.vq) - f.vq) * inv);
    }

    void Advance()
    {
        x += dx;
        q += dq;
        uq += duq;
        vq += dvq;
    }
};

// One row: the pixels from round(left x) to round(right x), both included.
void DrawRow(TexRoutine routine, std::uint8_t* row, const Edge& left, const Edge& right)
{
    TexSpanBlock& p = TexSpanParams;
    const std::int32_t xl = RoundToInt(left.x);
    const std::int32_t xr = RoundToInt(right.x);
    p.xLeft = xl;
    p.dest = row + xl;
    p.count = xr - xl;
    p.leftInvZ = left.q;
    p.leftUOverZ = left.uq;
    p.leftVOverZ = left.vq;
    p.rightInvZ = right.q;
    p.rightUOverZ = right.uq;
    p.rightVOverZ = right.vq;
    routine();
}

void DrawRows(TexRoutine routine, std::uint8_t*& row, std::int32_t pitch, std::int32_t rows, Edge& longEdge,
              Edge& shortEdge, bool longIsRight)
{
    Edge& left = longIsRight ? shortEdge : longEdge;
    Edge& right = longIsRight ? longEdge : shortEdge;
    for (std::int32_t i = 0; i < rows; ++i) {
        DrawRow(routine, row, left, right);
        longEdge.Advance();
        shortEdge.Advance();
        row += pitch;
    }
}

}  // namespace

void DrawTexTriangle(const TexFrame& frame, const TexRecord* record, const TexVertex* top,
                     const TexVertex* middle, const TexVertex* bottom, const TexUV* uvTop,
                     const TexUV* uvMiddle, const TexUV* uvBottom)
{
    TexTriangleState& s = TexTriangleScalars;

    // 1-2: rows and the doubled area of the triangle with rounded corners.
    s.record = record;
    s.frame = frame;
    s.y0 = RoundToInt(top->y);
    s.y2 = RoundToInt(bottom->y);
    s.rows = s.y2 - s.y0;
    if (s.rows <= 0)
        return;
    const std::int32_t topX = RoundToInt(top->x);
    s.dxBottomTop = RoundToInt(bottom->x) - topX;
    s.dxTopMid = topX - RoundToInt(middle->x);
    s.y1 = RoundToInt(middle->y);
    s.rowsUpper = s.y1 - s.y0;
    s.area2 = static_cast<std::int32_t>(std::int64_t{s.dxBottomTop} * s.rowsUpper + std::int64_t{s.dxTopMid} * s.rows);
    if (s.area2 == 0)
        return;

    // 3: depth range.
    float zmin = top->z;
    float zmax = top->z;
    const TexVertex* const lower[2] = {middle, bottom};
    for (const TexVertex* v : lower) {
        if (v->z < zmin)
            zmin = v->z;
        if (v->z > zmax)
            zmax = v->z;
    }

    // 4: a triangle reaching very near the eye has its near depths raised, in
    // copies, to 1/64 of the farthest, which keeps 1/z in range.
    if (static_cast<double>(zmin) * 64 < zmax) {
        const float zc = static_cast<float>(static_cast<double>(zmax) * 0.015625);
        const TexVertex** corners[3] = {&top, &middle, &bottom};
        for (int i = 0; i < 3; ++i) {
            if ((*corners[i])->z < zc) {
                TexNearCopies[i] = **corners[i];
                TexNearCopies[i].z = zc;
                *corners[i] = &TexNearCopies[i];
            }
        }
    } else if (TexAffineOff == 0 && zmin > record->affineMinDepth) {
        // 5: distant triangles with a small depth range take the affine path.
        const float d = static_cast<float>(static_cast<double>(zmax) - zmin);
        const float a = static_cast<float>(static_cast<double>(affineRatioNum) / affineRatioDen * zmin);
        const float b = static_cast<float>(static_cast<double>(d) * record->affineTolerance);
        if (a > b) {
            DrawTexTriangleAffine(record, top, middle, bottom, uvTop, uvMiddle, uvBottom);
            return;
        }
    }

    // 6-7: per-triangle span parameters and the routine.
    TexSpanBlock& p = TexSpanParams;
    p.shift = record->shift;
    p.uMask = record->uMask;
    p.vMask = record->vMask;
    p.spare = record->spare;
    p.texels = record->texels;
    p.pitch = static_cast<std::int32_t>(1u << (record->shift & 31));
    const TexRoutine routine = TexRoutineTable[(record->flags & 3) + (TexSpanEndsSwitch != 0 ? 4 : 0)];

    // 8: enlarge the area by two rows' worth, which shrinks the gradients a
    // little so that a span's rounded ends do not overshoot the texture.
    if (s.area2 > 0)
        s.area2 += 2 * s.rows;
    else
        s.area2 -= 2 * s.rows;

    // 9-10: vertex terms and their gradients along a row.
    const VertexTerms t = TermsOf(*top, *uvTop);
    const VertexTerms m = TermsOf(*middle, *uvMiddle);
    const VertexTerms b = TermsOf(*bottom, *uvBottom);
    const double R = 1.0 / s.area2;
    const double dq = Gradient(t.q, m.q, b.q, s.rowsUpper, s.rows, R);
    const double duq = Gradient(t.uq, m.uq, b.uq, s.rowsUpper, s.rows, R);
    const double dvq = Gradient(t.vq, m.vq, b.vq, s.rowsUpper, s.rows, R);
    p.stepInvZ = static_cast<float>(dq);
    p.stepUOverZ = static_cast<float>(duq);
    p.stepVOverZ = static_cast<float>(dvq);
    p.step32InvZ = static_cast<float>(dq * 32.0);
    p.step32UOverZ = static_cast<float>(duq * 32.0);
    p.step32VOverZ = static_cast<float>(dvq * 32.0);

    // 11-12: the long edge and the first row.
    Edge longEdge;
    longEdge.Start(*top, t, *bottom, b, s.rows);
    std::uint8_t* row = frame.pixels + std::ptrdiff_t{frame.pitch} * s.y0;
    Edge shortEdge;

    // 13: upper part; the long edge is on the right when it slopes at least as
    // far right as the short one.
    if (s.y0 < s.y1) {
        shortEdge.Start(*top, t, *middle, m, s.rowsUpper);
        DrawRows(routine, row, frame.pitch, s.rowsUpper, longEdge, shortEdge, longEdge.dx >= shortEdge.dx);
    }

    // 15: lower part, the short edge restarting at the middle vertex.
    if (s.y1 < s.y2) {
        const std::int32_t rowsLower = s.y2 - s.y1;
        shortEdge.Start(*middle, m, *bottom, b, rowsLower);
        DrawRows(routine, row, frame.pitch, rowsLower, longEdge, shortEdge, longEdge.x >= middle->x);
    }
}
