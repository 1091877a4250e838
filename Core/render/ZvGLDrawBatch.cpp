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

GLDrawBatch::Vertex* GLDrawBatch::room(size_t more) {
    if (used + more > allocated) {
        size_t grown = allocated > 0 ? allocated : 1024;
        while (grown < used + more) grown *= 2;
        std::unique_ptr<Vertex[]> bigger(new Vertex[grown]);
        if (used > 0) std::memcpy(bigger.get(), block.get(), used * sizeof(Vertex));
        block = std::move(bigger);
        allocated = grown;
    }
    return block.get() + used;
}

void GLDrawBatch::append(unsigned int primitive, const GLMatrixStack& modelview,
                         const float* positions, const float* texCoords, const float* colours,
                         const float colour[4], int count) {
    if (count <= 0) return;
    const float* m = modelview.top();
    kind = batchPrimitive(primitive);
    // Colours from an array are taken to differ; a draw's one colour is compared.
    if (colours) sameColour = false;
    else if (sameColour && used > 0)
        sameColour = std::memcmp(firstColour(), colour, 4 * sizeof(float)) == 0;

    // The vertices GL would draw, in its order: triangle k of a fan is (0, k + 1, k + 2);
    // of the other kinds only whole primitives (a partial one left in would shift every later
    // one).
    size_t added = 0;
    if (primitive == GL_TRIANGLE_FAN) {
        added = count > 2 ? 3 * static_cast<size_t>(count - 2) : 0;
    } else {
        int whole = count;
        if (kind == GL_QUADS) whole -= count % 4;
        else if (kind == GL_TRIANGLES) whole -= count % 3;
        else if (kind == GL_LINES) whole -= count % 2;
        added = static_cast<size_t>(whole);
    }
    if (added == 0) return;
    Vertex* out = room(added);
    for (size_t n = 0; n < added; n++) {
        size_t i = n;
        if (primitive == GL_TRIANGLE_FAN) i = n % 3 == 0 ? 0 : n / 3 + n % 3;
        const float* p = positions + 3 * i;
        const float x = p[0], y = p[1], z = p[2];
        Vertex& v = out[n];
        v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
        if (texCoords) {
            v.u = texCoords[2 * i];
            v.v = texCoords[2 * i + 1];
        } else {
            v.u = v.v = 0;
        }
        const float* c = colours ? colours + 4 * i : colour;
        v.r = c[0];
        v.g = c[1];
        v.b = c[2];
        v.a = c[3];
    }
    used += added;
}

void GLDrawBatch::draw() {
    if (used == 0) return;
    glDrawArrays(kind, 0, static_cast<GLsizei>(used));
    used = 0; // the block is kept, so the arrays' pointers stay good
    kind = 0;
    sameColour = true;
}

} // namespace Zivuvuri
