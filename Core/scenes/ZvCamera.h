// Camera: the scene entity a scene is drawn through. Its world matrix is the view; it hands
// its field of view and exposure level to the renderer, keeps the six frustum planes of the
// last view for sphere culling, and can run a post-filter: a material of one or more shader
// passes applied to the whole drawn scene. Owns the filter's bindings and the two scene
// textures it has the renderer make; borrows its parent scene and the filter material, either
// of which may go first (a filter whose material is gone is no filter). Draws nothing itself,
// and only through the services hub's renderer.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"
#include "scenes/ZvSceneEntity.h"

#include <vector>

namespace Zivuvuri {

class Material;
class Scene;
class ShaderBinding;
class Texture;

class Camera : public SceneEntity {
public:
    // The plane order of frustumPlanes.
    enum { PLANE_RIGHT = 0, PLANE_LEFT, PLANE_BOTTOM, PLANE_TOP, PLANE_FAR, PLANE_NEAR };

    // Field of view 45 (not handed to the renderer until setFOV), exposure 1, perspective, no
    // filter. `parentScene` is borrowed: the scene the post-filter draws.
    explicit Camera(Scene* parentScene);
    // Deletes the filter bindings and has the renderer destroy the scene textures it made.
    ~Camera() override;

    // Degrees. From the first call on, doCameraTransform hands the field of view to the
    // renderer every time (also 45); before it, the renderer keeps whatever it has.
    void setFOV(Number degrees);
    Number getFOV() const { return fov; }
    void setExposureLevel(Number level) { exposureLevel = level; }
    Number getExposureLevel() const { return exposureLevel; }
    // While on, Scene::Render switches the renderer to its unit orthographic mode for the
    // drawing (which also loads the identity modelview, so the view transform is not used).
    void setOrthoMode(bool mode) { orthoMode = mode; }
    bool getOrthoMode() const { return orthoMode; }
    void setParentScene(Scene* scene);
    // Null once that scene is deleted.
    Scene* getParentScene() const { return parentScene.get(); }

    // The renderer's view from this camera: its field of view (once set), its exposure, its
    // world matrix as the camera matrix (rebuilt first when dirty), and the inverse of that
    // matrix multiplied onto the modelview.
    void doCameraTransform();
    // The six planes from the renderer's current projection P and modelview V: with C = V x P
    // (row vectors), each plane is column 3 of C minus or plus column 0, 1 or 2, divided by
    // the length of its normal. They lie in the space the modelview receives: the world,
    // right after doCameraTransform.
    void buildFrustrumPlanes();
    // False once the sphere lies wholly outside a plane (a x + b y + c z + d <= -radius, in
    // plane order); true otherwise, also when a value is not a number. Meaningful only after
    // buildFrustrumPlanes; the planes of a new camera are all zero, which puts every sphere of
    // positive radius inside.
    bool isSphereInFrustrum(Vector3 center, Number radius) const;
    // The sphere test with the entity's own position (relative to its parent, not its world
    // position) and its bounding radius. False for null.
    bool canSee(SceneEntity* entity) const;

    // Makes `material` the post-filter: the scene textures at the core's size (made once,
    // half-float when the material asks for floating-point targets), one new binding per
    // shader pass in place of the previous filter's (the first with the "screenColorBuffer"
    // and "screenDepthBuffer" inputs, every one with "exposure" bound to this camera's
    // exposure level, so later changes reach the shaders). A null material or one without
    // shaders changes nothing.
    void createPostFilter(Material* material);
    // createPostFilter with the material registered under the name; an unknown name changes
    // nothing and reports nothing.
    void setPostFilter(const String& materialName);
    // The filter goes off; its bindings and textures stay for the next one.
    void removePostFilter();
    // False without a filter, and once its material is deleted: the scene is then drawn
    // without one.
    bool hasFilterShader() const { return postFilterActive && filterMaterial.get(); }
    // The filter material, null without a filter and once it is deleted.
    Material* getScreenShaderMaterial() const { return filterMaterial.get(); }
    // Every filter binding's "ZvLight0ZBuffer" input becomes `texture` (borrowed; bound as
    // none once deleted, as the light's shadow map is with its light).
    void setLightDepthTexture(Texture* texture);
    // Draws the parent scene through this camera into a scene texture, then runs the filter
    // passes: with a target texture, the scene into `colorBuffer` (and `depthBuffer`) and the
    // last pass into `target`, width by height, which it clears first; without one, the scene
    // into the camera's own scene textures and the last pass onto the window, which it clears
    // first. The viewport is left as the last pass set it. Nothing happens without a filter
    // material, a parent scene or a renderer.
    void drawFilter(Texture* target, Number width, Number height, Texture* colorBuffer,
                    Texture* depthBuffer);

    // Read-only views: plane `index` in PLANE_* order as {a, b, c, d} (null outside 0 ... 5),
    // the filter's bindings, the scene textures.
    const Number* getFrustumPlane(int index) const {
        return index >= 0 && index < 6 ? frustumPlanes[index] : nullptr;
    }
    const std::vector<ShaderBinding*>& getFilterBindings() const { return localShaderOptions; }
    Texture* getSceneColorTexture() const { return sceneColorTexture; }
    Texture* getSceneDepthTexture() const { return sceneDepthTexture; }

protected:
    Number exposureLevel = 1;
    bool orthoMode = false;
    Number fov = 45;                 // degrees
    Number frustumPlanes[6][4] = {}; // {a, b, c, d} in PLANE_* order
    Watched<Scene> parentScene;      // borrowed
    bool fovGiven = false;
    Watched<Material> filterMaterial;               // borrowed from the resource manager
    Texture* sceneColorTexture = nullptr;           // owned: made by the first createPostFilter
    Texture* sceneDepthTexture = nullptr;           // owned
    std::vector<ShaderBinding*> localShaderOptions; // owned, one per pass, index for index
    bool postFilterActive = false;

private:
    void deleteFilterBindings();
};

} // namespace Zivuvuri
