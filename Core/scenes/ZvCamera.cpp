// Camera: the view transform, the frustum planes and the sphere test, and the post-filter
// with its passes.
#include "scenes/ZvCamera.h"

#include "foundation/ZvMatrix4.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvRenderer.h"
#include "render/ZvShader.h"
#include "scenes/ZvScene.h"

#include <cmath>

namespace Zivuvuri {

namespace {

// Names under which the filter's inputs are bound. The two screen names go on the first pass's
// binding alone, and drawFilter rebinds them on every draw because their textures depend on
// whether a target is given.
const String kScreenColorBuffer("screenColorBuffer");
const String kScreenDepthBuffer("screenDepthBuffer");
const String kExposure("exposure");
const String kLightDepthBuffer("ZvLight0ZBuffer");

// Looked up on every call and may be null, so each user below tests it first.
Renderer* hubRenderer() { return CoreServices::getInstance()->getRenderer(); }

} // namespace

Camera::Camera(Scene* parentScene) : parentScene(parentScene) {}

Camera::~Camera() {
    // The bindings were given the scene textures and the address of exposureLevel, so they go
    // first, while both still exist.
    deleteFilterBindings();
    if (Renderer* renderer = hubRenderer()) {
        if (sceneColorTexture) renderer->destroyTexture(sceneColorTexture);
        if (sceneDepthTexture) renderer->destroyTexture(sceneDepthTexture);
    }
}

void Camera::setParentScene(Scene* scene) { parentScene = Watched<Scene>(scene); }

void Camera::setFOV(Number degrees) {
    fov = degrees;
    // A flag of its own rather than a comparison with the default: setFOV(45) stores the value fov
    // already has and must still count as given.
    fovGiven = true;
}

void Camera::doCameraTransform() {
    Renderer* renderer = hubRenderer();
    if (!renderer) return;
    if (fovGiven) renderer->setFOV(fov);
    renderer->setExposureLevel(exposureLevel);
    // The concatenated matrix is read right after this, so a pending move or turn of the camera
    // has to be in the local matrix by then.
    if (matrixDirty) rebuildTransformMatrix();
    const Matrix4 world = getConcatenatedMatrix();
    renderer->setCameraMatrix(world);
    // The inverse moves the world opposite to the camera: with an unturned camera at (0, 0, 10),
    // the world origin lands at (0, 0, -10). It is multiplied on, not loaded, so whatever the
    // modelview held before stays part of the view.
    renderer->multModelviewMatrix(world.inverse());
}

void Camera::buildFrustrumPlanes() {
    Renderer* renderer = hubRenderer();
    if (!renderer) return;
    // Both matrices are read back from the renderer, so this must run before an entity's own
    // transform is multiplied onto the modelview, or the planes would lie in that entity's space.
    const Matrix4 projection = renderer->getProjectionMatrix();
    const Matrix4 modelview = renderer->getModelviewMatrix();
    const Matrix4 combined = modelview * projection;
    const Number* c = combined.m;

    // Column 3 minus (sign -1) or plus (+1) column `column`, in PLANE_* order.
    const struct {
        int column;
        Number sign;
    } combos[6] = {{0, -1}, {0, 1}, {1, 1}, {1, -1}, {2, -1}, {2, 1}};
    // Each plane's positive side is the inside. For p = 0, {0, -1} gives column 3 minus column 0,
    // so a x + b y + c z + d equals clip w - x, which is at least 0 while x <= w. With C the
    // identity that is {-1, 0, 0, 1}, or x <= 1.
    for (int p = 0; p < 6; p++) {
        Number* plane = frustumPlanes[p];
        for (int row = 0; row < 4; row++)
            plane[row] = c[4 * row + 3] + combos[p].sign * c[4 * row + combos[p].column];
        const Number length =
            std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // d is divided too, which keeps the plane where it is and makes the test value a true
        // distance that can be compared with a radius: {-2, 0, 0, 4} becomes {-1, 0, 0, 2}, still
        // the plane x = 2.
        for (int k = 0; k < 4; k++) plane[k] /= length;
    }
}

bool Camera::isSphereInFrustrum(Vector3 center, Number radius) const {
    for (const Number* plane : frustumPlanes) {
        const Number s = plane[0] * center.x + plane[1] * center.y + plane[2] * center.z + plane[3];
        // Written so that a NaN on either side compares false: not outside.
        if (s <= -radius) return false;
    }
    // A sphere near a corner of the frustum can be outside it and still pass all six planes, so
    // true means "may be visible". The error only costs a needless draw.
    return true;
}

bool Camera::canSee(SceneEntity* entity) const {
    if (!entity) return false;
    return isSphereInFrustrum(entity->getPosition(), entity->getBBoxRadius());
}

void Camera::deleteFilterBindings() {
    // The list holds null for a pass without a shader; deleting null does nothing.
    for (ShaderBinding* binding : localShaderOptions) delete binding;
    localShaderOptions.clear();
}

void Camera::createPostFilter(Material* material) {
    if (!material || material->getNumShaders() == 0) return;
    filterMaterial = Watched<Material>(material);

    Renderer* renderer = hubRenderer();
    // The color texture stands for the pair, as one call makes both. Later filters reuse them with
    // the size and format the first one asked for.
    if (!sceneColorTexture && renderer) {
        Core* core = CoreServices::getInstance()->getCore();
        const int width = static_cast<int>(core ? core->getXRes() : renderer->getXRes());
        const int height = static_cast<int>(core ? core->getYRes() : renderer->getYRes());
        renderer->createRenderTextures(&sceneColorTexture, &sceneDepthTexture, width, height,
                                       material->fp16RenderTargets);
    }

    // drawFilter applies the bindings by pass number from the start of the list, so an
    // earlier filter's bindings must go rather than stand in front of this one's.
    deleteFilterBindings();
    for (unsigned int i = 0; i < material->getNumShaders(); i++) {
        Shader* shader = material->getShader(i);
        // A pass without a shader keeps its place with no binding: it draws untextured.
        ShaderBinding* binding = shader ? shader->createBinding() : nullptr;
        localShaderOptions.push_back(binding);
        if (!binding) continue;
        // Only the first pass is given the drawn scene here.
        if (i == 0) {
            binding->addTexture(kScreenColorBuffer, sceneColorTexture);
            binding->addTexture(kScreenDepthBuffer, sceneDepthTexture);
        }
        binding->addLocalParam(kExposure, &exposureLevel);
    }
    postFilterActive = true;
}

void Camera::setPostFilter(const String& materialName) {
    Resource* resource = CoreServices::getInstance()->getResourceManager()->getResource(
        Resource::RESOURCE_MATERIAL, materialName);
    // The cast yields null both for an unknown name and for a resource that is not a material, so
    // either leaves the current filter in place.
    if (Material* material = dynamic_cast<Material*>(resource)) createPostFilter(material);
}

void Camera::removePostFilter() {
    if (!postFilterActive) return;
    // This is what stops drawFilter, which tests the material and not postFilterActive. The
    // bindings left behind are deleted by the next createPostFilter or by the destructor.
    filterMaterial = Watched<Material>();
    postFilterActive = false;
}

// Reaches only the bindings that exist now. createPostFilter makes new ones without this input, so
// the texture has to be set again after a change of filter.
void Camera::setLightDepthTexture(Texture* texture) {
    for (ShaderBinding* binding : localShaderOptions) {
        if (!binding) continue;
        binding->clearTexture(kLightDepthBuffer);
        binding->addTexture(kLightDepthBuffer, texture);
    }
}

void Camera::drawFilter(Texture* target, Number width, Number height, Texture* colorBuffer,
                        Texture* depthBuffer) {
    Renderer* renderer = hubRenderer();
    Scene* scene = parentScene.get();
    Material* material = filterMaterial.get();
    if (!material || !scene || !renderer) return;

    ShaderBinding* first = localShaderOptions.empty() ? nullptr : localShaderOptions.front();
    if (first) {
        // The binding still names the textures of createPostFilter or of the previous draw, so
        // both inputs are taken off before this draw's are put on.
        first->clearTexture(kScreenColorBuffer);
        first->clearTexture(kScreenDepthBuffer);
    }
    const int targetWidth = static_cast<int>(width);
    const int targetHeight = static_cast<int>(height);
    Texture* sceneTarget;
    if (target) {
        if (first) {
            first->addTexture(kScreenColorBuffer, colorBuffer);
            first->addTexture(kScreenDepthBuffer, depthBuffer);
        }
        renderer->setViewportSize(targetWidth, targetHeight);
        sceneTarget = colorBuffer;
    } else {
        if (first) {
            first->addTexture(kScreenColorBuffer, sceneColorTexture);
            first->addTexture(kScreenDepthBuffer, sceneDepthTexture);
        }
        renderer->setViewportSize(renderer->getXRes(), renderer->getYRes());
        sceneTarget = sceneColorTexture;
    }

    renderer->bindFrameBufferTexture(sceneTarget);
    scene->Render(this);
    // The first pass samples the texture the scene was just drawn into, so it must stop being the
    // render target before the passes begin.
    renderer->unbindFramebuffers();

    const unsigned int passes = material->getNumShaders();
    for (unsigned int i = 0; i < passes; i++) {
        // The passes are counted from the material as it is now, the bindings date from
        // createPostFilter; a pass beyond the list is applied with a null binding.
        ShaderBinding* binding = i < localShaderOptions.size() ? localShaderOptions[i] : nullptr;
        renderer->applyMaterial(material, binding, i);
        // With three passes, 0 and 1 are intermediate and 2 is the last, which goes to the target
        // or the window.
        if (i + 1 < passes) {
            // An intermediate pass draws into the targets its material binding names.
            if (ShaderBinding* own = material->getShaderBinding(i)) {
                for (unsigned int j = 0; j < own->getNumOutTargetBindings(); j++) {
                    RenderTargetBinding* out = own->getOutTargetBinding(j);
                    // A target whose texture a script deleted is drawn into no more; one
                    // that matched no target is handed over as null, which the renderer logs.
                    if (out->texture.lost()) continue;
                    renderer->setViewportSize(static_cast<int>(out->width),
                                              static_cast<int>(out->height));
                    renderer->bindFrameBufferTexture(out->texture.get());
                    renderer->drawScreenQuad(out->width, out->height);
                    renderer->unbindFramebuffers();
                }
            }
        } else if (target) {
            renderer->setViewportSize(targetWidth, targetHeight);
            renderer->bindFrameBufferTexture(target);
            renderer->clearScreen();
            renderer->loadIdentity();
            renderer->drawScreenQuad(width, height);
            renderer->unbindFramebuffers();
        } else {
            renderer->setViewportSize(renderer->getXRes(), renderer->getYRes());
            renderer->clearScreen();
            renderer->loadIdentity();
            renderer->drawScreenQuad(renderer->getXRes(), renderer->getYRes());
        }
        // Each pass ends with no shader and an identity modelview, so neither leaks into the next
        // pass or into what the caller draws afterwards.
        renderer->clearShader();
        renderer->loadIdentity();
    }
}

} // namespace Zivuvuri
