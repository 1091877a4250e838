// Animated scene content through the real OpenGL renderer under Xvfb, frame by frame as the
// services hub draws it on the test clock: a strip skinned to a skeleton file whose animation
// file turns its second bone, and a quad emitter whose billboards rise from its place.
#include "foundation/ZvQuaternion.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneMesh.h"
#include "scenes/ZvSkeleton.h"

#include "Support/ByteWriter.h"
#include "Support/GLRendererFixture.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

using namespace Zivuvuri;
using zvtest::imagePixel;
using zvtest::RGB;

namespace {

const RGB black{0, 0, 0}, red{255, 0, 0};

class AnimatedSceneRender : public zvtest::GLRendererFixtureOf<128, 96> {
protected:
    void TearDown() override {
        scene.reset();
        GLRendererFixtureOf::TearDown();
    }

    // One frame `ms` after the last, as the core draws it: the window cleared, then the hub's
    // timers, tweens and passes.
    void frameAfter(unsigned int ms) {
        core->advanceTicks(ms);
        renderer->BeginRender();
        CoreServices::getInstance()->Update(static_cast<int>(ms));
    }

    // The window pixel of world (x, y, 0), seen by a 45-degree camera 5 units away on +z.
    std::pair<int, int> pixel(double x, double y) const {
        const double f = 1 / std::tan(22.5 * M_PI / 180), aspect = double(W) / H;
        return {static_cast<int>(W / 2.0 + (x / 5) * f / aspect * W / 2),
                static_cast<int>(H / 2.0 - (y / 5) * f * H / 2)};
    }
    RGB shows(const Image& image, const Vector3& at) const {
        const auto p = pixel(at.x, at.y);
        return imagePixel(image, p.first, p.second);
    }

    zvtest::LogCapture logged;
    zvtest::TempDir dir;
    std::unique_ptr<Scene> scene;
};

TEST_F(AnimatedSceneRender, AStripSkinnedThroughItsFilesBendsWhereItsAnimationTurnsTheBone) {
    // Two bones at the origin, the second a child of the first; identity poses and rests.
    zvtest::ByteWriter skeleton;
    skeleton.u32(2);
    for (int bone = 0; bone < 2; bone++) {
        skeleton.str(bone == 0 ? "root" : "tip").u32(bone == 0 ? 0 : 1);
        if (bone == 1) skeleton.u32(0);
        for (int pose = 0; pose < 2; pose++) {
            skeleton.f32(0).f32(0).f32(0).f32(1).f32(1).f32(1);
            skeleton.f32(1).f32(0).f32(0).f32(0);
        }
    }
    dir.write("strip.skeleton", skeleton.s);
    // One second turning the tip a quarter about z: (value, time) keys of w, x, y, z.
    const float half = std::sqrt(0.5f);
    zvtest::ByteWriter animation;
    animation.f32(1).u32(1).u32(1).u32(4);
    const float keys[4][2] = {{1, half}, {0, 0}, {0, 0}, {0, half}};
    for (uint32_t type = 3; type <= 6; type++)
        animation.u32(type).u32(2).f32(keys[type - 3][0]).f32(0).f32(keys[type - 3][1]).f32(1);
    dir.write("bend.anim", animation.s);

    scene = std::make_unique<Scene>();
    scene->getDefaultCamera()->setPosition(0, 0, 5);
    scene->getDefaultCamera()->setFOV(45);
    // Two quads side by side, 0.6 tall: x from -1 to 0 on the root, 0 to 1 on the tip.
    Mesh* strip = new Mesh(Mesh::MESH_QUADS);
    for (int bone = 0; bone < 2; bone++) {
        Polygon* quad = new Polygon();
        const double x0 = bone - 1.0, x1 = bone;
        for (auto [x, y] : {std::pair<double, double>{x0, -0.3}, {x1, -0.3}, {x1, 0.3}, {x0, 0.3}})
            quad->addVertex(x, y, 0)->addBoneAssignment(bone, 1);
        strip->addPolygon(quad);
    }
    SceneMesh* mesh = new SceneMesh(strip);
    mesh->setColor(1.0, 0.0, 0.0, 1.0);
    mesh->backfaceCulled = false;
    mesh->loadSkeleton(dir.file("strip.skeleton"));
    Skeleton* bones = mesh->getSkeleton();
    ASSERT_EQ(bones->getNumBones(), 2);
    bones->addAnimation("bend", dir.file("bend.anim"));
    scene->ownsChildren = true;
    scene->addEntity(mesh);
    EXPECT_EQ(logged.take().find("Error"), std::string::npos);

    frameAfter(0);
    auto straight = capture();
    EXPECT_EQ(shows(*straight, Vector3(-0.7, 0, 0)), red);
    EXPECT_EQ(shows(*straight, Vector3(0.7, 0, 0)), red);
    EXPECT_EQ(shows(*straight, Vector3(0, 0.7, 0)), black);

    bones->playAnimation("bend", true);
    for (int i = 0; i < 12; i++) frameAfter(100);
    auto bent = capture();
    // The tip's half went where its final matrix takes it; the root's half stayed.
    const Vector3 tip = bones->getBone(1)->getFinalMatrix() * Vector3(0.7, 0, 0);
    EXPECT_GT(tip.y, 0.6);
    EXPECT_EQ(shows(*bent, Vector3(-0.7, 0, 0)), red);
    EXPECT_EQ(shows(*bent, Vector3(0.7, 0, 0)), black);
    EXPECT_EQ(shows(*bent, tip), red);
}

TEST_F(AnimatedSceneRender, AQuadEmittersBillboardsShowAboveItsPlaceAndNowhereElse) {
    scene = std::make_unique<Scene>();
    scene->ownsChildren = true; // the bodies and the emitter go with it
    scene->getDefaultCamera()->setPosition(0, 0, 5);
    scene->getDefaultCamera()->setFOV(45);
    // White unit quads rising from the origin half a unit a second, living two seconds: after
    // 0.8 s every one is centred between y = 0 and 0.4.
    auto* emitter = new SceneParticleEmitter("none", scene.get(), 0, 0, 2, 20, Vector3(0, 0.5, 0),
                                             Vector3(), Vector3(), Vector3());
    scene->addEntity(emitter);
    EXPECT_EQ(scene->getNumEntities(), 21);

    frameAfter(0);
    for (int i = 0; i < 8; i++) frameAfter(100);
    auto frame = capture();
    for (double y : {0.0, 0.4, 0.8}) EXPECT_FALSE(shows(*frame, Vector3(0, y, 0)) == black) << y;
    for (auto [x, y] : {std::pair<double, double>{1.5, 0}, {-1.5, 0.5}, {0, -1.2}, {0, 2.4}})
        EXPECT_EQ(shows(*frame, Vector3(x, y, 0)), black) << x << " " << y;
}

} // namespace
