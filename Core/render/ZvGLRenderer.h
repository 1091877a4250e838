// OpenGLRenderer, the one implementation of Renderer: fixed-function OpenGL through a
// compatibility-profile context (matrix stacks, client arrays, fog, alpha test) plus buffer
// objects, framebuffer objects and vertex attributes found through GLEW. It owns no texture,
// material or module; what its create* operations return belongs to the caller.
// GL headers stay in the sources; every call runs on the main thread with the context current.
//
// The model-view stack is kept here on the CPU and reaches GL only when a draw needs it.
// Small client-array draws that share their state (a screen entity's quad, a label, a shape)
// are held back, their vertices moved and coloured here, and sent as one draw; anything
// else that draws, reads the frame or changes GL state sends them first, so every pixel is
// what the draws one by one would give.
#pragma once

#include "render/ZvGLMatrixStack.h"
#include "render/ZvGLState.h"
#include "render/ZvGLTexture.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"

namespace Zivuvuri {

class OpenGLRenderer final : public Renderer,
                             private OpenGLTexture::Watcher,
                             private RenderDataArray::Watcher {
public:
    using Renderer::setClearColor;

    // The base defaults, near plane 0.1 (the float value widened), far plane 100. No OpenGL
    // call: the context does not exist yet. Batching is on unless the environment variable
    // ZV_GL_BATCHING is "0". Becomes the textures' watcher (OpenGLTexture::setWatcher).
    OpenGLRenderer();
    // Releases no OpenGL object.
    ~OpenGLRenderer() override;

    // Batching on: small draws are held back and joined (see the top of this file). Off:
    // every draw goes to GL as it is made. Turning it off sends what is held.
    void setBatching(bool on);
    bool isBatching() const { return batching; }
    // Sends the draws held back and sets GL's state as last asked for, for code that calls
    // GL itself (or reads pixels) between renderer calls. The renderer's own operations that
    // read or change GL do this themselves.
    void flush();

    // Reads, once the context is current, which optional features the driver offers (GLEW's
    // version and extension flags) and logs one line for each that is missing:
    // "OpenGL: no <feature>, <what is drawn without it>\n". Until it has run, and for every
    // missing feature afterwards, the operations that need the feature do nothing: vertex
    // buffers (buffer objects), render targets (framebuffer objects), the tangent attribute
    // (vertex attributes) and texture-unit selection (multitexture). Also reads the largest
    // texture side into maxTextureSize, and the largest window side (its viewport's and
    // texture's, the smaller) into maxWindowSide.
    void initOSSpecific() override;

    // A width or height of 0 or less (a minimised window) changes nothing: the last size,
    // projection and viewport stay, so nothing divides by zero. Nor does a side past
    // maxWindowSide, after acceptsWindowSize's line.
    void Resize(int width, int height) override;
    void BeginRender() override;
    void EndRender() override;

    Cubemap* createCubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4,
                           Texture* t5) override;
    // A new OpenGLTexture filtered by the current textureFilteringMode and anisotropy amount.
    // This and the two render-target makers refuse a side over maxTextureSize (or a negative
    // one) with Renderer::acceptsTextureSize's line: null, or null out-pointers.
    Texture* createTexture(unsigned int width, unsigned int height, char* textureData, bool clamp,
                           bool createMipmaps, int type) override;
    void destroyTexture(Texture* texture) override;
    // One framebuffer with a colour texture (RGBA16F when floatingPointTextures, else RGBA)
    // and, when depthBuffer is not null, a depth texture; logs "color fbo generation
    // successful\n" or "color fbo generation failed\n", and the same for "depth". Both
    // textures name the one framebuffer. The colour texture is made and attached even when
    // colorBuffer is null (depth-only targets). Without framebuffer objects the out-pointers
    // get textures with no GL objects, which draw nothing.
    void createRenderTextures(Texture** colorBuffer, Texture** depthBuffer, int width, int height,
                              bool floatingPointTextures) override;
    // A texture object of that size with no pixels and no GL object yet.
    Texture* createFramebufferTexture(unsigned int width, unsigned int height) override;
    // A null texture is logged ("Error: cannot draw into a null render target\n") and
    // changes nothing. The viewport is not changed; callers set it.
    void bindFrameBufferTexture(Texture* texture) override;
    void unbindFramebuffers() override;
    // xRes x yRes RGBA pixels of the bound framebuffer (the window unless a target is
    // bound), bottom row first. A side over Image::MaxDimension reads nothing and gives an
    // empty image, after "Error: cannot read <w> x <h> pixels into an image, 16384 a side at
    // most\n".
    Image* renderScreenToImage() override;

    // A viewport width or height of 0 or less keeps the last projection and viewport.
    void resetViewport() override;
    void loadIdentity() override;
    void setOrthoMode(Number xSize, Number ySize) override;
    void _setOrthoMode() override;
    void setPerspectiveMode() override;

    // Skips the bind when the texture's GL name is the one known to be bound; everything that
    // lets GL's binding change (texture creation, rebuilding and destruction, module shaders,
    // clearShader) forgets it. In a render mode other than 0 nothing is bound and
    // currentTexture is not recorded, so the next normal draw binds.
    void setTexture(Texture* texture) override;
    void enableBackfaceCulling(bool flag) override;
    void setClearColor(Number r, Number g, Number b) override;
    void clearScreen() override;

    void translate2D(Number x, Number y) override;
    void rotate2D(Number degrees) override;
    void scale2D(Vector2* scale) override;

    void setVertexColor(Number r, Number g, Number b, Number a) override;
    // Every array remembers how many vertices it holds (`count`, for every type): drawArrays
    // draws the position array's count, but never more than the shortest array pushed with
    // it, so an array left stale by a changed mesh is never read past its end. The array is
    // read at drawArrays: it must live until then.
    void pushRenderDataArray(RenderDataArray* array) override;
    // A null mesh gives an empty array of that type.
    RenderDataArray* createRenderDataArrayForMesh(Mesh* mesh, int arrayType) override;
    RenderDataArray* createRenderDataArray(int arrayType) override;
    // Does nothing.
    void setRenderArrayData(RenderDataArray* array, Number* arrayData) override;
    void drawArrays(int drawType) override;

    void translate3D(Vector3* position) override;
    void translate3D(Number x, Number y, Number z) override;
    void scale3D(Vector3* scale) override;
    void pushMatrix() override;
    void popMatrix() override;

    void setLineSmooth(bool flag) override;
    void setLineSize(Number lineSize) override;

    // Stores lightingEnabled only: the shader module sets the lights when it applies a
    // material.
    void enableLighting(bool flag) override;
    void enableFog(bool flag) override;
    void setFogProperties(int fogMode, Color color, Number density, Number startDepth,
                          Number endDepth) override;

    void multModelviewMatrix(const Matrix4& m) override;
    void setModelviewMatrix(Matrix4 m) override;
    // On the stack itself: the floats the base's copy in double would give.
    void billboardMatrixWithScale(Vector3 scale) override;

    void setBlendingMode(int blendingMode) override;

    // A null material, a shader index at or past the material's count, a missing shader or
    // shadersEnabled false draw untextured (setTexture(null)). A fixed-function shader binds
    // the diffuse texture of the material's own binding; a module's shader is applied by
    // every installed module that made it, with localOptions, and the material becomes
    // currentMaterial; a module's shader that no installed module made draws untextured.
    // Draws held back are sent first, and a module finds GL's model-view matrix loaded with
    // the renderer's, as it reads it (a light position set under the drawn entity's matrix).
    void applyMaterial(Material* material, ShaderBinding* localOptions,
                       unsigned int shaderIndex) override;
    // Ends the material: lighting, fog, colour material and texturing on units 0 to 3 off,
    // and the module's shader released. A module that keeps its shader in use between draws
    // (the GLSL module) keeps it, and texturing, until the next draw, texture or material that
    // does not use it: the draws of one material then cost no program switch. Every draw
    // without a module's shader finds them off, as after an immediate clear; draws held
    // back are sent before the shader goes.
    void clearShader() override;

    void setDepthFunction(int depthFunction) override;

    // A new OpenGLVertexBuffer linked to the mesh (a buffer linked before is not deleted).
    // A null mesh, or a driver without buffer objects, makes nothing.
    void createVertexBufferForMesh(Mesh* mesh) override;
    // Draws only buffers this renderer made (OpenGLVertexBuffer); anything else, null
    // included, draws nothing.
    void drawVertexBuffer(VertexBuffer* buffer, bool enableColorBuffer) override;

    // The depth test and writes, culling, the alpha test, blending, texturing, the line width
    // and smoothing and the vertex colour are remembered as last set: setting them again to
    // the same value makes no driver call, and while draws are held back a change waits for
    // the next draw that uses it. Code that changes them with GL calls of its own must do so
    // before BeginRender (or Resize), which forget what was remembered.
    void enableDepthTest(bool flag) override;
    void enableDepthWrite(bool flag) override;
    void setClippingPlanes(Number nearPlane, Number farPlane) override;
    void enableAlphaTest(bool flag) override;
    void clearBuffer(bool colorBuffer, bool depthBuffer) override;
    // On: colour goes to the back buffer, or to the bound render target's colour texture.
    void drawToColorBuffer(bool flag) override;
    // One white quad in clip units (-1 to 1 spans the viewport) from the lower-left corner,
    // width x height pixels of the viewport, between setOrthoMode(0, 0) and
    // setPerspectiveMode(). Draws nothing while the viewport has no size.
    void drawScreenQuad(Number width, Number height) override;
    void cullFrontFaces(bool flag) override;

    // The model-view matrix as the renderer holds it (GL's own is loaded only for draws).
    Matrix4 getModelviewMatrix() override;
    Matrix4 getProjectionMatrix() override;

    // (0, 0, 0) when the matrices cannot be inverted.
    Vector3 projectRayFrom2DCoordinate(Number x, Number y) override;
    // The ray starts at (0, 0, 0) along the world-space direction of
    // projectRayFrom2DCoordinate: `matrix` must take the polygon into coordinates relative
    // to the camera's position. A null polygon, or one of other than 3 or 4 vertices, is
    // never hit. The flag is not used.
    bool test2DCoordinate(Number x, Number y, Polygon* poly, const Matrix4& matrix,
                          bool billboardMode) override;
    // The depth is read at the pixel under (x, y), clamped into the viewport, so points on
    // the top row or outside the window read a real pixel. (0, 0, 0) when the matrices
    // cannot be inverted.
    Vector3 Unproject(Number x, Number y) override;

    // Which optional features initOSSpecific found.
    bool hasBufferObjects() const { return state.bufferObjects; }
    bool hasFramebufferObjects() const { return framebufferObjects; }

    Number nearPlane;           // near clipping distance
    Number farPlane = 100;      // far clipping distance
    int pendingVertexCount = 0; // vertices the next drawArrays draws (the position array's)
    Number savedProjection[16]; // the projection as setPerspectiveMode last left it

private:
    // The ray through window pixel (x, y): world-space unit direction, or false.
    bool rayDirection(Number x, Number y, Vector3* direction);
    // Projection, viewport and scissor from fov, the size and the clipping planes.
    void applyPerspective(Number width, Number height);
    // Texturing off on units 0 to 3, as clearShader leaves them.
    void texturingOff();
    // When the last material's module kept its shader in use (shaderKept) and no material is
    // applied now, clears it and turns texturing off: called before anything draws, binds a
    // texture or applies a material without it.
    void settleShader();
    // The clears of BeginRender, clearScreen and clearBuffer, after the draws held back.
    void clearBuffers(bool colour, bool depth);

    // The pushed arrays drawn on their own, at the renderer's matrix and state.
    void drawPending(unsigned int primitive, int vertices);
    // Whether the pushed arrays may join the batch.
    bool batchable(unsigned int primitive, int vertices) const;
    void forgetPending();
    void textureWillChange() override;
    void textureGone(const Texture* texture) override;
    void renderDataArrayGone(const RenderDataArray* array) override;

    bool framebufferObjects = false; // EXT framebuffer objects
    bool floatTextures = false;      // RGBA16F render targets
    bool shaderKept = false;         // clearShader left a module's shader in use
    bool batching = true;

    // Whether a draw now reads tangents: only under a module's shader that reads them (the
    // fixed function never does).
    bool readsTangents() const { return currentShaderModule && tangentsRead; }
    bool tangentsRead = false; // of the module shader last applied

    GLMatrixStack modelview; // the model-view stack
    GLState state;           // owned: what GL holds and the draws held back

    // The arrays pushed since the last draw, by type (borrowed: one deleted before the draw
    // is let go of, renderDataArrayGone), and the fewest vertices of the ones other than the
    // positions (-1 for none).
    const RenderDataArray* pendingArrays[GLState::ArrayTypes] = {};
    int pendingArrayLimit = -1;
};

} // namespace Zivuvuri
