// The scene manager's two passes, and the render textures they draw into.
#include "scenes/ZvSceneManager.h"

#include "foundation/ZvLogger.h"
#include "render/ZvCoreServices.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"

namespace Zivuvuri {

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
    alive.clear();
    WalkLink::deleting(this);
    for (SceneManager* manager : managers.live()) manager->forget(this);
    CoreServices* services = CoreServices::getInstance();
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
    // Always the first one: its destructor takes it (and, through the entities it deletes,
    // maybe others) out of every manager's list, so none deletes it again.
    while (!scenes.empty()) delete scenes.front();
    alive.clear();
}

void SceneManager::addScene(Scene* scene) {
    if (!scene) return;
    scenes.push_back(scene);
    scene->managers.insert(this);
}

void SceneManager::removeScene(Scene* scene) {
    Logger::log("Removing scene\n");
    scenes.removeAll(scene);
}

void SceneManager::registerRenderTexture(SceneRenderTexture* renderTexture) {
    if (!renderTexture) return;
    renderTextures.push_back(renderTexture);
    renderTexture->managers.insert(this);
}

void SceneManager::unregisterRenderTexture(SceneRenderTexture* renderTexture) {
    renderTextures.removeAll(renderTexture);
}

void SceneManager::Update() {
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    if (!renderer) return;
    // By position: a scene may register another meanwhile, or go, or delete this manager.
    using Walk = SceneList::Walk;
    Walk walk(scenes, Walk::ByPosition);
    while (Scene* scene = walk.next()) {
        if (!scene->isEnabled() || scene->isVirtual()) continue;
        renderer->loadIdentity();
        // A scene taken out by its Update is still drawn this frame; one deleted is not.
        scene->Update();
        if (walk.listGone()) return;
        if (walk.givenDeleted()) continue;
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
    using Walk = TargetList::Walk;
    Walk walk(renderTextures, Walk::ByPosition);
    while (SceneRenderTexture* target = walk.next()) {
        Texture* texture = target->getTargetTexture();
        Scene* scene = target->getTargetScene();
        // A script can make one of nothing, and a renderer without framebuffers makes no
        // texture: such a target has nothing to draw or nothing to draw into.
        if (!texture || !scene || !target->getTargetCamera()) continue;

        renderer->setViewportSize(texture->getWidth(), texture->getHeight());
        renderer->loadIdentity();
        if (scene->isVirtual()) {
            // Its entities may delete the render texture (and its textures), this manager,
            // the scene or the camera.
            scene->Update();
            if (walk.listGone()) break;
            if (walk.givenDeleted()) continue;
            scene = target->getTargetScene();
        }
        Camera* camera = target->getTargetCamera();
        if (!scene || !camera) continue;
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
