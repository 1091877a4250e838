// GLMatrixStack without GL: a product with a matrix is the full product of the floats, bit for
// bit, whatever the matrices; the short way taken for two unturned ones must not show.
#include "render/ZvGLMatrixStack.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using Zivuvuri::GLMatrixStack;
using zvtest::bitsOf;

namespace {

struct Case {
    std::string what;
    double m[16];
};

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Unturned and not, translations of every kind of float, zeros of both signs where the
// identity has +0 (element 11 among them, the last the unturned tests ask), doubles that
// become the identity's floats only once converted, a projection in element 11 alone, a last
// element other than 1 (infinite and NaN among them); and each element of the first three
// columns changed alone, twice: a mirror or a -0, a scale or a shear.
const Case listed[] = {
    {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"moved", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 12.5, -7.25, 3, 1}},
    {"moved by -0", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.0, -0.0, -0.0, 1}},
    {"moved far", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3e38, -3e38, 1e-45, 1}},
    {"moved to infinity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, inf, -inf, 0, 1}},
    {"moved to NaN", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, nan, 2, -0.0, 1}},
    {"moved to NaN in y", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, nan, 3, 1}},
    {"moved to infinity in z", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -inf, 1}},
    {"signed zeros", {1, -0.0, 0, 0, 0, 1, 0, -0.0, -0.0, 0, 1, 0, -3, -0.0, 5, 1}},
    {"ones and zeros in float only",
     {1 + 1e-12, 1e-300, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1 - 1e-12}},
    {"last element 2", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 2}},
    {"last element infinite", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, inf}},
    {"last element NaN", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, nan}},
    {"projective in z alone", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5, 0, 0, 0, 1}},
    {"-0 in element 11", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.0, 0, 0, 0, 1}},
    {"scaled", {2, 0, 0, 0, 0, -0.5, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1}},
    {"turned", {0.6, 0.8, 0, 0, -0.8, 0.6, 0, 0, 0, 0, 1, 0, -2, 9, 0, 1}},
    {"projective", {1, 0, 0, 0.25, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 7, 0}},
};

std::vector<Case> allMatrices() {
    std::vector<Case> all(std::begin(listed), std::end(listed));
    for (int k = 0; k < 12; k++) {
        const bool one = k % 5 == 0;
        for (double value : {one ? -1.0 : -0.0, one ? 2.0 : 0.5}) {
            Case c = all[1]; // moved
            c.m[k] = value;
            c.what =
                "element " + std::to_string(k) + " " + (value == 0 ? "-0" : std::to_string(value));
            all.push_back(c);
        }
    }
    return all;
}

const std::vector<Case> matrices = allMatrices();

// What may stand before a product: each operation that changes the matrix, some of them
// leaving it unturned and some turning it (a full product that leaves an infinity and NaNs in
// the first columns, which the short way must not then be taken over).
const struct Step {
    const char* what;
    void (*apply)(GLMatrixStack&);
} steps[] = {
    {"", [](GLMatrixStack&) {}},
    {"translated", [](GLMatrixStack& s) { s.translate(1.5f, -2, 0); }},
    {"rotated", [](GLMatrixStack& s) { s.rotate(30, 0, 0, 1); }},
    {"rotated by 0", [](GLMatrixStack& s) { s.rotate(0, 0, 0, 1); }},
    {"scaled", [](GLMatrixStack& s) { s.scale(2, 1, 1); }},
    {"scaled by 1", [](GLMatrixStack& s) { s.scale(1, 1, 1); }},
    {"scaled by -0", [](GLMatrixStack& s) { s.scale(-0.0f, 1, 1); }},
    {"scaled by infinity", [](GLMatrixStack& s) { s.scale(1, INFINITY, 1); }},
    {"pushed", [](GLMatrixStack& s) { s.push(); }},
    {"pushed, rotated and popped",
     [](GLMatrixStack& s) {
         s.push();
         s.rotate(90, 0, 0, 1);
         s.pop();
     }},
    {"loaded with the identity", [](GLMatrixStack& s) { s.loadIdentity(); }},
    {"multiplied by an infinite scale",
     [](GLMatrixStack& s) {
         const double m[16] = {1, 0, 0, 0, 0, INFINITY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
         s.multiply(m);
     }},
};

// Every matrix multiplied onto every other, after each step: the stack's floats must be the
// driver's product of the two, each row of a column summed left to right.
TEST(GLMatrixStackTest, ProductsAreTheFullProductBitForBit) {
    for (const Step& step : steps)
        for (const Case& current : matrices)
            for (const Case& by : matrices) {
                GLMatrixStack stack;
                stack.load(current.m);
                step.apply(stack);
                float a[16], b[16];
                std::memcpy(a, stack.top(), sizeof a);
                for (int i = 0; i < 16; i++) b[i] = static_cast<float>(by.m[i]);
                stack.multiply(by.m);
                for (int j = 0; j < 4; j++)
                    for (int i = 0; i < 4; i++) {
                        const float expected = a[i] * b[4 * j] + a[4 + i] * b[4 * j + 1] +
                                               a[8 + i] * b[4 * j + 2] + a[12 + i] * b[4 * j + 3];
                        ASSERT_EQ(bitsOf(stack.top()[4 * j + i]), bitsOf(expected))
                            << current.what << " " << step.what << " x " << by.what << " ["
                            << 4 * j + i << "]";
                    }
            }
}

// A rotation turns each axis where the right-hand rule about its axis takes it, whatever the
// axis's length: about z alone of either sign (the short way GL takes), about x, y, and axes
// off every coordinate plane's normal. No axis at all turns nothing.
TEST(GLMatrixStackTest, RotationsTurnTheAxesAboutTheirAxis) {
    const double h = std::sqrt(0.5);
    const struct {
        float degrees, x, y, z;
        double images[3][3]; // where (1, 0, 0), (0, 1, 0) and (0, 0, 1) go
    } cases[] = {
        {90, 0, 0, 1, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {90, 0, 0, -1, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {90, 0, 0, 5, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {90, 1, 0, 0, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        {90, 0, 1, 0, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
        {90, 1, 0, 1, {{0.5, h, 0.5}, {-h, 0, h}, {0.5, -h, 0.5}}},
        {90, 0, 1, 1, {{0, h, -h}, {-h, 0.5, 0.5}, {h, 0.5, 0.5}}},
        {30, 0, 0, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (const auto& c : cases) {
        GLMatrixStack stack;
        stack.rotate(c.degrees, c.x, c.y, c.z);
        for (int j = 0; j < 3; j++)
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(stack.top()[4 * j + i], c.images[j][i], 1e-6)
                    << c.degrees << " about (" << c.x << ", " << c.y << ", " << c.z << "): axis "
                    << j << " coordinate " << i;
    }
}

// About z alone the driver sets the four elements a turn in the x-y plane changes and leaves
// z's axis exactly as it was: the general formula would give element 10 as (1 - c) + c, which
// in float is not 1 at these angles (about one angle in eight).
TEST(GLMatrixStackTest, ARotationAboutZAloneLeavesZExactly) {
    for (float degrees : {90.0f, 120.0f, 147.0f})
        for (float z : {1.0f, -1.0f, 5.0f}) {
            const float radians = static_cast<float>(degrees * M_PI / 180.0);
            const float s = std::sin(radians), c = std::cos(radians);
            ASSERT_NE((1.0f - c) * 1.0f + c, 1.0f) << degrees; // where the formula differs
            const float turn = z < 0 ? -s : s;
            const float expected[16] = {c, turn, 0, 0, -turn, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            GLMatrixStack stack;
            stack.rotate(degrees, 0, 0, z);
            for (int i = 0; i < 16; i++)
                EXPECT_EQ(stack.top()[i], expected[i])
                    << degrees << " about (0, 0, " << z << "): element " << i;
        }
}

// A billboard sets the first three columns to a scale, as the renderer's base does through a
// copy in double, and nothing else: the translation and the last row stay bit for bit, and
// whether the stack is unturned afterwards follows the floats (a scale of 1 with a -0 or a
// projection left in element 3, 7 or 11 is not the identity's).
TEST(GLMatrixStackTest, ABillboardReplacesTheTurnAloneAndKnowsItsTurn) {
    const float scales[][3] = {{1, 1, 1}, {2, 3, 4}, {-0.0f, 1, INFINITY}, {NAN, 1, 1}};
    for (const Case& current : matrices)
        for (const auto& scale : scales) {
            GLMatrixStack stack;
            stack.load(current.m);
            float expected[16];
            std::memcpy(expected, stack.top(), sizeof expected);
            for (int i : {1, 2, 4, 6, 8, 9}) expected[i] = 0;
            expected[0] = scale[0];
            expected[5] = scale[1];
            expected[10] = scale[2];
            stack.replaceTurn(scale[0], scale[1], scale[2]);
            bool identityTurn = true;
            for (int i = 0; i < 16; i++) {
                ASSERT_EQ(bitsOf(stack.top()[i]), bitsOf(expected[i]))
                    << current.what << " by " << scale[0] << " [" << i << "]";
                if (i < 12)
                    identityTurn =
                        identityTurn && bitsOf(expected[i]) == bitsOf(i % 5 == 0 ? 1.0f : 0.0f);
            }
            EXPECT_EQ(stack.topUnturned(), identityTurn) << current.what << " by " << scale[0];
        }
}

} // namespace
