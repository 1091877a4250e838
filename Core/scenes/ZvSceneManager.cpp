// The scene manager's two passes, and the render textures they draw into.
#include "scenes/ZvSceneManager.h"

#include "foundation/ZvLogger.h"
#include "render/ZvCoreServices.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"

#include <algorithm>

namespace Zivuvuri {

namespace {

// Takes `item` out of the list, and every entry whose object is gone: the Scene destructor
// asks once its own watchers read it as gone.
template <typename T> void removeAll(std::vector<Watched<T>>& list, const T* item) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [item](const Watched<T>& entry) {
                                  return entry.lost() || (item && entry.get() == item);
                              }),
               list.end());
}

template <typename T> std::vector<T*> liveOf(const std::vector<Watched<T>>& list) {
    std::vector<T*> out;
    for (const Watched<T>& entry : list)
        if (T* item = entry.get()) out.push_back(item);
    return out;
}

} // namespace

// ---- SceneRenderTexture ----------------------------------------------------------------------

SceneRenderTexture::SceneRenderTexture(Scene* targetScene, Camera* targetCamera, int renderWidth,
                                       int renderHeight)
    : targetScene(targetScene), targetCamera(targetCamera) {
    CoreServices* services = CoreServices::getInstance();
    if (renderWidth <= 0 || renderHeight <= 0) {
        // A render target of no area: nothing to draw into, and GL refuses negative sizes.
        Logger::log("SceneRenderTexture: no textures for a size of %d x %d\n", renderWidth,
                    renderHeight);
    } else if (Renderer* renderer = services->getRenderer()) {
        // Asked once for the four textures, so a size past the renderer's is one log line.
        if (Renderer::acceptsTextureSize(renderWidth, renderHeight, renderer->maxTextureSize)) {
            renderer->createRenderTextures(&targetTexture, &depthTexture, renderWidth, renderHeight,
                                           false);
            renderer->createRenderTextures(&filterColorBufferTexture, &filterZBufferTexture,
                                           renderWidth, renderHeight, true);
        }
    } else {
        Logger::log("SceneRenderTexture: no renderer to make its textures\n");
    }
    services->getSceneManager()->registerRenderTexture(this);
}

SceneRenderTexture::~SceneRenderTexture() {
    // First, so the hub's manager forgets this one with any other already gone.
    alive.clear();
    CoreServices* services = CoreServices::getInstance();
    services->getSceneManager()->unregisterRenderTexture(this);
    Renderer* renderer = services->getRenderer();
    if (!renderer) return;
    for (Texture* texture :
         {targetTexture, depthTexture, filterColorBufferTexture, filterZBufferTexture}) {
        if (texture) renderer->destroyTexture(texture);
    }
}

// ---- SceneManager ----------------------------------------------------------------------------

SceneManager::SceneManager() = default;

SceneManager::~SceneManager() {
    // Always the first one still alive: its destructor may take it (or, through the entities
    // it deletes, others) out of this list, and once gone it reads as gone to every manager
    // listing it, so none deletes it again.
    removeAll<Scene>(scenes, nullptr);
    while (!scenes.empty()) {
        delete scenes.front().get();
        removeAll<Scene>(scenes, nullptr);
    }
    renderTextures.clear();
}

void SceneManager::addScene(Scene* scene) {
    if (scene) scenes.emplace_back(scene);
}

void SceneManager::removeScene(Scene* scene) {
    Logger::log("Removing scene\n");
    removeAll(scenes, scene);
}

void SceneManager::registerRenderTexture(SceneRenderTexture* renderTexture) {
    if (renderTexture) renderTextures.emplace_back(renderTexture);
}

void SceneManager::unregisterRenderTexture(SceneRenderTexture* renderTexture) {
    removeAll(renderTextures, renderTexture);
}

std::vector<Scene*> SceneManager::getScenes() const { return liveOf(scenes); }

std::vector<SceneRenderTexture*> SceneManager::getRenderTextures() const {
    return liveOf(renderTextures);
}

void SceneManager::Update() {
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    if (!renderer) return;
    removeAll<Scene>(scenes, nullptr);
    // By index, reading the size again each time: a scene may register another meanwhile, or
    // go.
    for (size_t i = 0; i < scenes.size(); i++) {
        Scene* scene = scenes[i].get();
        if (!scene || !scene->isEnabled() || scene->isVirtual()) continue;
        renderer->loadIdentity();
        // A scene's Update may delete it: it is drawn only if it is still there.
        const Watched<Scene> live(scene);
        scene->Update();
        if (!live.get()) continue;
        Camera* camera = scene->getActiveCamera();
        if (camera && camera->hasFilterShader()) {
            camera->drawFilter(nullptr, 0, 0, nullptr, nullptr);
        } else {
            scene->Render(nullptr);
        }
    }
}

void SceneManager::UpdateVirtual() {
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    if (!renderer) return;
    removeAll<SceneRenderTexture>(renderTextures, nullptr);
    for (size_t i = 0; i < renderTextures.size(); i++) {
        SceneRenderTexture* target = renderTextures[i].get();
        if (!target) continue;
        Texture* texture = target->getTargetTexture();
        Scene* scene = target->getTargetScene();
        Camera* camera = target->getTargetCamera();
        // A script can make one of nothing, and a renderer without framebuffers makes no
        // texture: such a target has nothing to draw or nothing to draw into.
        if (!texture || !scene || !camera) continue;

        renderer->setViewportSize(texture->getWidth(), texture->getHeight());
        renderer->loadIdentity();
        if (scene->isVirtual()) scene->Update();
        if (camera->hasFilterShader()) {
            camera->drawFilter(texture, texture->getWidth(), texture->getHeight(),
                               target->getFilterColorBufferTexture(),
                               target->getFilterZBufferTexture());
        } else {
            renderer->bindFrameBufferTexture(texture);
            scene->Render(camera);
            renderer->unbindFramebuffers();
        }
        renderer->clearScreen();
        renderer->loadIdentity();
    }
    renderer->setViewportSize(renderer->getXRes(), renderer->getYRes());
}

} // namespace Zivuvuri
