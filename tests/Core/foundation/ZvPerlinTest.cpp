/*
 * Checks gradient noise in one, two and three dimensions and the octave sum built on it. The
 * lookup tables are filled by the first noise call, not by construction, and that step reseeds the
 * C library generator. Tests that watch std::rand therefore seed it themselves and depend on the
 * order of their draws.
 */
#include "foundation/ZvPerlin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using Zivuvuri::Perlin;

namespace {

// About 100 KB each: kept off the stack.
std::unique_ptr<Perlin> make(int octaves, double frequency, double amplitude, int seed) {
    return std::make_unique<Perlin>(octaves, frequency, amplitude, seed);
}

// Mixes four entry points in a fixed order, 160 values in all, so two vectors match only if each
// call agrees. The coordinates cover both signs.
std::vector<double> sample(Perlin& p) {
    std::vector<double> out;
    for (int i = 0; i < 40; i++) {
        double v2[2] = {i * 0.37 - 5, i * 0.11 + 2};
        double v3[3] = {i * 0.29, -i * 0.53, i * 0.07 + 0.5};
        out.push_back(p.noise1(i * 0.41 - 3));
        out.push_back(p.noise2(v2));
        out.push_back(p.noise3(v3));
        out.push_back(p.Get(i * 1.3, i * 0.7));
    }
    return out;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(Perlin, SameSeedSameNoiseWhateverWasDrawnBefore) {
    auto a = make(4, 0.5, 1, 1234);
    std::vector<double> first = sample(*a);

    // Moves the C generator to an unrelated state, so the equality below can only come from the
    // constructor's seed.
    std::srand(99);
    for (int i = 0; i < 1000; i++) std::rand();
    auto b = make(4, 0.5, 1, 1234);
    EXPECT_EQ(sample(*b), first);

    auto c = make(4, 0.5, 1, 4321);
    EXPECT_NE(sample(*c), first);
}

TEST(Perlin, FirstNoiseCallReseedsTheSharedGenerator) {
    // The tables take 6 draws per entry for 1024 entries, then 1023 for the shuffle.
    std::srand(55);
    // Skips 6144 + 1023 = 7167 draws, so the expected value is the 7168th of seed 55.
    for (int i = 0; i < 6 * 1024 + 1023; i++) std::rand();
    int expected = std::rand();

    // Seed 1 starts another sequence; the expected draw turns up only if noise1 reseeds with 55
    // and takes exactly the counted draws.
    std::srand(1);
    auto p = make(1, 1, 1, 55);
    EXPECT_TRUE(p->start);
    p->noise1(0.5);
    EXPECT_FALSE(p->start);
    EXPECT_EQ(std::rand(), expected);

    // Later calls leave the generator alone.
    std::srand(3);
    int next = std::rand();
    std::srand(3);
    p->noise1(0.7);
    EXPECT_EQ(std::rand(), next);
}

TEST(Perlin, ZeroAtLatticePointsAndBounded) {
    auto p = make(1, 1, 1, 7);
    for (double x : {0.0, 1.0, -1.0, 17.0, -4096.0, 12345.0}) {
        for (double y : {0.0, 3.0, -250.0}) {
            double v2[2] = {x, y};
            double v3[3] = {x, y, 2.0};
            // At whole coordinates the offset to the lattice point is zero, so the gradient
            // product vanishes and no tolerance is needed.
            EXPECT_EQ(p->noise2(v2), 0) << x << "," << y;
            EXPECT_EQ(p->noise3(v3), 0) << x << "," << y;
        }
        EXPECT_EQ(p->noise1(x), 0) << x;
    }
    double lo = 0, hi = 0;
    for (int i = 0; i < 200; i++) {
        for (int j = 0; j < 200; j++) {
            double v2[2] = {i * 0.093, j * 0.071};
            double v3[3] = {i * 0.093, j * 0.071, (i + j) * 0.013};
            double n2 = p->noise2(v2), n3 = p->noise3(v3), n1 = p->noise1(i * 0.093 + j);
            ASSERT_LE(std::fabs(n2), 1.0);
            ASSERT_LE(std::fabs(n3), 1.0);
            ASSERT_LE(std::fabs(n1), 1.0);
            lo = std::min(lo, n2);
            hi = std::max(hi, n2);
        }
    }
    EXPECT_LT(lo, -0.2); // it is noise, not a constant
    EXPECT_GT(hi, 0.2);
}

TEST(Perlin, ContinuousAcrossCellBoundaries) {
    auto p = make(1, 1, 1, 21);
    // The last two edges test the wrap of the 1024-entry tables: 1023 starts the last entry's
    // cell, and 1024 - 4096 = -3072 is a negative multiple of 1024.
    for (double edge : {1.0, 2.0, 5.0, -3.0, 1023.0, 1024.0 - 4096.0}) {
        for (double other : {0.25, 0.6}) {
            // The points lie 2e-7 apart, so a tolerance of 1e-5 allows a slope of about 50 but not
            // a jump.
            double a[2] = {edge - 1e-7, other}, b[2] = {edge + 1e-7, other};
            EXPECT_NEAR(p->noise2(a), p->noise2(b), 1e-5) << edge;
            double c[2] = {other, edge - 1e-7}, d[2] = {other, edge + 1e-7};
            EXPECT_NEAR(p->noise2(c), p->noise2(d), 1e-5) << edge;
            double e[3] = {other, 0.4, edge - 1e-7}, f[3] = {other, 0.4, edge + 1e-7};
            EXPECT_NEAR(p->noise3(e), p->noise3(f), 1e-5) << edge;
        }
        EXPECT_NEAR(p->noise1(edge - 1e-7), p->noise1(edge + 1e-7), 1e-5) << edge;
    }
}

TEST(Perlin, OctaveSumScalesThePointInPlace) {
    auto p = make(3, 0.5, 2, 8);
    double vec[2] = {1.3, 2.9};
    double got = p->perlin_noise_2D(vec);
    // The frequency is applied once and the point doubles after each of the three octaves: 1.3
    // ends as 5.2.
    EXPECT_DOUBLE_EQ(vec[0], 1.3 * 0.5 * 8);
    EXPECT_DOUBLE_EQ(vec[1], 2.9 * 0.5 * 8);

    // One octave at frequency and amplitude 1 gives the raw noise of the same seed. The three
    // octaves read it at x = 0.65, 1.3 and 2.6, with weights 2, 1 and 0.5.
    auto q = make(1, 1, 1, 8);
    double o1[2] = {0.65, 1.45}, o2[2] = {1.3, 2.9}, o3[2] = {2.6, 5.8};
    double want = 2 * q->noise2(o1) + 1 * q->noise2(o2) + 0.5 * q->noise2(o3);
    EXPECT_NEAR(got, want, 1e-12);
    EXPECT_NEAR(p->Get(1.3, 2.9), want, 1e-12);

    for (int octaves : {0, -3}) {
        auto z = make(octaves, 1, 1, 8);
        EXPECT_EQ(z->Get(0.3, 0.4), 0);
    }
}

TEST(Perlin, AnyCoordinateGivesAFiniteValue) {
    // Far outside an int, or not finite at all: no undefined integer conversion.
    auto p = make(8, 1, 1, 3);
    const double bad[] = {kNaN, kInf, -kInf, 1e300, -1e300, 3e9, -3e9, 2147483647.5, -9000.25};
    for (double x : bad) {
        double v2[2] = {x, 0.5};
        double v3[3] = {0.5, x, x};
        EXPECT_TRUE(std::isfinite(p->noise1(x))) << x;
        EXPECT_TRUE(std::isfinite(p->noise2(v2))) << x;
        EXPECT_TRUE(std::isfinite(p->noise3(v3))) << x;
        EXPECT_TRUE(std::isfinite(p->Get(x, x))) << x;
    }
    // 100 octaves double the point past the range of any integer.
    auto deep = make(100, 1, 1, 3);
    // The last octave samples x at 0.3 * 2^99, about 1.9e29.
    EXPECT_TRUE(std::isfinite(deep->Get(0.3, 0.7)));
}

TEST(Perlin, NormalizeLeavesZeroVectorsAlone) {
    auto p = make(1, 1, 1, 1);
    double z2[2] = {0, 0};
    p->normalize2(z2);
    EXPECT_EQ(z2[0], 0);
    EXPECT_EQ(z2[1], 0);
    double v3[3] = {3, 0, 4};
    p->normalize3(v3);
    EXPECT_DOUBLE_EQ(v3[0], 0.6);
    EXPECT_DOUBLE_EQ(v3[2], 0.8);
    double v2[2] = {0, -2};
    p->normalize2(v2);
    EXPECT_EQ(v2[1], -1);
}
