// Lifetimes across objects (headless): borrowers (a scene's active camera, a camera's scene,
// particle emitters) whose object goes and is followed by a new one built in the very same
// memory, so no allocator's luck decides whether a check by address would be fooled.
#include "ZvCamera.h"
#include "ZvParticle.h"
#include "ZvParticleEmitter.h"
#include "ZvScene.h"
#include "ZvScreen.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace Zivuvuri;

namespace {

// A scene that lives in memory the test owns, so the next one is born at the same address.
template <class T>
struct Reusable {
    template <class... Args> T* make(Args&&... args) { return new (storage) T(std::forward<Args>(args)...); }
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
    auto* emitter = new Emitter(bodySurface, surface, 0, 0, 1, 3, Vector3(0, 1, 0), Vector3(), Vector3(), Vector3());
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

} // namespace
