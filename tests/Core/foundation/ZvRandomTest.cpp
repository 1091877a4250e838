// The engine random source: 15-bit draws taken from the one C generator every other user
// shares, so seeding either side reproduces the other's sequence.
#include "foundation/ZvRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Zivuvuri;

namespace {

TEST(Random, SeededDrawsAreTheTopFifteenBitsOfTheSharedGenerator) {
    Random::seed(12345);
    std::vector<double> drawn;
    for (int i = 0; i < 1000; i++) drawn.push_back(Random::draw() / 32767.0);
    std::srand(12345);
    for (int i = 0; i < 1000; i++) ASSERT_EQ(drawn[i], (std::rand() >> 16) / 32767.0) << i;

    // The generator is shared: a draw moves every rand() user on, in both directions.
    std::srand(99);
    const int first = std::rand();
    const int second = std::rand();
    Random::seed(99);
    EXPECT_EQ(Random::draw(), first >> 16);
    EXPECT_EQ(std::rand(), second);
}

TEST(Random, DrawsSpanZeroToMaxDrawAndNoMore) {
    Random::seed(1);
    int low = Random::MaxDraw, high = 0;
    for (int i = 0; i < 200000; i++) {
        const int d = Random::draw();
        low = std::min(low, d);
        high = std::max(high, d);
    }
    EXPECT_EQ(Random::MaxDraw, 32767);
    EXPECT_GE(low, 0);
    EXPECT_LE(high, Random::MaxDraw);
    // The whole range is reached, so draw / 32767 spans [0, 1].
    EXPECT_LT(low, 8);
    EXPECT_GT(high, Random::MaxDraw - 8);
}

} // namespace
