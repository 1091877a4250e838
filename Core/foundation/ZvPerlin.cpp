// Perlin: table construction and the lattice noise functions.
#include "foundation/ZvPerlin.h"

#include "foundation/ZvLogger.h"

#include <cmath>
#include <cstdlib>

namespace Zivuvuri {

namespace {

constexpr int kMask = Perlin::B - 1;
constexpr Number kOffset = 4096;

Number fade(Number t) { return t * t * (3 - 2 * t); }
Number lerp(Number w, Number a, Number b) { return a + w * (b - a); }

// One draw in [-1, 1) with 1/1024 steps.
Number randomGradient() {
    return static_cast<Number>((std::rand() % (Perlin::B + Perlin::B)) - Perlin::B) / Perlin::B;
}

// The lattice cell of one coordinate: b0 = trunc(c + 4096) AND 1023, b1 the next cell, r0 the
// offset from b0 and r1 = r0 - 1. The truncated value is reduced modulo 1024 in floating
// point (fmod is exact), which equals the two's-complement AND of an integer conversion for
// every coordinate an int could hold and needs no conversion of a value that could be out of
// range. Non-finite coordinates count as lattice points.
struct Cell {
    int b0;
    int b1;
    Number r0;
    Number r1;
};

Cell cellOf(Number c) {
    Cell cell{0, 1, 0, -1};
    Number t = c + kOffset;
    if (!std::isfinite(t)) return cell;
    Number whole = std::trunc(t);
    Number low = std::fmod(whole, static_cast<Number>(Perlin::B)); // (-1024, 1024), exact
    cell.b0 = static_cast<int>(low) & kMask;
    cell.b1 = (cell.b0 + 1) & kMask;
    cell.r0 = t - whole;
    cell.r1 = cell.r0 - 1;
    return cell;
}

// The hashed indices of the four (x, y) corners of a cell: b00 at (b0, b0), b10 one step
// along x, b01 one step along y, b11 both.
struct Corners {
    int b00;
    int b10;
    int b01;
    int b11;
};

Corners cornersOf(const int* p, const Cell& cx, const Cell& cy) {
    int i = p[cx.b0];
    int j = p[cx.b1];
    return Corners{p[i + cy.b0], p[j + cy.b0], p[i + cy.b1], p[j + cy.b1]};
}

} // namespace

Perlin::Perlin(int octaves, Number frequency, Number amplitude, int seed)
    : octaves(octaves),
      frequency(frequency),
      amplitude(amplitude),
      seed(seed),
      p(),
      g3(),
      g2(),
      g1(),
      start(true) {
    if (octaves > MaxOctaves) {
        Logger::log("Perlin: %d octaves are more than %d, using %d\n", octaves, MaxOctaves,
                    MaxOctaves);
        this->octaves = MaxOctaves;
    }
}

void Perlin::buildIfNeeded() {
    if (!start) return;
    // Seeding the shared generator makes the tables depend on the seed alone, whatever was
    // drawn before; the reseed is visible to every other rand() user, which is accepted.
    std::srand(static_cast<unsigned int>(seed));
    start = false;
    init();
}

void Perlin::init() {
    for (int i = 0; i < B; i++) {
        p[i] = i;
        g1[i] = randomGradient();
        for (int j = 0; j < 2; j++) g2[i][j] = randomGradient();
        normalize2(g2[i]);
        for (int j = 0; j < 3; j++) g3[i][j] = randomGradient();
        normalize3(g3[i]);
    }
    for (int i = B - 1; i > 0; i--) {
        int j = std::rand() % B;
        int k = p[i];
        p[i] = p[j];
        p[j] = k;
    }
    for (int i = 0; i < B + 2; i++) {
        p[B + i] = p[i];
        g1[B + i] = g1[i];
        for (int j = 0; j < 2; j++) g2[B + i][j] = g2[i][j];
        for (int j = 0; j < 3; j++) g3[B + i][j] = g3[i][j];
    }
}

void Perlin::normalize2(Number* v) {
    Number s = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    // A zero draw (both components 0) stays a zero gradient instead of becoming NaN, which
    // would otherwise poison every noise value of its lattice cells.
    if (s == 0) return;
    v[0] = v[0] / s;
    v[1] = v[1] / s;
}

void Perlin::normalize3(Number* v) {
    Number s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (s == 0) return;
    v[0] = v[0] / s;
    v[1] = v[1] / s;
    v[2] = v[2] / s;
}

Number Perlin::noise1(Number x) {
    buildIfNeeded();
    Cell cx = cellOf(x);
    Number u = cx.r0 * g1[p[cx.b0]];
    Number v = cx.r1 * g1[p[cx.b1]];
    return lerp(fade(cx.r0), u, v);
}

Number Perlin::noise2(Number* vec) {
    buildIfNeeded();
    Cell cx = cellOf(vec[0]);
    Cell cy = cellOf(vec[1]);
    Corners k = cornersOf(p, cx, cy);
    Number sx = fade(cx.r0);
    Number sy = fade(cy.r0);
    auto at2 = [](const Number* q, Number rx, Number ry) { return rx * q[0] + ry * q[1]; };
    Number a = lerp(sx, at2(g2[k.b00], cx.r0, cy.r0), at2(g2[k.b10], cx.r1, cy.r0));
    Number b = lerp(sx, at2(g2[k.b01], cx.r0, cy.r1), at2(g2[k.b11], cx.r1, cy.r1));
    return lerp(sy, a, b);
}

Number Perlin::noise3(Number* vec) {
    buildIfNeeded();
    Cell cx = cellOf(vec[0]);
    Cell cy = cellOf(vec[1]);
    Cell cz = cellOf(vec[2]);
    Corners k = cornersOf(p, cx, cy);
    int b00 = k.b00, b10 = k.b10, b01 = k.b01, b11 = k.b11;
    Number sx = fade(cx.r0);
    Number sy = fade(cy.r0);
    Number sz = fade(cz.r0);
    auto at3 = [](const Number* q, Number rx, Number ry, Number rz) {
        return rx * q[0] + ry * q[1] + rz * q[2];
    };
    Number a = lerp(sx, at3(g3[b00 + cz.b0], cx.r0, cy.r0, cz.r0),
                    at3(g3[b10 + cz.b0], cx.r1, cy.r0, cz.r0));
    Number b = lerp(sx, at3(g3[b01 + cz.b0], cx.r0, cy.r1, cz.r0),
                    at3(g3[b11 + cz.b0], cx.r1, cy.r1, cz.r0));
    Number c = lerp(sy, a, b);
    a = lerp(sx, at3(g3[b00 + cz.b1], cx.r0, cy.r0, cz.r1),
             at3(g3[b10 + cz.b1], cx.r1, cy.r0, cz.r1));
    b = lerp(sx, at3(g3[b01 + cz.b1], cx.r0, cy.r1, cz.r1),
             at3(g3[b11 + cz.b1], cx.r1, cy.r1, cz.r1));
    Number d = lerp(sy, a, b);
    return lerp(sz, c, d);
}

Number Perlin::perlin_noise_2D(Number* vec) {
    Number result = 0;
    Number amp = amplitude;
    vec[0] *= frequency;
    vec[1] *= frequency;
    for (int i = 0; i < octaves; i++) {
        result += noise2(vec) * amp;
        vec[0] *= 2;
        vec[1] *= 2;
        amp *= 0.5;
    }
    return result;
}

Number Perlin::Get(Number x, Number y) {
    Number vec[2] = {x, y};
    return perlin_noise_2D(vec);
}

} // namespace Zivuvuri
