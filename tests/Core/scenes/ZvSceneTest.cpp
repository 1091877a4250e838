// Scenes and scene entities, headless: the defaults of both constructors, what a scene deletes
// and how often, the lists and lookups, and the call order of Render and RenderDepthOnly as the
// renderer sees it (Support/SceneRecordingRenderer.h). Culling and the camera's own calls are
// in the camera tests.
#include "scenes/ZvScene.h"

#include "render/ZvCoreServices.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneManager.h"

#include "Support/LogCapture.h"
#include "Support/SceneLogging.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::LoggedEntity;

namespace {

// A camera that counts its deletions.
class CountedCamera : public Camera {
public:
    // The counter belongs to the test and must outlive the camera, whose destructor writes to it.
    CountedCamera(Scene* scene, int* deletions) : Camera(scene), deletions(deletions) {}
    ~CountedCamera() override { ++*deletions; }
    int* deletions;
};

// A scene whose lists a test can fill as the scene file's reader would, and whose default
// camera can count its deletions.
class OpenScene : public Scene {
public:
    using Scene::Scene;
    // Reaches the protected list directly, since these entities do not go through addEntity and so
    // do not join the drawn list.
    void addCustom(SceneEntity* entity) { addToSideList(customEntities, entity); }
    // Returns a copy, so a result taken earlier is not changed by a later add or remove.
    std::vector<SceneEntity*> list() const { return entities; }
    void countCameraDeletions(int* deletions) {
        // The camera made by the constructor is deleted uncounted. The active camera was that same
        // object, so it has to be pointed at the replacement too. Call this before taking a
        // pointer from getDefaultCamera, which would otherwise dangle.
        delete defaultCamera.get();
        defaultCamera = Watched<Camera>(new CountedCamera(this, deletions));
        activeCamera = defaultCamera;
    }
};

class SceneTest : public ::testing::Test {
protected:
    // The tests never hand a renderer to a scene, so the hub must have it before a test body
    // builds one.
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }

    static bool registered(Scene* scene) {
        const auto& scenes = CoreServices::getInstance()->getSceneManager()->getScenes();
        return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
    }

    zvtest::LogCapture logged;
    zvtest::SceneRecordingRenderer renderer; // outlives the hub, which the test core deletes
    zvtest::TestCore core;
};

TEST_F(SceneTest, SceneEntityIsAnEntityFirstThatCastsShadowsAndIsNeverHit) {
    SceneEntity entity;
    EXPECT_TRUE(entity.castShadows);
    // Equal addresses mean that Entity is the base at offset 0. If another base came first, a raw
    // pointer reinterpreted as an Entity would point into the wrong part of the object.
    EXPECT_FALSE(entity.testMouseCollision(0, 0));
    // Scripts hand scene entities around as Entity pointers without a cast.
    EXPECT_EQ(static_cast<void*>(static_cast<Entity*>(&entity)), static_cast<void*>(&entity));
    // The dispatcher base lies at another offset, so a raw scene entity pointer cannot stand for
    // it without a real cast.
    EventDispatcher* dispatcher = &entity;
    EXPECT_NE(static_cast<void*>(dispatcher), static_cast<void*>(&entity));
}

TEST_F(SceneTest, BothConstructorsGiveTheirDefaults) {
    struct Case {
        const char* what;
        std::unique_ptr<Scene> scene;
        Color ambient;
        bool registered;
    };
    // Scene() and Scene(false) both register and differ in the ambient colour: the first sets
    // black, the second keeps a default Color. Scene(true) is virtual and stays out of the
    // manager's list.
    Case cases[] = {{"Scene()", std::make_unique<Scene>(), Color(0.0, 0.0, 0.0, 1.0), true},
                    {"Scene(false)", std::make_unique<Scene>(false), Color(), true},
                    {"Scene(true)", std::make_unique<Scene>(true), Color(), false}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = *c.scene;
        // This is the float 0.13 widened to double. The comparison is exact, so the double literal
        // 0.13 would not match.
        EXPECT_EQ(s.clearColor.r, 0.12999999523162842);
        EXPECT_EQ(s.clearColor.g, 0.12999999523162842);
        EXPECT_EQ(s.clearColor.b, 0.12999999523162842);
        EXPECT_EQ(s.clearColor.a, 1.0);
        EXPECT_FALSE(s.useClearColor);
        EXPECT_EQ(s.ambientColor.r, c.ambient.r);
        EXPECT_EQ(s.ambientColor.g, c.ambient.g);
        EXPECT_EQ(s.ambientColor.a, 1.0);
        EXPECT_EQ(s.fogColor.r, 1.0);
        EXPECT_EQ(s.fogColor.a, 1.0);
        EXPECT_TRUE(s.enabled);
        EXPECT_FALSE(s.ownsChildren);
        EXPECT_TRUE(s.ownsCamera);
        EXPECT_FALSE(s.hasLightmaps);
        EXPECT_EQ(s.isVirtual(), !c.registered);
        EXPECT_EQ(registered(&s), c.registered);
        ASSERT_NE(s.getDefaultCamera(), nullptr);
        EXPECT_EQ(s.getActiveCamera(), s.getDefaultCamera());
        EXPECT_EQ(s.getDefaultCamera()->getParentScene(), &s);
        EXPECT_EQ(s.getNumEntities(), 0);
        EXPECT_EQ(s.getNumLights(), 0);
        EXPECT_EQ(s.getNumStaticGeometry(), 0);
        // Without lights the search has no candidate and gives null, so callers have to check the
        // result.
        EXPECT_EQ(s.getNearestLight(Vector3(1, 2, 3)), nullptr);
    }
    // Fog is off with all its numbers 0 until set.
    renderer.log.clear();
    cases[0].scene->Render(nullptr);
    EXPECT_NE(std::find(renderer.log.begin(), renderer.log.end(), "setFogProperties(0,0,0,0)"),
              renderer.log.end());

    // A virtual scene still says goodbye to the manager.
    logged.take();
    // The text is compared whole, so it fixes the order too: the scene cleans up first and then
    // asks to be removed, even though it was never listed.
    cases[2].scene.reset();
    EXPECT_EQ(logged.take(), "Cleaning scene...\nRemoving scene\n");
}

// Runs the four combinations of the two ownership flags. One entity is listed twice, so three
// entries stand for two objects, and a scene that deleted per entry would delete one of them
// twice.
TEST_F(SceneTest, ADestroyedSceneDeletesWhatItOwnsOnceEach) {
    struct Case {
        bool ownsChildren, ownsCamera;
    };
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "ownsChildren " << c.ownsChildren << ", ownsCamera " << c.ownsCamera);
        int entitiesDeleted = 0, camerasDeleted = 0;
        auto* twice = new LoggedEntity(&renderer, "twice", &entitiesDeleted);
        auto* once = new LoggedEntity(&renderer, "once", &entitiesDeleted);
        auto* scene = new OpenScene();
        scene->countCameraDeletions(&camerasDeleted);
        // Taken before the scene goes, because a camera the scene does not own has to be deleted
        // by the test afterwards.
        Camera* camera = scene->getDefaultCamera();
        scene->ownsChildren = c.ownsChildren;
        scene->ownsCamera = c.ownsCamera;
        scene->addEntity(twice);
        scene->addEntity(once);
        scene->addEntity(twice);
        delete scene;
        // Two entities for three entries when the scene owns them, otherwise none.
        EXPECT_EQ(entitiesDeleted, c.ownsChildren ? 2 : 0);
        EXPECT_EQ(camerasDeleted, c.ownsCamera ? 1 : 0);
        // Entities the scene did not own are still alive here, and the test frees them.
        if (!c.ownsChildren) {
            delete twice;
            delete once;
        }
        if (!c.ownsCamera) delete camera;
    }
}

TEST_F(SceneTest, AnOwnedEntityThatTakesAnotherWithItLeavesNothingToDeleteTwice) {
    int deletions = 0;
    auto* scene = new OpenScene(false);
    scene->ownsChildren = true;
    auto* leader = new LoggedEntity(&renderer, "leader", &deletions);
    auto* follower = new LoggedEntity(&renderer, "follower", &deletions);
    // Like an emitter with its particle bodies: the leader takes the follower out and deletes it.
    leader->onDelete = [&] {
        // Runs inside the leader's destructor, while the scene is working through its entities.
        // The list gets shorter under it, so the scene must not go on from a copy or an old
        // position that still holds the follower.
        scene->removeEntity(follower);
        delete follower;
    };
    scene->addEntity(leader);
    scene->addEntity(follower);
    delete scene;
    EXPECT_EQ(deletions, 2);

    // The default camera added as an entity of a scene that owns both is deleted once.
    int camerasDeleted = 0;
    // The same object is reached by two routes, as a listed entity and as the default camera.
    // ownsCamera is true by default, so both flags claim it, and the count of 1 shows that one
    // deletion makes the other route let go.
    auto* withCamera = new OpenScene();
    withCamera->countCameraDeletions(&camerasDeleted);
    withCamera->ownsChildren = true;
    withCamera->addEntity(withCamera->getDefaultCamera());
    delete withCamera;
    EXPECT_EQ(camerasDeleted, 1);
}

TEST_F(SceneTest, ListsGiveNullOutsideTheirRange) {
    OpenScene scene;
    LoggedEntity a(&renderer, "a"), b(&renderer, "b");
    scene.addEntity(&a);
    scene.addEntity(&b);
    EXPECT_EQ(scene.getEntity(0), &a);
    EXPECT_EQ(scene.getEntity(1), &b);
    // With two entities, 2 is the first index past the end. The extremes of int catch a range
    // check that adds to the index or converts it carelessly.
    for (int index : {-1, 2, 99, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(scene.getEntity(index), nullptr);
        EXPECT_EQ(scene.getLight(index), nullptr);
        EXPECT_EQ(scene.getStaticGeometry(index), nullptr);
    }
    // These lists are empty, so even index 0 is outside them.
    EXPECT_EQ(scene.getLight(0), nullptr);
    EXPECT_EQ(scene.getStaticGeometry(0), nullptr);
}

TEST_F(SceneTest, EntitiesJoinWithTheRendererAndLeaveOneOccurrenceAtATime) {
    OpenScene scene;
    LoggedEntity a(&renderer, "a"), b(&renderer, "b"), child(&renderer, "child");
    // The child joins its parent before the parent joins the scene, so the renderer has to be
    // passed down the tree.
    a.addChild(&child);
    scene.addEntity(&a);
    scene.addEntity(&b);
    scene.addEntity(&a);
    scene.addEntity(nullptr);
    EXPECT_EQ(a.renderer, &renderer);
    EXPECT_EQ(child.renderer, &renderer);
    // A second add of the same entity is kept as a second entry, and the null is dropped.
    EXPECT_EQ(scene.list(), (std::vector<SceneEntity*>{&a, &b, &a}));

    // Removes the first match only: {a, b, a} becomes {b, a}, so an entity added twice stays in
    // the scene until it is removed twice.
    scene.removeEntity(&a);
    EXPECT_EQ(scene.list(), (std::vector<SceneEntity*>{&b, &a}));
    // Its parent is listed but the child is not: removal looks at the list itself and not below
    // its entries.
    scene.removeEntity(&child); // not listed: nothing changes
    scene.removeEntity(nullptr);
    EXPECT_EQ(scene.list(), (std::vector<SceneEntity*>{&b, &a}));
}

TEST_F(SceneTest, LookupsFindTheFirstMatchInListOrder) {
    OpenScene scene;
    LoggedEntity a(&renderer, "a"), b(&renderer, "b"), c(&renderer, "c");
    scene.addEntity(&a);
    scene.addEntity(&b);
    scene.addEntity(&c);
    EXPECT_EQ(scene.getEntityAtScreenPosition(5, 5), nullptr);
    // Both b and c now report a hit, and b wins because it was added earlier.
    b.hit = c.hit = true;
    EXPECT_EQ(scene.getEntityAtScreenPosition(5, 5), &b);

    LoggedEntity door1(&renderer, "door1"), lamp(&renderer, "lamp"), door2(&renderer, "door2");
    door1.custEntityType = "door";
    lamp.custEntityType = "lamp";
    door2.custEntityType = "door";
    for (SceneEntity* entity : {&door1, &lamp, &door2}) scene.addCustom(entity);
    EXPECT_EQ(scene.getCustomEntityByType("door"), &door1);
    EXPECT_EQ(scene.getCustomEntityByType("lamp"), &lamp);
    // The type is compared exactly: a different case or a trailing space finds nothing.
    EXPECT_EQ(scene.getCustomEntityByType("Door"), nullptr);
    EXPECT_EQ(scene.getCustomEntityByType("door "), nullptr);
    EXPECT_EQ(scene.getCustomEntitiesByType("door"), (std::vector<SceneEntity*>{&door1, &door2}));
    EXPECT_TRUE(scene.getCustomEntitiesByType("none").empty());
    // Custom entities are never drawn.
    renderer.log.clear();
    scene.Render(nullptr);
    // Counts the lines that begin with "draw ". The three are a, b and c, which were added in the
    // ordinary way.
    EXPECT_EQ(std::count_if(renderer.log.begin(), renderer.log.end(),
                            [](const std::string& l) { return l.rfind("draw ", 0) == 0; }),
              3);
    for (const char* line : {"draw door1", "draw lamp", "draw door2"})
        EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), line), 0) << line;
}

TEST_F(SceneTest, LightingGoesStraightToTheRendererAndIsNotAppliedAgain) {
    Scene scene;
    scene.enableLighting(true);
    EXPECT_TRUE(renderer.lightingEnabled);
    // Compares the whole log, so building the scene has put no recorded call of its own in front
    // of this one.
    EXPECT_EQ(renderer.log, std::vector<std::string>{"enableLighting(1)"});
    renderer.log.clear();
    scene.Render(nullptr);
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "enableLighting(1)"), 0);
}

// The whole pass as the renderer sees it, for the switches that change it.
TEST_F(SceneTest, RenderCallsTheRendererInItsOrder) {
    struct Case {
        const char* what;
        bool clearColor, fogOn, fogSet, ortho;
        std::vector<std::string> expected;
    };
    // Each list is the complete log, so an extra call fails as surely as a lost or moved one. Fog
    // that is set but off sends a density of 0 in place of 0.25 and keeps the other numbers. The
    // ortho pass ends with setPerspectiveMode, so the mode does not leak into what is drawn next.
    const std::vector<Case> cases = {
        {"plain",
         false,
         false,
         false,
         false,
         {"update a", "update b", "setAmbientColor(0,0,0)", "multModelviewMatrix", "enableFog(0)",
          "setFogProperties(0,0,0,0)", "draw a", "draw b"}},
        {"clear colour",
         true,
         false,
         false,
         false,
         {"update a", "update b", "setClearColor(0.13,0.13,0.13)", "setAmbientColor(0,0,0)",
          "multModelviewMatrix", "enableFog(0)", "setFogProperties(0,0,0,0)", "draw a", "draw b"}},
        {"fog set but off",
         false,
         false,
         true,
         false,
         {"update a", "update b", "setAmbientColor(0,0,0)", "multModelviewMatrix", "enableFog(0)",
          "setFogProperties(1,0,2,9)", "draw a", "draw b"}},
        {"fog on",
         false,
         true,
         true,
         false,
         {"update a", "update b", "setAmbientColor(0,0,0)", "multModelviewMatrix", "enableFog(1)",
          "setFogProperties(1,0.25,2,9)", "draw a", "draw b"}},
        {"ortho",
         false,
         false,
         false,
         true,
         {"update a", "update b", "setAmbientColor(0,0,0)", "multModelviewMatrix", "_setOrthoMode",
          "enableFog(0)", "setFogProperties(0,0,0,0)", "draw a", "draw b", "setPerspectiveMode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        LoggedEntity a(&renderer, "a"), b(&renderer, "b");
        scene.addEntity(&a);
        scene.addEntity(&b);
        scene.useClearColor = c.clearColor;
        // Set before fog is switched on or off, so the values have to be stored by the scene and
        // chosen when it renders.
        if (c.fogSet) scene.setFogProperties(1, Color(0.5, 0.5, 0.5, 1.0), 0.25, 2, 9);
        scene.enableFog(c.fogOn);
        scene.getDefaultCamera()->setOrthoMode(c.ortho);
        // Setting up the scene and camera may reach the renderer as well. Clearing here leaves
        // just the calls of Render.
        renderer.log.clear();
        scene.Render(nullptr);
        EXPECT_EQ(renderer.log, c.expected);
        if (c.fogSet) {
            EXPECT_EQ(renderer.fogColor.r, 0.5);
        }
    }
}

TEST_F(SceneTest, RenderLeavesTheCamerasViewInTheRenderer) {
    Scene scene;
    LoggedEntity a(&renderer, "a");
    scene.addEntity(&a);
    Camera* camera = scene.getDefaultCamera();
    camera->setPosition(1, 2, 5);
    camera->Yaw(30);
    camera->setExposureLevel(0.5);
    // Last frame's lights are gone before this frame's are handed over.
    renderer.addLight(0, Vector3(), Vector3(), 0, Color(), Color(), 1, 0, 0, 1, 40, 1, false,
                      nullptr, nullptr);
    scene.Render(nullptr);
    EXPECT_EQ(renderer.getNumLights(), 0);
    EXPECT_EQ(renderer.exposureLevel, 0.5);
    // Brings the camera's matrix up to date from its position and yaw before the test reads it for
    // comparison.
    camera->rebuildTransformMatrix();
    const Matrix4 world = camera->getConcatenatedMatrix();
    // The entity sits at the origin without a transform of its own, so the matrix it is drawn
    // under is the view itself.
    const Matrix4 view = world.inverse();
    for (int i = 0; i < 16; i++) {
        // The renderer gets the camera's world matrix unchanged, hence the exact comparison. The
        // view is an inverse, so it is allowed a small rounding error.
        EXPECT_EQ(renderer.cameraMatrix.m[i], world.m[i]) << i;
        EXPECT_NEAR(a.drawnUnder.m[i], view.m[i], 1e-12) << i;
    }

    // Another camera given to Render is used instead; without any camera nothing happens.
    Camera other(&scene);
    other.setPosition(0, 0, -3);
    // Render multiplies its view onto the current matrix and does not load it, so the view left by
    // the previous pass has to be cleared first.
    renderer.loadIdentity();
    scene.Render(&other);
    // Element 14 is the translation along z. A camera at z = -3 moves the world by +3.
    EXPECT_NEAR(a.drawnUnder.m[14], 3, 1e-12);
    // Render(nullptr) falls back on the active camera. With that gone too, not even the entities
    // are updated.
    scene.setActiveCamera(nullptr);
    renderer.log.clear();
    scene.Render(nullptr);
    EXPECT_TRUE(renderer.log.empty());
}

TEST_F(SceneTest, DepthOnlyDrawsTheCastersWithoutShadersBetweenFrontFaceCulling) {
    Scene scene;
    LoggedEntity caster(&renderer, "caster"), ghost(&renderer, "ghost"), far(&renderer, "far");
    // The three entities separate the reasons for being drawn: one casts, one is in view but does
    // not cast, and one casts but is culled by its bounds.
    ghost.castShadows = false;
    far.setPosition(0, 0, 50); // behind the camera at z = 5
    far.setBBoxRadius(1);
    scene.addEntity(&caster);
    scene.addEntity(&ghost);
    scene.addEntity(&far);
    scene.enableFog(true);
    scene.useClearColor = true;
    Camera* camera = scene.getDefaultCamera();
    camera->setPosition(0, 0, 5);
    camera->setOrthoMode(true); // ignored here
    renderer.log.clear();
    scene.RenderDepthOnly(camera);
    // The exact log also shows what this pass leaves out: clear colour, fog and ortho mode are
    // switched on above, yet no call for them appears. Culling is turned back at the end, so later
    // passes see front faces again.
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"cullFrontFaces(1)", "multModelviewMatrix", "setTexture",
                                        "draw caster", "cullFrontFaces(0)"}));
    // The entity noted the shader state at its own draw. Shaders are off during the pass and on
    // again after it.
    EXPECT_FALSE(caster.shadersWhenDrawn);
    EXPECT_TRUE(renderer.shadersEnabled);
    // The caster is at the origin and the camera at z = 5, so it is drawn 5 units in front, at z =
    // -5 in the view.
    EXPECT_NEAR(caster.drawnUnder.m[14], -5, 1e-12);

    renderer.log.clear();
    // A null camera means no pass at all here. Unlike Render, this does not fall back on the
    // active camera.
    scene.RenderDepthOnly(nullptr);
    EXPECT_TRUE(renderer.log.empty());
}

} // namespace
