// GLState: the renderer's known GL state and its held-back draws; see the header.
#include "render/ZvGLState.h"

#include "foundation/ZvModule.h"
#include "render/ZvGLSLShader.h"
#include "render/ZvRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Zivuvuri {

namespace {

// Where programs read "vTangent" from; the tangent array goes there.
constexpr GLuint TangentAttribute = GLSLShader::TangentAttribute;

void setCapability(GLenum capability, bool on) {
    if (on) glEnable(capability);
    else glDisable(capability);
}

const float IdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Sets `capability` from an asked switch (-1: not asked) that GL does not hold yet.
void applySwitch(int want, int& have, GLenum capability) {
    if (want < 0 || want == have) return;
    setCapability(capability, want == 1);
    have = want;
}

} // namespace

// The render pass of every entity sets the same handful of switches before it draws, mostly
// to the values they already hold; each driver call still costs its dispatch and checks, a
// few thousand times a frame. The switches are therefore remembered as GL holds them
// (`held`) and as callers last asked for them (`asked`): a call that would change nothing is
// skipped. While draws are held back, GL keeps the state they were made with and a change
// waits for the next draw; a draw whose state differs sends the held ones first. What is
// held is forgotten (set unknown) wherever GL's state may have been changed behind the
// renderer: at the start of a frame and around shader-module materials.
void GLState::forgetKnownState() {
    asked = Switches();
    held = Switches();
    textureUnit = -1;
    arrayBufferZero = -1;
    glModelviewKnown = false;
    clientArraysKnown = false;
    for (const void*& pointer : arrayPointers) pointer = nullptr;
    materialKnown = false;
}

void GLState::forgetModuleChanges(const ZivuvuriShaderModule* module) {
    if (!module || !module->changesOnlyShaderState()) {
        forgetKnownState();
        return;
    }
    // The module binds textures on units of its own, unit 0 among them, and turns texturing
    // on where it likes; it leaves every other switch, the arrays and the matrices alone. A
    // texture asked for before is no longer wanted: the module's are.
    textureUnit = -1;
    held.texture2D = -1;
    held.textureName = -1;
    asked.texture2D = -1;
    asked.textureName = -1;
}

void GLState::applyAskedState(bool withColour) {
    applySwitch(asked.depthTest, held.depthTest, GL_DEPTH_TEST);
    if (asked.depthWrite >= 0 && asked.depthWrite != held.depthWrite) {
        glDepthMask(asked.depthWrite ? GL_TRUE : GL_FALSE);
        held.depthWrite = asked.depthWrite;
    }
    applySwitch(asked.cullFace, held.cullFace, GL_CULL_FACE);
    if (asked.alphaTest == 1 && held.alphaTest != 1) glAlphaFunc(GL_GREATER, 0.01f);
    applySwitch(asked.alphaTest, held.alphaTest, GL_ALPHA_TEST);
    if (asked.blendMode >= 0 && asked.blendMode != held.blendMode) {
        switch (asked.blendMode) {
        case Renderer::BLENDING_ADDITIVE: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case Renderer::BLENDING_SATURATE: glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_ONE); break;
        default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
        }
        held.blendMode = asked.blendMode;
    }
    applySwitch(asked.blend, held.blend, GL_BLEND);
    if (asked.texture2D >= 0) {
        const bool bind = asked.texture2D == 1 && asked.textureName != held.textureName;
        if (asked.texture2D != held.texture2D || bind) {
            // Texturing and the binding asked for are unit 0's.
            selectTextureUnit(0);
            applySwitch(asked.texture2D, held.texture2D, GL_TEXTURE_2D);
            if (bind) {
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(asked.textureName));
                held.textureName = asked.textureName;
            }
        }
    }
    applySwitch(asked.lineSmooth, held.lineSmooth, GL_LINE_SMOOTH);
    if (asked.lineWidth >= 0 && asked.lineWidth != held.lineWidth) {
        glLineWidth(asked.lineWidth);
        held.lineWidth = asked.lineWidth;
    }
    if (withColour && asked.colorKnown &&
        (!held.colorKnown || std::memcmp(asked.color, held.color, sizeof asked.color) != 0)) {
        glColor4f(asked.color[0], asked.color[1], asked.color[2], asked.color[3]);
        std::memcpy(held.color, asked.color, sizeof held.color);
        held.colorKnown = true;
    }
}

bool GLState::askedStateDiffers() const {
    // Every sprite of a screen asks for the switches GL already holds: when the seven from
    // the depth test to texturing, side by side in both, are equal byte for byte none of
    // them differs, and only the rest is looked at.
    static_assert(offsetof(Switches, texture2D) == offsetof(Switches, depthTest) + 6 * sizeof(int),
                  "the seven switches lie side by side");
    constexpr size_t SevenSwitches = 7 * sizeof(int);
    if (std::memcmp(&asked.depthTest, &held.depthTest, SevenSwitches) == 0 &&
        asked.lineSmooth == held.lineSmooth)
        return (asked.texture2D == 1 && asked.textureName != held.textureName) ||
               (asked.lineWidth >= 0 && asked.lineWidth != held.lineWidth);
    auto differs = [](int want, int have) { return want >= 0 && want != have; };
    if (differs(asked.depthTest, held.depthTest) || differs(asked.depthWrite, held.depthWrite) ||
        differs(asked.cullFace, held.cullFace) || differs(asked.alphaTest, held.alphaTest) ||
        differs(asked.blend, held.blend) || differs(asked.blendMode, held.blendMode) ||
        differs(asked.texture2D, held.texture2D) || differs(asked.lineSmooth, held.lineSmooth))
        return true;
    if (asked.texture2D == 1 && asked.textureName != held.textureName) return true;
    return asked.lineWidth >= 0 && asked.lineWidth != held.lineWidth;
}

void GLState::flushDraws() {
    sendBatch();
    applyAskedState(true);
}

void GLState::sendBatch() {
    if (batch.empty()) return;
    beforeDraw();
    // The batch's vertices are already where the model-view matrix put them.
    if (!glModelviewKnown || std::memcmp(glModelview, IdentityMatrix, sizeof glModelview) != 0) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        std::memcpy(glModelview, IdentityMatrix, sizeof glModelview);
        glModelviewKnown = true;
    }
    if (bufferObjects && arrayBufferZero != 1) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        arrayBufferZero = 1;
    }
    // The batch's arrays are left on and pointed at its block from one batch to the next:
    // switching arrays on and off, or pointing them elsewhere, makes the driver set its
    // vertex input up again, which costs more than a whole small draw.
    const bool textured = held.texture2D == 1 || batchModule;
    // One colour for the whole batch is GL's current colour: the driver then has one array
    // less to read for every vertex.
    const bool oneColour = batch.oneColour();
    const unsigned int wanted =
        VertexArrayBit | (oneColour ? 0 : ColorArrayBit) | (textured ? TexCoordArrayBit : 0);
    disableClientArrays(~wanted);
    // Each of the batch's arrays is packed tight.
    const int stride = 0;
    auto point = [&](int type, unsigned int bit, GLenum array, const float* at) {
        if (!(enabledClientArrays & bit)) {
            glEnableClientState(array);
            enabledClientArrays |= bit;
        }
        if (arrayPointers[type] == at && arrayStrides[type] == stride) return;
        arrayPointers[type] = at;
        arrayStrides[type] = stride;
        if (type == RenderDataArray::VERTEX_DATA_ARRAY) glVertexPointer(3, GL_FLOAT, stride, at);
        else if (type == RenderDataArray::COLOR_DATA_ARRAY) glColorPointer(4, GL_FLOAT, stride, at);
        else glTexCoordPointer(2, GL_FLOAT, stride, at);
    };
    point(RenderDataArray::VERTEX_DATA_ARRAY, VertexArrayBit, GL_VERTEX_ARRAY, batch.positions());
    if (textured)
        point(RenderDataArray::TEXCOORD_DATA_ARRAY, TexCoordArrayBit, GL_TEXTURE_COORD_ARRAY,
              batch.texCoords());
    if (oneColour) {
        const float* colour = batch.firstColour();
        if (!held.colorKnown || std::memcmp(held.color, colour, sizeof held.color) != 0) {
            glColor4f(colour[0], colour[1], colour[2], colour[3]);
            std::memcpy(held.color, colour, sizeof held.color);
            held.colorKnown = true;
        }
        batch.draw();
        batchModule = nullptr;
        return;
    }
    point(RenderDataArray::COLOR_DATA_ARRAY, ColorArrayBit, GL_COLOR_ARRAY, batch.colours());
    batch.draw();
    batchModule = nullptr;
    // Its colour array leaves GL's current colour undefined.
    held.colorKnown = false;
}

void GLState::clearOwedDepth() {
    if (!depthClearOwed) return;
    depthClearOwed = false;
    if (held.depthWrite != 1) glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (held.depthWrite == 0) glDepthMask(GL_FALSE);
    else held.depthWrite = 1;
}

void GLState::loadModelview(const float* matrix) {
    if (glModelviewKnown && std::memcmp(glModelview, matrix, sizeof glModelview) == 0) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix);
    std::memcpy(glModelview, matrix, sizeof glModelview);
    glModelviewKnown = true;
}

void GLState::activateTextureUnit(unsigned int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    textureUnit = static_cast<int>(unit);
}

void GLState::disableClientArrays(unsigned int which) {
    // Unknown: any of them may be on, and all go off.
    if (!clientArraysKnown) which = AllArrayBits;
    const unsigned int on = (clientArraysKnown ? enabledClientArrays : AllArrayBits) & which;
    if (on & VertexArrayBit) glDisableClientState(GL_VERTEX_ARRAY);
    if (on & TexCoordArrayBit) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (on & NormalArrayBit) glDisableClientState(GL_NORMAL_ARRAY);
    if (on & ColorArrayBit) glDisableClientState(GL_COLOR_ARRAY);
    if ((on & TangentArrayBit) && vertexAttributes) glDisableVertexAttribArray(TangentAttribute);
    enabledClientArrays &= clientArraysKnown ? ~which : 0u;
    clientArraysKnown = true;
}

const float* GLState::stageArray(const RenderDataArray* array, int vertices) {
    if (vertices > StagedVertexLimit) return array->arrayPtr;
    std::vector<float>& block = stagedArrays[array->arrayType];
    // Made at its largest once, so the block never moves and GL's pointer stays valid.
    if (block.empty()) block.resize(static_cast<size_t>(StagedVertexLimit) * array->size);
    std::copy(array->arrayPtr, array->arrayPtr + static_cast<size_t>(vertices) * array->size,
              block.data());
    return block.data();
}

} // namespace Zivuvuri
