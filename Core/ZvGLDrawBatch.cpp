// GLDrawBatch: joining draws of one primitive kind into one block of vertices, and the one
// draw that sends it.
#include "ZvGLDrawBatch.h"

#include "ZvGLMatrixStack.h"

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
    default: return 0;  // a line loop closes on its first vertex: it cannot be joined
    }
}

bool GLDrawBatch::accepts(unsigned int primitive, int count) const {
    const unsigned int joined = batchPrimitive(primitive);
    if (joined == 0) return false;
    if (!vertices.empty() && joined != kind) return false;
    // A fan of n vertices becomes 3 (n - 2).
    const size_t added = primitive == GL_TRIANGLE_FAN ? 3 * static_cast<size_t>(count) : count;
    return vertices.size() + added <= Capacity;
}

void GLDrawBatch::add(int i, const float* matrix, const float* positions,
                      const float* texCoords, const float* colours, const float colour[4]) {
    Vertex out;
    const float* p = positions + 3 * i;
    const float x = p[0], y = p[1], z = p[2];
    const float* m = matrix;
    out.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    out.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    out.z = m[2] * x + m[6] * y + m[10] * z + m[14];
    if (texCoords) {
        out.u = texCoords[2 * i];
        out.v = texCoords[2 * i + 1];
    } else {
        out.u = out.v = 0;
    }
    const float* c = colours ? colours + 4 * i : colour;
    out.r = c[0];
    out.g = c[1];
    out.b = c[2];
    out.a = c[3];
    vertices.push_back(out);
}

void GLDrawBatch::append(unsigned int primitive, const GLMatrixStack& modelview,
                         const float* positions, const float* texCoords, const float* colours,
                         const float colour[4], int count) {
    if (count <= 0) return;
    const float* matrix = modelview.top();
    kind = batchPrimitive(primitive);
    // Colours from an array are taken to differ; a draw's one colour is compared.
    if (colours) sameColour = false;
    else if (sameColour && !vertices.empty())
        sameColour = std::memcmp(firstColour(), colour, 4 * sizeof(float)) == 0;
    if (primitive == GL_TRIANGLE_FAN) {
        // Triangle k of a fan is (0, k + 1, k + 2): the same corners in the same order.
        for (int k = 0; k + 2 < count; k++) {
            add(0, matrix, positions, texCoords, colours, colour);
            add(k + 1, matrix, positions, texCoords, colours, colour);
            add(k + 2, matrix, positions, texCoords, colours, colour);
        }
        return;
    }
    // GL draws only whole primitives; a partial one left in would shift every later one.
    int used = count;
    if (kind == GL_QUADS) used -= count % 4;
    else if (kind == GL_TRIANGLES) used -= count % 3;
    else if (kind == GL_LINES) used -= count % 2;
    for (int i = 0; i < used; i++) add(i, matrix, positions, texCoords, colours, colour);
}

void GLDrawBatch::draw() {
    if (vertices.empty()) return;
    glDrawArrays(kind, 0, static_cast<GLsizei>(vertices.size()));
    vertices.clear();  // the block is kept, so the arrays' pointers stay good
    kind = 0;
    sameColour = true;
}

} // namespace Zivuvuri
