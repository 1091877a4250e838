// Lifetimes across objects (headless): the services hub deleted with one of every kind of
// entity alive in scenes and screens that own their entities and in ones that do not; a sound
// whose OpenAL context went with its hub; and borrowers (a scene's active camera, a camera's
// scene, particle emitters) whose object goes and is followed by a new one built in the very
// same memory, so no allocator's luck decides whether a check by address would be fooled.
#include "audio/ZvSceneSound.h"
#include "audio/ZvScreenSound.h"
#include "audio/ZvSound.h"
#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvColor.h"
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvMesh.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvParticle.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneLabel.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneLine.h"
#include "scenes/ZvSceneManager.h"
#include "scenes/ZvSceneMesh.h"
#include "scenes/ZvScenePrimitive.h"
#include "scenes/ZvSkeleton.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenCurve.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenLine.h"
#include "screens/ZvScreenMesh.h"
#include "screens/ZvScreenShape.h"
#include "screens/ZvScreenSprite.h"

#include "Support/FontSupport.h"
#include "Support/LogCapture.h"
#include "Support/SkeletonFiles.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"
#include "Support/WavSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

// Files the entities read: a short tone and a skeleton of two bones.
struct EntityFiles {
    EntityFiles() {
        dir.write("tone.wav", zvtest::canonicalWav(1, 22050, 16, zvtest::sampleBytes(400)));
        zvtest::BoneRecord root, child;
        root.name = "root";
        child.name = "child";
        child.hasParent = 1;
        dir.write("two.skeleton", zvtest::skeletonBytes({root, child}));
    }
    std::string tone() const { return dir.file("tone.wav"); }
    std::string skeleton() const { return dir.file("two.skeleton"); }
    zvtest::TempDir dir;
};

// One of every kind of scene entity, in `scene`: the labels (on their own, on a bone and on
// a skeleton's bones) with the font "sans", a spot light with its shadow camera and map, a
// mesh skinned by a skeleton of the list, a line between two of them, sounds, an emitter.
std::vector<SceneEntity*> everySceneKind(Scene* scene, const EntityFiles& files) {
    auto* light = new SceneLight(SceneLight::SPOT_LIGHT, scene, 1, 1, 0, 0);
    light->enableShadows(true, 32);
    auto* skeleton = new Skeleton(String(files.skeleton()));
    skeleton->enableBoneLabels("sans", 12, 1, Color());
    auto* skinned = new SceneMesh(Mesh::MESH_TRIANGLES);
    skinned->setSkeleton(skeleton);
    auto* bone = new Bone("loose");
    bone->enableBoneLabel("sans", 12, 1, Color());
    auto* primitive = new ScenePrimitive(ScenePrimitive::TYPE_BOX, 1, 1, 1);
    std::vector<SceneEntity*> all = {
        new SceneEntity(),
        new Camera(scene),
        light,
        skeleton,
        skinned,
        bone,
        primitive,
        new SceneLabel("sans", "label", 12, 1, 0),
        new SceneLine(primitive, skinned),
        new SceneSound(String(files.tone()), 1, 100),
        new SceneSoundListener(),
        new SceneParticleEmitter("none", scene, 0, 0, 1, 3, Vector3(0, 1, 0), Vector3(), Vector3(),
                                 Vector3())};
    for (SceneEntity* e : all) scene->addEntity(e);
    return all;
}

// One of every kind of screen entity, on `screen`; `curve` is borrowed by the curve entity.
std::vector<ScreenEntity*> everyScreenKind(Screen* screen, const EntityFiles& files,
                                           BezierCurve* curve) {
    Image picture(4, 4, Image::IMAGE_RGBA);
    auto* label = new ScreenLabel("label", 12, "sans", 0);
    label->addDropShadow(Color(), 2, 1, 1);
    auto* shape = new ScreenShape(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10);
    auto* image = new ScreenImage(&picture);
    std::vector<ScreenEntity*> all = {
        new ScreenEntity(),
        shape,
        image,
        label,
        new ScreenLine(shape, image),
        new ScreenCurve(curve, 8),
        new ScreenMesh(Mesh::MESH_TRIANGLES),
        new ScreenSprite("missing.png", 4, 4),
        new ScreenSound(String(files.tone()), 1, 100),
        new ScreenSoundListener(),
        new ScreenParticleEmitter("missing.png", screen, 0, 0, 1, 3, Vector3(0, 1, 0), Vector3(),
                                  Vector3(), Vector3())};
    for (ScreenEntity* e : all) screen->addChild(e);
    return all;
}

// The hub goes first, as a program that ends deletes its core: the registered scenes go with
// it (an owning one taking its entities along, labels and shadow maps among them, while the
// managers they release into still live); the screens, the entities nobody owns and a render
// texture outlive it and are deleted afterwards, reaching a new hub. ASan and LeakSanitizer
// report anything freed twice, read after its owner went, or left behind.
TEST(Lifetimes, DeletingTheHubWithEveryKindOfEntityAlive) {
    EntityFiles files;
    BezierCurve curve;
    curve.addControlPoint2d(0, 0);
    curve.addControlPoint2d(10, 10);
    zvtest::TextureRenderer renderer; // outlives both hubs
    zvtest::LogCapture logged;
    zvtest::CapturedFd out(1); // the lights' and the resource manager's lines

    delete CoreServices::getInstance(); // a hub of this test's own
    CoreServices* hub = CoreServices::getInstance();
    hub->setRenderer(&renderer);
    hub->getFontManager()->registerFont("sans", zvtest::SansPath);

    std::vector<SceneEntity*> unowned;
    std::vector<ScreenEntity*> unownedOnScreen;
    std::vector<Screen*> screens;
    SceneRenderTexture* mirror = nullptr;
    for (bool owns : {true, false}) {
        auto* scene = new Scene();
        scene->ownsChildren = owns;
        std::vector<SceneEntity*> kinds = everySceneKind(scene, files);
        auto* screen = new Screen();
        screen->ownsChildren = owns;
        std::vector<ScreenEntity*> onScreen = everyScreenKind(screen, files, &curve);
        screens.push_back(screen);
        if (owns) continue;
        unowned = kinds;
        unownedOnScreen = onScreen;
        mirror = new SceneRenderTexture(scene, scene->getDefaultCamera(), 8, 8);
    }

    delete hub;

    // Whatever outlived the hub still goes cleanly, into the new hub it reaches.
    delete mirror;
    for (SceneEntity* e : unowned) delete e;
    for (Screen* screen : screens) delete screen;
    for (ScreenEntity* e : unownedOnScreen) delete e;
    delete CoreServices::getInstance();
}

// A scene that lives in memory the test owns, so the next one is born at the same address.
template <class T> struct Reusable {
    template <class... Args> T* make(Args&&... args) {
        return new (storage) T(std::forward<Args>(args)...);
    }
    void destroy() { reinterpret_cast<T*>(storage)->~T(); }
    alignas(T) unsigned char storage[sizeof(T)];
};

// A scene's active camera deleted, and a new camera built where it was: the scene draws
// through its own default camera. A camera whose scene is deleted, and a new scene built where
// it was: the camera has no scene.
TEST(Lifetimes, CamerasAndScenesRebornAtTheSameAddressAreNotTakenForTheOld) {
    zvtest::LogCapture logged;
    Scene scene(true);
    Reusable<Camera> cameraMemory;
    scene.setActiveCamera(cameraMemory.make(&scene));
    cameraMemory.destroy();
    cameraMemory.make(&scene);
    EXPECT_EQ(scene.getActiveCamera(), scene.getDefaultCamera());
    cameraMemory.destroy();

    Reusable<Scene> sceneMemory;
    Camera camera(sceneMemory.make(true));
    sceneMemory.destroy();
    sceneMemory.make(true);
    EXPECT_EQ(camera.getParentScene(), nullptr);
    sceneMemory.destroy();
}

// An emitter's scene or screen deleted (owning the bodies or not) and a new one built in its
// memory: growing the pool, a frame's step, triggering, the body setters and the emitter's own
// deletion leave the newcomer empty and touch no body the old one deleted; the emitter deletes
// those it left.
template <class Surface, class Emitter>
void emitterOutlivesItsSurface(bool owns, size_t (*entities)(Surface*), const char* bodySurface) {
    SCOPED_TRACE(owns ? "owning its entities" : "not owning them");
    Reusable<Surface> memory;
    Surface* surface = memory.make();
    surface->ownsChildren = owns;
    auto* emitter = new Emitter(bodySurface, surface, 0, 0, 1, 3, Vector3(0, 1, 0), Vector3(),
                                Vector3(), Vector3());
    memory.destroy();
    Surface* reborn = memory.make();
    const size_t born = entities(reborn);

    emitter->setParticleCount(6);
    emitter->updateEmitter();
    emitter->Trigger();
    emitter->setParticleVisibility(false);
    EXPECT_EQ(entities(reborn), born);
    EXPECT_EQ(emitter->getNumParticles(), 6u);
    delete emitter;
    EXPECT_EQ(entities(reborn), born);
    memory.destroy();
}

TEST(Lifetimes, EmittersWhoseSurfaceIsRebornAtTheSameAddressLeaveTheNewcomerAlone) {
    zvtest::LogCapture logged;
    for (bool owns : {true, false}) {
        {
            SCOPED_TRACE("scene");
            emitterOutlivesItsSurface<Scene, SceneParticleEmitter>(
                owns, [](Scene* s) { return size_t(s->getNumEntities()); }, "none");
        }
        SCOPED_TRACE("screen");
        emitterOutlivesItsSurface<Screen, ScreenParticleEmitter>(
            owns, [](Screen* s) { return s->children.size(); }, "missing.png");
    }
}

// A sound made in the hub's context and used after the hub, and with it the context, went
// (as a script's sound outlives the hub's teardown), while a sound of the next hub's context
// plays: the next context hands out the same source names, and the old sound plays, stops,
// turns down and deletes nothing of the newcomer's.
TEST(Lifetimes, ASoundWhoseContextWentLeavesTheNextContextsSoundsAlone) {
    EntityFiles files;
    zvtest::LogCapture logged;
    delete CoreServices::getInstance();
    CoreServices::getInstance(); // a hub of this test's own, and its context
    auto* old = new Sound(String(files.tone()));
    delete CoreServices::getInstance();
    CoreServices::getInstance(); // the next context
    Sound fresh{String(files.tone())};
    fresh.Play(true);
    ASSERT_TRUE(fresh.isPlaying());

    old->Play(false);
    old->setVolume(0);
    old->Stop();
    EXPECT_FALSE(old->isPlaying());
    EXPECT_EQ(old->getOffset(), 0);
    delete old;
    EXPECT_TRUE(fresh.isPlaying());
    fresh.Stop();
    EXPECT_FALSE(fresh.isPlaying());
}

} // namespace
