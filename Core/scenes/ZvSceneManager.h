// SceneManager, the owner of the per-frame 3D pass (the render-to-texture pass and the window
// pass), and SceneRenderTexture, one scene drawn through one camera into textures of its own
// every frame. The manager deletes the scenes still registered when it goes; it never owns
// the render textures. It lists both: a scene or render texture deleted first leaves every
// manager that lists it, a script's included. Draws through the services hub's renderer only.
#pragma once

#include "foundation/ZvSlotList.h"
#include "foundation/ZvWatched.h"
#include "scenes/ZvScene.h"

#include <vector>

namespace Zivuvuri {

class Camera;
class SceneManager;
class SceneRenderTexture;
class Texture;

class SceneRenderTexture {
public:
    // Has the hub's renderer make the target colour and depth textures (renderWidth by
    // renderHeight, 8-bit) and the filter's colour and depth buffers (the same size, floating
    // point), then registers with the scene manager. A side of 0 or less, or one past the
    // renderer's maxTextureSize, makes no textures (one line logged), so the render texture
    // draws nothing. The scene and camera are borrowed;
    // deleting either takes it out of the render texture, which then draws nothing.
    SceneRenderTexture(Scene* targetScene, Camera* targetCamera, int renderWidth, int renderHeight);
    // Clears its alive flag and unregisters, then has the renderer destroy the target, depth,
    // filter colour and filter depth textures, in that order.
    virtual ~SceneRenderTexture();

    SceneRenderTexture(const SceneRenderTexture&) = delete;
    SceneRenderTexture& operator=(const SceneRenderTexture&) = delete;

    Texture* getTargetTexture() const { return targetTexture; }
    Texture* getFilterColorBufferTexture() const { return filterColorBufferTexture; }
    Texture* getFilterZBufferTexture() const { return filterZBufferTexture; }
    // Null once deleted.
    Scene* getTargetScene() const { return targetScene.get(); }
    Camera* getTargetCamera() const { return targetCamera.get(); }
    // Does nothing.
    void drawScreen() {}
    // For those that borrow it.
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

protected:
    Texture* filterColorBufferTexture = nullptr; // owned; null when the renderer made none
    Texture* filterZBufferTexture = nullptr;     // owned
    Texture* depthTexture = nullptr;             // owned
    Texture* targetTexture = nullptr;            // owned: holds the result
    Watched<Scene> targetScene;                  // borrowed
    Watched<Camera> targetCamera;                // borrowed

private:
    friend class SceneManager;
    AliveFlag alive;                    // made at the first getAliveFlag
    mutable SlotListing listing;        // its place in the managers' lists
    WatchedList<SceneManager> managers; // the managers that listed it, which it leaves as it goes
};

class SceneManager {
public:
    // Both lists empty.
    SceneManager();
    // Deletes every scene still registered (each takes itself out of every manager's list as
    // it goes), then frees the lists; the render textures are left to their owners.
    virtual ~SceneManager();

    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Appends, without a duplicate check (the Scene constructors call it). Null is ignored.
    void addScene(Scene* scene);
    // Logs "Removing scene\n", then takes every occurrence of the scene out of the list; one
    // that is not there changes nothing (the Scene destructor calls it on the hub's manager,
    // once the scene reads as gone to its watchers, and leaves the others silently).
    void removeScene(Scene* scene);
    // Appends (null ignored) / takes every occurrence out, silently.
    void registerRenderTexture(SceneRenderTexture* renderTexture);
    void unregisterRenderTexture(SceneRenderTexture* renderTexture);

    // The window pass: every enabled scene that is not virtual, in registration order, by
    // position (a scene registered during the pass is visited in it), after a loadIdentity:
    // its Update, then, unless the Update deleted it, its drawing, through its active
    // camera's post-filter when that camera has one, else with its Render(null). A scene may
    // delete this manager: the pass ends there.
    void Update();
    // The render-to-texture pass, for each render texture in registration order: the viewport
    // at the target texture's size, loadIdentity, the target scene's Update when it is
    // virtual, its drawing into the target texture (through the target camera's post-filter
    // when it has one, else between bindFrameBufferTexture and unbindFramebuffers with
    // Render(targetCamera)), then clearScreen and loadIdentity. Then, and at once when there
    // are none, the viewport back to the renderer's whole size. A render texture without a
    // target texture, scene or camera is skipped. Without a renderer nothing happens.
    void UpdateVirtual();
    // Does nothing.
    void updateRenderTextures(Scene* scene) {}

    // Those listed, in order: copies.
    std::vector<Scene*> getScenes() const { return scenes; }
    std::vector<SceneRenderTexture*> getRenderTextures() const { return renderTextures; }

    // For the scenes and render textures it lists, which may outlive it.
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

protected:
    using SceneList = SlotList<Scene, MemberListing<Scene, &Scene::managerListing>>;
    using TargetList = SlotList<SceneRenderTexture,
                                MemberListing<SceneRenderTexture, &SceneRenderTexture::listing>>;
    SceneList scenes;          // listed; the draw order; deleted with the manager
    TargetList renderTextures; // listed

private:
    friend class Scene;
    friend class SceneRenderTexture;
    // Every occurrence of `gone`, which is being destroyed, out of the lists, silently.
    void forget(const Scene* gone) { scenes.removeAll(gone); }
    void forget(const SceneRenderTexture* gone) { renderTextures.removeAll(gone); }

    AliveFlag alive;
};

} // namespace Zivuvuri
