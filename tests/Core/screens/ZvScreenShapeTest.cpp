// Screen meshes, shapes and images: geometry and texture coordinates read back from the mesh,
// gradients, the outline pass and what each draw hands the renderer (headless, CPU-only
// textures).
#include "screens/ZvScreenShape.h"

#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenMesh.h"

#include "Support/DrawRecorder.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::DrawRecorder;

namespace {

// Checks the geometry, texture coordinates, colours and draw calls of screen meshes, shapes and
// images without a window or graphics context. Tests read corners straight from the mesh through
// vertex() and compare them with at(), or pass the entity to draw() and inspect what the
// DrawRecorder kept. It keeps one record per draw, with mesh type, texture, render mode, push
// order and float arrays, next to a running text log of calls. Arrays are indexed by kind: 0 holds
// positions, 1 colours, 3 texture coordinates. The recorder and the core are shared state within a
// test, so draws and log lines pile up in order until cleared.
class ScreenShapeTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the members are constructed, so the core already exists when the
    // recorder is registered with it.
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }

    static Vertex* vertex(ScreenMesh& m, unsigned int i, unsigned int poly = 0) {
        return m.getMesh()->getPolygon(poly)->getVertex(i);
    }
    // Also leaves the recorder attached to the entity, so a later direct Render() draws; a mesh
    // never passed through here draws nothing.
    void draw(ScreenEntity& e) { renderer.drawEntity(e); }

    // Members are destroyed in reverse order, so core goes first. Swapping the two declarations
    // would destroy the recorder while the hub still points to it.
    DrawRecorder renderer; // outlives the hub, which the core deletes
    zvtest::TestCore core;
};

::testing::AssertionResult at(const Vertex* v, double x, double y, double u, double vv) {
    // Absorbs rounding in the sine and cosine results yet still catches a half-pixel shift. A NaN
    // coordinate fails too, as it compares false with everything; z must be exactly 0.
    const double tol = 1e-9;
    if (std::fabs(v->x - x) <= tol && std::fabs(v->y - y) <= tol && v->z == 0 &&
        std::fabs(v->texCoord.x - u) <= tol && std::fabs(v->texCoord.y - vv) <= tol)
        return ::testing::AssertionSuccess();
    // Streams the actual vertex, so a failed EXPECT_TRUE shows the wrong numbers and not just
    // "false".
    return ::testing::AssertionFailure() << "(" << v->x << ", " << v->y << ", " << v->z << ") uv ("
                                         << v->texCoord.x << ", " << v->texCoord.y << ")";
}

TEST_F(ScreenShapeTest, RectangleIsOneQuadCentredWithItsTopEdgeAtVOne) {
    // Odd sizes tell the two corner rules apart: construction uses plain halves, 101 / 2 = 50.5
    // and 51 / 2 = 25.5, while a resize to the same size does not.
    ScreenShape r(ScreenShape::SHAPE_TYPE_RECTANGLE, 101, 51);
    Mesh* m = r.getMesh();
    EXPECT_EQ(m->getMeshType(), Mesh::MESH_QUADS);
    ASSERT_EQ(m->getPolygonCount(), 1u);
    ASSERT_EQ(m->getPolygon(0)->getVertexCount(), 4u);
    EXPECT_TRUE(at(vertex(r, 0), -50.5, -25.5, 0, 1));
    EXPECT_TRUE(at(vertex(r, 1), 50.5, -25.5, 1, 1));
    EXPECT_TRUE(at(vertex(r, 2), 50.5, 25.5, 1, 0));
    EXPECT_TRUE(at(vertex(r, 3), -50.5, 25.5, 0, 0));
    EXPECT_EQ(r.positionMode, ScreenEntity::POSITION_MODE_CENTRE);
    EXPECT_EQ(r.getWidth(), 101);
    EXPECT_EQ(r.hitHeight, 51);

    // Resizing puts the corners of odd sizes on whole pixels.
    m->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = false;
    // The left edge becomes -floor(101 / 2) = -50 and the right edge -50 + 101 = 51, so the width
    // stays 101. The dirty flag was cleared just before, which proves that the resize itself sets
    // it.
    r.setShapeSize(101, 51);
    EXPECT_TRUE(at(vertex(r, 0), -50, -25, 0, 1));
    EXPECT_TRUE(at(vertex(r, 2), 51, 26, 1, 0));
    EXPECT_TRUE(m->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY]);
    EXPECT_TRUE(r.matrixDirty);
    EXPECT_EQ(r.option1, 101); // options keep their construction values

    r.setShapeSize(20, 10);
    EXPECT_EQ(r.hitWidth, 20);
    EXPECT_EQ(r.getHeight(), 10);
    EXPECT_EQ(r.option2, 51);
}

TEST_F(ScreenShapeTest, EllipseRimFollowsTheSegmentCount) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The vertex count is the centre plus the rim points from 0 up to 360 degrees. Ten segments
    // step by 36, giving 11 rim points and 12 vertices; seven step by a whole 52, giving 0 ...
    // 312, so 7 rim points and 8 vertices.
    struct Case {
        double option3;
        unsigned int vertices;
        double lastRimDegrees;
    } cases[] = {
        {0, 362, 360},                    // one rim vertex a degree, 0 and 360 both present
        {10, 12, 360},                    // steps of 36
        {7, 8, 312},                      // steps of 52: open between 312 and 360
        {-3, 362, 360},                   // not above 0: one a degree
        {nan, 362, 360}, {inf, 362, 360}, // 360 / inf = 0: no step of 0, one a degree
        {0.5, 2, 0},                      // a step above 360 leaves the rim vertex at 0 only
        {1e-300, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option3);
        ScreenShape e(ScreenShape::SHAPE_TYPE_ELLIPSE, 40, 20, c.option3);
        EXPECT_EQ(e.getMesh()->getMeshType(), Mesh::MESH_TRIANGLE_FAN);
        Polygon* p = e.getMesh()->getPolygon(0);
        ASSERT_EQ(p->getVertexCount(), c.vertices);
        EXPECT_TRUE(at(p->getVertex(0), 0, 0, 0.5, 0.5));
        EXPECT_TRUE(at(p->getVertex(1), 20, 0, 1, 0.5));
        // The short value of pi is deliberate here: with a more exact one, the 360-degree point
        // would move by about 5.3e-5 in y at radius 10, far beyond the tolerance of at().
        const double r = c.lastRimDegrees * 3.14159 / 180.0;
        EXPECT_TRUE(at(p->getVertex(c.vertices - 1), std::cos(r) * 20, std::sin(r) * 10,
                       std::cos(r) * 0.5 + 0.5, std::sin(r) * 0.5 + 0.5));
    }
    // The rim point at 90 degrees, the bottom on screen, carries v = 1 (upside down against
    // a rectangle's texture).
    ScreenShape e(ScreenShape::SHAPE_TYPE_ELLIPSE, 40, 20, 4);
    // Vertex 0 is the centre and vertex 1 the rim at 0 degrees, so with four segments vertex 2 is
    // the one at 90: v = 1 * 0.5 + 0.5 = 1.
    EXPECT_NEAR(vertex(e, 2)->texCoord.y, 1.0, 1e-9);
    EXPECT_NEAR(vertex(e, 2)->y, 10.0, 1e-4);
}

TEST_F(ScreenShapeTest, PolygonGrowsPointByPointAndOtherTypesBuildNothing) {
    ScreenShape p(ScreenShape::SHAPE_TYPE_POLYGON);
    EXPECT_EQ(p.getMesh()->getMeshType(), Mesh::MESH_TRIANGLE_FAN);
    ASSERT_EQ(p.getMesh()->getPolygonCount(), 1u);
    p.addShapePoint(0, 0);
    p.addShapePoint(30, 0);
    p.addShapePoint(0, 30);
    EXPECT_TRUE(at(vertex(p, 2), 0, 30, 0, 0));
    draw(p);
    ASSERT_EQ(renderer.draws.size(), 1u);
    // Three points of three floats each.
    EXPECT_EQ(renderer.draws[0].arrays[0].size(), 9u);

    // A point added after the first draw reaches the next one, with every array as long as
    // the vertex array.
    p.setGradient(1, 0, 0, 1, 0, 0, 1, 1);
    draw(p);
    // The gradient and the draw before this put a colour array in use, so the new point must
    // lengthen all three arrays: 4 points make 4 * 3 = 12 position, 4 * 4 = 16 colour and 4 * 2 =
    // 8 texture floats.
    p.addShapePoint(-30, 0);
    draw(p);
    const DrawRecorder::Draw& last = renderer.draws.back();
    EXPECT_EQ(last.arrays[0].size(), 12u);
    EXPECT_EQ(last.arrays[1].size(), 16u);
    EXPECT_EQ(last.arrays[3].size(), 8u);

    // These values match none of the rectangle, ellipse and polygon types, so the mesh has no
    // polygon at all and every setter below has to cope with that.
    for (int type : {0, 3, 5, 99}) {
        SCOPED_TRACE(type);
        ScreenShape none(type, 10, 10);
        EXPECT_EQ(none.getMesh()->getPolygonCount(), 0u);
        none.addShapePoint(1, 1);
        none.setGradient(1, 0, 0, 1, 0, 1, 0, 1);
        none.clearGradient();
        none.setShapeSize(5, 5);
        EXPECT_EQ(none.getMesh()->getPolygonCount(), 0u);
    }
}

TEST_F(ScreenShapeTest, GradientColoursEdgesOrCentreAndReachesTheColourArray) {
    ScreenShape r(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10);
    r.setGradient(1, 0, 0, 1, 0, 0, 1, 0.5);
    EXPECT_TRUE(r.getMesh()->useVertexColors);
    for (unsigned int i = 0; i < 4; i++) {
        EXPECT_TRUE(vertex(r, i)->useVertexColor);
        // Vertices 0 and 1 form the top edge and take the first colour; 2 and 3 form the bottom
        // edge and take the second, alpha included.
        const Color want = i < 2 ? Color(1.0, 0.0, 0.0, 1.0) : Color(0.0, 0.0, 1.0, 0.5);
        EXPECT_EQ(vertex(r, i)->vertexColor.r, want.r) << i;
        EXPECT_EQ(vertex(r, i)->vertexColor.a, want.a) << i;
    }

    ScreenShape e(ScreenShape::SHAPE_TYPE_ELLIPSE, 10, 10, 10);
    e.setGradient(0, 1, 0, 1, 1, 1, 0, 1);
    EXPECT_EQ(vertex(e, 0)->vertexColor.g, 1);
    EXPECT_EQ(vertex(e, 0)->vertexColor.r, 0);
    // Ten segments give 12 vertices, so 1 ... 11 are the whole rim, which takes the second colour,
    // while the centre keeps the first.
    for (unsigned int i = 1; i < 12; i++) EXPECT_EQ(vertex(e, i)->vertexColor.r, 1) << i;

    // A polygon only switches vertex colours on; its vertices keep theirs.
    ScreenShape p(ScreenShape::SHAPE_TYPE_POLYGON);
    p.addShapePoint(0, 0);
    // Set by hand before the gradient, to a colour in neither of its ends, so that an overwrite
    // would show.
    vertex(p, 0)->vertexColor = Color(0.25, 0.5, 0.75, 1.0);
    p.setGradient(1, 0, 0, 1, 0, 0, 1, 1);
    EXPECT_TRUE(vertex(p, 0)->useVertexColor);
    EXPECT_EQ(vertex(p, 0)->vertexColor.r, 0.25);

    // The colour array is pushed first, and a second gradient after a draw is drawn.
    draw(r);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].pushOrder, (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(renderer.draws[0].arrays[1][0], 1.0f);
    // Red turns to green, so the first vertex's red float must drop from 1 to 0; a colour array
    // left over from the first draw would still hold 1.
    r.setGradient(0, 1, 0, 1, 0, 1, 0, 1);
    draw(r);
    EXPECT_EQ(renderer.draws[1].arrays[1][0], 0.0f);
    EXPECT_EQ(renderer.draws[1].arrays[1][1], 1.0f);

    r.clearGradient();
    EXPECT_FALSE(r.getMesh()->useVertexColors);
    EXPECT_FALSE(vertex(r, 3)->useVertexColor);
    draw(r);
    EXPECT_EQ(renderer.draws[2].pushOrder, (std::vector<int>{0, 3}));
}

TEST_F(ScreenShapeTest, OutlineIsDrawnAsLinesInItsOwnColourAndStateIsRestored) {
    Image image(4, 4, 1);
    ScreenShape r(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10);
    // The shape needs a texture of its own, or the outline's null texture below would prove
    // nothing.
    Texture* t = r.loadTexture(&image);
    ASSERT_NE(t, nullptr);
    r.setColor(0.5, 0.5, 0.5, 1);
    r.strokeEnabled = true;
    r.lineSmooth = true;
    r.setStrokeWidth(3);
    r.setStrokeColor(1, 0, 0, 1);
    draw(r);

    // The fill comes first and the outline second, so the line lies on top.
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].renderMode, Renderer::RENDER_MODE_NORMAL);
    EXPECT_EQ(renderer.draws[0].texture, t);
    EXPECT_EQ(renderer.draws[0].type, Mesh::MESH_QUADS);
    EXPECT_EQ(renderer.draws[1].renderMode, Renderer::RENDER_MODE_WIREFRAME);
    EXPECT_EQ(renderer.draws[1].texture, nullptr);
    EXPECT_EQ(renderer.draws[1].pushOrder, std::vector<int>{0});
    EXPECT_EQ(renderer.getRenderMode(), Renderer::RENDER_MODE_NORMAL);

    // The last seven log entries belong to the outline; those before them come from the fill. The
    // final two put line size and smoothing back for whatever is drawn next.
    std::vector<std::string> stroke(renderer.log.end() - 7, renderer.log.end());
    EXPECT_EQ(stroke,
              (std::vector<std::string>{"setLineSmooth(1)", "setLineSize(3)",
                                        "setVertexColor(1,0,0,1)", "setTexture(null)",
                                        "drawArrays(0)", "setLineSize(1)", "setLineSmooth(0)"}));

    // Without smoothing no smoothing call comes before the stroke; a wireframe entity keeps
    // its mode after the outline.
    renderer.log.clear();
    r.lineSmooth = false;
    renderer.setRenderMode(Renderer::RENDER_MODE_WIREFRAME);
    r.Render();
    EXPECT_EQ(renderer.log.front(), "setTexture");
    // The fill leaves two entries, so the line size at index 2 follows it directly, with no room
    // for a smoothing call between them.
    EXPECT_EQ(renderer.log[2], "setLineSize(3)");
    EXPECT_EQ(renderer.getRenderMode(), Renderer::RENDER_MODE_WIREFRAME);
}

TEST_F(ScreenShapeTest, MeshDrawsItsArraysAndTexturesComeClampedWithoutMipmaps) {
    ScreenMesh m(Mesh::MESH_TRIANGLES);
    Polygon* p = new Polygon();
    p->addVertex(0, 0, 0, 0, 1);
    p->addVertex(10, 0, 0, 1, 1);
    p->addVertex(0, 10, 0, 0, 0);
    m.getMesh()->addPolygon(p);
    EXPECT_EQ(m.positionMode, ScreenEntity::POSITION_MODE_TOP_LEFT);
    EXPECT_EQ(m.getTexture(), nullptr);
    m.Render(); // no renderer yet: nothing
    EXPECT_TRUE(renderer.draws.empty());

    draw(m);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].type, Mesh::MESH_TRIANGLES);
    EXPECT_EQ(renderer.draws[0].texture, nullptr);
    EXPECT_EQ(renderer.draws[0].pushOrder, (std::vector<int>{0, 3}));
    EXPECT_EQ(renderer.draws[0].arrays[3], (std::vector<float>{0, 1, 1, 1, 0, 0}));

    Image image(8, 2, 1);
    // The cast relies on the test core producing FakeTexture objects, which expose the clamp and
    // mipmap settings they were created with.
    auto* t = static_cast<zvtest::FakeTexture*>(m.loadTexture(&image));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(m.getTexture(), t);
    EXPECT_TRUE(t->getClamp());
    EXPECT_FALSE(t->getMipmaps());
    // Loading a null image returns null and also drops the texture set before. The cast picks the
    // Image overload.
    EXPECT_EQ(m.loadTexture(static_cast<Image*>(nullptr)), nullptr);
    EXPECT_EQ(m.getTexture(), nullptr);

    // A mesh file that does not open leaves an empty mesh that draws nothing harmful.
    std::string err;
    {
        // Standard error is captured only inside this block, so the text has to be copied to err
        // before the capture object goes out of scope.
        zvtest::CapturedFd capture(2);
        ScreenMesh missing(String("no/such.mesh"));
        EXPECT_EQ(missing.getMesh()->getPolygonCount(), 0u);
        draw(missing);
        err = capture.text();
    }
    EXPECT_NE(err.find("Error opening mesh file no/such.mesh"), std::string::npos);
}

TEST_F(ScreenShapeTest, ImageIsSizedToItsTextureAndShowsASubRectangle) {
    Image image(64, 32, 1);
    ScreenImage img(&image);
    EXPECT_EQ(img.getImageWidth(), 64);
    EXPECT_EQ(img.getImageHeight(), 32);
    EXPECT_EQ(img.getWidth(), 64);
    EXPECT_EQ(img.hitHeight, 32);
    EXPECT_EQ(img.positionMode, ScreenEntity::POSITION_MODE_TOP_LEFT);
    ASSERT_NE(img.getTexture(), nullptr);
    EXPECT_TRUE(at(vertex(img, 0), -32, -16, 0, 1));
    EXPECT_TRUE(at(vertex(img, 2), 32, 16, 1, 0));

    // The rectangle is measured in pixels from the image's top-left corner, while v runs upwards:
    // u spans 16 / 64 = 0.25 to 48 / 64 = 0.75, and v goes from 1 - 8 / 32 = 0.75 at the top to 1
    // - 24 / 32 = 0.25 at the bottom.
    img.setImageCoordinates(16, 8, 32, 16);
    EXPECT_EQ(img.getWidth(), 32);
    EXPECT_EQ(img.hitHeight, 16);
    EXPECT_TRUE(at(vertex(img, 0), -16, -8, 0.25, 0.75));
    EXPECT_TRUE(at(vertex(img, 1), 16, -8, 0.75, 0.75));
    EXPECT_TRUE(at(vertex(img, 2), 16, 8, 0.75, 0.25));
    EXPECT_TRUE(at(vertex(img, 3), -16, 8, 0.25, 0.25));
    EXPECT_TRUE(img.getMesh()->renderArrayDirty[RenderDataArray::TEXCOORD_DATA_ARRAY]);

    // Odd sizes keep whole-pixel corners.
    img.setImageCoordinates(0, 0, 7, 5);
    EXPECT_TRUE(at(vertex(img, 0), -3, -2, 0, 1));
    EXPECT_TRUE(at(vertex(img, 2), 4, 3, 7.0 / 64, 1 - 5.0 / 32));

    // Drawn through the render pass, its top-left corner sits at the entity's position.
    img.setPosition(100, 50);
    draw(img);
    ASSERT_FALSE(renderer.draws.empty());
    // Elements 12 and 13 hold the translation. Corner 0 of the 7 x 5 image lies at (-3, -2), so
    // top-left placement at (100, 50) needs a translation of (103, 52).
    const Matrix4 m = img.getTransformMatrix();
    EXPECT_EQ(m.m[12] + vertex(img, 0)->x, 100);
    EXPECT_EQ(m.m[13] + vertex(img, 0)->y, 50);
}

TEST_F(ScreenShapeTest, ImageWithoutTextureIsOnePixelAndFallsBackToTheDefault) {
    ScreenImage none(static_cast<Image*>(nullptr));
    EXPECT_EQ(none.getTexture(), nullptr);
    // Without a texture the size falls back to 1 x 1, not 0.
    EXPECT_EQ(none.getImageWidth(), 1);
    EXPECT_EQ(none.getWidth(), 1);
    draw(none);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].texture, nullptr);

    std::string err;
    {
        zvtest::CapturedFd capture(2);
        // This has to run before "default.png" is registered further down; until then a failed
        // load has no fallback and ends with a null texture.
        ScreenImage missing(String("no/such.png"));
        EXPECT_EQ(missing.getTexture(), nullptr);
        EXPECT_EQ(missing.getImageHeight(), 1);
        err = capture.text();
    }
    EXPECT_NE(err.find("Error loading image, using default texture."), std::string::npos);

    // With a "default.png" texture the missing file takes that texture and its size.
    MaterialManager* mm = CoreServices::getInstance()->getMaterialManager();
    // The odd 12 x 6 size differs from the 1 x 1 of an image without texture, so the size checks
    // show that the fallback's own dimensions were taken.
    Texture* fallback = mm->createNewTexture(12, 6, true, false, 1);
    fallback->setResourcePath("default.png");
    // Holds back the expected load error until the test ends; its text was already checked above.
    zvtest::CapturedFd quiet(2);
    ScreenImage fallen(String("no/such.png"));
    EXPECT_EQ(fallen.getTexture(), fallback);
    EXPECT_EQ(fallen.getImageWidth(), 12);
    EXPECT_EQ(fallen.getHeight(), 6);
}

} // namespace
