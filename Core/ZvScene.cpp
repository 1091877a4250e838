// Scene: construction with its default camera, registration with the scene manager.
#include "ZvScene.h"

#include "ZvCamera.h"
#include "ZvCoreServices.h"
#include "ZvLogger.h"
#include "ZvSceneManager.h"

namespace Zivuvuri {

Scene::Scene() : Scene(false) {}

Scene::Scene(bool virtualScene) : virtualScene(virtualScene) {
    defaultCamera = new Camera(this);
    activeCamera = defaultCamera;
    // Registered last, so the manager receives a scene whose cameras are already set.
    if (!virtualScene) CoreServices::getInstance()->getSceneManager()->addScene(this);
}

Scene::~Scene() {
    Logger::log("Cleaning scene...\n");
    // The virtual flag can change after construction, so it cannot tell whether this scene was
    // ever registered.
    CoreServices::getInstance()->getSceneManager()->removeScene(this);
    if (ownsCamera && defaultCamera) delete defaultCamera;
}

void Scene::Update() {}

void Scene::Render(Camera*) {}

} // namespace Zivuvuri
