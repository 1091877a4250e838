// Renderer, the abstract drawing interface every screen, scene, entity and material draws
// through, with the state all implementations share (camera, viewport, modes, the frame's
// lights and their sort, billboards, the ray/triangle test); LightInfo, LightSorter and
// RenderDataArray. No graphics-library call here: the OpenGL renderer implements the virtuals.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvVector2.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <vector>

namespace Zivuvuri {

class Cubemap;
class Image;
class Material;
class Mesh;
class Polygon;
class ShaderBinding;
class Texture;
class VertexBuffer;
class ZivuvuriShaderModule;

// One vertex attribute of a mesh as single-precision floats for drawing. Made by the
// renderer, owned by the mesh slot (or the caller) that holds it. The destructor frees the
// float block with free(): never free arrayPtr yourself before deleting the array.
class RenderDataArray {
public:
    // RenderDataArrayType: the attribute, which is also the mesh slot it lives in.
    enum {
        VERTEX_DATA_ARRAY = 0,   // 3 floats a vertex
        COLOR_DATA_ARRAY = 1,    // 4
        NORMAL_DATA_ARRAY = 2,   // 3
        TEXCOORD_DATA_ARRAY = 3, // 2
        TANGENT_DATA_ARRAY = 4   // 3
    };

    // Floats per vertex of a type: 3, 4, 3, 2, 3 for types 0 to 4; 0 for any other. Inline:
    // every array pushed for a draw is checked against it.
    static constexpr int sizeForType(int arrayType) {
        switch (arrayType) {
        case VERTEX_DATA_ARRAY: return 3;
        case COLOR_DATA_ARRAY: return 4;
        case NORMAL_DATA_ARRAY: return 3;
        case TEXCOORD_DATA_ARRAY: return 2;
        case TANGENT_DATA_ARRAY: return 3;
        default: return 0;
        }
    }

    // Replaces the floats with the attribute of type arrayType (sizeForType floats a vertex)
    // of every vertex of the mesh, polygon by polygon, null polygons and vertices skipped;
    // normals are the polygon's face normal where its useVertexNormals is false. `count`
    // becomes the number of vertices. A type without a size, or a mesh without vertices,
    // changes nothing; a block that cannot be allocated logs "Error allocating render array
    // memory\n" and changes nothing. Client arrays and vertex buffers are both filled here.
    void fillFromMesh(const Mesh& mesh);

    // Told as any array goes, however it is deleted: a renderer holding arrays pushed for
    // its next draw lets go of this one, so that draw never reads it (a script may delete a
    // mesh, or clear its arrays, between the push and the draw).
    class Watcher {
    public:
        virtual void renderDataArrayGone(const RenderDataArray* array) = 0;

    protected:
        ~Watcher() = default;
    };
    // One watcher at a time (borrowed; null for none). A watcher going away removes itself.
    static void setWatcher(Watcher* watcher);
    static Watcher* getWatcher();

    RenderDataArray() = default;
    // Tells the watcher, then frees the floats.
    ~RenderDataArray();

    RenderDataArray(const RenderDataArray&) = delete;
    RenderDataArray& operator=(const RenderDataArray&) = delete;

    int arrayType = 0;
    int size = 0;              // floats per vertex
    float* arrayPtr = nullptr; // owned; from the C allocator (malloc/realloc)
    int count = 0;             // vertices
};

// The record of one light for one frame, copied member by member.
class LightInfo {
public:
    Vector3 position; // world coordinates
    Vector3 color;    // red, green, blue of the light colour
    Color specularColor;
    Vector3 dir;
    Number constantAttenuation = 0;
    Number linearAttenuation = 0;
    Number quadraticAttenuation = 0;
    Number intensity = 0;
    Number spotlightCutoff = 0;
    Number spotlightExponent = 0;
    int type = 0; // LightType
    bool shadowsEnabled = false;
    Matrix4 textureMatrix;               // shadow texture matrix; identity when none was given
    Texture* shadowMapTexture = nullptr; // borrowed; the shadow depth texture or null
    int lightImportance = 0;             // first sort key, larger first
};

// The order of Renderer::sortLights: larger importance first, then nearer (in eye space) to
// the origin of whatever is being drawn.
class LightSorter {
public:
    // True when a goes before b. A distance that is not a number sorts as infinitely far,
    // so a broken matrix still gives the sort a consistent order.
    bool operator()(const LightInfo& a, const LightInfo& b) const;

    Vector3 objectPosition; // eye-space origin of the drawn object (modelview 12, 13, 14)
    Matrix4 viewMatrix;     // world to eye space: the inverse camera matrix
};

class Renderer {
public:
    // Value codes; the interface takes and returns them as plain ints.
    enum BlendingMode {
        BLENDING_ALPHA = 0,    // src * src alpha + dst * (1 - src alpha); any unknown code
        BLENDING_ADDITIVE = 1, // src * src alpha + dst
        BLENDING_SATURATE = 2  // src * min(src alpha, 1 - dst alpha) + dst
    };
    enum DepthFunction {
        DEPTH_FUNCTION_GREATER = 0,
        DEPTH_FUNCTION_LEQUAL = 1 // other codes leave the depth test as it was
    };
    enum FogMode { FOG_LINEAR = 0, FOG_EXP = 1, FOG_EXP2 = 2 }; // unknown codes: linear
    enum LightType { AREA_LIGHT = 0, SPOT_LIGHT = 1 }; // other types are kept in `lights` only
    enum TextureFilteringMode { TEX_FILTERING_NEAREST = 0, TEX_FILTERING_LINEAR = 1 };
    enum RenderMode { RENDER_MODE_NORMAL = 0, RENDER_MODE_WIREFRAME = 1 };

    Renderer();
    // Destroys only the renderer's own lists; it owns nothing its pointers refer to.
    virtual ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // --- Shared state, not virtual ---

    // While false, materials are drawn without their shaders (the depth-only pass).
    void enableShaders(bool flag) { shadersEnabled = flag; }
    void setCameraMatrix(const Matrix4& matrix) { cameraMatrix = matrix; }
    const Matrix4& getCameraMatrix() const { return cameraMatrix; }
    void setExposureLevel(Number level) { exposureLevel = level; }
    // Anisotropy asked for by textures built afterwards.
    void setAnisotropyAmount(Number amount) { anisotropyAmount = amount; }
    Number getAnisotropyAmount() const { return anisotropyAmount; }
    // The window size in pixels stored by Resize.
    int getXRes() const { return xRes; }
    int getYRes() const { return yRes; }
    void setRenderMode(int mode) { renderMode = mode; }
    int getRenderMode() const { return renderMode; }
    // Filtering of textures created afterwards; textures already made keep theirs.
    void setTextureFilteringMode(int mode) { textureFilteringMode = mode; }

    // Each stores its values, then calls resetViewport.
    void setFOV(Number degrees);
    void setViewportSize(int width, int height);
    void setViewportSizeAndFOV(int width, int height, Number degrees);
    Number getViewportWidth() const { return viewportWidth; }
    Number getViewportHeight() const { return viewportHeight; }

    int getNumLights() const { return numLights; }
    int getNumAreaLights() const { return numAreaLights; }
    int getNumSpotLights() const { return numSpotLights; }
    // The spot lights recorded since clearLights, as the shader modules read them.
    const std::vector<LightInfo>& getSpotLights() const { return spotLights; }

    void setCurrentModelMatrix(const Matrix4& matrix) { currentModelMatrix = matrix; }
    Matrix4 getCurrentModelMatrix() const { return currentModelMatrix; }

    // Pushes the mesh's render array of that type, first rebuilding it through
    // createRenderDataArrayForMesh when its dirty flag is set (the old array is deleted) or
    // the slot is empty; the flag is then clear. A null mesh or a type outside the mesh's
    // slots (0 to 15) is logged and pushes nothing.
    void pushDataArrayForMesh(Mesh* mesh, int arrayType);

    // billboardMatrixWithScale by (1, 1, 1).
    void billboardMatrix();

    // Stores the position and translates the modelview matrix by its opposite.
    void setCameraPosition(Vector3 position);

    // Records one light for the frame: every light goes to `lights`, type 0 also to
    // `areaLights`, type 1 to `spotLights`, each with its count. A null textureMatrix stores
    // the identity. Note the argument order differs from LightInfo's fields.
    void addLight(int lightImportance, Vector3 position, Vector3 direction, int type, Color color,
                  Color specularColor, Number constantAttenuation, Number linearAttenuation,
                  Number quadraticAttenuation, Number intensity, Number spotlightCutoff,
                  Number spotlightExponent, bool shadowsEnabled, Matrix4* textureMatrix,
                  Texture* shadowMapTexture);
    // Empties the three lists (their storage is kept) and zeroes the counts.
    void clearLights();
    // The recorded lights stop naming `texture` as their shadow map (it is being deleted): a
    // draw before the next clearLights binds no map for them instead of a freed one. The
    // OpenGL renderer calls it for every texture that goes.
    void forgetShadowMap(const Texture* texture);
    // Orders areaLights and spotLights by `sorter` against the current modelview and
    // camera matrices. `lights` keeps call order. Equal lights end up in no fixed order.
    void sortLights();

    // Appends the module (not owned); nothing removes one. Null is refused with "Renderer:
    // refused a null shader module\n": applying a material asks each module listed.
    void addShaderModule(ZivuvuriShaderModule* module);

    // One-sided ray/triangle test: only a triangle wound clockwise as seen from the ray's
    // origin (its normal (b - a) x (c - a) along the ray) in front of the origin is hit,
    // with a tolerance of 0.001 on the barycentric coordinates so a ray through a shared
    // edge hits at least one triangle. On a hit *hitPoint becomes the point and the result
    // is true; otherwise *hitPoint is untouched. hitPoint must not be null.
    bool rayTriangleIntersect(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c,
                              Vector3* hitPoint);

    // The largest texture side, in pixels, of a renderer that has no driver to ask (the
    // CPU-only ones), and the start value of maxTextureSize: what OpenGL drivers commonly
    // offer, and the largest image (Image::MaxDimension).
    static constexpr int DefaultMaxTextureSize = 16384;
    // Whether a texture (or render target) of width x height pixels may be made, each side
    // 0 .. largest. Otherwise false after one line: "Error: cannot create a texture of <w> x
    // <h> pixels\n" for a negative side, "Error: cannot create a texture of <w> x <h> pixels,
    // <largest> a side at most\n" for a larger one. Every texture maker asks before it
    // allocates anything.
    static bool acceptsTextureSize(long long width, long long height, int largest);
    // Whether a window (the surface Resize and the video mode size) of width x height pixels
    // may be drawn: each side at most maxWindowSide. Otherwise false after one line, "Error:
    // cannot make a window of <w> x <h> pixels, <maxWindowSide> a side at most\n". A side of
    // zero or less passes: what a minimised window reports is not a script's mistake, and
    // Resize keeps its last size for it.
    bool acceptsWindowSize(long long width, long long height) const;

    // --- The drawing interface ---
    // What an operation creates (cubemaps, textures, images, render arrays) belongs to the
    // caller. The mesh type and render mode choose the primitive of drawArrays and
    // drawVertexBuffer:
    //   mode 0: quads, triangles, triangle fan, triangles, lines, points for types 0 to 5;
    //   mode 1: a line loop for types 0 to 2, triangles for 3, lines for 4, points for 5;
    //   other modes: triangles, except lines for 4 and points for 5;
    //   any other type: triangles.

    // Stores xRes, yRes and the viewport size, rebuilds the projection from fov and the
    // clipping planes and sets the drawing defaults again.
    virtual void Resize(int width, int height) = 0;
    // Clears colour and depth, loads the identity, forgets currentTexture.
    virtual void BeginRender() = 0;
    virtual void EndRender() = 0;

    // A new cubemap from six faces in the order +X, -X, +Y, -Y, +Z, -Z.
    virtual Cubemap* createCubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4,
                                   Texture* t5) = 0;
    // A new texture from the pixels (type 0 RGB, 1 RGBA), filtered by textureFilteringMode.
    virtual Texture* createTexture(unsigned int width, unsigned int height, char* textureData,
                                   bool clamp, bool createMipmaps, int type) = 0;
    // Deletes the texture; null is ignored.
    virtual void destroyTexture(Texture* texture) = 0;
    // One render target; a new colour and a new depth texture through whichever
    // out-pointers are not null.
    virtual void createRenderTextures(Texture** colorBuffer, Texture** depthBuffer, int width,
                                      int height, bool floatingPointTextures) = 0;
    virtual Texture* createFramebufferTexture(unsigned int width, unsigned int height) = 0;
    // Draws into the texture's target from now on and clears it; the target bound before
    // becomes previousFrameBufferTexture.
    virtual void bindFrameBufferTexture(Texture* texture) = 0;
    // Back to the window, or to previousFrameBufferTexture once when one is remembered.
    virtual void unbindFramebuffers() = 0;
    // A new RGBA image of xRes x yRes read from the window.
    virtual Image* renderScreenToImage() = 0;

    // Projection from fov, the viewport aspect and the clipping planes; viewport and scissor.
    virtual void resetViewport() = 0;
    virtual void loadIdentity() = 0;
    // 2D: (0, 0) top-left to (width, height) bottom-right; 0 stands for xRes or yRes.
    virtual void setOrthoMode(Number xSize, Number ySize) = 0;
    // 2D with a unit projection from -1 to 1 on both axes.
    virtual void _setOrthoMode() = 0;
    virtual void setPerspectiveMode() = 0;

    // Null draws untextured; so does any render mode other than 0.
    virtual void setTexture(Texture* texture) = 0;
    virtual void enableBackfaceCulling(bool flag) = 0;
    // clearColor becomes (r, g, b, 1); the window clears with alpha 0. A renderer that
    // overrides one setClearColor form must bring the other in with a using-declaration.
    virtual void setClearColor(Number r, Number g, Number b) = 0;
    // Calls setClearColor(r, g, b); the alpha is not used.
    virtual void setClearColor(Color color);
    // ambientColor becomes (r, g, b, 1).
    virtual void setAmbientColor(Number r, Number g, Number b);
    virtual void clearScreen() = 0;

    virtual void translate2D(Number x, Number y) = 0;
    virtual void rotate2D(Number degrees) = 0;
    virtual void scale2D(Vector2* scale) = 0;

    // Colour of the following vertices that carry none.
    virtual void setVertexColor(Number r, Number g, Number b, Number a) = 0;
    // Hands one array to the next drawArrays; a position array fixes the vertex count.
    virtual void pushRenderDataArray(RenderDataArray* array) = 0;
    // A new array of that type filled from the mesh, vertex by vertex in polygon order.
    virtual RenderDataArray* createRenderDataArrayForMesh(Mesh* mesh, int arrayType) = 0;
    // A new empty array of that type (size by type, count 0).
    virtual RenderDataArray* createRenderDataArray(int arrayType) = 0;
    virtual void setRenderArrayData(RenderDataArray* array, Number* arrayData) = 0;
    // Draws the arrays pushed since the last draw, then forgets them.
    virtual void drawArrays(int drawType) = 0;

    virtual void translate3D(Vector3* position) = 0;
    virtual void translate3D(Number x, Number y, Number z) = 0;
    virtual void scale3D(Vector3* scale) = 0;
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;

    virtual void setLineSmooth(bool flag) = 0;
    virtual void setLineSize(Number lineSize) = 0; // pixels

    virtual void enableLighting(bool flag) = 0;
    virtual void enableFog(bool flag) = 0;
    virtual void setFogProperties(int fogMode, Color color, Number density, Number startDepth,
                                  Number endDepth) = 0;

    virtual void multModelviewMatrix(const Matrix4& m) = 0;
    virtual void setModelviewMatrix(Matrix4 m) = 0;
    // Replaces the rotation and scale of the modelview matrix by the given scale on the
    // diagonal; the translation and elements 3, 7, 11, 15 stay. Here through
    // getModelviewMatrix and setModelviewMatrix.
    virtual void billboardMatrixWithScale(Vector3 scale);

    virtual void setBlendingMode(int blendingMode) = 0;

    // Draws the following geometry with the material's shader number shaderIndex.
    virtual void applyMaterial(Material* material, ShaderBinding* localOptions,
                               unsigned int shaderIndex) = 0;
    virtual void clearShader() = 0;

    virtual void setDepthFunction(int depthFunction) = 0;

    // Builds a VertexBuffer from the mesh as it is now and links it to the mesh.
    virtual void createVertexBufferForMesh(Mesh* mesh) = 0;
    virtual void drawVertexBuffer(VertexBuffer* buffer, bool enableColorBuffer) = 0;

    virtual void enableDepthTest(bool flag) = 0;
    virtual void enableDepthWrite(bool flag) = 0;
    // Stores the planes and calls Resize(xRes, yRes).
    virtual void setClippingPlanes(Number nearPlane, Number farPlane) = 0;
    // When on, only fragments with alpha above 0.01 are drawn.
    virtual void enableAlphaTest(bool flag) = 0;
    virtual void clearBuffer(bool colorBuffer, bool depthBuffer) = 0;
    // False: no colour output at all (depth-only passes).
    virtual void drawToColorBuffer(bool flag) = 0;
    // One quad with the bound texture over the screen, for post filters.
    virtual void drawScreenQuad(Number width, Number height) = 0;
    // Culls front faces (true) or back faces (false); stores cullingFrontFaces.
    virtual void cullFrontFaces(bool flag) = 0;

    // Unit world-space direction of the ray through window pixel (x, y) from the top-left.
    virtual Vector3 projectRayFrom2DCoordinate(Number x, Number y) = 0;
    // Does nothing here; the OpenGL renderer finds its extension entry points once the
    // context exists.
    virtual void initOSSpecific();
    // Whether the ray through window pixel (x, y) hits the polygon (3 or 4 vertices) moved
    // by matrix.
    virtual bool test2DCoordinate(Number x, Number y, Polygon* poly, const Matrix4& matrix,
                                  bool billboardMode) = 0;
    virtual Matrix4 getProjectionMatrix() = 0;
    virtual Matrix4 getModelviewMatrix() = 0;
    // The point drawn at window pixel (x, y) from the top-left, at the stored depth, in the
    // coordinates of the current modelview matrix.
    virtual Vector3 Unproject(Number x, Number y) = 0;

    // --- Fields, in declaration order. The shader module, the scripts and the OpenGL
    // renderer read them directly; the renderer keeps them current. ---
    Color ambientColor;       // (0, 0, 0, 1)
    Color clearColor;         // (0.2, 0.2, 0.2, 0), 0.2 being the float value widened
    Number exposureLevel = 1; // set by the camera every frame
    Vector3 cameraPosition;   // last setCameraPosition
    Number anisotropyAmount = 0;
    Matrix4 currentModelMatrix; // stored by the entity render pass for shader programs
    LightSorter sorter;         // prepared by sortLights
    Number viewportWidth = 0;   // pixels; set by the first Resize
    Number viewportHeight = 0;
    bool cullingFrontFaces = false;
    // Borrowed. The OpenGL renderer drops a texture from the three texture pointers, and
    // from the lights' shadow maps, as the texture is deleted (OpenGLTexture::Watcher),
    // however it goes. currentMaterial is only noted, from a module's applyMaterial to the
    // clearShader that ends the draw: nothing reads it, and it is watched all the same.
    Texture* currentTexture = nullptr;             // last bound by setTexture
    Watched<Material> currentMaterial;             // last applied by a module
    Texture* currentFrameBufferTexture = nullptr;  // render target now bound
    Texture* previousFrameBufferTexture = nullptr; // the one bound before it
    int textureFilteringMode = TEX_FILTERING_LINEAR;
    int renderMode = RENDER_MODE_NORMAL;
    Matrix4 cameraMatrix;                                // the camera's world matrix
    ZivuvuriShaderModule* currentShaderModule = nullptr; // borrowed
    std::vector<ZivuvuriShaderModule*> shaderModules;    // borrowed, installation order
    std::vector<LightInfo> lights;     // every light since clearLights, in call order
    std::vector<LightInfo> areaLights; // the type-0 lights
    std::vector<LightInfo> spotLights; // the type-1 lights
    int numLights = 0;
    int numAreaLights = 0;
    int numSpotLights = 0;
    bool shadersEnabled = true;
    Number fov = 45; // vertical field of view, degrees
    bool lightingEnabled = false;
    bool orthoMode = false; // true while a 2D projection is in force
    int xRes = 0;           // window size in pixels, stored by Resize
    int yRes = 0;
    // The largest texture side the driver takes, in pixels; the OpenGL renderer asks the
    // driver in initOSSpecific.
    int maxTextureSize = DefaultMaxTextureSize;
    // The largest window side the driver draws whole, in pixels: its largest viewport side
    // (past which it clips the drawing) or texture side (past which the screen and camera
    // filters make no targets), whichever is smaller; the OpenGL renderer asks the driver in
    // initOSSpecific.
    int maxWindowSide = DefaultMaxTextureSize;

private:
    // The camera matrix sortLights last inverted, and its inverse.
    Matrix4 invertedCamera;
    Matrix4 invertedView;
    bool viewMatrixKnown = false;
};

} // namespace Zivuvuri
