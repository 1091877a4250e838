// Sprites, lines and curves: frame lists and the frame clock on the test core's ticks, the
// checks on frame sizes and start frames, lines between points and between entities, curve
// samples; and that every kind of screen entity starts with its Entity part.
#include "screens/ZvScreenSprite.h"

#include "foundation/ZvBezierCurve.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "screens/ZvScreenCurve.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenLine.h"

#include "Support/DrawRecorder.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::DrawRecorder;

namespace {

class ScreenSpriteTest : public ::testing::Test {
protected:
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }

    // A managed texture that the material manager hands out for `name`.
    Texture* sheet(const char* name, int width, int height) {
        Texture* t = CoreServices::getInstance()->getMaterialManager()->createNewTexture(
            width, height, true, false, 1);
        t->setResourcePath(name);
        return t;
    }
    // The texture coordinates of the sprite's four corners, in vertex order.
    static std::vector<double> uvs(ScreenShape& s) {
        std::vector<double> out;
        for (Vertex* v : s.getMesh()->getPolygon(0)->vertices)
            out.insert(out.end(), {v->texCoord.x, v->texCoord.y});
        return out;
    }
    static std::vector<double> frameUVs(double x, double y, double w, double h) {
        const double e = 1 - y - h;
        return {x, e + h, x + w, e + h, x + w, e, x, e};
    }

    DrawRecorder renderer;
    zvtest::TestCore core;
};

TEST_F(ScreenSpriteTest, FrameListsBecomeOffsetsAlongTheSheetsRows) {
    sheet("sheet.png", 256, 128);
    ScreenSprite s("sheet.png", 64, 64);
    EXPECT_EQ(s.getWidth(), 64);
    EXPECT_EQ(s.positionMode, ScreenEntity::POSITION_MODE_CENTRE);
    // Until the first frame change the whole sheet shows.
    EXPECT_EQ(uvs(s), frameUVs(0, 0, 1, 1));

    s.addAnimation("walk", "5,x,3 ,7junk,-1", 0.1);
    s.playAnimation("walk", -1, false);
    ASSERT_NE(s.getCurrentAnimation(), nullptr);
    const SpriteAnimation* a = s.getCurrentAnimation();
    EXPECT_EQ(a->numFrames, 5);
    ASSERT_EQ(a->framesOffsets.size(), 5u);
    // The remainder and quotient are C's: frame -1 lies a column left of the sheet.
    const Vector2 want[] = {{0.25, 0.5}, {0, 0}, {0.75, 0}, {0.75, 0.5}, {-0.25, 0}};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(a->framesOffsets[i].x, want[i].x) << i;
        EXPECT_EQ(a->framesOffsets[i].y, want[i].y) << i;
    }

    // Frame 5 of a 4-a-row sheet: column 1, row 1 from the top.
    s.Update();
    EXPECT_EQ(s.getCurrentFrame(), 0);
    EXPECT_EQ(uvs(s), frameUVs(0.25, 0.5, 0.25, 0.5));
    EXPECT_TRUE(s.getMesh()->renderArrayDirty[RenderDataArray::TEXCOORD_DATA_ARRAY]);
}

TEST_F(ScreenSpriteTest, LoopingAndOncePlayedAnimationsStepOnTheClock) {
    sheet("strip.png", 64, 16);
    ScreenSprite s("strip.png", 16, 16);
    s.addAnimation("run", "1,2,3", 0.125);
    s.addAnimation("jump", "1,2,3", 0.125);

    // The first Update after playing from 0 shows index 1; each step needs more than the
    // speed in seconds (an eighth, so the clock's seconds subtract exactly).
    s.playAnimation("run", 0, false);
    std::vector<int> seen;
    s.Update();
    seen.push_back(s.getCurrentFrame());
    for (int ms : {125, 1, 125, 1, 126, 126}) {
        core.advanceTicks(ms);
        s.Update();
        seen.push_back(s.getCurrentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2, 0, 1, 2}));
    EXPECT_EQ(uvs(s), frameUVs(0.75, 0, 0.25, 1)); // index 2 is frame 3

    // Once: stops after its last frame, keeps that frame's coordinates, does nothing more.
    s.playAnimation("jump", 0, true);
    seen.clear();
    for (int i = 0; i < 5; i++) {
        core.advanceTicks(150);
        s.Update();
        seen.push_back(s.getCurrentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 3, 3}));
    EXPECT_EQ(uvs(s), frameUVs(0.75, 0, 0.25, 1));

    // Playing the current animation again neither restarts it nor stays paused; a name that
    // matches nothing changes only the pause.
    s.Pause(true);
    s.playAnimation("jump", 0, false);
    EXPECT_FALSE(s.isPaused());
    EXPECT_EQ(s.getCurrentFrame(), 3);
    s.Pause(true);
    s.playAnimation("nothing", 0, false);
    EXPECT_FALSE(s.isPaused());
    EXPECT_EQ(s.getCurrentAnimation()->name, "jump");

    // Paused, the clock moves nothing.
    s.playAnimation("run", 0, false);
    s.Pause(true);
    core.advanceTicks(1000);
    s.Update();
    EXPECT_EQ(s.getCurrentFrame(), 0);
}

TEST_F(ScreenSpriteTest, OfSeveralAnimationsOfOneNameTheLastIsPlayed) {
    sheet("strip.png", 64, 16);
    ScreenSprite s("strip.png", 16, 16);
    s.addAnimation("a", "0", 1);
    s.addAnimation("a", "2,3", 1);
    s.playAnimation("a", 0, false);
    EXPECT_EQ(s.getCurrentAnimation()->numFrames, 2);
}

TEST_F(ScreenSpriteTest, StartFramesAndFrameSizesCannotReadOutsideTheFrames) {
    sheet("strip.png", 64, 16);
    struct Case {
        int start;
        bool once;
        int afterOne;
    } cases[] = {
        {99, false, 0},                 // held to the last frame: the first step wraps to the first
        {99, true, 3},                  // held to the last frame: once-played, it is over at once
        {3, false, 0},  {-1, false, 0}, // -1 shows frame 0 first
        {-5, false, 0}, {-2147483647 - 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ScreenSprite s("strip.png", 16, 16);
        s.addAnimation("a", "0,1,2", 0.5);
        s.playAnimation("a", c.start, c.once);
        for (int i = 0; i < 3; i++) {
            core.advanceTicks(1000);
            s.Update();
            if (i == 0) {
                EXPECT_EQ(s.getCurrentFrame(), c.afterOne);
            }
        }
    }

    // A frame wider than the sheet, or of no or negative width, counts as one frame a row.
    for (double w : {128.0, 0.0, -16.0}) {
        SCOPED_TRACE(w);
        ScreenSprite s("strip.png", w, 16);
        s.addAnimation("a", "0,3,2147483647,-7,99999999999", 0.5);
        s.playAnimation("a", 0, false);
        ASSERT_EQ(s.getCurrentAnimation()->framesOffsets.size(), 5u);
        EXPECT_EQ(s.getCurrentAnimation()->framesOffsets[1].x, 0);
        EXPECT_EQ(s.getCurrentAnimation()->framesOffsets[1].y, 3);
        for (int i = 0; i < 6; i++) {
            core.advanceTicks(1000);
            s.Update();
        }
    }

    // Without any sheet at all (no file, no fallback) the sprite is one frame and plays.
    zvtest::CapturedFd quiet(2);
    ScreenSprite lost("no/such.png", 8, 8);
    EXPECT_EQ(lost.getTexture(), nullptr);
    lost.addAnimation("a", "0,1", 0);
    lost.playAnimation("a", 0, false);
    core.advanceTicks(10);
    lost.Update();
    EXPECT_EQ(lost.getCurrentFrame(), 1);
    EXPECT_EQ(uvs(lost), frameUVs(0, 1, 1, 1));
}

TEST_F(ScreenSpriteTest, LinesJoinTwoPointsOrFollowTwoEntities) {
    ScreenEntity a, b;
    a.setPosition(10, 20);
    b.setPosition(40, 60);
    ScreenLine follow(&a, &b);
    EXPECT_EQ(follow.getMesh()->getMeshType(), Mesh::MESH_LINES);
    Polygon* p = follow.getMesh()->getPolygon(0);
    ASSERT_EQ(p->getVertexCount(), 2u);
    EXPECT_EQ(p->getVertex(1)->texCoord.x, 1);
    follow.Update();
    EXPECT_EQ(follow.getPosition2D().x, 10);
    EXPECT_EQ(follow.getPosition2D().y, 20);
    EXPECT_EQ(p->getVertex(0)->x, 0);
    EXPECT_EQ(p->getVertex(1)->x, 30);
    EXPECT_EQ(p->getVertex(1)->y, 40);

    b.setPosition(0, 0);
    follow.Update();
    EXPECT_EQ(p->getVertex(1)->x, -10);

    follow.setLineWidth(4);
    follow.setRenderer(&renderer);
    follow.Render();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.log.front(), "setLineSize(4)");
    EXPECT_EQ(renderer.draws[0].type, Mesh::MESH_LINES);
    EXPECT_EQ(renderer.draws[0].arrays[0], (std::vector<float>{0, 0, 0, -10, -20, 0}));

    Vector2 from(1, 2), to(5, 7);
    ScreenLine fixed(&from, &to);
    from.set(100, 100); // copied: later changes do not reach the line
    fixed.Update();
    Polygon* q = fixed.getMesh()->getPolygon(0);
    EXPECT_EQ(q->getVertex(0)->x, 1);
    EXPECT_EQ(q->getVertex(1)->y, 7);
    EXPECT_EQ(fixed.getPosition2D().x, 0);

    // Missing ends: nothing to follow, nothing dereferenced.
    ScreenLine half(&a, nullptr);
    half.Update();
    EXPECT_EQ(half.getPosition2D().x, 0);
    ScreenLine none(static_cast<Vector2*>(nullptr), nullptr);
    EXPECT_EQ(none.getMesh()->getPolygon(0)->getVertex(1)->x, 0);
}

TEST_F(ScreenSpriteTest, CurveSamplesFromOneDownwardsWithoutZero) {
    BezierCurve curve;
    curve.addControlPoint2d(0, 0);
    curve.addControlPoint2d(100, 50);
    curve.addControlPoint2d(0, 100);
    ScreenCurve c(&curve, 4);
    EXPECT_EQ(c.getMesh()->getMeshType(), Mesh::MESH_TRIANGLE_FAN);
    ASSERT_EQ(c.getMesh()->getPolygonCount(), 2u);
    EXPECT_EQ(c.getMesh()->getPolygon(0)->getVertexCount(), 0u);
    Polygon* p = c.getMesh()->getPolygon(1);
    ASSERT_EQ(p->getVertexCount(), 4u);
    const double ts[] = {1, 0.75, 0.5, 0.25};
    for (int i = 0; i < 4; i++) {
        const Vector3 want = curve.getPointAt(ts[i]);
        EXPECT_EQ(p->getVertex(i)->x, want.x) << i;
        EXPECT_EQ(p->getVertex(i)->y, want.y) << i;
        EXPECT_EQ(p->getVertex(i)->z, 0) << i;
    }
    for (int n : {0, -3}) {
        ScreenCurve empty(&curve, n);
        EXPECT_EQ(empty.getMesh()->getPolygon(1)->getVertexCount(), 0u);
    }
    ScreenCurve nothing(nullptr, 8);
    EXPECT_EQ(nothing.getMesh()->getPolygon(1)->getVertexCount(), 0u);
}

// Script bindings hand every kind around as a pointer to its Entity part.
TEST_F(ScreenSpriteTest, EveryKindStartsWithItsEntityPart) {
    sheet("s.png", 4, 4);
    BezierCurve curve;
    Vector2 a(0, 0), b(1, 1);
    ScreenMesh mesh(Mesh::MESH_QUADS);
    ScreenShape shape(ScreenShape::SHAPE_TYPE_RECTANGLE, 1, 1);
    ScreenImage image(String("s.png"));
    ScreenSprite sprite("s.png", 2, 2);
    ScreenCurve curved(&curve, 2);
    ScreenLine line(&a, &b);
    const std::vector<ScreenEntity*> all = {&mesh, &shape, &image, &sprite, &curved, &line};
    for (ScreenEntity* e : all)
        EXPECT_EQ(static_cast<void*>(static_cast<Entity*>(e)), static_cast<void*>(e));
    EXPECT_EQ(static_cast<void*>(static_cast<Entity*>(&sprite)), static_cast<void*>(&sprite));
}

} // namespace
