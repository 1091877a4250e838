// OpenGLRenderer on Mesa under Xvfb, read back through its own renderScreenToImage: 2D and 3D
// projections, every mesh type, textures the right way up, blending, depth, culling, alpha
// test, fog, wireframe, and the mended faults (stale texture cache, zero-height resize,
// arrays shorter than the position array).
#include "render/ZvGLRenderer.h"

#include "render/ZvGLTexture.h"
#include "render/ZvTexture.h"

#include "Support/GLRendererFixture.h"
#include "Support/MathSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

using Zivuvuri::Color;
using Zivuvuri::Matrix4;
using Zivuvuri::Mesh;
using Zivuvuri::Polygon;
using Zivuvuri::RenderDataArray;
using Zivuvuri::Renderer;
using Zivuvuri::Texture;
using Zivuvuri::Vector3;
using zvtest::RGB;

namespace {

const RGB black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

struct Point {
    double x, y, z;
};

// One polygon of the given points, in a mesh of the given type.
Mesh* polyMesh(int type, std::initializer_list<Point> points) {
    auto* mesh = new Mesh(type);
    auto* poly = new Polygon();
    for (const Point& p : points) poly->addVertex(p.x, p.y, p.z);
    mesh->addPolygon(poly);
    return mesh;
}

// RGBA bytes of a 2 x 2 texture, bottom row first: red, green / blue, white.
std::vector<char> checker() {
    const unsigned char px[16] = {255, 0, 0,   255, 0,   255, 0,   255,
                                  0,   0, 255, 255, 255, 255, 255, 255};
    return std::vector<char>(px, px + 16);
}

class GLRenderer : public zvtest::GLRendererFixture {
protected:
    // A fresh frame in 2D pixel coordinates.
    void start2D() {
        renderer->BeginRender();
        renderer->setPerspectiveMode();
        renderer->setOrthoMode(0, 0);
        renderer->setTexture(nullptr);
    }
    // A fresh frame in 3D with an identity camera and no culling.
    void start3D() {
        renderer->BeginRender();
        renderer->setPerspectiveMode();
        renderer->enableBackfaceCulling(false);
        renderer->setTexture(nullptr);
    }
    std::unique_ptr<Texture> makeTexture(std::vector<char> pixels, unsigned w, unsigned h) {
        renderer->setTextureFilteringMode(Renderer::TEX_FILTERING_NEAREST);
        return std::unique_ptr<Texture>(
            renderer->createTexture(w, h, pixels.data(), true, false, 1));
    }
};

TEST_F(GLRenderer, ColouredQuadIn2DCoversExactlyItsPixels) {
    start2D();
    std::unique_ptr<Mesh> mesh(zvtest::quadMesh(8, 4, 24, 20));
    renderer->setVertexColor(1, 0, 0, 1);
    drawMesh(mesh.get());

    auto image = capture();
    ASSERT_EQ(image->getWidth(), unsigned(W));
    ASSERT_EQ(image->getHeight(), unsigned(H));
    EXPECT_EQ(image->getType(), Zivuvuri::Image::IMAGE_RGBA);
    struct {
        int x, y;
        RGB expected;
    } cases[] = {
        {8, 4, red},   {23, 4, red},          {8, 19, red},  {23, 19, red},  // corners inside
        {7, 4, black}, {24, 4, black},        {8, 3, black}, {8, 20, black}, // just outside
        {0, 0, black}, {W - 1, H - 1, black},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zvtest::imagePixel(*image, c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(GLRenderer, TexturedQuadShowsItsTextureTheRightWayUp) {
    auto texture = makeTexture(checker(), 2, 2);
    start2D();
    std::unique_ptr<Mesh> mesh(zvtest::quadMesh(0, 0, 16, 16));
    renderer->setVertexColor(1, 1, 1, 1);
    renderer->setTexture(texture.get());
    drawMesh(mesh.get(), true);

    // The image's top row (blue, white) is the quad's top edge, v = 1.
    auto image = capture();
    EXPECT_EQ(zvtest::imagePixel(*image, 3, 3), blue);
    EXPECT_EQ(zvtest::imagePixel(*image, 12, 3), white);
    EXPECT_EQ(zvtest::imagePixel(*image, 3, 12), red);
    EXPECT_EQ(zvtest::imagePixel(*image, 12, 12), green);
    EXPECT_EQ(zvtest::imagePixel(*image, 20, 3), black);
}

TEST_F(GLRenderer, EveryMeshTypeDrawsItsPrimitive) {
    struct Case {
        const char* what;
        int type, renderMode;
        std::initializer_list<Point> points;
        int inX, inY;   // a pixel the primitive covers
        int outX, outY; // one it leaves alone
    } cases[] = {
        {"quads",
         Mesh::MESH_QUADS,
         0,
         {{8, 4, 0}, {40, 4, 0}, {40, 36, 0}, {8, 36, 0}},
         24,
         20,
         44,
         20},
        {"triangles", Mesh::MESH_TRIANGLES, 0, {{8, 4, 0}, {40, 4, 0}, {8, 36, 0}}, 12, 8, 36, 32},
        {"fan",
         Mesh::MESH_TRIANGLE_FAN,
         0,
         {{8, 4, 0}, {40, 4, 0}, {40, 36, 0}, {8, 36, 0}},
         36,
         32,
         44,
         20},
        {"solid triangles in wireframe",
         Mesh::MESH_SOLID_TRIANGLES,
         1,
         {{8, 4, 0}, {40, 4, 0}, {8, 36, 0}},
         14,
         12,
         36,
         32},
        {"lines", Mesh::MESH_LINES, 0, {{4.5, 10.5, 0}, {40.5, 10.5, 0}}, 20, 10, 20, 12},
        {"points", Mesh::MESH_POINTS, 0, {{20.5, 30.5, 0}}, 20, 30, 21, 31},
        {"unknown type as triangles", 9, 0, {{8, 4, 0}, {40, 4, 0}, {8, 36, 0}}, 12, 8, 36, 32},
    };
    for (const Case& c : cases) {
        start2D();
        renderer->setRenderMode(c.renderMode);
        std::unique_ptr<Mesh> mesh(polyMesh(c.type, c.points));
        renderer->setVertexColor(0, 1, 0, 1);
        drawMesh(mesh.get());
        renderer->setRenderMode(0);
        auto image = capture();
        EXPECT_EQ(zvtest::imagePixel(*image, c.inX, c.inY), green) << c.what;
        EXPECT_EQ(zvtest::imagePixel(*image, c.outX, c.outY), black) << c.what;
    }
}

TEST_F(GLRenderer, WireframeDrawsTheOutlineUntextured) {
    auto texture = makeTexture(checker(), 2, 2);
    start2D();
    renderer->setRenderMode(Renderer::RENDER_MODE_WIREFRAME);
    renderer->setVertexColor(1, 0, 0, 1);
    renderer->setTexture(texture.get());
    std::unique_ptr<Mesh> mesh(zvtest::quadMesh(8.5, 4.5, 40.5, 36.5));
    drawMesh(mesh.get(), true);
    renderer->setRenderMode(Renderer::RENDER_MODE_NORMAL);

    auto image = capture();
    EXPECT_EQ(zvtest::imagePixel(*image, 20, 4), red);    // top edge, in the vertex colour
    EXPECT_EQ(zvtest::imagePixel(*image, 8, 20), red);    // left edge
    EXPECT_EQ(zvtest::imagePixel(*image, 24, 20), black); // interior
}

TEST_F(GLRenderer, BlendingModesOverAKnownBackground) {
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // Saturating addition weighs the source by min(source alpha, 1 - destination alpha).
    // Without a destination alpha channel (the window's format has none) that alpha reads
    // as 1 and the source adds nothing.
    const RGB saturated = alphaBits == 0 ? RGB{128, 128, 128} : RGB{255, 128, 128};
    struct {
        int mode;
        RGB expected;
    } cases[] = {
        {Renderer::BLENDING_ALPHA, {191, 64, 64}},
        {Renderer::BLENDING_ADDITIVE, {255, 128, 128}},
        {Renderer::BLENDING_SATURATE, saturated},
        {7, {191, 64, 64}}, // unknown codes blend as alpha
    };
    for (const auto& c : cases) {
        renderer->setClearColor(0.5, 0.5, 0.5);
        start2D();
        renderer->setBlendingMode(c.mode);
        renderer->setVertexColor(1, 0, 0, 0.5);
        std::unique_ptr<Mesh> mesh(zvtest::quadMesh(0, 0, 32, 32));
        drawMesh(mesh.get());
        auto image = capture();
        EXPECT_TRUE(zvtest::imagePixel(*image, 10, 10).near(c.expected, 2))
            << "mode " << c.mode << ": " << zvtest::imagePixel(*image, 10, 10);
        EXPECT_TRUE(zvtest::imagePixel(*image, 40, 40).near({128, 128, 128}, 1));
    }
}

TEST_F(GLRenderer, DepthFunctionWriteAndTestDecideWhichQuadShows) {
    // A blue quad at z = -5 is drawn first, then a red one behind it at z = -10 under the
    // depth function and test of the case.
    struct {
        const char* what;
        int function;
        bool writeNear, test;
        RGB expected;
    } cases[] = {
        {"less or equal", Renderer::DEPTH_FUNCTION_LEQUAL, true, true, blue},
        {"greater", Renderer::DEPTH_FUNCTION_GREATER, true, true, red},
        {"near quad writes no depth", Renderer::DEPTH_FUNCTION_LEQUAL, false, true, red},
        {"depth test off", Renderer::DEPTH_FUNCTION_LEQUAL, true, false, red},
        {"unknown function keeps less or equal", 5, true, true, blue},
    };
    for (const auto& c : cases) {
        start3D();
        std::unique_ptr<Mesh> nearQuad(zvtest::quadMesh(-2, -2, 2, 2, -5));
        std::unique_ptr<Mesh> farQuad(zvtest::quadMesh(-4, -4, 4, 4, -10));
        renderer->setDepthFunction(Renderer::DEPTH_FUNCTION_LEQUAL);
        renderer->enableDepthWrite(c.writeNear);
        renderer->setVertexColor(0, 0, 1, 1);
        drawMesh(nearQuad.get());
        renderer->enableDepthWrite(true);
        renderer->setDepthFunction(c.function);
        renderer->enableDepthTest(c.test);
        renderer->setVertexColor(1, 0, 0, 1);
        drawMesh(farQuad.get());
        EXPECT_EQ(screenPixel(W / 2, H / 2), c.expected) << c.what;
        renderer->enableDepthTest(true);
        renderer->setDepthFunction(Renderer::DEPTH_FUNCTION_LEQUAL);
    }
}

// The window's depth is cleared only when something next reads it. A blue quad at z = -5
// writes depth; then the case's steps run; then a red quad behind it at z = -10 is drawn
// with the depth test on. Red shows where the blue quad's depth was cleared in between.
TEST_F(GLRenderer, ADepthClearHoldsForTheNextDrawThatTestsDepth) {
    std::unique_ptr<Mesh> nearQuad(zvtest::quadMesh(-2, -2, 2, 2, -5));
    std::unique_ptr<Mesh> farQuad(zvtest::quadMesh(-4, -4, 4, 4, -10));
    std::unique_ptr<Mesh> corner(zvtest::quadMesh(0, 0, 4, 4));
    Texture* targetColour = nullptr;
    renderer->createRenderTextures(&targetColour, nullptr, 16, 16, false);
    std::unique_ptr<Texture> target(targetColour);
    ASSERT_NE(targetColour, nullptr);
    struct {
        const char* what;
        std::function<void()> steps;
        RGB expected; // at the centre
    } cases[] = {
        {"a new frame", [&] { start3D(); }, red},
        {"a new frame, then 2D draws without the depth test",
         [&] {
             start3D();
             renderer->setOrthoMode(0, 0);
             renderer->enableDepthTest(false);
             renderer->setVertexColor(0, 1, 0, 1);
             for (int i = 0; i < 3; i++) drawMesh(corner.get());
             renderer->setPerspectiveMode();
         },
         red},
        {"a new frame, then a render target drawn into and left",
         [&] {
             start3D();
             renderer->bindFrameBufferTexture(target.get());
             renderer->enableDepthTest(true);
             drawMesh(nearQuad.get());
             renderer->unbindFramebuffers();
             renderer->setPerspectiveMode();
         },
         red},
        {"clearScreen", [&] { renderer->clearScreen(); }, red},
        {"a depth clear", [&] { renderer->clearBuffer(false, true); }, red},
        {"a depth clear with depth writes off clears nothing, as GL's",
         [&] {
             renderer->enableDepthWrite(false);
             renderer->clearBuffer(false, true);
             renderer->enableDepthWrite(true);
         },
         blue},
        {"a depth clear, then depth writes off",
         [&] {
             renderer->clearBuffer(false, true);
             renderer->enableDepthWrite(false);
         },
         red},
    };
    for (const auto& c : cases) {
        start3D();
        renderer->setDepthFunction(Renderer::DEPTH_FUNCTION_LEQUAL);
        renderer->enableDepthTest(true);
        renderer->enableDepthWrite(true);
        renderer->setVertexColor(0, 0, 1, 1);
        drawMesh(nearQuad.get());
        c.steps();
        renderer->enableDepthTest(true);
        renderer->setVertexColor(1, 0, 0, 1);
        drawMesh(farQuad.get());
        EXPECT_EQ(screenPixel(W / 2, H / 2), c.expected) << c.what;
        renderer->enableDepthWrite(true);
    }
}

// The depth read of Unproject sees a clear made before it: a point on the far plane, as
// in a frame where nothing was drawn.
TEST_F(GLRenderer, UnprojectAfterANewFrameReadsTheClearedDepth) {
    start3D();
    const Zivuvuri::Vector3 cleared = renderer->Unproject(W / 2, H / 2);
    std::unique_ptr<Mesh> nearQuad(zvtest::quadMesh(-2, -2, 2, 2, -5));
    renderer->enableDepthTest(true);
    renderer->enableDepthWrite(true);
    drawMesh(nearQuad.get());
    const Zivuvuri::Vector3 onQuad = renderer->Unproject(W / 2, H / 2);
    EXPECT_NEAR(onQuad.z, -5, 1e-3);
    start3D();
    const Zivuvuri::Vector3 again = renderer->Unproject(W / 2, H / 2);
    EXPECT_NEAR(again.z, cleared.z, 1e-6);
    EXPECT_LT(again.z, -50);
}

TEST_F(GLRenderer, CullingDropsBackOrFrontFaces) {
    // quadMesh(-2, -2, 2, 2) winds counter-clockwise seen from the camera: a front face.
    std::unique_ptr<Mesh> front(zvtest::quadMesh(-2, -2, 2, 2, -5));
    std::unique_ptr<Mesh> back(zvtest::quadMesh(-2, 2, 2, -2, -5));
    struct {
        const char* what;
        bool cull, cullFront;
        Mesh* mesh;
        RGB expected;
    } cases[] = {
        {"front face, culling off", false, false, front.get(), green},
        {"back face, culling off", false, false, back.get(), green},
        {"front face, back culled", true, false, front.get(), green},
        {"back face, back culled", true, false, back.get(), black},
        {"front face, front culled", true, true, front.get(), black},
        {"back face, front culled", true, true, back.get(), green},
    };
    for (const auto& c : cases) {
        start3D();
        renderer->enableBackfaceCulling(c.cull);
        renderer->cullFrontFaces(c.cullFront);
        EXPECT_EQ(renderer->cullingFrontFaces, c.cullFront);
        renderer->setVertexColor(0, 1, 0, 1);
        drawMesh(c.mesh);
        EXPECT_EQ(screenPixel(W / 2, H / 2), c.expected) << c.what;
    }
    renderer->cullFrontFaces(false);
}

TEST_F(GLRenderer, AlphaTestKeepsClearFragmentsOutOfTheDepthBuffer) {
    for (bool alphaTest : {false, true}) {
        start3D();
        renderer->enableAlphaTest(alphaTest);
        std::unique_ptr<Mesh> nearQuad(zvtest::quadMesh(-2, -2, 2, 2, -5));
        std::unique_ptr<Mesh> farQuad(zvtest::quadMesh(-4, -4, 4, 4, -10));
        renderer->setVertexColor(1, 1, 1, 0.005); // below the 0.01 threshold
        drawMesh(nearQuad.get());
        renderer->setVertexColor(1, 0, 0, 1);
        drawMesh(farQuad.get());
        renderer->enableAlphaTest(false);
        // Without the test the all but invisible quad still hides the red one behind it.
        EXPECT_TRUE(screenPixel(W / 2, H / 2).near(alphaTest ? red : black, 2)) << alphaTest;
    }
}

TEST_F(GLRenderer, FogModesDarkenADistantQuad) {
    // A white quad 10 units away under black fog from 0 to 20 (density 0.05).
    struct {
        const char* what;
        bool fog;
        int mode;
        int expected;
    } cases[] = {
        {"no fog", false, 0, 255},
        {"linear", true, Renderer::FOG_LINEAR, 128},   // (20 - 10) / 20
        {"exponential", true, Renderer::FOG_EXP, 155}, // e^-(0.05 * 10)
        {"squared", true, Renderer::FOG_EXP2, 199},    // e^-(0.05 * 10)^2
        {"unknown mode as linear", true, 9, 128},
    };
    for (const auto& c : cases) {
        start3D();
        renderer->setFogProperties(c.mode, Color(0.0, 0.0, 0.0, 1.0), 0.05, 0, 20);
        renderer->enableFog(c.fog);
        renderer->setVertexColor(1, 1, 1, 1);
        std::unique_ptr<Mesh> quad(zvtest::quadMesh(-20, -20, 20, 20, -10));
        drawMesh(quad.get());
        renderer->enableFog(false);
        const RGB seen = screenPixel(W / 2, H / 2);
        EXPECT_TRUE(seen.near({c.expected, c.expected, c.expected}, 3)) << c.what << ": " << seen;
    }
}

TEST_F(GLRenderer, ClearColourAlphaFollowsEachPath) {
    GLfloat clear[4];
    renderer->setClearColor(0.25, 0.5, 0.75);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[3], 0.0f);
    EXPECT_DOUBLE_EQ(renderer->clearColor.a, 1.0);
    renderer->enableFog(false);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[3], 1.0f);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);

    renderer->clearScreen();
    EXPECT_EQ(screenPixel(5, 5), (RGB{64, 128, 191}));
}

TEST_F(GLRenderer, TwoDModesSaveThePerspectiveOnceAndEachGetTheirOwnProjection) {
    renderer->setPerspectiveMode();
    const Matrix4 perspective = renderer->getProjectionMatrix();
    // The aspect is a float division: 64 / 48, not 1.
    EXPECT_NEAR(perspective.m[0], 1.0 / std::tan(22.5 * M_PI / 180) / (64.0 / 48.0), 1e-5);
    for (int i = 0; i < 16; i++) EXPECT_DOUBLE_EQ(renderer->savedProjection[i], perspective.m[i]);

    GLint depth = 0;
    renderer->setOrthoMode(0, 0);
    // The driver keeps its matrices in single precision.
    EXPECT_NEAR(renderer->getProjectionMatrix().m[0], 2.0 / W, 1e-6);
    EXPECT_NEAR(renderer->getProjectionMatrix().m[5], -2.0 / H, 1e-6); // y grows downwards
    renderer->setOrthoMode(1.333, 1);
    EXPECT_NEAR(renderer->getProjectionMatrix().m[0], 2.0 / 1.333, 1e-6);
    renderer->_setOrthoMode(); // already 2D: the projection in force stays
    EXPECT_NEAR(renderer->getProjectionMatrix().m[0], 2.0 / 1.333, 1e-6);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 2);

    renderer->setPerspectiveMode();
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_DOUBLE_EQ(renderer->getProjectionMatrix().m[0], perspective.m[0]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(renderer->orthoMode);
}

TEST_F(GLRenderer, ZeroSizedResizeKeepsTheLastProjection) {
    renderer->setPerspectiveMode();
    const Matrix4 before = renderer->getProjectionMatrix();
    for (auto size : {std::pair<int, int>{W, 0}, {0, 0}, {0, H}}) {
        renderer->Resize(size.first, size.second);
        const Matrix4 after = renderer->getProjectionMatrix();
        for (int i = 0; i < 16; i++) EXPECT_DOUBLE_EQ(after.m[i], before.m[i]);
        EXPECT_EQ(renderer->getXRes(), W);
        EXPECT_EQ(renderer->getYRes(), H);
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], W);
    EXPECT_EQ(viewport[3], H);
    // A render target of no height reaches resetViewport the same way.
    renderer->setViewportSize(W, 0);
    EXPECT_DOUBLE_EQ(renderer->getProjectionMatrix().m[0], before.m[0]);
    renderer->setViewportSize(W, H);
}

TEST_F(GLRenderer, TextureCacheIsForgottenWhenATextureIsMadeBehindIt) {
    std::vector<char> redPixels(16, 0), greenPixels(16, 0);
    for (int i = 0; i < 4; i++) {
        redPixels[i * 4] = redPixels[i * 4 + 3] = char(255);
        greenPixels[i * 4 + 1] = greenPixels[i * 4 + 3] = char(255);
    }
    auto t = makeTexture(redPixels, 2, 2);
    start2D();
    renderer->setVertexColor(1, 1, 1, 1);
    std::unique_ptr<Mesh> left(zvtest::quadMesh(0, 0, 16, 16));
    std::unique_ptr<Mesh> right(zvtest::quadMesh(32, 0, 48, 16));
    renderer->setTexture(t.get());
    drawMesh(left.get(), true);
    // Making a texture binds it on the active unit.
    auto u = makeTexture(greenPixels, 2, 2);
    renderer->setTexture(t.get());
    drawMesh(right.get(), true);
    EXPECT_EQ(screenPixel(40, 8), red);

    // A texture destroyed and another made at once must not pass for the old one.
    Texture* stale = t.release();
    renderer->destroyTexture(stale);
    EXPECT_EQ(renderer->currentTexture, nullptr);
    renderer->destroyTexture(nullptr);
}

TEST_F(GLRenderer, ATextureTakesTheFilteringAndAnisotropyOfItsMaking) {
    renderer->setTextureFilteringMode(Renderer::TEX_FILTERING_LINEAR);
    renderer->setAnisotropyAmount(4);
    std::vector<char> pixels(16, 0);
    std::unique_ptr<Texture> t(renderer->createTexture(2, 2, pixels.data(), true, false, 1));
    auto* gl = static_cast<Zivuvuri::OpenGLTexture*>(t.get());
    EXPECT_EQ(gl->getFilteringMode(), Renderer::TEX_FILTERING_LINEAR);
    EXPECT_EQ(gl->getAnisotropy(), 4);
    // A rebuild keeps what the texture was made with, whatever the renderer says now.
    renderer->setAnisotropyAmount(0);
    t->recreateFromImageData();
    glBindTexture(GL_TEXTURE_2D, gl->getTextureID());
    GLfloat amount = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &amount);
    EXPECT_EQ(amount, 4);
    renderer->destroyTexture(t.release());
}

TEST_F(GLRenderer, DrawArraysNeverReadsPastAShorterArray) {
    // Any texture coordinate shows this texture, so whatever a draw reads past the end of a
    // coordinate array would still paint.
    auto white = makeTexture(std::vector<char>(16, char(255)), 2, 2);
    start2D();
    std::unique_ptr<Mesh> mesh(zvtest::quadMesh(0, 0, 16, 16));
    renderer->pushDataArrayForMesh(mesh.get(), RenderDataArray::TEXCOORD_DATA_ARRAY);
    renderer->drawArrays(mesh->getMeshType()); // coordinates only: nothing to draw
    EXPECT_EQ(screenPixel(8, 8), black);

    // A second face whose coordinates were never rebuilt: only the positions are marked.
    auto* second = new Polygon();
    second->addVertex(32, 0, 0);
    second->addVertex(48, 0, 0);
    second->addVertex(48, 16, 0);
    second->addVertex(32, 16, 0);
    mesh->addPolygon(second);
    for (int i = 1; i < Mesh::RENDER_ARRAY_SLOTS; i++) mesh->renderArrayDirty[i] = false;
    renderer->setVertexColor(0, 1, 0, 1);
    renderer->setTexture(white.get());
    renderer->pushDataArrayForMesh(mesh.get(), RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh.get(), RenderDataArray::TEXCOORD_DATA_ARRAY);
    EXPECT_EQ(mesh->renderArrays[RenderDataArray::VERTEX_DATA_ARRAY]->count, 8);
    EXPECT_EQ(mesh->renderArrays[RenderDataArray::TEXCOORD_DATA_ARRAY]->count, 4);
    renderer->drawArrays(mesh->getMeshType());
    EXPECT_EQ(renderer->pendingVertexCount, 0);

    auto image = capture();
    EXPECT_EQ(zvtest::imagePixel(*image, 8, 8), green);
    EXPECT_EQ(zvtest::imagePixel(*image, 40, 8), black); // the coordinates cover 4 vertices
}

TEST_F(GLRenderer, RenderArraysFromAMesh) {
    std::unique_ptr<Mesh> mesh(zvtest::quadMesh(1, 2, 3, 4));
    Polygon* quad = mesh->polygons[0];
    quad->calculateNormal();
    quad->vertices[0]->setNormal(0, 1, 0);
    quad->vertices[1]->vertexColor = Color(0.5, 0.25, 0.0, 1.0);
    quad->vertices[2]->tangent.set(7, 8, 9);

    struct {
        int type, size;
        std::vector<float> first;
    } cases[] = {
        {RenderDataArray::VERTEX_DATA_ARRAY, 3, {1, 2, 0, 3, 2, 0}},
        {RenderDataArray::COLOR_DATA_ARRAY, 4, {1, 1, 1, 1, 0.5f, 0.25f, 0, 1}},
        {RenderDataArray::NORMAL_DATA_ARRAY, 3, {0, 1, 0}},
        {RenderDataArray::TEXCOORD_DATA_ARRAY, 2, {0, 1, 1, 1, 1, 0}},
        {RenderDataArray::TANGENT_DATA_ARRAY, 3, {0, 0, 0, 0, 0, 0, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<RenderDataArray> a(
            renderer->createRenderDataArrayForMesh(mesh.get(), c.type));
        EXPECT_EQ(a->arrayType, c.type);
        EXPECT_EQ(a->size, c.size);
        EXPECT_EQ(a->count, 4);
        for (size_t i = 0; i < c.first.size(); i++)
            EXPECT_FLOAT_EQ(a->arrayPtr[i], c.first[i]) << c.type;
    }
    // Without vertex normals every vertex carries the face normal.
    quad->useVertexNormals = false;
    std::unique_ptr<RenderDataArray> normals(
        renderer->createRenderDataArrayForMesh(mesh.get(), RenderDataArray::NORMAL_DATA_ARRAY));
    const Zivuvuri::Vector3 face = quad->getFaceNormal();
    for (int v = 0; v < 4; v++) EXPECT_FLOAT_EQ(normals->arrayPtr[v * 3 + 2], float(face.z));

    std::unique_ptr<RenderDataArray> unknown(renderer->createRenderDataArray(7));
    EXPECT_EQ(unknown->size, 0);
    EXPECT_EQ(unknown->count, 0);
    ASSERT_NE(unknown->arrayPtr, nullptr);
}

} // namespace

namespace {

bool depthWrites() {
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    return mask == GL_TRUE;
}

// Switches set to what they already hold cost no driver call; what is skipped must still be
// what GL holds, also after GL was changed behind the renderer.
// The renderer's billboard works on its float stack; it must leave the matrix the base's
// does through a copy in double: turned, projective and signed-zero matrices, scales of
// every kind.
TEST_F(GLRenderer, ABillboardLeavesTheMatrixTheBaseWould) {
    Matrix4 turned = zvtest::axisAngle(0, 1, 0, 30).createMatrix();
    turned.setPosition(4, -5, 6);
    Matrix4 projective;
    projective.m[3] = 0.25;
    projective.m[11] = -1;
    projective.m[15] = 0;
    Matrix4 signedZeros;
    signedZeros.m[4] = -0.0;
    signedZeros.m[12] = -0.0;
    for (const Matrix4& m : {turned, projective, signedZeros})
        for (const Vector3& scale :
             {Vector3(1, 1, 1), Vector3(2, -3, 0.1), Vector3(-0.0, 1e40, 1)}) {
            renderer->setModelviewMatrix(m);
            renderer->billboardMatrixWithScale(scale);
            const Matrix4 own = renderer->getModelviewMatrix();
            renderer->setModelviewMatrix(m);
            renderer->Renderer::billboardMatrixWithScale(scale);
            const Matrix4 base = renderer->getModelviewMatrix();
            for (int i = 0; i < 16; i++)
                EXPECT_EQ(zvtest::bitsOf(own.m[i]), zvtest::bitsOf(base.m[i]))
                    << "element " << i << " by " << scale.x << ", " << scale.y;
        }
}

TEST_F(GLRenderer, RepeatedStateSwitchesStillLeaveGLAsAsked) {
    start2D();
    renderer->enableDepthTest(false);
    renderer->enableAlphaTest(true);
    renderer->enableDepthWrite(false);
    renderer->setBlendingMode(Renderer::BLENDING_ADDITIVE);
    renderer->enableBackfaceCulling(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(depthWrites());
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE);
    renderer->setBlendingMode(99); // unknown codes blend as alpha
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

    // Changed behind the renderer: a new frame sets everything again.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    renderer->BeginRender();
    renderer->enableDepthTest(false);
    renderer->enableAlphaTest(true);
    renderer->enableDepthWrite(false);
    renderer->setBlendingMode(Renderer::BLENDING_ALPHA);
    renderer->enableBackfaceCulling(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(depthWrites());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    // The 2D and 3D switches keep what they set known: back in 3D the depth test is on.
    renderer->setPerspectiveMode();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    renderer->enableDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    // Texturing: off after clearShader even when it was on before, on again for the next
    // textured draw.
    auto t = makeTexture(checker(), 2, 2);
    renderer->setOrthoMode(0, 0);
    renderer->setTexture(t.get());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    renderer->clearShader();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    renderer->setTexture(t.get());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    renderer->setTexture(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLRenderer, ADrawLeavesNoClientArrayOnForTheNext) {
    start2D();
    std::unique_ptr<Mesh> left(zvtest::quadMesh(0, 0, 16, 16));
    for (Zivuvuri::Vertex* v : left->polygons[0]->vertices)
        v->vertexColor = Color(1.0, 0.0, 0.0, 1.0);
    renderer->pushDataArrayForMesh(left.get(), RenderDataArray::COLOR_DATA_ARRAY);
    renderer->pushDataArrayForMesh(left.get(), RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(left.get(), RenderDataArray::NORMAL_DATA_ARRAY);
    renderer->drawArrays(left->getMeshType());
    // Arrays stay on from draw to draw inside the renderer; code of its own finds none on.
    renderer->flush();
    for (GLenum a : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(glIsEnabled(a)) << a;
    // The next draw without colours takes the vertex colour, not the last draw's array.
    std::unique_ptr<Mesh> right(zvtest::quadMesh(32, 0, 48, 16));
    renderer->setVertexColor(0, 0, 1, 1);
    drawMesh(right.get());
    auto image = capture();
    EXPECT_EQ(zvtest::imagePixel(*image, 8, 8), red);
    EXPECT_EQ(zvtest::imagePixel(*image, 40, 8), blue);
}

// Colours and small arrays are not sent again when unchanged; a draw must still show the
// colour last asked for and each mesh its own vertices.
TEST_F(GLRenderer, UnchangedColoursAndStagedArraysStillDrawWhatWasAsked) {
    start2D();
    // Red, then a draw from a colour array (which leaves GL's colour undefined), then red
    // again: the last quad is red, not the array's last green.
    std::unique_ptr<Mesh> first(zvtest::quadMesh(0, 0, 8, 8));
    renderer->setVertexColor(1, 0, 0, 1);
    drawMesh(first.get());
    std::unique_ptr<Mesh> painted(zvtest::quadMesh(10, 0, 18, 8));
    for (Zivuvuri::Vertex* v : painted->polygons[0]->vertices)
        v->vertexColor = Color(0.0, 1.0, 0.0, 1.0);
    renderer->pushDataArrayForMesh(painted.get(), RenderDataArray::COLOR_DATA_ARRAY);
    drawMesh(painted.get());
    std::unique_ptr<Mesh> again(zvtest::quadMesh(20, 0, 28, 8));
    renderer->setVertexColor(1, 0, 0, 1);
    drawMesh(again.get());

    // Small meshes share one staging block, a large one is drawn where it is: alternating
    // them, each draws its own vertices.
    std::unique_ptr<Mesh> large(new Mesh(Mesh::MESH_QUADS));
    for (int i = 0; i < 100; i++) { // 400 vertices: a 10-pixel-high strip of thin quads
        auto* quad = new Polygon();
        const double x0 = 30 + i * 0.3, x1 = x0 + 0.3;
        quad->addVertex(x0, 10, 0);
        quad->addVertex(x1, 10, 0);
        quad->addVertex(x1, 20, 0);
        quad->addVertex(x0, 20, 0);
        large->addPolygon(quad);
    }
    std::unique_ptr<Mesh> smallA(zvtest::quadMesh(0, 10, 8, 20));
    std::unique_ptr<Mesh> smallB(zvtest::quadMesh(10, 10, 18, 20));
    renderer->setVertexColor(0, 0, 1, 1);
    drawMesh(smallA.get());
    drawMesh(large.get());
    drawMesh(smallB.get());
    drawMesh(large.get());

    auto image = capture();
    struct {
        int x, y;
        RGB expected;
    } cases[] = {
        {4, 4, red},    {14, 4, green}, {24, 4, red},    {4, 14, blue},   {14, 14, blue},
        {45, 14, blue}, {58, 14, blue}, {62, 14, black}, {24, 14, black},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zvtest::imagePixel(*image, c.x, c.y), c.expected) << c.x << ", " << c.y;
}

} // namespace
