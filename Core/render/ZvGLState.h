// GLState: the OpenGL renderer's knowledge of GL's state (its switches as GL holds them and as
// callers last asked for them, the active texture unit, the array buffer binding, the
// model-view matrix, the material, the client arrays and where they point), the draws held
// back to be sent as one, and the blocks small client arrays are copied into. It sets in GL
// only what differs from what is known; the renderer, which owns it, decides what is asked
// and drawn. GL headers stay in the source; every call runs on the main thread with the
// context current.
#pragma once

#include "render/ZvGLDrawBatch.h"

#include <vector>

namespace Zivuvuri {

class RenderDataArray;
class ZivuvuriShaderModule;

class GLState {
public:
    // Switches that callers set between draws, mostly to what they already are: -1 stands
    // for unknown (in `held`) or not asked for (in `asked`).
    struct Switches {
        int depthTest = -1;
        int depthWrite = -1;
        int cullFace = -1;
        int alphaTest = -1;
        int blend = -1;
        int blendMode = -1;    // a BlendingMode
        int texture2D = -1;    // texturing on unit 0
        long textureName = -1; // the texture bound on unit 0 (used while texturing is on)
        int lineSmooth = -1;
        float lineWidth = -1;
        bool colorKnown = false; // the current colour is `color`
        float color[4] = {0, 0, 0, 0};
        // Set straight away, never held back; only `held` is used. clearShader turns all
        // three off after every material, almost always when they are off already.
        int lighting = -1;
        int colorMaterial = -1;
        int fog = -1;
    };

    // The client arrays a draw may leave enabled, one bit each: bit n for RenderDataArray type n.
    static constexpr unsigned int VertexArrayBit = 1, ColorArrayBit = 2, NormalArrayBit = 4,
                                  TexCoordArrayBit = 8, TangentArrayBit = 16, AllArrayBits = 31;
    static constexpr int ArrayTypes = 5; // position, colour, normal, texcoord, tangent
    // Small client arrays are copied, at each draw, into a block of this state's own for
    // their type, so the driver is pointed at the same address draw after draw: a new
    // address makes it set its vertex arrays up again at the next draw, which costs more
    // than the copy. Larger arrays are pointed at where they are.
    static constexpr int StagedVertexLimit = 256; // vertices; more are not copied

    // Everything unknown again: GL's state may have been changed behind the renderer. Only
    // after flush, so nothing asked for is lost.
    void forgetKnownState();
    // After a shader module's own GL calls: what that module may have changed is unknown
    // (ZivuvuriShaderModule::changesOnlyShaderState), everything else stays known.
    void forgetModuleChanges(const ZivuvuriShaderModule* module);
    // Sets in GL every switch asked for that GL does not hold; the colour too when
    // `withColour` (a batched draw carries its colour in its vertices).
    void applyAskedState(bool withColour);
    // Asked for while nothing is held back: set at once, so GL reads as asked. Inline: every
    // switch a caller sets passes here, and while draws are held back it does nothing.
    void stateAsked() {
        if (batch.empty()) applyAskedState(true);
    }
    // Whether a switch asked for differs from what GL holds (the colour aside).
    bool askedStateDiffers() const;
    // Draws what is held back, with the state GL still holds for it.
    void sendBatch();
    // sendBatch, then GL's switches as asked: before any other GL call of the renderer.
    void flushDraws();
    // A clear of the window's depth buffer that the renderer was asked for and has not made
    // yet. Most frames draw only 2D, with the depth test off: then nothing reads or writes
    // depth, and a clear of it costs the driver a pass over every tile of the window for
    // nothing. So the clear waits for the first draw that may test depth, a read of depth or
    // a switch of framebuffer, and is made then. It is owed only while the window is drawn
    // into: a render target's depth is cleared at once, and binding one pays the window's
    // first. The renderer never turns the scissor test on, so the clear covers the whole
    // buffer whenever it is made.
    bool depthClearOwed = false;
    // Makes the owed clear, if any, with depth writes on for it, as a clear asked for with
    // depth is made; the depth mask is left as it was.
    void clearOwedDepth();
    // Before every draw: the owed clear, while GL's depth test is on or not known to be off.
    void beforeDraw() {
        if (depthClearOwed && held.depthTest != 0) clearOwedDepth();
    }

    // GL's model-view matrix made `matrix` (16 floats, column-major), for a draw or a module
    // that reads it.
    void loadModelview(const float* matrix);
    // Makes texture unit `unit` the active one (when the driver has multitexture). Inline:
    // every texture set passes here, almost always for the unit already active.
    void selectTextureUnit(unsigned int unit) {
        if (multitexture && textureUnit != static_cast<int>(unit)) activateTextureUnit(unit);
    }
    // Turns off those of `which` (array bits) that a draw may have left on.
    void disableClientArrays(unsigned int which = ~0u);
    // The address a direct draw reads the array from: its staged copy (made here), or the
    // array itself when it has more than StagedVertexLimit vertices.
    const float* stageArray(const RenderDataArray* array, int vertices);

    // Optional features, as the renderer's initOSSpecific found them.
    bool multitexture = false;     // glActiveTexture
    bool bufferObjects = false;    // ARB buffer objects
    bool vertexAttributes = false; // generic vertex attributes (the tangent, attribute 6)

    Switches asked;           // as callers last asked
    Switches held;            // as GL holds them
    int textureUnit = -1;     // the active unit, -1 unknown
    int arrayBufferZero = -1; // 1 while no array buffer is bound, -1 unknown

    // The material values last sent (diffuse, specular, shininess, ambient), when known.
    float heldMaterial[13] = {};
    bool materialKnown = false;

    float glModelview[16]; // what GL's model-view matrix holds, when known
    bool glModelviewKnown = false;
    GLDrawBatch batch; // draws held back
    // The module whose program the draws held back are drawn under (borrowed; null for the
    // fixed function): the program is kept in use until they are sent, and reads their
    // texture coordinates whatever fixed-function texturing says.
    const ZivuvuriShaderModule* batchModule = nullptr;

    // Client arrays left on (one bit a type); while not known, any may be on.
    unsigned int enabledClientArrays = 0;
    bool clientArraysKnown = false;
    // Where GL's pointer of each array type points (a staged block, a caller's array or the
    // batch's block) and with what stride; null when unknown.
    const void* arrayPointers[ArrayTypes] = {};
    int arrayStrides[ArrayTypes] = {};

private:
    // glActiveTexture for selectTextureUnit, which has checked that it changes the unit.
    void activateTextureUnit(unsigned int unit);

    std::vector<float> stagedArrays[ArrayTypes]; // the staged blocks, by array type
};

} // namespace Zivuvuri
