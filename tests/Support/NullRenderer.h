// NullRenderer: a Renderer that draws nothing, for tests without a graphics context. It keeps
// a modelview matrix (translate3D, multModelviewMatrix, setModelviewMatrix, loadIdentity act
// on it as OpenGL would), builds render arrays on the CPU as the OpenGL renderer does, and
// counts the calls tests look at. Header-only so any test group can use it.
#pragma once

#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvVertex.h"

#include <cstdlib>
#include <vector>

namespace zvtest {

// Answers the renderer interface with empty bodies, null pointers or fixed values, and keeps real
// state where callers read it back, such as the modelview, the ortho flag and the current texture.
// A mesh draw goes through createRenderDataArrayForMesh, which fills an array on the CPU, then
// pushRenderDataArray, which lists it, then drawArrays, which empties the list without deleting
// anything. A test therefore has to inspect `pushed` before drawArrays runs. Matrix calls act on
// `modelview`, which BeginRender and the mode switches reset to identity.
class NullRenderer : public Zivuvuri::Renderer {
public:
    using Number = Zivuvuri::Number;
    using Matrix4 = Zivuvuri::Matrix4;
    using Vector3 = Zivuvuri::Vector3;
    using Renderer::setClearColor;

    // What the tests count and look at.
    int resetViewportCalls = 0;
    // Counts createRenderDataArrayForMesh calls only, null meshes included; a direct
    // createRenderDataArray leaves it alone.
    int createArrayCalls = 0;
    std::vector<Zivuvuri::RenderDataArray*> pushed; // borrowed, in push order
    Matrix4 modelview;
    Zivuvuri::Color windowClearColor;

    void Resize(int width, int height) override {
        xRes = width;
        yRes = height;
        viewportWidth = width;
        viewportHeight = height;
    }
    void BeginRender() override {
        modelview.identity();
        currentTexture = nullptr;
    }
    void EndRender() override {}

    Zivuvuri::Cubemap* createCubemap(Zivuvuri::Texture*, Zivuvuri::Texture*, Zivuvuri::Texture*,
                                     Zivuvuri::Texture*, Zivuvuri::Texture*,
                                     Zivuvuri::Texture*) override {
        return nullptr;
    }
    Zivuvuri::Texture* createTexture(unsigned int, unsigned int, char*, bool, bool, int) override {
        return nullptr;
    }
    void destroyTexture(Zivuvuri::Texture*) override {}
    // Neither output pointer is written, so the caller's variables keep whatever they held before
    // the call.
    void createRenderTextures(Zivuvuri::Texture**, Zivuvuri::Texture**, int, int, bool) override {}
    Zivuvuri::Texture* createFramebufferTexture(unsigned int, unsigned int) override {
        return nullptr;
    }
    void bindFrameBufferTexture(Zivuvuri::Texture*) override {}
    void unbindFramebuffers() override {}
    Zivuvuri::Image* renderScreenToImage() override { return nullptr; }

    void resetViewport() override { resetViewportCalls++; }
    void loadIdentity() override { modelview.identity(); }
    void setOrthoMode(Number, Number) override {
        orthoMode = true;
        modelview.identity();
    }
    void _setOrthoMode() override {
        orthoMode = true;
        modelview.identity();
    }
    void setPerspectiveMode() override {
        orthoMode = false;
        modelview.identity();
    }

    void setTexture(Zivuvuri::Texture* texture) override { currentTexture = texture; }
    void enableBackfaceCulling(bool) override {}
    // The two stored colours differ only in alpha: setClearColor(0.2, 0.4, 0.6) puts alpha 1 in
    // clearColor and alpha 0 in windowClearColor.
    void setClearColor(Number r, Number g, Number b) override {
        clearColor = Zivuvuri::Color(r, g, b, 1.0);
        windowClearColor = Zivuvuri::Color(r, g, b, 0.0);
    }
    void clearScreen() override {}

    void translate2D(Number x, Number y) override { translate3D(x, y, 0); }
    void rotate2D(Number) override {}
    void scale2D(Zivuvuri::Vector2*) override {}
    void setVertexColor(Number, Number, Number, Number) override {}

    void pushRenderDataArray(Zivuvuri::RenderDataArray* array) override { pushed.push_back(array); }

    Zivuvuri::RenderDataArray* createRenderDataArray(int arrayType) override {
        Zivuvuri::RenderDataArray* a = new Zivuvuri::RenderDataArray();
        a->arrayType = arrayType;
        a->size = Zivuvuri::RenderDataArray::sizeForType(arrayType);
        // One byte gives arrayPtr a malloc block from the start, although no float fits in it. The
        // zero count marks the array as empty until it is filled.
        a->arrayPtr = static_cast<float*>(std::malloc(1));
        a->count = 0;
        return a;
    }

    // Filled by the same code as the OpenGL renderer's arrays.
    Zivuvuri::RenderDataArray* createRenderDataArrayForMesh(Zivuvuri::Mesh* mesh,
                                                            int arrayType) override {
        createArrayCalls++;
        Zivuvuri::RenderDataArray* a = createRenderDataArray(arrayType);
        // A null mesh yields an array with its type and size set but no elements, so the caller
        // gets an array object either way.
        if (mesh) a->fillFromMesh(*mesh);
        return a;
    }

    void setRenderArrayData(Zivuvuri::RenderDataArray*, Number*) override {}
    void drawArrays(int) override { pushed.clear(); }

    void translate3D(Vector3* p) override { translate3D(p->x, p->y, p->z); }
    void translate3D(Number x, Number y, Number z) override {
        Matrix4 t;
        t.setPosition(x, y, z);
        // The new step goes on the left because vectors are rows: it acts first, inside the
        // transform already there. With a modelview that doubles and then moves x by 10,
        // translate3D(1, 0, 0) puts the origin at x = 1 * 2 + 10 = 12.
        modelview = t * modelview;
    }
    void scale3D(Vector3*) override {}
    // There is no stack here, so changes made to modelview between a push and a pop stay in place
    // afterwards. A test that needs them undone uses a subclass with a stack, such as
    // RecordingRenderer.
    void pushMatrix() override {}
    void popMatrix() override {}
    void setLineSmooth(bool) override {}
    void setLineSize(Number) override {}
    void enableLighting(bool flag) override { lightingEnabled = flag; }
    void enableFog(bool) override {}
    void setFogProperties(int, Zivuvuri::Color, Number, Number, Number) override {}
    void multModelviewMatrix(const Matrix4& m) override { modelview = m * modelview; }
    void setModelviewMatrix(Matrix4 m) override { modelview = m; }
    void setBlendingMode(int) override {}
    void applyMaterial(Zivuvuri::Material*, Zivuvuri::ShaderBinding*, unsigned int) override {}
    void clearShader() override {}
    void setDepthFunction(int) override {}
    void createVertexBufferForMesh(Zivuvuri::Mesh*) override {}
    void drawVertexBuffer(Zivuvuri::VertexBuffer*, bool) override {}
    void enableDepthTest(bool) override {}
    void enableDepthWrite(bool) override {}
    void setClippingPlanes(Number, Number) override {}
    void enableAlphaTest(bool) override {}
    void clearBuffer(bool, bool) override {}
    void drawToColorBuffer(bool) override {}
    void drawScreenQuad(Number, Number) override {}
    void cullFrontFaces(bool flag) override { cullingFrontFaces = flag; }
    Vector3 projectRayFrom2DCoordinate(Number, Number) override { return Vector3(0, 0, -1); }
    // Reports a miss whatever the coordinate, polygon or matrix, so code that asks for a hit takes
    // its miss path.
    bool test2DCoordinate(Number, Number, Zivuvuri::Polygon*, const Matrix4&, bool) override {
        return false;
    }
    Matrix4 getProjectionMatrix() override { return Matrix4(); }
    Matrix4 getModelviewMatrix() override { return modelview; }
    Vector3 Unproject(Number, Number) override { return Vector3(); }
};

} // namespace zvtest
