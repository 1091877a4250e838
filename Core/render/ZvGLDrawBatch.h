// GLDrawBatch: small client-array draws of one primitive kind, collected for the OpenGL
// renderer with their vertices already moved by their model-view matrix and given their
// colour, in one block of vertices sent to GL in one draw. It knows nothing of GL state: the
// renderer decides which draws may share a batch and when it is sent.
#pragma once

#include <cstddef>
#include <memory>

namespace Zivuvuri {

class GLMatrixStack;

class GLDrawBatch {
public:
    // The primitive a batch of `primitive` draws is sent as: quads, triangles (a fan becomes
    // triangles), lines and points; 0 for primitives whose draws cannot be joined (a line
    // loop, a strip).
    static unsigned int batchPrimitive(unsigned int primitive);
    // Vertices a batch holds before it must be sent.
    static constexpr size_t Capacity = 1 << 16;

    bool empty() const { return used == 0; }
    size_t vertexCount() const { return used; }
    // The GL primitive of the batch (0 while empty).
    unsigned int primitive() const { return kind; }
    // Whether every vertex so far has the same colour, and which (valid while not empty): the
    // batch can then be drawn with that colour as GL's current one and no colour array.
    bool oneColour() const { return sameColour; }
    const float* firstColour() const { return &block[0].r; }
    // Whether `count` vertices of `primitive` join this batch: same kind, and room for them.
    bool accepts(unsigned int primitive, int count) const;

    // One draw of `count` vertices as GL would draw `primitive` from these arrays: positions
    // (3 floats a vertex) moved by the top of `modelview` (affine), texture coordinates (2
    // floats, or null for none), colours (4 floats a vertex, or null: every vertex takes
    // `colour`). Vertices GL would leave unused (a quad's fourth missing, a fan of two) are
    // dropped; a fan becomes its triangles in GL's order. The batch must be empty or of the
    // same kind (accepts).
    void append(unsigned int primitive, const GLMatrixStack& modelview, const float* positions,
                const float* texCoords, const float* colours, const float colour[4], int count);

    // The block the caller points GL's client arrays at before draw: positions (3 floats),
    // texture coordinates (2) and colours (4) of every vertex, Stride bytes apart. It moves
    // only when the batch grows past its largest size so far.
    const float* positions() const { return &block[0].x; }
    const float* texCoords() const { return &block[0].u; }
    const float* colours() const { return &block[0].r; }

    // Draws the batch from the arrays the caller has pointed (with the identity as GL's
    // model-view matrix and no array buffer bound) and empties it.
    void draw();

private:
    struct Vertex {
        float x, y, z; // moved by the draw's model-view matrix
        float u, v;    // 0, 0 when the draw had none
        float r, g, b, a;
    };

public:
    static constexpr int Stride = sizeof(Vertex);

private:
    // Room for `more` vertices after the ones held; the block grows by doubling, copied.
    Vertex* room(size_t more);

    // Owned: `allocated` vertices, the first `used` of them held. Not a vector: its growth
    // would set every new vertex to zero first, and each one appended checked its room; a
    // frame of sprites appends tens of thousands.
    std::unique_ptr<Vertex[]> block;
    size_t used = 0;
    size_t allocated = 0;
    unsigned int kind = 0;
    bool sameColour = true;
};

} // namespace Zivuvuri
