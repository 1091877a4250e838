// Scene: construction with its default camera and registration, the entity lists and their
// lookups, and the two drawing passes.
#include "scenes/ZvScene.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvPrefetch.h"
#include "render/ZvCoreServices.h"
#include "render/ZvRenderer.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneManager.h"
#include "scenes/ZvSceneMesh.h"

namespace Zivuvuri {

namespace {

Renderer* hubRenderer() { return CoreServices::getInstance()->getRenderer(); }

// The element at `index` as the kind its list holds, null outside the list.
template <typename T, typename List> T* elementAt(const List& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return static_cast<T*>(list[static_cast<size_t>(index)]);
}

} // namespace

Scene::Scene() : Scene(false) { ambientColor.setColor(0, 0, 0, 1); }

Scene::Scene(bool virtualScene) : virtualScene(virtualScene) {
    defaultCamera = Watched<Camera>(new Camera(this));
    activeCamera = defaultCamera;
    if (!virtualScene) CoreServices::getInstance()->getSceneManager()->addScene(this);
}

Scene::~Scene() {
    Logger::log("Cleaning scene...\n");
    if (ownsChildren) {
        // The first entity leaves the live list (every occurrence) before it is deleted, so
        // one added twice is deleted once, and an entity whose destructor takes others out
        // of the scene (an emitter its bodies) leaves nothing dangling behind.
        while (!entities.empty()) {
            SceneEntity* entity = entities.front();
            entities.removeAll(entity);
            delete entity;
        }
    }
    // Only now: the entities deleted above may still take others out of the scene.
    alive.clear();
    WalkLink::deleting(this);
    CoreServices::getInstance()->getSceneManager()->removeScene(this);
    for (SceneManager* manager : managers.live()) manager->forget(this);
    // Null when the entity list took it, or a script deleted it.
    if (ownsCamera) delete defaultCamera.get();
}

Camera* Scene::getActiveCamera() const {
    return activeCamera.lost() ? defaultCamera.get() : activeCamera.get();
}

void Scene::setActiveCamera(Camera* camera) { activeCamera = Watched<Camera>(camera); }

// ---- Lists -----------------------------------------------------------------------------------

void Scene::addEntity(SceneEntity* entity) {
    if (!entity) return;
    entity->setRenderer(hubRenderer());
    entities.push_back(entity);
    entity->listedIn(this);
}

void Scene::removeEntity(SceneEntity* entity) { entities.removeFirst(entity); }

void Scene::addLight(SceneLight* light) {
    if (!light) return;
    addToSideList(lights, light);
    light->setRenderer(hubRenderer());
    entities.push_back(light);
}

void Scene::addToSideList(SideList& list, SceneEntity* entity) {
    if (!entity) return;
    list.push_back(entity);
    entity->listedIn(this);
}

void Scene::removeLight(SceneLight* light) {
    removeEntity(light);
    lights.removeFirst(light);
}

void Scene::forgetEntity(const SceneEntity* gone) {
    entities.removeAll(gone);
    lights.removeAll(gone);
    staticGeometry.removeAll(gone);
    customEntities.removeAll(gone);
}

SceneEntity* Scene::getEntity(int index) const { return elementAt<SceneEntity>(entities, index); }

SceneLight* Scene::getLight(int index) const { return elementAt<SceneLight>(lights, index); }

SceneMesh* Scene::getStaticGeometry(int index) const {
    return elementAt<SceneMesh>(staticGeometry, index);
}

SceneLight* Scene::getNearestLight(Vector3) const { return elementAt<SceneLight>(lights, 0); }

SceneEntity* Scene::getCustomEntityByType(const String& type) const {
    for (SceneEntity* entity : customEntities) {
        if (entity->custEntityType == type) return entity;
    }
    return nullptr;
}

std::vector<SceneEntity*> Scene::getCustomEntitiesByType(const String& type) const {
    std::vector<SceneEntity*> found;
    for (SceneEntity* entity : customEntities) {
        if (entity->custEntityType == type) found.push_back(entity);
    }
    return found;
}

SceneEntity* Scene::getEntityAtScreenPosition(Number x, Number y) const {
    for (SceneEntity* entity : entities) {
        if (entity->testMouseCollision(x, y)) return entity;
    }
    return nullptr;
}

// ---- Switches --------------------------------------------------------------------------------

void Scene::enableLighting(bool flag) {
    if (Renderer* renderer = hubRenderer()) renderer->enableLighting(flag);
}

void Scene::setFogProperties(int mode, Color color, Number density, Number startDepth,
                             Number endDepth) {
    fogMode = mode;
    fogColor = color;
    fogDensity = density;
    fogStartDepth = startDepth;
    fogEndDepth = endDepth;
}

// ---- Frame -----------------------------------------------------------------------------------

void Scene::Update() {}

void Scene::loadCollisionChild(SceneEntity*, bool, int) {}

void Scene::addLightsToRenderer(Renderer* renderer) {
    // Takes a point from the light's view-projection space (-1..1) into the shadow map's
    // texture coordinates and depth (0..1).
    Matrix4 bias;
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5;

    // A light's shadow map draws the scene's entities, whose passes may change the lists.
    SideList::Walk walk(lights);
    while (SceneEntity* listed = walk.next()) {
        SceneLight* light = static_cast<SceneLight*>(listed);
        if (!light->enabled) continue;
        Vector3 direction = light->getConcatenatedMatrix().rotateVector(Vector3(0, 0, -1));
        direction.Normalize();

        Matrix4 textureMatrix;
        Matrix4* shadowMatrix = nullptr;
        Texture* shadowMap = nullptr;
        if (light->areShadowsEnabled() && light->getType() == SceneLight::SPOT_LIGHT) {
            light->renderDepthMap(this);
            if (walk.listGone()) return;
            // Taken out of the scene by its own pass, it still lights this frame; deleted, it
            // is read no more.
            if (walk.givenDeleted()) continue;
            textureMatrix = light->getLightViewMatrix() * bias;
            shadowMatrix = &textureMatrix;
            shadowMap = light->getZBufferTexture();
        }

        Vector3 position = light->getPosition();
        if (Entity* parent = light->getParentEntity())
            position = parent->getConcatenatedMatrix() * position;

        renderer->addLight(light->getLightImportance(), position, direction, light->getType(),
                           light->lightColor, light->specularLightColor,
                           light->getConstantAttenuation(), light->getLinearAttenuation(),
                           light->getQuadraticAttenuation(), light->getIntensity(),
                           light->getSpotlightCutoff(), light->getSpotlightExponent(),
                           light->areShadowsEnabled(), shadowMatrix, shadowMap);
    }
}

bool Scene::drawCulled(Camera* camera, SceneEntity* entity) {
    // Not a number, zero and negative radii all mean "no bounds": drawn without a test.
    const Number radius = entity->getBBoxRadius();
    if (radius > 0 && !camera->isSphereInFrustrum(entity->getPosition(), radius)) return false;
    entity->transformAndRender();
    return true;
}

void Scene::Render(Camera* camera) {
    if (!camera) camera = getActiveCamera();
    Renderer* renderer = hubRenderer();
    if (!camera || !renderer) return;

    // An entity's updates may add, remove or delete entities, or delete the scene: each
    // entity listed as the pass began is updated, then placed unless its updates deleted it.
    // The fields of those ahead are asked for meanwhile, as the draws below ask for theirs.
    {
        EntityWalk walk(entities);
        while (SceneEntity* entity = walk.next()) {
            prefetchFieldsAheadOf(walk);
            const bool alive = entity->updateVisited(walk);
            if (walk.listGone()) return;
            if (alive) entity->updateEntityMatrix();
        }
    }
    camera->rebuildTransformMatrix();

    if (useClearColor) renderer->setClearColor(clearColor.r, clearColor.g, clearColor.b);
    renderer->setAmbientColor(ambientColor.r, ambientColor.g, ambientColor.b);
    renderer->clearLights();
    addLightsToRenderer(renderer);

    camera->doCameraTransform();
    camera->buildFrustrumPlanes();
    const bool ortho = camera->getOrthoMode();
    if (ortho) renderer->_setOrthoMode();

    renderer->enableFog(fogEnabled);
    renderer->setFogProperties(fogMode, fogColor, fogEnabled ? fogDensity : 0, fogStartDepth,
                               fogEndDepth);

    // Every entity is a heap block of its own, and so are the mesh and binding a scene mesh
    // draws from: in a scene of thousands, they have left the caches by the time they are
    // drawn (the driver's work in between sees to that), and every miss would stall the
    // pass. So the memory of the entities just ahead is asked for while one draws.
    // An entity's pass may delete the camera too: the pass ends there. One culled ran nothing.
    const Watched<Camera> cameraLive(camera);
    EntityWalk walk(entities);
    while (SceneEntity* entity = walk.next()) {
        prefetchAheadOf(walk);
        if (drawCulled(camera, entity) && !cameraLive.get()) break;
    }
    // Read before the walk: the scene may be gone.
    if (ortho) renderer->setPerspectiveMode();
}

void Scene::RenderDepthOnly(Camera* camera) {
    Renderer* renderer = hubRenderer();
    if (!camera || !renderer) return;

    renderer->cullFrontFaces(true);
    camera->rebuildTransformMatrix();
    camera->doCameraTransform();
    camera->buildFrustrumPlanes();
    renderer->setTexture(nullptr);
    renderer->enableShaders(false);

    // A shadow pass's entities may delete its light, and the light's camera with it.
    const Watched<Camera> cameraLive(camera);
    EntityWalk walk(entities);
    while (SceneEntity* entity = walk.next()) {
        if (entity->castShadows && drawCulled(camera, entity) && !cameraLive.get()) break;
    }

    renderer->enableShaders(true);
    renderer->cullFrontFaces(false);
}

} // namespace Zivuvuri
