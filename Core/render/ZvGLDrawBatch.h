// GLDrawBatch: small client-array draws of one primitive kind, collected for the OpenGL
// renderer with their vertices already moved by their model-view matrix and given their
// colour, in arrays sent to GL in one draw. It knows nothing of GL state: the renderer
// decides which draws may share a batch and when it is sent.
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
    // Vertices sent to GL in one draw at most; a larger batch is sent in several.
    static constexpr size_t DrawVertices = 768;

    bool empty() const { return used == 0; }
    size_t vertexCount() const { return used; }
    // The GL primitive of the batch (0 while empty).
    unsigned int primitive() const { return kind; }
    // Whether every vertex so far has the same colour, and which (valid while not empty): the
    // batch can then be drawn with that colour as GL's current one and no colour array.
    bool oneColour() const { return sameColour; }
    const float* firstColour() const { return batchColour; }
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

    // The arrays the caller points GL's client arrays at before draw, each packed tight:
    // positions (3 floats a vertex), texture coordinates (2) and colours (4). The colours
    // are filled only once the batch has more than one colour (oneColour is false); a batch
    // of one colour hands the driver 20 bytes a vertex to copy, not 36. They move only when
    // the batch grows past its largest size so far.
    const float* positions() const { return positionBlock.get(); }
    const float* texCoords() const { return coordBlock.get(); }
    const float* colours() const { return colourBlock.get(); }

    // Draws the batch from the arrays the caller has pointed (with the identity as GL's
    // model-view matrix and no array buffer bound) and empties it.
    void draw();

private:
    // Room for `more` vertices after the ones held; the blocks grow by doubling, copied.
    void reserve(size_t more);
    // The colours of the vertices held so far written out as the batch's one colour, when a
    // draw of another colour (or of colours from an array) joins it.
    void fillColours();

    // Owned: `allocated` vertices each, the first `used` of them held (the colours only once
    // sameColour is false). Not vectors: their growth would set every new float to zero
    // first, and each one appended checked its room; a frame of sprites appends tens of
    // thousands.
    std::unique_ptr<float[]> positionBlock, coordBlock, colourBlock;
    size_t used = 0;
    size_t allocated = 0;
    unsigned int kind = 0;
    bool sameColour = true;
    float batchColour[4] = {0, 0, 0, 0}; // every vertex's colour while sameColour
};

} // namespace Zivuvuri
