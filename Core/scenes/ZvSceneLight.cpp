// SceneLight: colours and cone, the shadow map with its camera, and the depth pass.
#include "scenes/ZvSceneLight.h"

#include "foundation/ZvLogger.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMesh.h"
#include "render/ZvRenderer.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"

#include <cmath>
#include <cstdio>

namespace Zivuvuri {

namespace {

Renderer* hubRenderer() { return CoreServices::getInstance()->getRenderer(); }

// A light's shadow camera. Deleted by anyone but its light (a script reaches it as the light's
// child), it takes itself out of the light's children, so nothing the light updates or draws
// afterwards reaches freed memory; the light watches it and lets it be.
class ShadowCamera : public Camera {
public:
    ShadowCamera(Scene* scene, SceneLight* light) : Camera(scene), light(light) {}
    ~ShadowCamera() override {
        if (SceneLight* owner = light.get()) owner->removeChild(this);
    }

private:
    Watched<SceneLight> light; // borrowed; may go first only by deleting this camera
};

} // namespace

SceneLight::SceneLight(int type, Scene* parentScene, Number intensity, Number constantAttenuation,
                       Number linearAttenuation, Number quadraticAttenuation)
    : constantAttenuation(constantAttenuation),
      linearAttenuation(linearAttenuation),
      quadraticAttenuation(quadraticAttenuation),
      type(type),
      intensity(intensity),
      parentScene(parentScene),
      boundsMesh(new Mesh(Mesh::MESH_QUADS)) {
    // The box only gives the light bounds to be culled by; it is never drawn.
    boundsMesh->createBox(0.1, 0.1, 0.1);
    bBoxRadius = boundsMesh->getRadius();
    bBox = boundsMesh->calculateBBox();
    depthWrite = false;
}

SceneLight::~SceneLight() {
    std::printf("Destroying scene light...\n");
    std::fflush(stdout);
    if (Camera* camera = shadowCamera.get()) {
        removeChild(camera);
        delete camera;
    }
    // A 1024-pixel map holds megabytes: a room made and left again must not keep it.
    if (zBufferTexture) {
        if (Renderer* renderer = hubRenderer()) renderer->destroyTexture(zBufferTexture);
    }
    delete boundsMesh;
}

void SceneLight::setAttenuation(Number constant, Number linear, Number quadratic) {
    constantAttenuation = constant;
    linearAttenuation = linear;
    quadraticAttenuation = quadratic;
}

void SceneLight::setSpotlightProperties(Number cutoff, Number exponent) {
    spotlightCutoff = cutoff;
    // 0.0174532925 is not quite pi / 180; the stored bound is what lit content was made with.
    spotlightExponent = std::cos(cutoff * 0.0174532925) - 0.02 * exponent;
}

void SceneLight::setLightColor(Number r, Number g, Number b, Number a) {
    setDiffuseLightColor(r, g, b);
    setSpecularLightColor(r, g, b, a);
}

void SceneLight::setDiffuseLightColor(Number r, Number g, Number b) {
    lightColor.r = r;
    lightColor.g = g;
    lightColor.b = b;
}

void SceneLight::setSpecularLightColor(Number r, Number g, Number b, Number a) {
    specularLightColor.setColor(r, g, b, a);
}

void SceneLight::enableShadows(bool enable, Number resolution) {
    if (!enable) {
        shadowsEnabled = false;
        return;
    }
    Renderer* renderer = hubRenderer();
    if (!renderer) {
        Logger::log("Error: shadow map of %g pixels refused: no renderer to make it\n", resolution);
        return;
    }
    // Written so that NaN fails too.
    if (!(resolution >= 1 && resolution <= renderer->maxTextureSize)) {
        Logger::log("Error: shadow map size %g refused: 1 to %d pixels\n", resolution,
                    renderer->maxTextureSize);
        return;
    }
    if (!zBufferTexture)
        renderer->createRenderTextures(nullptr, &zBufferTexture, static_cast<int>(resolution),
                                       static_cast<int>(resolution), false);
    if (!shadowCamera.get()) {
        Camera* camera = new ShadowCamera(parentScene.get(), this);
        shadowCamera = Watched<Camera>(camera);
        addEntity(camera);
    }
    shadowMapSize = resolution;
    shadowsEnabled = true;
}

void SceneLight::renderDepthMap(Scene* scene) {
    Renderer* renderer = hubRenderer();
    Camera* camera = shadowCamera.get();
    if (!renderer || !scene || !camera || !zBufferTexture) return;
    // No clear of the bound target here: in the window pass that is the window, holding the
    // scenes drawn before this one. Binding the map clears the map.
    renderer->pushMatrix();
    renderer->loadIdentity();
    // Inside a render-texture pass the viewport is the texture's, not the window's: the rest
    // of the scene must be drawn with the one it had.
    const int width = static_cast<int>(renderer->getViewportWidth());
    const int height = static_cast<int>(renderer->getViewportHeight());
    const int side = static_cast<int>(shadowMapSize);
    renderer->setViewportSizeAndFOV(side, side, shadowMapFOV);
    renderer->bindFrameBufferTexture(zBufferTexture);
    // The entities the map draws may delete this light meanwhile: the renderer is set back,
    // and nothing of the light is written then.
    const Watched<Entity> live(this);
    scene->RenderDepthOnly(camera);
    if (live.get())
        lightViewMatrix = renderer->getModelviewMatrix() * renderer->getProjectionMatrix();
    renderer->unbindFramebuffers();
    renderer->popMatrix();
    renderer->setViewportSizeAndFOV(width, height, 45);
}

} // namespace Zivuvuri
