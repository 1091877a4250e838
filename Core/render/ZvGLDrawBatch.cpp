// GLDrawBatch: joining draws of one primitive kind into one block of vertices, and the one
// draw that sends it.
#include "render/ZvGLDrawBatch.h"

#include "render/ZvGLMatrixStack.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Zivuvuri {

unsigned int GLDrawBatch::batchPrimitive(unsigned int primitive) {
    switch (primitive) {
    case GL_QUADS: return GL_QUADS;
    case GL_TRIANGLES:
    case GL_TRIANGLE_FAN: return GL_TRIANGLES;
    case GL_LINES: return GL_LINES;
    case GL_POINTS: return GL_POINTS;
    default: return 0; // a line loop closes on its first vertex: it cannot be joined
    }
}

bool GLDrawBatch::accepts(unsigned int primitive, int count) const {
    const unsigned int joined = batchPrimitive(primitive);
    if (joined == 0) return false;
    if (used > 0 && joined != kind) return false;
    // A fan of n vertices becomes 3 (n - 2).
    const size_t added = primitive == GL_TRIANGLE_FAN ? 3 * static_cast<size_t>(count) : count;
    return used + added <= Capacity;
}

namespace {

uint32_t floatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Whether no coordinate of the translation is -0: the part of movesOnly left to ask of a
// matrix the stack knows to be unturned (GLMatrixStack::topUnturned).
bool movedByNoNegativeZero(const float* m) {
    constexpr uint32_t NegativeZero = 0x80000000;
    return floatBits(m[12]) != NegativeZero && floatBits(m[13]) != NegativeZero &&
           floatBits(m[14]) != NegativeZero;
}

// Whether the products of append come to the position plus the translation for every vertex
// whose three coordinates are finite: an identity turn and scale (its zeros of either sign),
// and no translation of -0. Then 1 * x is x and the other products are zeros, which leave x
// as it is but may turn an x of -0 into +0; after the translation is added that shows only
// when the translation is -0 too (with +0, or anything else, the sum is the same either way).
// Compared bit by bit: it runs for every draw.
bool movesOnly(const float* m) {
    constexpr uint32_t One = 0x3f800000, Magnitude = 0x7fffffff;
    const uint32_t ones =
        (floatBits(m[0]) ^ One) | (floatBits(m[5]) ^ One) | (floatBits(m[10]) ^ One);
    const uint32_t zeros = (floatBits(m[1]) | floatBits(m[2]) | floatBits(m[4]) | floatBits(m[6]) |
                            floatBits(m[8]) | floatBits(m[9])) &
                           Magnitude;
    return (ones | zeros) == 0 && movedByNoNegativeZero(m);
}

// Four floats handled as one (GCC's and Clang's vector extension: one SSE register on x86,
// four plain floats where the target has no such register). Each lane is the same single
// float operation the scalar code does, so the results are the same bit for bit.
typedef float Float4 __attribute__((vector_size(16)));

Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

} // namespace

void GLDrawBatch::reserve(size_t more) {
    if (used + more <= allocated) return;
    size_t grown = allocated > 0 ? allocated : 1024;
    while (grown < used + more) grown *= 2;
    auto growBlock = [&](std::unique_ptr<float[]>& block, size_t floats, size_t kept) {
        std::unique_ptr<float[]> bigger(new float[grown * floats]);
        if (kept > 0) std::memcpy(bigger.get(), block.get(), kept * floats * sizeof(float));
        block = std::move(bigger);
    };
    growBlock(positionBlock, 3, used);
    growBlock(coordBlock, 2, used);
    growBlock(colourBlock, 4, sameColour ? 0 : used);
    allocated = grown;
}

void GLDrawBatch::fillColours() {
    float* c = colourBlock.get();
    for (size_t n = 0; n < used; n++, c += 4) std::memcpy(c, batchColour, sizeof batchColour);
}

void GLDrawBatch::append(unsigned int primitive, const GLMatrixStack& modelview,
                         const float* positions, const float* texCoords, const float* colours,
                         const float colour[4], int count) {
    if (count <= 0) return;
    const unsigned int joined = batchPrimitive(primitive);
    // The vertices GL would draw, in its order: triangle k of a fan is (0, k + 1, k + 2);
    // of the other kinds only whole primitives (a partial one left in would shift every later
    // one).
    size_t added = 0;
    if (primitive == GL_TRIANGLE_FAN) {
        added = count > 2 ? 3 * static_cast<size_t>(count - 2) : 0;
    } else {
        int whole = count;
        if (joined == GL_QUADS) whole -= count % 4;
        else if (joined == GL_TRIANGLES) whole -= count % 3;
        else if (joined == GL_LINES) whole -= count % 2;
        added = static_cast<size_t>(whole);
    }
    if (added == 0) return;
    kind = joined;
    if (used + added > allocated) reserve(added);

    // Colours from an array are taken to differ; a draw's one colour is compared. The
    // vertices before the first that differs get the one colour they had in common only then.
    if (used == 0 && !colours) std::memcpy(batchColour, colour, sizeof batchColour);
    if (sameColour &&
        (colours || (used > 0 && std::memcmp(batchColour, colour, sizeof batchColour) != 0))) {
        fillColours();
        sameColour = false;
    }

    float* outPosition = positionBlock.get() + 3 * used;
    float* outCoord = coordBlock.get() + 2 * used;
    float* outColour = sameColour ? nullptr : colourBlock.get() + 4 * used;
    const bool fan = primitive == GL_TRIANGLE_FAN;
    // The source vertex of the n-th one appended.
    auto source = [fan](size_t n) { return !fan ? n : n % 3 == 0 ? 0 : n / 3 + n % 3; };

    // Copied out: the stores below could otherwise be taken to change the matrix.
    const float* top = modelview.top();
    const float m12 = top[12], m13 = top[13], m14 = top[14];
    // The texture coordinates go with the positions, in the same pass; (0, 0) without any.
    auto copyCoords = [&](size_t n, size_t i) {
        float* uv = outCoord + 2 * n;
        if (texCoords) {
            uv[0] = texCoords[2 * i];
            uv[1] = texCoords[2 * i + 1];
        } else {
            uv[0] = uv[1] = 0;
        }
    };
    bool moved = false;
    if (!fan && (modelview.topUnturned() ? movedByNoNegativeZero(top) : movesOnly(top))) {
        // Every unturned sprite. The sums stand only if every coordinate was finite, which
        // the sums show: a zero times each is NaN for an infinite or NaN one (and for a sum
        // that overflowed, which the products then give again). Four vertices (a quad) are
        // twelve coordinates, three registers of four: the translation is laid over them in
        // the same turn of x, y and z.
        const Float4 t0 = {m12, m13, m14, m12}, t1 = {m13, m14, m12, m13},
                     t2 = {m14, m12, m13, m14};
        Float4 finite4 = {0, 0, 0, 0};
        size_t n = 0;
        for (; n + 4 <= added; n += 4) {
            const float* p = positions + 3 * n;
            float* v = outPosition + 3 * n;
            const Float4 a = load4(p) + t0, b = load4(p + 4) + t1, c = load4(p + 8) + t2;
            store4(v, a);
            store4(v + 4, b);
            store4(v + 8, c);
            finite4 += a * 0.0f + b * 0.0f + c * 0.0f;
            float* uv = outCoord + 2 * n;
            if (texCoords) {
                store4(uv, load4(texCoords + 2 * n));
                store4(uv + 4, load4(texCoords + 2 * n + 4));
            } else {
                store4(uv, Float4{0, 0, 0, 0});
                store4(uv + 4, Float4{0, 0, 0, 0});
            }
        }
        float finite = (finite4[0] + finite4[1]) + (finite4[2] + finite4[3]);
        for (; n < added; n++) {
            const float* p = positions + 3 * n;
            float* v = outPosition + 3 * n;
            const float x = p[0] + m12, y = p[1] + m13, z = p[2] + m14;
            v[0] = x;
            v[1] = y;
            v[2] = z;
            finite += (x + y + z) * 0.0f;
            copyCoords(n, n);
        }
        moved = finite == 0;
    }
    if (!moved) {
        const float m0 = top[0], m1 = top[1], m2 = top[2], m4 = top[4], m5 = top[5], m6 = top[6],
                    m8 = top[8], m9 = top[9], m10 = top[10];
        for (size_t n = 0; n < added; n++) {
            const size_t i = source(n);
            const float* p = positions + 3 * i;
            const float x = p[0], y = p[1], z = p[2];
            float* v = outPosition + 3 * n;
            v[0] = m0 * x + m4 * y + m8 * z + m12;
            v[1] = m1 * x + m5 * y + m9 * z + m13;
            v[2] = m2 * x + m6 * y + m10 * z + m14;
            copyCoords(n, i);
        }
    }

    if (outColour) {
        if (colours && !fan) {
            std::memcpy(outColour, colours, 4 * added * sizeof(float));
        } else {
            for (size_t n = 0; n < added; n++)
                std::memcpy(outColour + 4 * n, colours ? colours + 4 * source(n) : colour,
                            4 * sizeof(float));
        }
    }
    used += added;
}

void GLDrawBatch::draw() {
    if (used == 0) return;
    // Sent in draws of at most DrawVertices: past about a thousand vertices a draw, Mesa's
    // software driver sets each of them up at about half as much again on this thread (10,000
    // sprites: 8.1 against 5.3 ms a frame in one draw or in draws of 768 vertices). A multiple
    // of 4, 3 and 2, so no quad, triangle or line is cut in two.
    static_assert(DrawVertices % 12 == 0, "whole primitives in every draw");
    for (size_t first = 0; first < used; first += DrawVertices) {
        const size_t count = std::min(used - first, DrawVertices);
        glDrawArrays(kind, static_cast<GLint>(first), static_cast<GLsizei>(count));
    }
    used = 0; // the blocks are kept, so the arrays' pointers stay good
    kind = 0;
    sameColour = true;
}

} // namespace Zivuvuri
