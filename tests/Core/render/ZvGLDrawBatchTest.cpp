// GLDrawBatch without GL: the vertices a draw leaves in the batch, moved by the model-view
// matrix bit for bit as the full products move them whatever the floats, the short way for a
// matrix that only moves included, with their texture coordinates; and the colours, written
// out only once the batch holds more than one.
#include "render/ZvGLDrawBatch.h"

#include "render/ZvGLMatrixStack.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using Zivuvuri::GLDrawBatch;
using Zivuvuri::GLMatrixStack;
using zvtest::bitsOf;

namespace {

// The matrix `base` with `translation` in 12 to 14.
GLMatrixStack matrix(const double translation[3], const double base[16]) {
    double m[16];
    std::memcpy(m, base, sizeof m);
    for (int i = 0; i < 3; i++) m[12 + i] = translation[i];
    GLMatrixStack stack;
    stack.load(m);
    return stack;
}

// One draw of a test batch: its primitive, its positions (3 floats a vertex) and its texture
// coordinates (2 floats a vertex, or none).
struct Draw {
    unsigned int primitive;
    std::vector<float> xyz;
    std::vector<float> uv;
};

// The vertices GL draws from a draw, as indices of its own: a fan's triangles (0, k + 1,
// k + 2), the whole primitives of the other kinds.
std::vector<int> drawnVertices(const Draw& d) {
    const int count = static_cast<int>(d.xyz.size() / 3);
    std::vector<int> drawn;
    if (d.primitive == GL_TRIANGLE_FAN) {
        for (int k = 0; k + 2 < count; k++)
            for (int i : {0, k + 1, k + 2}) drawn.push_back(i);
        return drawn;
    }
    const int per = d.primitive == GL_QUADS ? 4 : d.primitive == GL_TRIANGLES ? 3 : 1;
    for (int i = 0; i < count - count % per; i++) drawn.push_back(i);
    return drawn;
}

// Appends every draw to one batch under `stack`, then asks each vertex to be the products
// m[0] x + m[4] y + m[8] z + m[12] (and the two other rows) bit for bit, zeros' signs and
// infinities included and NaN where they are NaN, with its own texture coordinates ((0, 0)
// for a draw without).
void expectTheProducts(const GLMatrixStack& stack, const std::vector<Draw>& draws,
                       const std::string& what) {
    const float white[4] = {1, 1, 1, 1};
    GLDrawBatch batch;
    for (const Draw& d : draws)
        batch.append(d.primitive, stack, d.xyz.data(), d.uv.empty() ? nullptr : d.uv.data(),
                     nullptr, white, static_cast<int>(d.xyz.size() / 3));
    const float* m = stack.top();
    size_t v = 0;
    for (size_t n = 0; n < draws.size(); n++) {
        const Draw& d = draws[n];
        for (int i : drawnVertices(d)) {
            ASSERT_LT(v, batch.vertexCount()) << what;
            const float x = d.xyz[3 * i], y = d.xyz[3 * i + 1], z = d.xyz[3 * i + 2];
            const float expected[3] = {m[0] * x + m[4] * y + m[8] * z + m[12],
                                       m[1] * x + m[5] * y + m[9] * z + m[13],
                                       m[2] * x + m[6] * y + m[10] * z + m[14]};
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(bitsOf(batch.positions()[3 * v + k]), bitsOf(expected[k]))
                    << what << ": draw " << n << " of " << d.xyz.size() / 3 << ", its vertex " << i
                    << " (" << x << ", " << y << ", " << z << ") row " << k;
            for (int k = 0; k < 2; k++)
                ASSERT_EQ(batch.texCoords()[2 * v + k], d.uv.empty() ? 0 : d.uv[2 * i + k])
                    << what << ": draw " << n << ", its vertex " << i << " coordinate " << k;
            v++;
        }
    }
    EXPECT_EQ(batch.vertexCount(), v) << what;
}

// Draws in runs of 1 to 9 vertices (the quad-at-a-time loop run 0, 1 and 2 times, each
// length of the tail after it), every other one with texture coordinates, as points,
// triangles, fans and quads, under matrices that only move (the short way: the position plus
// the translation) and ones that do more. The short way's sums stand only where they are the
// products, so each run is finite (among them signed zeros, denormals and the largest floats,
// whose sums overflow under a large translation), or holds one infinity or NaN at each place
// in turn, in the four-at-a-time part or the tail. Together more vertices than a batch first
// makes room for, so it grows with vertices in it.
TEST(GLDrawBatchTest, MovedPositionsAreTheProductsBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    const float finite[] = {0.0f, -0.0f, 1.5f, -3.25f, tiny, -tiny, huge, -huge, 1e-30f};
    const float nonFinite[] = {inf, -inf, nan};
    const double dinf = inf, dnan = nan, dhuge = huge;
    const double translations[][3] = {
        {0, 0, 0},        {-0.0, -0.0, -0.0}, {-0.0, 2, 0},     {0, -0.0, 0},    {-1.5, 0, -0.0},
        {12.5, -7, 0.25}, {dhuge, -dhuge, 3}, {dinf, -dinf, 0}, {dnan, 1, -0.0},
    };
    // Matrices that only move, and ones that do more: the identity with one element of its
    // first three columns changed (a scale, a mirror or a shear, each asked of its own), a -0
    // in the zeros (not unturned to the bit, but only moving), a turn.
    struct Base {
        std::string what;
        double m[16];
    };
    std::vector<Base> bases = {
        {"unturned", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"signed zeros", {1, -0.0, 0, 0, 0, 1, -0.0, 0, -0.0, 0, 1, 0, 0, 0, 0, 1}},
        {"turned", {0.6, 0.8, 0, 0, -0.8, 0.6, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        Base b = bases[0];
        b.m[k] = k % 5 == 0 ? 2 : 0.5;
        b.what = "element " + std::to_string(k) + " changed";
        bases.push_back(b);
    }
    for (int k : {0, 5, 10}) {
        Base b = bases[0];
        b.m[k] = -1;
        b.what = "element " + std::to_string(k) + " mirrored";
        bases.push_back(b);
    }

    // The runs: every (x, y, z) of the finite values, cut in runs of 1, 2, ..., 9, 1, ...;
    // then, for each length, a run of finite points with one non-finite coordinate at each
    // place (each float of the four-at-a-time part and of the tail).
    std::vector<std::vector<float>> runs;
    std::vector<float> run;
    size_t length = 1;
    for (float x : finite)
        for (float y : finite)
            for (float z : finite) {
                run.insert(run.end(), {x, y, z});
                if (run.size() == 3 * length) {
                    runs.push_back(run);
                    run.clear();
                    length = length % 9 + 1;
                }
            }
    if (!run.empty()) runs.push_back(run);
    for (float bad : nonFinite)
        for (int count = 1; count <= 9; count++)
            for (int at = 0; at < 3 * count; at++) {
                run.clear();
                for (int i = 0; i < count; i++)
                    run.insert(run.end(), {finite[(i + 2) % 9], finite[(i + 3) % 9], 0.75f});
                run[at] = bad;
                runs.push_back(run);
            }

    const unsigned int kinds[] = {GL_POINTS, GL_TRIANGLES, GL_QUADS};
    for (unsigned int kind : kinds) {
        std::vector<Draw> draws;
        float coord = 0;
        for (size_t r = 0; r < runs.size(); r++) {
            Draw d{kind, runs[r], {}};
            // Half the triangle runs are fans, which are never moved the short way: their
            // vertices are taken out of order.
            if (kind == GL_TRIANGLES && r % 4 >= 2) d.primitive = GL_TRIANGLE_FAN;
            if (r % 2 == 1)
                for (size_t i = 0; i < 2 * runs[r].size() / 3; i++) d.uv.push_back(coord += 0.5f);
            draws.push_back(d);
        }
        for (const Base& base : bases)
            for (const auto& t : translations) {
                std::ostringstream what;
                what << "kind " << kind << ", " << base.what << ", moved by (" << t[0] << ", "
                     << t[1] << ", " << t[2] << ")";
                expectTheProducts(matrix(t, base.m), draws, what.str());
                if (::testing::Test::HasFatalFailure()) return;
            }
    }
}

// One colour stays the batch's own (no array); the first draw of another writes the colours
// of every vertex before it, and from then on each vertex carries its own, from the draw's
// colour or its array (a fan's reordered as its vertices are).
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

    // A fan's colours go with its vertices into its triangles, (0, 1, 2) and (0, 2, 3): not
    // the array copied whole, as the other kinds' are.
    GLDrawBatch fan;
    fan.append(GL_TRIANGLE_FAN, identity, quad, nullptr, painted, red, 4);
    ASSERT_EQ(fan.vertexCount(), 6u);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int v = 0; v < 6; v++)
        EXPECT_EQ(std::memcmp(fan.colours() + 4 * v, painted + 4 * order[v], 4 * sizeof(float)), 0)
            << "fan vertex " << v;
}

// The one colour is kept only while each draw's colour is the batch's bit for bit: a second
// colour that differs in one channel alone (by a zero's sign among them) writes the colours
// out, the same bits (NaN among them) keep the one colour.
TEST(GLDrawBatchTest, ASecondColourDifferingInOneChannelWritesTheColoursOut) {
    const GLMatrixStack identity;
    const float quad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string what;
        float first[4], second[4];
    };
    std::vector<Case> cases = {
        {"the same", {0.25f, 0.5f, 0.75f, 1}, {0.25f, 0.5f, 0.75f, 1}},
        {"the same NaN", {nan, 0.5f, nan, nan}, {nan, 0.5f, nan, nan}},
    };
    for (int channel = 0; channel < 4; channel++) {
        Case c = cases[0];
        c.second[channel] = 0.125f;
        c.what = "channel " + std::to_string(channel) + " other";
        cases.push_back(c);
        Case z{"channel " + std::to_string(channel) + " -0", {0, 0, 0, 0}, {0, 0, 0, 0}};
        z.second[channel] = -0.0f;
        cases.push_back(z);
    }
    for (const Case& c : cases) {
        GLDrawBatch batch;
        batch.append(GL_QUADS, identity, quad, nullptr, nullptr, c.first, 4);
        batch.append(GL_QUADS, identity, quad, nullptr, nullptr, c.second, 4);
        const bool same = std::memcmp(c.first, c.second, sizeof c.first) == 0;
        ASSERT_EQ(batch.oneColour(), same) << c.what;
        for (int v = 0; v < 8; v++) {
            const float* expected = v < 4 ? c.first : c.second;
            const float* got = same ? batch.firstColour() : batch.colours() + 4 * v;
            EXPECT_EQ(std::memcmp(got, expected, 4 * sizeof(float)), 0)
                << c.what << ", vertex " << v;
        }
    }
}

} // namespace
