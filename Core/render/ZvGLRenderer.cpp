// OpenGLRenderer: frame, projection modes, matrices, state switches, fog, textures and
// materials, client-array drawing and its batching, vertex buffers, render targets, screen
// read-back and the rays through window pixels.
#include "render/ZvGLRenderer.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvModule.h"
#include "render/ZvCubemap.h"
#include "render/ZvGLCubemap.h"
#include "render/ZvGLRenderTarget.h"
#include "render/ZvGLSLShader.h"
#include "render/ZvGLTexture.h"
#include "render/ZvGLVertexBuffer.h"
#include "render/ZvImage.h"
#include "render/ZvMaterial.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace Zivuvuri {

namespace {

// Where programs read "vTangent" from; the tangent array goes there.
constexpr GLuint TangentAttribute = GLSLShader::TangentAttribute;

// The primitive of a mesh type in a render mode; drawArrays and drawVertexBuffer share it.
GLenum primitiveFor(int meshType, int renderMode) {
    switch (meshType) {
    case Mesh::MESH_QUADS:
        if (renderMode == Renderer::RENDER_MODE_NORMAL) return GL_QUADS;
        return renderMode == Renderer::RENDER_MODE_WIREFRAME ? GL_LINE_LOOP : GL_TRIANGLES;
    case Mesh::MESH_TRIANGLES:
        return renderMode == Renderer::RENDER_MODE_WIREFRAME ? GL_LINE_LOOP : GL_TRIANGLES;
    case Mesh::MESH_TRIANGLE_FAN:
        if (renderMode == Renderer::RENDER_MODE_NORMAL) return GL_TRIANGLE_FAN;
        return renderMode == Renderer::RENDER_MODE_WIREFRAME ? GL_LINE_LOOP : GL_TRIANGLES;
    case Mesh::MESH_LINES: return GL_LINES;
    case Mesh::MESH_POINTS: return GL_POINTS;
    default: return GL_TRIANGLES; // solid triangles and unknown types
    }
}

// Clamps v into [lo, hi]; NaN becomes lo.
double clampTo(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;
    if (!(v <= hi)) return hi;
    return v;
}

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Turns the capability off unless it is known to be off (`held`: 1 on, 0 off, -1 unknown).
void disableKnown(GLenum capability, int& held) {
    if (held == 0) return;
    glDisable(capability);
    held = 0;
}

} // namespace

OpenGLRenderer::OpenGLRenderer() : nearPlane(static_cast<Number>(0.1f)) {
    for (int i = 0; i < 16; i++) savedProjection[i] = (i % 5 == 0) ? 1 : 0;
    // For A/B runs of the same program with and without batching.
    const char* setting = std::getenv("ZV_GL_BATCHING");
    if (setting && std::strcmp(setting, "0") == 0) batching = false;
    OpenGLTexture::setWatcher(this);
    RenderDataArray::setWatcher(this);
}

OpenGLRenderer::~OpenGLRenderer() {
    if (OpenGLTexture::getWatcher() == this) OpenGLTexture::setWatcher(nullptr);
    if (RenderDataArray::getWatcher() == this) RenderDataArray::setWatcher(nullptr);
}

void OpenGLRenderer::setBatching(bool on) {
    if (!on) flush();
    batching = on;
}

void OpenGLRenderer::initOSSpecific() {
    // GLEW was started on the context when the platform made it; its flags say what the
    // driver offers. A null check on the entry points would prove nothing: Mesa hands out an
    // address for any name.
    state.multitexture = GLEW_VERSION_1_3;
    state.bufferObjects = GLEW_ARB_vertex_buffer_object;
    state.vertexAttributes = GLEW_VERSION_2_0;
    framebufferObjects = GLEW_EXT_framebuffer_object;
    floatTextures = GLEW_ARB_texture_float || GLEW_VERSION_3_0;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0) maxTextureSize = largest;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    if (viewport[0] > 0 && viewport[1] > 0)
        maxWindowSide = std::min({viewport[0], viewport[1], maxTextureSize});

    if (!state.multitexture)
        Logger::log("OpenGL: no multitexture, texture units are not selected\n");
    if (!state.bufferObjects)
        Logger::log("OpenGL: no buffer objects, vertex buffers draw nothing\n");
    if (!state.vertexAttributes)
        Logger::log("OpenGL: no vertex attributes, tangents are not passed\n");
    if (!framebufferObjects)
        Logger::log("OpenGL: no framebuffer objects, render targets draw nothing\n");
    if (!floatTextures)
        Logger::log("OpenGL: no floating-point textures, render targets are 8-bit\n");
}

// ---- Frame, projection and viewport ------------------------------------------------------

void OpenGLRenderer::applyPerspective(Number width, Number height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Single-precision aspect: an integer division would flatten 800 / 600 to 1.
    gluPerspective(fov, static_cast<GLfloat>(width) / static_cast<GLfloat>(height), nearPlane,
                   farPlane);
    const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    glMatrixMode(GL_MODELVIEW);
}

// ---- Held-back draws --------------------------------------------------------------------

void OpenGLRenderer::flush() {
    state.flushDraws();
    // The batch's arrays stay on between its draws; code of others must not read them.
    state.disableClientArrays();
}

void OpenGLRenderer::textureWillChange() {
    // The texture binds on the active unit, or deletes a name that may be bound there.
    state.sendBatch();
    state.held.textureName = -1;
}

void OpenGLRenderer::textureGone(const Texture* texture) {
    // However it went (destroyTexture, a script's delete, its owner's destructor): a later
    // texture may be made at the same address, and none of these may then be mistaken for it.
    if (texture == currentTexture) currentTexture = nullptr;
    if (texture == currentFrameBufferTexture) currentFrameBufferTexture = nullptr;
    if (texture == previousFrameBufferTexture) previousFrameBufferTexture = nullptr;
    forgetShadowMap(texture);
}

void OpenGLRenderer::renderDataArrayGone(const RenderDataArray* array) {
    // The draw then goes as though it had never been pushed: without those vertices, or
    // without that attribute. A stale limit only ever draws fewer.
    for (const RenderDataArray*& pending : pendingArrays)
        if (pending == array) pending = nullptr;
    if (!pendingArrays[RenderDataArray::VERTEX_DATA_ARRAY]) pendingVertexCount = 0;
}

void OpenGLRenderer::Resize(int width, int height) {
    // A minimised window reports 0 x 0: the projection would divide by zero (NaN
    // everywhere), so the last size stands until the window has an area again.
    if (width <= 0 || height <= 0) return;
    // A window past the driver's largest would draw clipped, if the window system made it.
    if (!acceptsWindowSize(width, height)) return;
    state.flushDraws();
    xRes = width;
    yRes = height;
    viewportWidth = width;
    viewportHeight = height;

    glClearColor(static_cast<GLfloat>(clearColor.r), static_cast<GLfloat>(clearColor.g),
                 static_cast<GLfloat>(clearColor.b), static_cast<GLfloat>(clearColor.a));
    glClearDepth(1.0);
    applyPerspective(width, height);

    glLineWidth(1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    state.forgetKnownState();
}

void OpenGLRenderer::resetViewport() {
    // A render target of no size (or a viewport not yet set) keeps the last projection.
    if (!(viewportWidth > 0) || !(viewportHeight > 0)) return;
    state.flushDraws();
    applyPerspective(viewportWidth, viewportHeight);
}

void OpenGLRenderer::setClippingPlanes(Number nearDistance, Number farDistance) {
    nearPlane = nearDistance;
    farPlane = farDistance;
    Resize(xRes, yRes);
}

void OpenGLRenderer::BeginRender() {
    state.flushDraws();
    settleShader();
    state.forgetKnownState();
    clearBuffers(true, true);
    modelview.loadIdentity();
    currentTexture = nullptr;
}

// The core swaps the buffers next: whatever is held back must be in the frame.
void OpenGLRenderer::EndRender() { flush(); }

void OpenGLRenderer::clearScreen() {
    state.flushDraws();
    clearBuffers(true, true);
}

void OpenGLRenderer::clearBuffer(bool colorBuffer, bool depthBuffer) {
    state.flushDraws();
    clearBuffers(colorBuffer, depthBuffer);
}

// The window's depth is owed (GLState::depthClearOwed), a render target's cleared at once.
// A depth clear changes depth only while depth writes are on, as GL's own would: a frame's
// first clear comes after the state was forgotten, so the mask is read back then.
void OpenGLRenderer::clearBuffers(bool colour, bool depth) {
    GLbitfield bits = colour ? GL_COLOR_BUFFER_BIT : 0;
    if (depth && currentFrameBufferTexture) {
        bits |= GL_DEPTH_BUFFER_BIT;
    } else if (depth) {
        if (state.held.depthWrite < 0) {
            GLboolean mask = GL_TRUE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
            state.held.depthWrite = mask ? 1 : 0;
        }
        if (state.held.depthWrite == 1) state.depthClearOwed = true;
        if (bits == 0) return;
    }
    glClear(bits);
}

void OpenGLRenderer::setPerspectiveMode() {
    state.flushDraws();
    setBlendingMode(BLENDING_ALPHA);
    if (orthoMode) {
        enableDepthTest(true);
        enableBackfaceCulling(true);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix(); // the 3D projection the first 2D switch saved
        glMatrixMode(GL_MODELVIEW);
        orthoMode = false;
    }
    modelview.loadIdentity();
    glGetDoublev(GL_PROJECTION_MATRIX, savedProjection);
    currentTexture = nullptr;
    state.held.textureName = -1; // the first texture of a 3D pass is always bound
}

void OpenGLRenderer::setOrthoMode(Number xSize, Number ySize) {
    state.flushDraws();
    if (xSize == 0) xSize = xRes;
    if (ySize == 0) ySize = yRes;
    setBlendingMode(BLENDING_ALPHA);
    if (!orthoMode) {
        glDisable(GL_LIGHTING);
        state.held.lighting = 0;
        glMatrixMode(GL_PROJECTION);
        enableBackfaceCulling(false);
        glPushMatrix(); // saved once, however many screens switch to 2D after it
        orthoMode = true;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, xSize, ySize, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    modelview.loadIdentity();
}

void OpenGLRenderer::_setOrthoMode() {
    if (!orthoMode) {
        state.flushDraws();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, nearPlane, farPlane);
        glMatrixMode(GL_MODELVIEW);
        orthoMode = true;
    }
    modelview.loadIdentity();
}

// ---- Matrices ----------------------------------------------------------------------------

// The model-view stack lives in `modelview`; GL's own matrix is loaded from its top only for
// a draw that GL transforms itself (loadModelview), so moving and nesting entities costs no
// driver call. GL's model-view stack is never pushed.
void OpenGLRenderer::loadIdentity() { modelview.loadIdentity(); }

void OpenGLRenderer::pushMatrix() {
    if (!modelview.push())
        Logger::log("Error: the model-view stack is full (%u levels), push ignored\n",
                    static_cast<unsigned int>(GLMatrixStack::MaxDepth));
}

void OpenGLRenderer::popMatrix() { modelview.pop(); }

void OpenGLRenderer::translate2D(Number x, Number y) {
    modelview.translate(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0.0f);
}

void OpenGLRenderer::rotate2D(Number degrees) {
    modelview.rotate(static_cast<GLfloat>(degrees), 0.0f, 0.0f, 1.0f);
}

void OpenGLRenderer::scale2D(Vector2* scale) {
    if (!scale) return;
    modelview.scale(static_cast<GLfloat>(scale->x), static_cast<GLfloat>(scale->y), 1.0f);
}

void OpenGLRenderer::translate3D(Vector3* position) {
    if (!position) return;
    translate3D(position->x, position->y, position->z);
}

void OpenGLRenderer::translate3D(Number x, Number y, Number z) {
    modelview.translate(static_cast<GLfloat>(x), static_cast<GLfloat>(y), static_cast<GLfloat>(z));
}

void OpenGLRenderer::scale3D(Vector3* scale) {
    if (!scale) return;
    modelview.scale(static_cast<GLfloat>(scale->x), static_cast<GLfloat>(scale->y),
                    static_cast<GLfloat>(scale->z));
}

// The stored order of a Matrix4 is OpenGL's column-major order: no transposing anywhere.
void OpenGLRenderer::multModelviewMatrix(const Matrix4& m) { modelview.multiply(m.m); }
void OpenGLRenderer::setModelviewMatrix(Matrix4 m) { modelview.load(m.m); }
void OpenGLRenderer::billboardMatrixWithScale(Vector3 scale) {
    modelview.replaceTurn(static_cast<GLfloat>(scale.x), static_cast<GLfloat>(scale.y),
                          static_cast<GLfloat>(scale.z));
}

Matrix4 OpenGLRenderer::getModelviewMatrix() {
    Matrix4 m;
    for (int i = 0; i < 16; i++) m.m[i] = modelview.top()[i];
    return m;
}

Matrix4 OpenGLRenderer::getProjectionMatrix() {
    Matrix4 m;
    glGetDoublev(GL_PROJECTION_MATRIX, m.m);
    return m;
}

// ---- State switches ----------------------------------------------------------------------

void OpenGLRenderer::enableBackfaceCulling(bool flag) {
    state.asked.cullFace = flag ? 1 : 0;
    state.stateAsked();
}

void OpenGLRenderer::cullFrontFaces(bool flag) {
    state.flushDraws();
    glCullFace(flag ? GL_FRONT : GL_BACK);
    cullingFrontFaces = flag;
}

void OpenGLRenderer::enableDepthTest(bool flag) {
    state.asked.depthTest = flag ? 1 : 0;
    state.stateAsked();
}

void OpenGLRenderer::enableDepthWrite(bool flag) {
    state.asked.depthWrite = flag ? 1 : 0;
    state.stateAsked();
}

void OpenGLRenderer::setDepthFunction(int depthFunction) {
    if (depthFunction != DEPTH_FUNCTION_GREATER && depthFunction != DEPTH_FUNCTION_LEQUAL) return;
    state.flushDraws();
    glDepthFunc(depthFunction == DEPTH_FUNCTION_GREATER ? GL_GREATER : GL_LEQUAL);
}

void OpenGLRenderer::setBlendingMode(int blendingMode) {
    // Unknown codes blend as alpha, so they are remembered as alpha.
    if (blendingMode != BLENDING_ADDITIVE && blendingMode != BLENDING_SATURATE)
        blendingMode = BLENDING_ALPHA;
    state.asked.blendMode = blendingMode;
    state.asked.blend = 1;
    state.stateAsked();
}

void OpenGLRenderer::enableAlphaTest(bool flag) {
    state.asked.alphaTest = flag ? 1 : 0;
    state.stateAsked();
}

void OpenGLRenderer::setLineSmooth(bool flag) {
    state.asked.lineSmooth = flag ? 1 : 0;
    state.stateAsked();
}

void OpenGLRenderer::setLineSize(Number lineSize) {
    state.asked.lineWidth = static_cast<GLfloat>(lineSize);
    state.stateAsked();
}

void OpenGLRenderer::drawToColorBuffer(bool flag) {
    state.flushDraws();
    // A framebuffer object has no back buffer: asking for one there is an error that leaves
    // the target's colour output off for good, so a bound target gets its colour attachment.
    GLenum colour = currentFrameBufferTexture ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK;
    glDrawBuffer(flag ? colour : GL_NONE);
}

void OpenGLRenderer::enableLighting(bool flag) { lightingEnabled = flag; }

void OpenGLRenderer::setVertexColor(Number r, Number g, Number b, Number a) {
    state.asked.color[0] = static_cast<GLfloat>(r);
    state.asked.color[1] = static_cast<GLfloat>(g);
    state.asked.color[2] = static_cast<GLfloat>(b);
    state.asked.color[3] = static_cast<GLfloat>(a);
    state.asked.colorKnown = true;
    state.stateAsked();
}

// ---- Colours and fog ---------------------------------------------------------------------

void OpenGLRenderer::setClearColor(Number r, Number g, Number b) {
    state.flushDraws();
    clearColor = Color(r, g, b, 1.0);
    glClearColor(static_cast<GLfloat>(r), static_cast<GLfloat>(g), static_cast<GLfloat>(b), 0.0f);
}

void OpenGLRenderer::enableFog(bool flag) {
    state.flushDraws();
    state.held.fog = flag ? 1 : 0;
    if (flag) {
        glEnable(GL_FOG);
        return;
    }
    glDisable(GL_FOG);
    glClearColor(static_cast<GLfloat>(clearColor.r), static_cast<GLfloat>(clearColor.g),
                 static_cast<GLfloat>(clearColor.b), static_cast<GLfloat>(clearColor.a));
}

void OpenGLRenderer::setFogProperties(int fogMode, Color color, Number density, Number startDepth,
                                      Number endDepth) {
    state.flushDraws();
    GLint mode = GL_LINEAR;
    if (fogMode == FOG_EXP) mode = GL_EXP;
    else if (fogMode == FOG_EXP2) mode = GL_EXP2;
    glFogi(GL_FOG_MODE, mode);
    const GLfloat colour[4] = {static_cast<GLfloat>(color.r), static_cast<GLfloat>(color.g),
                               static_cast<GLfloat>(color.b), static_cast<GLfloat>(color.a)};
    glFogfv(GL_FOG_COLOR, colour);
    glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(density));
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, static_cast<GLfloat>(startDepth));
    glFogf(GL_FOG_END, static_cast<GLfloat>(endDepth));
}

// ---- Textures and materials --------------------------------------------------------------

Texture* OpenGLRenderer::createTexture(unsigned int width, unsigned int height, char* textureData,
                                       bool clamp, bool createMipmaps, int type) {
    if (!acceptsTextureSize(width, height, maxTextureSize)) return nullptr;
    state.flushDraws();
    // Building the texture binds it on the active unit, behind setTexture's back (the
    // texture tells the renderer, which forgets the binding).
    currentTexture = nullptr;
    return new OpenGLTexture(width, height, textureData, clamp, createMipmaps, textureFilteringMode,
                             anisotropyAmount, type);
}

Cubemap* OpenGLRenderer::createCubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3,
                                       Texture* t4, Texture* t5) {
    state.flushDraws();
    return new OpenGLCubemap(t0, t1, t2, t3, t4, t5);
}

void OpenGLRenderer::destroyTexture(Texture* texture) {
    if (!texture) return;
    state.flushDraws();
    // The texture tells this renderer as it goes (textureGone).
    delete texture;
}

void OpenGLRenderer::setTexture(Texture* texture) {
    settleShader();
    if (!texture) {
        state.selectTextureUnit(0);
        state.asked.texture2D = 0;
        state.stateAsked();
        return;
    }
    if (renderMode != RENDER_MODE_NORMAL) {
        // On whichever unit is active, as it always was.
        if (state.textureUnit == 0 || !state.multitexture) {
            state.asked.texture2D = 0;
            state.stateAsked();
            return;
        }
        state.flushDraws();
        glDisable(GL_TEXTURE_2D);
        return;
    }
    state.selectTextureUnit(0);
    // Every Texture is made by this renderer, so every one is an OpenGLTexture. The name is
    // what is compared: a texture rebuilt from its pixels has a new one.
    state.asked.texture2D = 1;
    state.asked.textureName = static_cast<OpenGLTexture*>(texture)->getTextureID();
    currentTexture = texture;
    state.stateAsked();
}

void OpenGLRenderer::applyMaterial(Material* material, ShaderBinding* localOptions,
                                   unsigned int shaderIndex) {
    // A material without that pass (an empty or failed material file) draws plainly.
    Shader* shader = nullptr;
    if (material && shaderIndex < material->getNumShaders())
        shader = material->getShader(shaderIndex);
    // A shader the last material left in use stays only for a pass of the same module, whose
    // apply takes it over; everything else draws without it.
    ZivuvuriShaderModule* kept = ZivuvuriShaderModule::releasedModule();
    const bool sameModule = kept && shader && shadersEnabled &&
                            shader->getType() == Shader::MODULE_SHADER &&
                            kept->shaders.contains(shader);
    if (!sameModule) settleShader();
    if (!shader || !shadersEnabled) {
        setTexture(nullptr);
        return;
    }

    const GLfloat diffuse[4] = {static_cast<GLfloat>(material->diffuseColor.r),
                                static_cast<GLfloat>(material->diffuseColor.g),
                                static_cast<GLfloat>(material->diffuseColor.b),
                                static_cast<GLfloat>(material->diffuseColor.a)};
    const GLfloat specular[4] = {static_cast<GLfloat>(material->specularColor.r),
                                 static_cast<GLfloat>(material->specularColor.g),
                                 static_cast<GLfloat>(material->specularColor.b),
                                 static_cast<GLfloat>(material->specularStrength)};
    const GLfloat ambient[4] = {static_cast<GLfloat>(ambientColor.r),
                                static_cast<GLfloat>(ambientColor.g),
                                static_cast<GLfloat>(ambientColor.b), 1.0f};
    // The draws of a scene mostly share their material: its values are sent when they change.
    float values[13];
    std::copy(diffuse, diffuse + 4, values);
    std::copy(specular, specular + 4, values + 4);
    values[8] = static_cast<GLfloat>(material->specularValue);
    std::copy(ambient, ambient + 4, values + 9);
    const bool valuesHeld =
        state.materialKnown && std::memcmp(values, state.heldMaterial, sizeof values) == 0;

    // The next draw of a material whose draws are joined under its module's program: when
    // applying the pass would change nothing (joinsLastApply), the draw joins the held ones
    // without it, and the program stays in use.
    if (sameModule && valuesHeld && !state.batch.empty() && state.batchModule == kept &&
        kept->joinsLastApply(this, material, localOptions, shaderIndex)) {
        currentShaderModule = kept;
        currentMaterial = Watched<Material>(material);
        tangentsRead = false; // a joined program reads none
        currentTexture = nullptr;
        return;
    }
    // A fixed-function pass of the values GL holds only binds its texture, which joins the
    // draws held back when it can; everything else makes GL calls of its own.
    if (!valuesHeld || shader->getType() != Shader::FIXED_SHADER) state.flushDraws();
    if (!valuesHeld) {
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT, GL_SHININESS, values[8]);
        glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        std::memcpy(state.heldMaterial, values, sizeof values);
        state.materialKnown = true;
        // Colour tracking, were anyone to switch it on, ties the two.
        state.held.colorKnown = false;
    }

    if (shader->getType() == Shader::FIXED_SHADER) {
        FixedShaderBinding* binding =
            dynamic_cast<FixedShaderBinding*>(material->getShaderBinding(shaderIndex));
        setTexture(binding ? binding->getDiffuseTexture() : nullptr);
        return;
    }
    if (shader->getType() != Shader::MODULE_SHADER) return;

    // The module sets light positions under GL's model-view matrix, and reads it.
    state.loadModelview(modelview.top());
    currentMaterial = Watched<Material>(material);
    bool applied = false;
    for (ZivuvuriShaderModule* module : shaderModules) {
        if (!module) continue;
        if (!module->shaders.contains(shader)) continue;
        module->applyShaderMaterial(this, material, localOptions, shaderIndex);
        currentShaderModule = module;
        applied = true;
        // Modules switch texture units and texturing themselves.
        state.forgetModuleChanges(module);
    }
    // A tangent array reaches only a program that reads one: any module's shader but a GLSL
    // one that has no "vTangent" (most), which then draws without that array altogether.
    tangentsRead =
        typeid(*shader) != typeid(GLSLShader) || static_cast<GLSLShader*>(shader)->readsTangents();
    // The module binds its textures on units of its own, unit 0 among them.
    currentTexture = nullptr;
    if (!applied) {
        // No installed module made the shader: drawn plainly, as a missing shader is.
        settleShader();
        currentMaterial = Watched<Material>();
        setTexture(nullptr);
    }
}

void OpenGLRenderer::texturingOff() {
    for (unsigned int unit = 0; unit < 4; unit++) {
        state.selectTextureUnit(unit);
        glDisable(GL_TEXTURE_2D);
    }
}

void OpenGLRenderer::settleShader() {
    // While a module's material is applied, its own draws need its shader.
    if (!shaderKept || currentShaderModule) return;
    shaderKept = false;
    // Nothing held back may be drawn with the program, nor lose a switch asked for: GL holds
    // every switch asked for once flushed, so forgetting them below loses nothing.
    state.flushDraws();
    const ZivuvuriShaderModule* module = ZivuvuriShaderModule::releasedModule();
    ZivuvuriShaderModule::settleReleased();
    state.forgetModuleChanges(module); // the module's clear
    texturingOff();
    // Known again, so the next small draw can join a batch at once.
    state.held.texture2D = 0;
}

void OpenGLRenderer::clearShader() {
    // Draws joined under the program of the module whose material ends here stay held: the
    // module keeps the program in use (lastApplyJoinable), the same material's next draws
    // join them, and nothing below changes what they read (a program replaces fog and
    // lighting, and one that joins reads no material).
    const bool holdJoined =
        currentShaderModule && !state.batch.empty() && state.batchModule == currentShaderModule;
    if (!holdJoined) state.flushDraws();
    disableKnown(GL_COLOR_MATERIAL, state.held.colorMaterial);
    disableKnown(GL_LIGHTING, state.held.lighting);
    disableKnown(GL_FOG, state.held.fog);
    if (currentShaderModule) {
        // A module may leave its shader in use for the next material's draw. Then texturing,
        // which only fixed-function drawing reads, is left on too: turned off and on around
        // every draw it makes the driver take its texture state up again each time. The
        // next draw, texture or material without that shader settles both first.
        currentShaderModule->releaseShader();
        const bool kept = ZivuvuriShaderModule::releasedModule() == currentShaderModule;
        state.forgetModuleChanges(currentShaderModule); // the module's own calls
        currentShaderModule = nullptr;
        if (kept) shaderKept = true;
        else texturingOff();
    } else {
        texturingOff();
    }
    // Unit 0's texturing is off now, whatever the module did (only unit 0's is remembered),
    // and stays off until a texture is asked for again; a kept shader's stays on until it
    // is settled.
    state.held.texture2D = shaderKept ? -1 : 0;
    state.asked.texture2D = -1;
    currentMaterial = Watched<Material>();
    currentTexture = nullptr;
}

// ---- Client arrays -----------------------------------------------------------------------

RenderDataArray* OpenGLRenderer::createRenderDataArray(int arrayType) {
    RenderDataArray* array = new RenderDataArray();
    array->arrayType = arrayType;
    array->count = 0;
    array->size = RenderDataArray::sizeForType(arrayType);
    array->arrayPtr = static_cast<float*>(std::malloc(1));
    return array;
}

RenderDataArray* OpenGLRenderer::createRenderDataArrayForMesh(Mesh* mesh, int arrayType) {
    RenderDataArray* array = createRenderDataArray(arrayType);
    if (mesh) array->fillFromMesh(*mesh);
    return array;
}

void OpenGLRenderer::setRenderArrayData(RenderDataArray*, Number*) {}

void OpenGLRenderer::pushRenderDataArray(RenderDataArray* array) {
    if (!array || !array->arrayPtr) return;
    if (array->arrayType < 0 || array->arrayType >= GLState::ArrayTypes) return;
    // A size other than its type's would make the driver read past the block.
    if (array->size != RenderDataArray::sizeForType(array->arrayType)) return;
    if (array->arrayType == RenderDataArray::TANGENT_DATA_ARRAY && !state.vertexAttributes) return;

    // Nothing reaches GL before the draw: the draw decides whether it joins the batch.
    const int vertices = std::max(array->count, 0);
    pendingArrays[array->arrayType] = array;
    if (array->arrayType == RenderDataArray::VERTEX_DATA_ARRAY) {
        pendingVertexCount = vertices;
        return;
    }
    if (pendingArrayLimit < 0 || vertices < pendingArrayLimit) pendingArrayLimit = vertices;
}

bool OpenGLRenderer::batchable(unsigned int primitive, int vertices) const {
    if (vertices > GLState::StagedVertexLimit) return false;
    if (GLDrawBatch::batchPrimitive(primitive) == 0 || !modelview.isAffine()) return false;
    // Every vertex is given the colour the draw would have had.
    const bool coloured = pendingArrays[RenderDataArray::COLOR_DATA_ARRAY] ||
                          state.asked.colorKnown || state.held.colorKnown;
    if (currentShaderModule) {
        // A module's program may read anything of a draw: its matrices, normals, tangents.
        // One its module says reads only what a batch gives (lastApplyJoinable) joins, with
        // the texture coordinates it reads whatever the fixed function's texturing.
        return currentShaderModule->lastApplyJoinable() &&
               pendingArrays[RenderDataArray::TEXCOORD_DATA_ARRAY] && coloured;
    }
    // Without a program normals are read only by lighting, and tangents by nothing.
    if (pendingArrays[RenderDataArray::NORMAL_DATA_ARRAY] && state.held.lighting != 0) return false;
    // Texturing reads the draw's coordinates; without an array it would read GL's current
    // one, which the batch does not carry.
    const int texturing = state.asked.texture2D >= 0 ? state.asked.texture2D : state.held.texture2D;
    if (texturing < 0) return false;
    if (texturing == 1 && !pendingArrays[RenderDataArray::TEXCOORD_DATA_ARRAY]) return false;
    return coloured;
}

void OpenGLRenderer::forgetPending() {
    for (const RenderDataArray*& array : pendingArrays) array = nullptr;
    pendingVertexCount = 0;
    pendingArrayLimit = -1;
}

void OpenGLRenderer::drawArrays(int drawType) {
    settleShader();
    int vertices = pendingVertexCount;
    if (!pendingArrays[RenderDataArray::VERTEX_DATA_ARRAY]) vertices = 0;
    if (pendingArrayLimit >= 0 && pendingArrayLimit < vertices) vertices = pendingArrayLimit;
    const GLenum primitive = primitiveFor(drawType, renderMode);
    if (vertices > 0 && batching && batchable(primitive, vertices)) {
        // A draw made with other switches than the held ones sends those first. Without a
        // colour, applying the asked state changes only switches that differ, so a draw of
        // the same state as the one before (every sprite of a screen) skips it.
        const bool differs = state.askedStateDiffers();
        if (!state.batch.empty() && (differs || !state.batch.accepts(primitive, vertices) ||
                                     state.batchModule != currentShaderModule))
            state.sendBatch();
        if (differs) state.applyAskedState(false);
        state.batchModule = currentShaderModule;
        const RenderDataArray* positions = pendingArrays[RenderDataArray::VERTEX_DATA_ARRAY];
        const RenderDataArray* coords = pendingArrays[RenderDataArray::TEXCOORD_DATA_ARRAY];
        const RenderDataArray* colours = pendingArrays[RenderDataArray::COLOR_DATA_ARRAY];
        state.batch.append(primitive, modelview, positions->arrayPtr,
                           coords ? coords->arrayPtr : nullptr,
                           colours ? colours->arrayPtr : nullptr,
                           state.asked.colorKnown ? state.asked.color : state.held.color, vertices);
    } else if (vertices > 0) {
        drawPending(primitive, vertices);
    }
    forgetPending();
}

void OpenGLRenderer::drawPending(unsigned int primitive, int vertices) {
    state.flushDraws();
    state.loadModelview(modelview.top());
    // The pointers below are memory addresses only while no array buffer is bound.
    if (state.bufferObjects && state.arrayBufferZero != 1) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        state.arrayBufferZero = 1;
    }
    // Arrays a draw before left on that this one does not push must not be read by it. The
    // ones it pushes stay on from one draw to the next: turning arrays off and on again makes
    // the driver set its vertex input up again for every draw.
    unsigned int pushed = 0;
    for (int type = 0; type < GLState::ArrayTypes; type++) {
        if (pendingArrays[type]) pushed |= 1u << type;
    }
    if (!readsTangents()) pushed &= ~GLState::TangentArrayBit;
    state.disableClientArrays(~pushed);
    for (int type = 0; type < GLState::ArrayTypes; type++) {
        const RenderDataArray* array = pendingArrays[type];
        if (!array || !(pushed & (1u << type))) continue;
        const float* source = state.stageArray(array, std::max(array->count, 0));
        const bool repoint = state.arrayPointers[type] != source || state.arrayStrides[type] != 0;
        const bool enable = !(state.enabledClientArrays & (1u << type));
        state.arrayPointers[type] = source;
        state.arrayStrides[type] = 0;
        state.enabledClientArrays |= 1u << type;
        switch (type) {
        case RenderDataArray::VERTEX_DATA_ARRAY:
            if (enable) glEnableClientState(GL_VERTEX_ARRAY);
            if (repoint) glVertexPointer(array->size, GL_FLOAT, 0, source);
            break;
        case RenderDataArray::COLOR_DATA_ARRAY:
            if (repoint) glColorPointer(array->size, GL_FLOAT, 0, source);
            if (enable) glEnableClientState(GL_COLOR_ARRAY);
            break;
        case RenderDataArray::NORMAL_DATA_ARRAY:
            if (enable) glEnableClientState(GL_NORMAL_ARRAY);
            if (repoint) glNormalPointer(GL_FLOAT, 0, source);
            break;
        case RenderDataArray::TEXCOORD_DATA_ARRAY:
            if (enable) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            if (repoint) glTexCoordPointer(array->size, GL_FLOAT, 0, source);
            break;
        default: // the tangent
            if (enable) glEnableVertexAttribArray(TangentAttribute);
            if (repoint)
                glVertexAttribPointer(TangentAttribute, array->size, GL_FLOAT, GL_FALSE, 0, source);
            break;
        }
    }
    state.beforeDraw();
    glDrawArrays(primitive, 0, vertices);
    // Drawing from a colour array leaves the current colour undefined.
    if (pendingArrays[RenderDataArray::COLOR_DATA_ARRAY]) state.held.colorKnown = false;
}

// ---- Vertex buffers ----------------------------------------------------------------------

void OpenGLRenderer::createVertexBufferForMesh(Mesh* mesh) {
    if (!mesh || !state.bufferObjects) return;
    state.flushDraws();
    state.arrayBufferZero = -1; // the upload binds the new buffers
    mesh->setVertexBuffer(new OpenGLVertexBuffer(mesh));
}

void OpenGLRenderer::drawVertexBuffer(VertexBuffer* buffer, bool enableColorBuffer) {
    OpenGLVertexBuffer* glBuffer = dynamic_cast<OpenGLVertexBuffer*>(buffer);
    if (!glBuffer || !state.bufferObjects) return;
    settleShader();
    state.flushDraws();
    state.loadModelview(modelview.top());

    // As for client arrays, the arrays this draw reads stay on from one buffer to the next
    // and only the others go off; each buffer is bound and pointed at, the colours first.
    const bool tangents = state.vertexAttributes && readsTangents();
    const unsigned int wanted = GLState::VertexArrayBit | GLState::NormalArrayBit |
                                GLState::TexCoordArrayBit |
                                (enableColorBuffer ? GLState::ColorArrayBit : 0) |
                                (tangents ? GLState::TangentArrayBit : 0);
    state.disableClientArrays(~wanted);
    auto enable = [&](unsigned int bit, GLenum array) {
        if (state.enabledClientArrays & bit) return;
        if (bit == GLState::TangentArrayBit) glEnableVertexAttribArray(TangentAttribute);
        else glEnableClientState(array);
        state.enabledClientArrays |= bit;
    };
    if (enableColorBuffer) state.held.colorKnown = false;
    state.arrayBufferZero = -1;
    if (enableColorBuffer) {
        enable(GLState::ColorArrayBit, GL_COLOR_ARRAY);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getColorBufferID());
        glColorPointer(4, GL_FLOAT, 0, nullptr);
    }
    enable(GLState::VertexArrayBit, GL_VERTEX_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getVertexBufferID());
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    enable(GLState::NormalArrayBit, GL_NORMAL_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getNormalBufferID());
    glNormalPointer(GL_FLOAT, 0, nullptr);
    enable(GLState::TexCoordArrayBit, GL_TEXTURE_COORD_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getTextCoordBufferID());
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    if (tangents) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getTangentBufferID());
        enable(GLState::TangentArrayBit, 0);
        glVertexAttribPointer(TangentAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    // The pointers are offsets into the buffers now; the client-array path points again.
    for (const void*& pointer : state.arrayPointers) pointer = nullptr;

    // The count a script may have changed is held to what was uploaded.
    const int vertices = std::min(buffer->vertexCount, glBuffer->getUploadedVertexCount());
    if (vertices > 0) {
        state.beforeDraw();
        glDrawArrays(primitiveFor(buffer->meshType, renderMode), 0, vertices);
    }
    // A buffer stays bound; the client-array path unbinds before its pointers.
}

// ---- Render targets ----------------------------------------------------------------------

Texture* OpenGLRenderer::createFramebufferTexture(unsigned int width, unsigned int height) {
    if (!acceptsTextureSize(width, height, maxTextureSize)) return nullptr;
    return new OpenGLTexture(width, height);
}

void OpenGLRenderer::createRenderTextures(Texture** colorBuffer, Texture** depthBuffer, int width,
                                          int height, bool floatingPointTextures) {
    if (!acceptsTextureSize(width, height, maxTextureSize)) {
        if (colorBuffer) *colorBuffer = nullptr;
        if (depthBuffer) *depthBuffer = nullptr;
        return;
    }
    if (!framebufferObjects) {
        // Textures all the same, so callers keep working; binding them draws nothing.
        if (colorBuffer) *colorBuffer = new OpenGLTexture(width, height);
        if (depthBuffer) *depthBuffer = new OpenGLTexture(width, height);
        return;
    }
    state.flushDraws();
    // Texture creation below binds on the active unit.
    currentTexture = nullptr;
    state.held.textureName = -1;
    GLRenderTarget::create(colorBuffer, depthBuffer, width, height,
                           floatingPointTextures && floatTextures);
}

void OpenGLRenderer::bindFrameBufferTexture(Texture* texture) {
    // A material's out binding whose id matched no target hands over null.
    if (!texture) {
        Logger::log("Error: cannot draw into a null render target\n");
        return;
    }
    if (!framebufferObjects) return;
    state.flushDraws();
    // Owed to the window's depth buffer, not to the target's.
    state.clearOwedDepth();
    if (currentFrameBufferTexture) previousFrameBufferTexture = currentFrameBufferTexture;
    GLRenderTarget::bind(texture);
    currentFrameBufferTexture = texture;
}

void OpenGLRenderer::unbindFramebuffers() {
    if (!framebufferObjects) return;
    state.flushDraws();
    GLRenderTarget::unbind();
    currentFrameBufferTexture = nullptr;
    if (previousFrameBufferTexture) {
        bindFrameBufferTexture(previousFrameBufferTexture);
        previousFrameBufferTexture = nullptr;
    }
}

void OpenGLRenderer::drawScreenQuad(Number width, Number height) {
    settleShader();
    setOrthoMode(0, 0);
    if (viewportWidth > 0 && viewportHeight > 0) {
        const GLfloat x = static_cast<GLfloat>(2 * width / viewportWidth - 1);
        const GLfloat y = static_cast<GLfloat>(2 * height / viewportHeight - 1);
        // Clip-space corners: the filter's vertex program takes them as they are.
        state.flushDraws();
        state.loadModelview(modelview.top());
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        state.beforeDraw();
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-1.0f, y);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(x, -1.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(x, y);
        glEnd();
        // GL's colour is white now, and stays so until another is asked for.
        state.held.colorKnown = true;
        for (float& c : state.held.color) c = 1.0f;
        state.asked.colorKnown = false;
    }
    setPerspectiveMode();
}

Image* OpenGLRenderer::renderScreenToImage() {
    const size_t w = static_cast<size_t>(std::max(xRes, 0));
    const size_t h = static_cast<size_t>(std::max(yRes, 0));
    // A size a script gave Resize may pass any image's: read nothing rather than ask for it.
    if (w > Image::MaxDimension || h > Image::MaxDimension) {
        Logger::log("Error: cannot read %d x %d pixels into an image, %u a side at most\n", xRes,
                    yRes, Image::MaxDimension);
        return new Image();
    }
    state.flushDraws();
    std::vector<char> pixels;
    if (w > 0 && h > 0) {
        pixels.resize(w * h * 4);
        GLint alignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, xRes, yRes, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    }
    return new Image(pixels.empty() ? nullptr : pixels.data(), static_cast<unsigned int>(w),
                     static_cast<unsigned int>(h), Image::IMAGE_RGBA);
}

// ---- Rays and picking --------------------------------------------------------------------

bool OpenGLRenderer::rayDirection(Number x, Number y, Vector3* direction) {
    state.flushDraws();
    const Matrix4 view = cameraMatrix.inverse();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLdouble winY = yRes - y;
    GLdouble nx, ny, nz, fx, fy, fz;
    if (!gluUnProject(x, winY, 0.0, view.m, savedProjection, viewport, &nx, &ny, &nz) ||
        !gluUnProject(x, winY, 1.0, view.m, savedProjection, viewport, &fx, &fy, &fz))
        return false;
    Vector3 d(fx - nx, fy - ny, fz - nz);
    d.Normalize();
    if (!finite(d)) return false;
    *direction = d;
    return true;
}

Vector3 OpenGLRenderer::projectRayFrom2DCoordinate(Number x, Number y) {
    Vector3 direction;
    if (!rayDirection(x, y, &direction)) return Vector3();
    return direction;
}

bool OpenGLRenderer::test2DCoordinate(Number x, Number y, Polygon* poly, const Matrix4& matrix,
                                      bool) {
    if (!poly) return false;
    const unsigned int n = poly->getVertexCount();
    if (n != 3 && n != 4) return false;
    Vector3 direction;
    if (!rayDirection(x, y, &direction)) return false;

    Vector3 p[4];
    for (unsigned int i = 0; i < n; i++) {
        const Vertex* v = poly->vertices[i];
        if (!v) return false;
        p[i] = matrix * static_cast<const Vector3&>(*v);
    }
    const Vector3 origin;
    Vector3 hit;
    if (n == 3) return rayTriangleIntersect(origin, direction, p[0], p[1], p[2], &hit);
    // The one-sided test sees a quad's corners in the reverse order.
    return rayTriangleIntersect(origin, direction, p[2], p[1], p[0], &hit) ||
           rayTriangleIntersect(origin, direction, p[0], p[3], p[2], &hit);
}

Vector3 OpenGLRenderer::Unproject(Number x, Number y) {
    // The depth read must see every draw made so far, and a clear owed.
    state.flushDraws();
    state.clearOwedDepth();
    GLdouble model[16], projection[16];
    GLint viewport[4];
    for (int i = 0; i < 16; i++) model[i] = modelview.top()[i];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    const GLfloat winX = static_cast<GLfloat>(x);
    const GLfloat winY = static_cast<GLfloat>(viewport[3] - y);
    // The pixel read is held inside the viewport: winY is one past the last row for the top
    // row of the window, and a pointer outside the window is anywhere. Beyond the window the
    // driver writes nothing, so the depth starts as the far plane's.
    const GLint readX = static_cast<GLint>(clampTo(winX, 0, std::max(viewport[2] - 1, 0)));
    const GLint readY = static_cast<GLint>(clampTo(winY, 0, std::max(viewport[3] - 1, 0)));
    GLfloat depth = 1.0f;
    glReadPixels(readX, readY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);

    GLdouble ox, oy, oz;
    if (!gluUnProject(winX, winY, depth, model, projection, viewport, &ox, &oy, &oz))
        return Vector3();
    return Vector3(ox, oy, oz);
}

} // namespace Zivuvuri
