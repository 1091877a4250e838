// GLDrawBatch: joining draws of one primitive kind into one block of vertices, and the one
// draw that sends it.
#include "render/ZvGLDrawBatch.h"

#include "render/ZvGLMatrixStack.h"

#include <GL/glew.h>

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
    reserve(added);

    // Colours from an array are taken to differ; a draw's one colour is compared. The
    // vertices before the first that differs get the one colour they had in common only then.
    if (used == 0 && !colours) std::memcpy(batchColour, colour, sizeof batchColour);
    if (sameColour &&
        (colours || (used > 0 && std::memcmp(batchColour, colour, sizeof batchColour) != 0))) {
        fillColours();
        sameColour = false;
    }

    const float* m = modelview.top();
    float* outPosition = positionBlock.get() + 3 * used;
    float* outCoord = coordBlock.get() + 2 * used;
    float* outColour = sameColour ? nullptr : colourBlock.get() + 4 * used;
    for (size_t n = 0; n < added; n++) {
        size_t i = n;
        if (primitive == GL_TRIANGLE_FAN) i = n % 3 == 0 ? 0 : n / 3 + n % 3;
        const float* p = positions + 3 * i;
        const float x = p[0], y = p[1], z = p[2];
        float* v = outPosition + 3 * n;
        v[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
        v[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
        v[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
        float* uv = outCoord + 2 * n;
        if (texCoords) {
            uv[0] = texCoords[2 * i];
            uv[1] = texCoords[2 * i + 1];
        } else {
            uv[0] = uv[1] = 0;
        }
        if (outColour) {
            const float* c = colours ? colours + 4 * i : colour;
            std::memcpy(outColour + 4 * n, c, 4 * sizeof(float));
        }
    }
    used += added;
}

void GLDrawBatch::draw() {
    if (used == 0) return;
    glDrawArrays(kind, 0, static_cast<GLsizei>(used));
    used = 0; // the blocks are kept, so the arrays' pointers stay good
    kind = 0;
    sameColour = true;
}

} // namespace Zivuvuri
