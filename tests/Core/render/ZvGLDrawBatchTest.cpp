// GLDrawBatch without GL: the vertices a draw leaves in the batch, moved by the model-view
// matrix bit for bit as the full products move them, whatever the floats; and the colours,
// written out only once the batch holds more than one.
#include "render/ZvGLDrawBatch.h"

#include "render/ZvGLMatrixStack.h"

#include "Support/MathSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Zivuvuri::GLDrawBatch;
using Zivuvuri::GLMatrixStack;
using zvtest::bitsOf;

namespace {

// The matrix with `translation` in 12 to 14 and the rest of `base` (the identity when null).
GLMatrixStack matrix(const double translation[3], const double* base = nullptr) {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (base) std::memcpy(m, base, sizeof m);
    for (int i = 0; i < 3; i++) m[12 + i] = translation[i];
    GLMatrixStack stack;
    stack.load(m);
    return stack;
}

// Every coordinate of every point against every matrix: the batch's positions must be the
// products m[0] x + m[4] y + m[8] z + m[12] (and the two other rows), bit for bit, zeros'
// signs and infinities included, and NaN where they are NaN.
TEST(GLDrawBatchTest, MovedPositionsAreTheProductsBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<float>::denorm_min();
    const double huge = std::numeric_limits<float>::max();
    const double values[] = {0.0, -0.0, 1.5, -3.25, tiny, -tiny, huge, -huge, inf, -inf, nan};
    const double translations[][3] = {
        {0, 0, 0},     {-0.0, -0.0, -0.0}, {-0.0, 2, 0},   {0, -0.0, 0},   {-1.5, 0, -0.0},
        {12.5, -7, 0}, {huge, -huge, 3},   {inf, -inf, 0}, {nan, 1, -0.0},
    };
    // Some matrices that only move, some that do more (and a -0 in the turn's zeros).
    const double scaled[16] = {2, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double signedZeros[16] = {1, -0.0, 0, 0, 0, 1, -0.0, 0, -0.0, 0, 1, 0, 0, 0, 0, 1};
    const double turned[16] = {0.6, 0.8, 0, 0, -0.8, 0.6, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double* bases[] = {nullptr, signedZeros, scaled, turned};

    // Every (x, y, z) of the values, one point each.
    std::vector<float> points;
    for (double x : values)
        for (double y : values)
            for (double z : values) {
                points.push_back(static_cast<float>(x));
                points.push_back(static_cast<float>(y));
                points.push_back(static_cast<float>(z));
            }
    const int count = static_cast<int>(points.size() / 3);
    const float white[4] = {1, 1, 1, 1};
    for (const double* base : bases)
        for (const auto& t : translations) {
            const GLMatrixStack stack = matrix(t, base);
            GLDrawBatch batch;
            batch.append(GL_POINTS, stack, points.data(), nullptr, nullptr, white, count);
            ASSERT_EQ(batch.vertexCount(), static_cast<size_t>(count));
            const float* m = stack.top();
            for (int i = 0; i < count; i++) {
                const float x = points[3 * i], y = points[3 * i + 1], z = points[3 * i + 2];
                const float expected[3] = {m[0] * x + m[4] * y + m[8] * z + m[12],
                                           m[1] * x + m[5] * y + m[9] * z + m[13],
                                           m[2] * x + m[6] * y + m[10] * z + m[14]};
                for (int k = 0; k < 3; k++)
                    ASSERT_EQ(bitsOf(batch.positions()[3 * i + k]), bitsOf(expected[k]))
                        << "point (" << x << ", " << y << ", " << z << ") row " << k
                        << ", translation (" << t[0] << ", " << t[1] << ", " << t[2] << ")"
                        << (base ? ", not the identity" : "");
            }
        }
}

// One colour stays the batch's own (no array); the first draw of another writes the colours
// of every vertex before it, and from then on each vertex carries its own, from the draw's
// colour or its array.
TEST(GLDrawBatchTest, ColoursAreWrittenOnceASecondColourJoins) {
    const GLMatrixStack identity;
    const float quad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0.5f};
    const float painted[16] = {0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1};
    GLDrawBatch batch;
    batch.append(GL_QUADS, identity, quad, nullptr, nullptr, red, 4);
    batch.append(GL_QUADS, identity, quad, nullptr, nullptr, red, 4);
    EXPECT_TRUE(batch.oneColour());
    EXPECT_EQ(std::memcmp(batch.firstColour(), red, sizeof red), 0);

    batch.append(GL_QUADS, identity, quad, nullptr, nullptr, blue, 4);
    batch.append(GL_QUADS, identity, quad, nullptr, painted, red, 4);
    ASSERT_FALSE(batch.oneColour());
    ASSERT_EQ(batch.vertexCount(), 16u);
    for (int v = 0; v < 16; v++) {
        const float* expected = v < 8 ? red : v < 12 ? blue : painted + 4 * (v - 12);
        EXPECT_EQ(std::memcmp(batch.colours() + 4 * v, expected, 4 * sizeof(float)), 0)
            << "vertex " << v;
    }
}

} // namespace
