// OpenGLRenderer's held-back draws on Mesa under Xvfb: each frame of the table is drawn with
// draws joined and one by one, and the two must agree pixel for pixel and be right; draws
// stay held until something needs them, and what rebuilds a texture or reads GL behind them
// sees them first; the model-view stack on the CPU gives the matrices GL's own stack gives;
// the switch and its environment variable.
#include "render/ZvGLRenderer.h"
#include "render/ZvTexture.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenManager.h"

#include "Support/GLRendererFixture.h"
#include "Support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::imagePixel;
using zvtest::RGB;

namespace {

const RGB black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

class GLBatch : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        renderer->setTextureFilteringMode(Renderer::TEX_FILTERING_NEAREST);
    }

    // A fresh 2D frame, as a screen starts one.
    void start2D() {
        renderer->BeginRender();
        renderer->setPerspectiveMode();
        renderer->setOrthoMode(0, 0);
        renderer->enableDepthTest(false);
        renderer->enableDepthWrite(false);
        renderer->setTexture(nullptr);
    }

    // The entity pass's calls for one sprite: its own matrix, colour, texture and quad.
    void sprite(Texture* texture, double x, double y, double w, double h, double alpha = 1) {
        std::unique_ptr<Mesh> quad(zvtest::quadMesh(0, 0, w, h));
        renderer->pushMatrix();
        renderer->translate2D(x, y);
        renderer->setVertexColor(1, 1, 1, alpha);
        renderer->setTexture(texture);
        drawMesh(quad.get(), texture != nullptr);
        renderer->popMatrix();
    }

    // An untextured quad in the current colour.
    void fill(double x0, double y0, double x1, double y1, double z = 0) {
        std::unique_ptr<Mesh> quad(zvtest::quadMesh(x0, y0, x1, y1, z));
        drawMesh(quad.get());
    }

    // A fill of (0.2, 0.4, 0.6, 1), then, sent apart by a switch that changes nothing drawn
    // (the alpha test passes both), one of the same colour but for `channel`: 1 for red, green
    // or blue, 0.5 for alpha.
    void twoBatchesOfOneColour(int channel) {
        float colour[4] = {0.2f, 0.4f, 0.6f, 1};
        renderer->setVertexColor(colour[0], colour[1], colour[2], colour[3]);
        fill(0, 0, 20, 20);
        renderer->enableAlphaTest(true);
        colour[channel] = channel == 3 ? 0.5f : 1;
        renderer->setVertexColor(colour[0], colour[1], colour[2], colour[3]);
        fill(20, 0, 40, 20);
        renderer->enableAlphaTest(false);
    }

    struct Drawn {
        std::unique_ptr<Image> joined, oneByOne;
    };
    // The frame drawn twice over a fresh 2D frame: with batching, then without.
    Drawn drawBothWays(const std::function<void()>& frame) {
        Drawn drawn;
        const bool was = renderer->isBatching();
        for (bool batching : {true, false}) {
            renderer->setBatching(batching);
            start2D();
            frame();
            (batching ? drawn.joined : drawn.oneByOne) = capture();
        }
        renderer->setBatching(was);
        return drawn;
    }
};

void expectSameImage(const Image& a, const Image& b, const char* what) {
    ASSERT_EQ(a.getWidth(), b.getWidth());
    ASSERT_EQ(a.getHeight(), b.getHeight());
    const int w = static_cast<int>(a.getWidth()), h = static_cast<int>(a.getHeight());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ASSERT_EQ(imagePixel(a, x, y), imagePixel(b, x, y)) << what << " at " << x << ", " << y;
}

// One frame per case: the pixels named must come out right, and the whole frame the same
// with draws joined and one by one.
TEST_F(GLBatch, JoinedDrawsGiveThePixelsOfDrawsMadeOneByOne) {
    auto redTex = solidTexture(255, 0, 0), greenTex = solidTexture(0, 255, 0);
    std::unique_ptr<Texture> target, targetDepth;
    {
        Texture* colour = nullptr;
        Texture* depth = nullptr;
        zvtest::CapturedFd err(2); // the target's creation lines
        renderer->createRenderTextures(&colour, &depth, 16, 16, false);
        target.reset(colour);
        targetDepth.reset(depth);
    }
    struct Pixel {
        int x, y;
        RGB expected;
        int tolerance;
    };
    struct Case {
        const char* what;
        std::function<void()> frame;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"overlapping sprites of two textures interleaved in z",
         [&] {
             sprite(redTex.get(), 4, 4, 24, 24);
             sprite(greenTex.get(), 12, 12, 24, 24);
             sprite(redTex.get(), 20, 20, 24, 24);
             sprite(greenTex.get(), 28, 28, 24, 16);
         },
         {{6, 6, red, 0},
          {14, 14, green, 0},
          {22, 22, red, 0},
          {30, 30, green, 0},
          {2, 2, black, 0}}},
        {"alpha blending across a change of blending",
         [&] {
             renderer->setVertexColor(1, 1, 1, 1);
             fill(0, 0, 40, 40);
             renderer->setVertexColor(1, 0, 0, 0.5);
             fill(10, 10, 40, 40);
             renderer->setBlendingMode(Renderer::BLENDING_ADDITIVE);
             renderer->setVertexColor(0, 1, 0, 0.5);
             fill(20, 20, 40, 40);
             renderer->setBlendingMode(Renderer::BLENDING_ALPHA);
             renderer->setVertexColor(0, 0, 1, 0.5);
             fill(30, 30, 50, 46);
         },
         {{5, 5, white, 0},
          {15, 15, {255, 128, 128}, 1}, // red at half over white
          {25, 25, {255, 255, 128}, 1}, // and green at half added
          {35, 35, {128, 128, 191}, 1}, // and blue at half over that
          {45, 42, {0, 0, 128}, 1}}},   // blue at half over the black clear
        {"an alpha test switched on between held draws applies to the later draw only",
         [&] {
             renderer->setVertexColor(1, 1, 1, 0.005); // under the test's 0.01
             fill(0, 0, 20, 20);
             renderer->enableAlphaTest(true);
             fill(30, 0, 50, 20);
             renderer->enableAlphaTest(false);
         },
         {{10, 10, {1, 1, 1}, 0}, {40, 10, black, 0}}},
        {"vertex colours from an array between draws in the current colour",
         [&] {
             renderer->setVertexColor(1, 0, 0, 1);
             fill(0, 0, 16, 16);
             std::unique_ptr<Mesh> painted(zvtest::quadMesh(16, 0, 32, 16));
             for (Vertex* v : painted->polygons[0]->vertices)
                 v->vertexColor = Color(0.0, 0.0, 1.0, 1.0);
             renderer->pushDataArrayForMesh(painted.get(), RenderDataArray::COLOR_DATA_ARRAY);
             drawMesh(painted.get());
             fill(32, 0, 48, 16); // red again: the array's colour is not the current one
         },
         {{8, 8, red, 0}, {24, 8, blue, 0}, {40, 8, red, 0}}},
        // Each of the two batches of one colour is drawn in GL's current colour, set only
        // when it is not the held one already: one channel alone differs.
        {"two batches of one colour differing in red alone",
         [&] { twoBatchesOfOneColour(0); },
         {{10, 10, {51, 102, 153}, 1}, {30, 10, {255, 102, 153}, 1}}},
        {"two batches of one colour differing in green alone",
         [&] { twoBatchesOfOneColour(1); },
         {{10, 10, {51, 102, 153}, 1}, {30, 10, {51, 255, 153}, 1}}},
        {"two batches of one colour differing in blue alone",
         [&] { twoBatchesOfOneColour(2); },
         {{10, 10, {51, 102, 153}, 1}, {30, 10, {51, 102, 255}, 1}}},
        {"two batches of one colour differing in alpha alone",
         [&] { twoBatchesOfOneColour(3); },
         {{10, 10, {51, 102, 153}, 1}, {30, 10, {26, 51, 77}, 1}}},
        // A batch with a colour array leaves GL's current colour undefined (Mesa's is the
        // last vertex's): the next batch of one colour sets its own, even the one held before.
        {"a batch of one colour after a batch with a colour array, apart",
         [&] {
             renderer->setVertexColor(1, 0, 0, 1);
             fill(0, 0, 16, 16);
             renderer->enableAlphaTest(true); // sends the red batch
             std::unique_ptr<Mesh> painted(zvtest::quadMesh(16, 0, 32, 16));
             for (Vertex* v : painted->polygons[0]->vertices)
                 v->vertexColor = Color(0.0, 0.0, 1.0, 1.0);
             renderer->pushDataArrayForMesh(painted.get(), RenderDataArray::COLOR_DATA_ARRAY);
             drawMesh(painted.get());
             renderer->enableAlphaTest(false); // sends the painted one
             renderer->setVertexColor(1, 0, 0, 1);
             fill(32, 0, 48, 16);
         },
         {{8, 8, red, 0}, {24, 8, blue, 0}, {40, 8, red, 0}}},
        // A draw whose switches differ from the held ones in one alone sends the batch
        // before it: each switch a sprite's pass sets, changed between two draws.
        {"the depth test switched off alone between held draws",
         [&] {
             renderer->enableDepthTest(true);
             renderer->enableDepthWrite(true);
             renderer->setVertexColor(1, 0, 0, 1);
             fill(0, 0, 30, 30, 0.5);
             renderer->enableDepthTest(false);
             renderer->setVertexColor(0, 1, 0, 1);
             fill(10, 10, 40, 40, -0.5); // farther, but drawn over without the test
             renderer->enableDepthWrite(false);
         },
         {{5, 5, red, 0}, {20, 20, green, 0}}},
        {"depth writes switched off alone between held draws",
         [&] {
             renderer->enableDepthTest(true);
             renderer->enableDepthWrite(true);
             renderer->clearBuffer(false, true); // the frame before left its depth
             renderer->setVertexColor(1, 0, 0, 1);
             fill(0, 0, 10, 10, 0.5);
             renderer->enableDepthWrite(false);
             renderer->setVertexColor(0, 1, 0, 1);
             fill(10, 10, 30, 30, 0); // writes no depth
             renderer->setVertexColor(0, 0, 1, 1);
             fill(20, 20, 40, 40, -0.5); // farther, yet drawn over the green one
             renderer->enableDepthTest(false);
         },
         {{5, 5, red, 0}, {15, 15, green, 0}, {25, 25, blue, 0}}},
        {"culling switched on alone between held draws",
         [&] {
             renderer->setVertexColor(1, 0, 0, 1);
             fill(0, 0, 20, 20);
             renderer->enableBackfaceCulling(true);
             fill(20, 0, 40, 20);
             fill(60, 20, 40, 40); // wound the other way
             renderer->enableBackfaceCulling(false);
         },
         {{10, 10, red, 0}}},
        {"a fill between two sprites of the same texture",
         [&] {
             sprite(redTex.get(), 0, 0, 20, 20);
             renderer->setTexture(nullptr);
             renderer->setVertexColor(0, 0, 1, 1);
             fill(20, 0, 40, 20);
             sprite(redTex.get(), 40, 0, 20, 20);
         },
         {{10, 10, red, 0}, {30, 10, blue, 0}, {50, 10, red, 0}}},
        {"lines smoothed, then wider, between held draws",
         [&] {
             auto line = [&](Number y) {
                 std::unique_ptr<Mesh> mesh(new Mesh(Mesh::MESH_LINES));
                 auto* l = new Polygon();
                 l->addVertex(2.3, y, 0);
                 l->addVertex(60.7, y + 3.6, 0);
                 mesh->addPolygon(l);
                 drawMesh(mesh.get());
             };
             renderer->setVertexColor(1, 1, 1, 1);
             renderer->setLineSize(1);
             renderer->setLineSmooth(false);
             line(4.5);
             renderer->setLineSmooth(true);
             line(14.5);
             renderer->setLineSize(4);
             line(28.5);
             renderer->setLineSmooth(false);
             renderer->setLineSize(1);
         },
         {{2, 40, black, 0}}},
        {"a wireframe outline between two fills",
         [&] {
             renderer->setVertexColor(1, 0, 0, 1);
             fill(8, 8, 40, 40);
             renderer->setRenderMode(Renderer::RENDER_MODE_WIREFRAME);
             renderer->setVertexColor(0, 1, 0, 1);
             fill(8.5, 8.5, 39.5, 39.5);
             renderer->setRenderMode(Renderer::RENDER_MODE_NORMAL);
             renderer->setVertexColor(0, 0, 1, 1);
             fill(30, 30, 50, 46);
         },
         {{20, 8, green, 0}, {20, 20, red, 0}, {35, 35, blue, 0}, {4, 4, black, 0}}},
        {"a texture made between two sprites, as a label makes one",
         [&] {
             sprite(redTex.get(), 0, 0, 30, 30);
             auto made = solidTexture(0, 0, 255);
             sprite(made.get(), 10, 10, 30, 30);
             sprite(redTex.get(), 20, 20, 30, 20);
         },
         {{5, 5, red, 0}, {15, 15, blue, 0}, {25, 25, red, 0}}},
        {"a render target drawn into and drawn mid-frame",
         [&] {
             sprite(redTex.get(), 0, 0, 20, 20);
             renderer->bindFrameBufferTexture(target.get());
             renderer->setViewportSize(16, 16);
             renderer->setOrthoMode(16, 16);
             sprite(greenTex.get(), 0, 0, 16, 16);
             renderer->unbindFramebuffers();
             renderer->setViewportSize(W, H);
             renderer->setOrthoMode(0, 0);
             sprite(target.get(), 10, 10, 16, 16);
             sprite(redTex.get(), 30, 30, 10, 10);
         },
         {{5, 5, red, 0}, {18, 18, green, 0}, {35, 35, red, 0}, {50, 10, black, 0}}},
        {"nearer quads first with depth test and writes on, in one draw",
         [&] {
             renderer->enableDepthTest(true);
             renderer->enableDepthWrite(true);
             renderer->setVertexColor(1, 0, 0, 1);
             fill(0, 0, 30, 30, 0.5);
             renderer->setVertexColor(0, 1, 0, 1);
             fill(10, 10, 40, 40, -0.5); // farther: hidden where the red one lies
             renderer->enableDepthWrite(false);
             renderer->enableDepthTest(false);
         },
         {{5, 5, red, 0}, {20, 20, red, 0}, {35, 35, green, 0}}},
        // 600 one-pixel quads, 2,400 vertices: the batch grows while of one colour (its
        // colours not written yet), takes a second colour at quad 300 (the first 300 given
        // theirs then) and grows again with colours of its own.
        {"a batch that grows before and after it takes a second colour",
         [&] {
             for (int i = 0; i < 600; i++) {
                 if (i < 300) renderer->setVertexColor(1, 0, 0, 1);
                 else if (i % 2 == 0) renderer->setVertexColor(0, 0, 1, 1);
                 else renderer->setVertexColor(0, 1, 0, 1);
                 const int x = i % W, y = i / W;
                 fill(x, y, x + 1, y + 1);
             }
         },
         {{0, 0, red, 0},
          {299 % W, 299 / W, red, 0},
          {300 % W, 300 / W, blue, 0},
          {301 % W, 301 / W, green, 0},
          {598 % W, 598 / W, blue, 0},
          {599 % W, 599 / W, green, 0},
          {600 % W, 600 / W, black, 0}}},
        // A batch is sent in draws of a few hundred vertices: 300 one-pixel squares drawn as
        // fans (1,800 triangle vertices) and 400 one-pixel lines (800 vertices), every square
        // and line after a draw's end in its place.
        {"runs of triangles and of lines longer than one draw",
         [&] {
             auto draw = [&](int type, std::initializer_list<Vector3> corners) {
                 std::unique_ptr<Mesh> mesh(new Mesh(type));
                 auto* p = new Polygon();
                 for (const Vector3& c : corners) p->addVertex(c.x, c.y, c.z);
                 mesh->addPolygon(p);
                 drawMesh(mesh.get());
             };
             for (int i = 0; i < 300; i++) {
                 if (i % 2 == 0) renderer->setVertexColor(1, 0, 0, 1);
                 else renderer->setVertexColor(0, 1, 0, 1);
                 const Number x = i % W, y = i / W;
                 draw(Mesh::MESH_TRIANGLE_FAN,
                      {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
             }
             renderer->setVertexColor(0, 0, 1, 1);
             for (int i = 0; i < 400; i++) {
                 const Number x = i % W, y = 20 + i / W + 0.5;
                 draw(Mesh::MESH_LINES, {{x, y, 0}, {x + 1, y, 0}});
             }
         },
         {{0, 0, red, 0},
          {128 % W, 128 / W, red, 0}, // the first square of the second draw
          {129 % W, 129 / W, green, 0},
          {299 % W, 299 / W, green, 0},
          {300 % W, 300 / W, black, 0},
          {384 % W, 20 + 384 / W, blue, 0}, // the first line of the second draw
          {399 % W, 20 + 399 / W, blue, 0},
          {400 % W, 20 + 400 / W, black, 0}}},
        {"every kind of primitive, some under rotation and scale",
         [&] {
             renderer->setVertexColor(0, 1, 0, 1);
             auto* quads = new Mesh(Mesh::MESH_QUADS); // 6 vertices: one quad and two unused
             auto* p = new Polygon();
             p->addVertex(2, 2, 0);
             p->addVertex(12, 2, 0);
             p->addVertex(12, 12, 0);
             p->addVertex(2, 12, 0);
             p->addVertex(30, 30, 0);
             p->addVertex(40, 30, 0);
             quads->addPolygon(p);
             drawMesh(quads);
             delete quads;
             fill(14, 2, 24, 12); // the next quad starts afresh
             renderer->pushMatrix();
             renderer->translate2D(40, 10);
             renderer->rotate2D(30);
             Vector2 scale(1.5, 0.75);
             renderer->scale2D(&scale);
             std::unique_ptr<Mesh> fan(new Mesh(Mesh::MESH_TRIANGLE_FAN));
             auto* f = new Polygon();
             f->addVertex(0, 0, 0);
             f->addVertex(8, 0, 0);
             f->addVertex(6, 6, 0);
             f->addVertex(0, 8, 0);
             f->addVertex(-6, 6, 0);
             fan->addPolygon(f);
             renderer->setVertexColor(0, 0, 1, 1);
             drawMesh(fan.get());
             renderer->popMatrix();
             std::unique_ptr<Mesh> tris(new Mesh(Mesh::MESH_TRIANGLES));
             auto* t = new Polygon();
             t->addVertex(2, 20, 0);
             t->addVertex(20, 20, 0);
             t->addVertex(2, 38, 0);
             tris->addPolygon(t);
             drawMesh(tris.get());
             std::unique_ptr<Mesh> lines(new Mesh(Mesh::MESH_LINES));
             auto* l = new Polygon();
             l->addVertex(2.5, 44.5, 0);
             l->addVertex(60.5, 44.5, 0);
             lines->addPolygon(l);
             renderer->setVertexColor(1, 0, 0, 1);
             drawMesh(lines.get());
             std::unique_ptr<Mesh> points(new Mesh(Mesh::MESH_POINTS));
             auto* pt = new Polygon();
             pt->addVertex(60.5, 2.5, 0);
             points->addPolygon(pt);
             drawMesh(points.get());
         },
         {{6, 6, green, 0},
          {35, 33, black, 0},
          {18, 6, green, 0},
          {40, 11, blue, 0},
          {5, 25, blue, 0},
          {30, 44, red, 0},
          {60, 2, red, 0}}},
    };
    for (const Case& c : cases) {
        Drawn drawn = drawBothWays(c.frame);
        for (const Pixel& p : c.pixels)
            EXPECT_TRUE(imagePixel(*drawn.joined, p.x, p.y).near(p.expected, p.tolerance))
                << c.what << " at " << p.x << ", " << p.y << ": "
                << imagePixel(*drawn.joined, p.x, p.y);
        expectSameImage(*drawn.joined, *drawn.oneByOne, c.what);
    }
}

// A batch's vertices are moved already: it is drawn under the identity, whatever matrix GL
// held from the draw before (one GL moves itself, as a wireframe outline is), each element of
// it changed alone, and whatever GL's matrix became behind the renderer before a frame.
TEST_F(GLBatch, ABatchIsDrawnUnderTheIdentityWhateverGLHeldBefore) {
    // Values that move the fill below off the pixel looked at: a scale, a shear, a z taken out
    // of the depth range, a projection, a translation.
    const double changed[16] = {0.5, 1, 1000, 1, 1, 0.5, 1000, 1, 40, 40, 1000, 1, 20, 20, 1000, 2};
    for (int k = 0; k < 16; k++) {
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m[k] = changed[k];
        Drawn drawn = drawBothWays([&] {
            renderer->setModelviewMatrix(Matrix4(m));
            renderer->setRenderMode(Renderer::RENDER_MODE_WIREFRAME);
            renderer->setVertexColor(1, 1, 1, 0); // nothing shows: it only loads GL's matrix
            fill(0, 0, 4, 4);
            renderer->setRenderMode(Renderer::RENDER_MODE_NORMAL);
            renderer->loadIdentity();
            renderer->setVertexColor(0, 1, 0, 1);
            fill(20, 10, 40, 30, 0.5);
        });
        const std::string what = "after a draw under element " + std::to_string(k) + " changed";
        EXPECT_EQ(imagePixel(*drawn.joined, 35, 25), green) << what;
        expectSameImage(*drawn.joined, *drawn.oneByOne, what.c_str());
    }

    // The last draw of a frame is a batch, so the renderer last left GL's matrix at the
    // identity; then other code moves it before the next frame starts.
    renderer->setBatching(true);
    start2D();
    renderer->setVertexColor(1, 0, 0, 1);
    fill(0, 0, 4, 4);
    renderer->EndRender();
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(20, 0, 0);
    start2D();
    renderer->setVertexColor(0, 1, 0, 1);
    fill(20, 10, 40, 30);
    auto image = capture();
    EXPECT_EQ(imagePixel(*image, 35, 25), green);
    EXPECT_EQ(imagePixel(*image, 45, 25), black);
}

// Held draws are drawn only when something needs them: the window stays as it was until then.
TEST_F(GLBatch, DrawsAreHeldUntilSomethingNeedsThem) {
    renderer->setBatching(true); // also in the run with ZV_GL_BATCHING=0
    start2D();
    renderer->setVertexColor(1, 0, 0, 1);
    fill(0, 0, 16, 16);
    fill(16, 0, 32, 16);
    EXPECT_EQ(gl.pixel(8, H - 8)[0], 0) << "drawn before anything needed it";
    renderer->flush();
    EXPECT_EQ(gl.pixel(8, H - 8)[0], 255);
    EXPECT_EQ(gl.pixel(24, H - 8)[0], 255);
    // Nothing of the renderer's is left for code of others to read.
    for (GLenum a : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(glIsEnabled(a)) << a;

    // A switch asked for while draws are held reaches GL by the next flush.
    fill(32, 0, 48, 16);
    renderer->enableDepthTest(true);
    renderer->setLineSize(3);
    renderer->flush();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3);

    // Normals, which only lighting reads, keep no draw out while lighting is off (a scene's
    // particles push them).
    std::unique_ptr<Mesh> lit(zvtest::quadMesh(0, 20, 16, 36));
    lit->calculateNormals(false, 0);
    renderer->setVertexColor(1, 0, 0, 1);
    renderer->pushDataArrayForMesh(lit.get(), RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(lit.get(), RenderDataArray::NORMAL_DATA_ARRAY);
    renderer->drawArrays(lit->getMeshType());
    EXPECT_EQ(gl.pixel(8, H - 28)[0], 0) << "a draw with normals went at once";
    renderer->flush();
    EXPECT_EQ(gl.pixel(8, H - 28)[0], 255);

    // Turning batching off sends what is held.
    renderer->setVertexColor(0, 0, 1, 1);
    renderer->enableDepthTest(false);
    fill(48, 0, 64, 16);
    renderer->setBatching(false);
    EXPECT_EQ(gl.pixel(56, H - 8)[2], 255);
    renderer->setVertexColor(0, 1, 0, 1);
    fill(0, 20, 16, 36);
    EXPECT_EQ(gl.pixel(8, H - 28)[1], 255) << "unbatched draws go to GL at once";
}

// A texture rebuilt from new pixels, or deleted, after a held draw used it: the held draw
// still shows the texture as it was when drawn.
TEST_F(GLBatch, HeldDrawsReachGLBeforeTheirTextureIsRebuiltOrDeleted) {
    auto texture = solidTexture(255, 0, 0);
    auto doomed = solidTexture(0, 0, 255);
    start2D();
    sprite(texture.get(), 0, 0, 16, 16);
    Image greenPixels(2, 2, Image::IMAGE_RGBA);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++) greenPixels.setPixel(x, y, 0, 1, 0, 1);
    texture->setImageData(&greenPixels);
    sprite(texture.get(), 16, 0, 16, 16);
    sprite(doomed.get(), 32, 0, 16, 16);
    doomed.reset();
    auto image = capture();
    EXPECT_EQ(imagePixel(*image, 8, 8), red);
    EXPECT_EQ(imagePixel(*image, 24, 8), green);
    EXPECT_EQ(imagePixel(*image, 40, 8), blue);
}

// A label's texture is made while the screen draws; between two images it lands in z order.
TEST_F(GLBatch, ALabelBetweenTwoImagesOfAScreenKeepsItsPlace) {
    CoreServices::getInstance()->getFontManager()->registerFont(
        "sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    Image whitePixels(8, 8, Image::IMAGE_RGBA), redPixels(8, 8, Image::IMAGE_RGBA);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            whitePixels.setPixel(x, y, 1, 1, 1, 1);
            redPixels.setPixel(x, y, 1, 0, 0, 1);
        }
    for (bool batching : {true, false}) {
        renderer->setBatching(batching);
        Screen screen;
        ScreenImage under(&whitePixels), over(&redPixels);
        under.setScale(8, 6); // 64 x 48: the whole window
        over.setPosition(0, 24);
        over.setScale(8, 3); // the lower half
        ScreenLabel label("MMMM", 20, "sans", Label::LABEL_AA_MONO);
        label.setColor(0, 0, 1, 1);
        screen.addChild(&under);
        screen.addChild(&label);
        screen.addChild(&over);
        renderer->BeginRender();
        CoreServices::getInstance()->getScreenManager()->Update();
        auto image = capture();
        int ink = 0;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < W; x++) ink += imagePixel(*image, x, y) == blue;
        EXPECT_GT(ink, 20) << "batching " << batching << ": the label shows over the first image";
        for (int y = 24; y < H; y++)
            for (int x = 0; x < W; x++)
                ASSERT_EQ(imagePixel(*image, x, y), red)
                    << "batching " << batching << " at " << x << ", " << y;
        EXPECT_EQ(imagePixel(*image, W - 1, 0), white);
        screen.removeChild(&over);
        screen.removeChild(&label);
        screen.removeChild(&under);
    }
}

// The stack on the CPU gives, float for float, the matrices GL's own stack gives for the same
// calls; push and pop restore them.
TEST_F(GLBatch, ModelviewStackMatchesGLsOwnMatrices) {
    Matrix4 m;
    const double values[16] = {0.1,  0.7,   -0.3, 0, -0.6, 0.2,   0.9,  0,
                               0.35, -0.45, 0.15, 0, 12.3, -4.56, 7.89, 1};
    for (int i = 0; i < 16; i++) m.m[i] = values[i];
    struct Step {
        const char* what;
        std::function<void()> renderer;
        std::function<void()> gl;
    } steps[] = {
        {"translate2D", [&] { renderer->translate2D(3.3, -7.7); },
         [] { glTranslatef(3.3f, -7.7f, 0); }},
        {"rotate2D", [&] { renderer->rotate2D(33.3); }, [] { glRotatef(33.3f, 0, 0, 1); }},
        {"rotate2D negative", [&] { renderer->rotate2D(-271); },
         [] { glRotatef(-271.0f, 0, 0, 1); }},
        {"scale2D",
         [&] {
             Vector2 s(1.7, 0.3);
             renderer->scale2D(&s);
         },
         [] { glScalef(1.7f, 0.3f, 1); }},
        {"translate3D", [&] { renderer->translate3D(0.1, 0.2, -0.3); },
         [] { glTranslatef(0.1f, 0.2f, -0.3f); }},
        {"scale3D",
         [&] {
             Vector3 s(2, 3, 0.5);
             renderer->scale3D(&s);
         },
         [] { glScalef(2, 3, 0.5f); }},
        {"multModelviewMatrix", [&] { renderer->multModelviewMatrix(m); },
         [&] { glMultMatrixd(m.m); }},
        {"setModelviewMatrix", [&] { renderer->setModelviewMatrix(m); },
         [&] { glLoadMatrixd(m.m); }},
        {"loadIdentity", [&] { renderer->loadIdentity(); }, [] { glLoadIdentity(); }},
    };
    renderer->loadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Every step after every other, so each meets a matrix that is not the identity.
    for (const Step& a : steps) {
        for (const Step& b : steps) {
            renderer->pushMatrix();
            glPushMatrix();
            a.renderer();
            a.gl();
            b.renderer();
            b.gl();
            GLfloat expected[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, expected);
            const Matrix4 got = renderer->getModelviewMatrix();
            for (int i = 0; i < 16; i++)
                ASSERT_EQ(static_cast<float>(got.m[i]), expected[i])
                    << a.what << ", " << b.what << " [" << i << "]";
            renderer->popMatrix();
            glPopMatrix();
        }
        a.renderer();
        a.gl();
    }
}

TEST_F(GLBatch, PushesPastTheLimitAreRefusedAndTheLastLevelIsNeverPopped) {
    renderer->loadIdentity();
    renderer->translate2D(5, 6);
    renderer->popMatrix(); // nothing to pop: the matrix stays
    EXPECT_EQ(renderer->getModelviewMatrix().m[12], 5);

    for (size_t i = 1; i < GLMatrixStack::MaxDepth; i++) renderer->pushMatrix();
    renderer->translate2D(1, 0);
    std::string log;
    {
        zvtest::CapturedFd err(2);
        renderer->pushMatrix();
        log = err.text();
    }
    EXPECT_NE(log.find("Error: the model-view stack is full (1024 levels), push ignored"),
              std::string::npos)
        << log;
    renderer->popMatrix(); // pops the last accepted push
    EXPECT_EQ(renderer->getModelviewMatrix().m[12], 5);
    for (size_t i = 1; i < GLMatrixStack::MaxDepth; i++) renderer->popMatrix();
    EXPECT_EQ(renderer->getModelviewMatrix().m[12], 5);
}

TEST_F(GLBatch, TheEnvironmentTurnsBatchingOffForRenderersMadeAfterwards) {
    const char* before = std::getenv("ZV_GL_BATCHING");
    const std::string saved = before ? before : "";
    struct {
        const char* value;
        bool batching;
    } cases[] = {
        {"0", false},
        {"1", true},
        {"", true},
        {nullptr, true},
    };
    for (const auto& c : cases) {
        if (c.value) setenv("ZV_GL_BATCHING", c.value, 1);
        else unsetenv("ZV_GL_BATCHING");
        OpenGLRenderer made; // no GL call: it needs no context of its own
        EXPECT_EQ(made.isBatching(), c.batching) << (c.value ? c.value : "unset");
    }
    if (before) setenv("ZV_GL_BATCHING", saved.c_str(), 1);
    else unsetenv("ZV_GL_BATCHING");
}

} // namespace
