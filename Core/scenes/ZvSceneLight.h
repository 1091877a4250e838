// SceneLight: one light of a scene (its type, colours, attenuation, intensity, spot cone and
// importance), which Scene::Render hands to the renderer every frame, placed and aimed by its
// entity transform (position, and the local -z axis as its direction). A spot light can cast
// shadows: it then renders a square depth texture through a camera of its own just before its
// scene is drawn. Draws nothing itself. Owns its bounds mesh, its shadow camera (a child
// entity) and its shadow map, which go with it: whoever borrowed the map through
// getZBufferTexture lets go of it first. A script reaches the shadow camera as the light's
// child and may delete it itself: the camera then leaves the light's children at once, and
// the light, which watches it, neither draws through it nor deletes it again (the pass stops
// until shadows are enabled again, which makes a new one). Draws only through the services
// hub's renderer.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvWatched.h"
#include "scenes/ZvSceneEntity.h"

namespace Zivuvuri {

class Camera;
class Mesh;
class Scene;
class Texture;

class SceneLight : public SceneEntity {
public:
    // The light types; only a spot light renders a shadow map.
    enum { AREA_LIGHT = 0, SPOT_LIGHT = 1 };

    // White diffuse and specular colours, cutoff 40 degrees with its cosine bound
    // 0.7640444436317502, importance 0, shadows off with a shadow field of view of 60, no
    // depth writes; the bounds of a 0.1 box. `parentScene` (borrowed) becomes the shadow
    // camera's scene.
    SceneLight(int type, Scene* parentScene, Number intensity, Number constantAttenuation,
               Number linearAttenuation, Number quadraticAttenuation);
    // Writes "Destroying scene light..." and a line end on the standard output; deletes the
    // bounds mesh and the shadow camera, and hands the shadow map back to the hub's renderer
    // (with no renderer left there is none to take it: the map is then left alone).
    ~SceneLight() override;

    // Draws nothing.
    void Render() override {}

    int getType() const { return type; }
    int getLightType() const { return type; }
    void setIntensity(Number value) { intensity = value; }
    Number getIntensity() const { return intensity; }
    void setAttenuation(Number constant, Number linear, Number quadratic);
    Number getConstantAttenuation() const { return constantAttenuation; }
    Number getLinearAttenuation() const { return linearAttenuation; }
    Number getQuadraticAttenuation() const { return quadraticAttenuation; }

    // `cutoff` in degrees; the stored "exponent" is the cone's cosine bound:
    // cos(cutoff x 0.0174532925) - 0.02 x exponent.
    void setSpotlightProperties(Number cutoff, Number exponent);
    Number getSpotlightCutoff() const { return spotlightCutoff; }
    Number getSpotlightExponent() const { return spotlightExponent; }

    // setDiffuseLightColor(r, g, b), then setSpecularLightColor(r, g, b, a).
    void setLightColor(Number r, Number g, Number b, Number a = 1);
    // Red, green and blue of lightColor; its alpha stays.
    void setDiffuseLightColor(Number r, Number g, Number b);
    void setSpecularLightColor(Number r, Number g, Number b, Number a);

    void setLightImportance(int importance) { lightImportance = importance; }
    int getLightImportance() const { return lightImportance; }

    // Off: the shadow pass stops; camera, map and size stay. On: the first time, a depth
    // render texture of `resolution` (fraction dropped) square and the shadow camera, a child
    // of this light; then the pass runs at that resolution. The map keeps its first size: a
    // later resolution changes only the pass's viewport. A resolution below 1, not a number,
    // or above the largest texture the renderer takes is refused with a log line, enabling
    // nothing.
    void enableShadows(bool enable, Number resolution);
    bool areShadowsEnabled() const { return shadowsEnabled; }
    void setShadowMapFOV(Number degrees) { shadowMapFOV = degrees; }
    Number getShadowMapFOV() const { return shadowMapFOV; }
    // The shadow pass's map side in pixels as last given; 0 before shadows were enabled.
    Number getShadowMapSize() const { return shadowMapSize; }
    // The shadow map, null until shadows were first enabled (borrowed by the caller too).
    Texture* getZBufferTexture() const { return zBufferTexture; }
    // Null until shadows were first enabled, and once someone else deleted it; owned by this
    // light.
    Camera* getShadowCamera() const { return shadowCamera.get(); }
    // The view-projection matrix (row vectors) of the last shadow pass; identity before.
    const Matrix4& getLightViewMatrix() const { return lightViewMatrix; }

    // The scene's shadow casters' depth, seen through the shadow camera, into the shadow map:
    // the modelview pushed and loaded with the identity, the map's viewport and the shadow
    // field of view, the map bound (which clears it), the scene's depth pass, the light's
    // view-projection kept, the map unbound and the modelview popped, then the viewport in
    // force before and a field of view of 45. Nothing before shadows were first enabled.
    void renderDepthMap(Scene* scene);

    // Has no effect: a light carries no debug shape.
    void enableDebugDraw(bool flag) {}

    Color specularLightColor; // opaque white
    Color lightColor;         // opaque white; the diffuse colour

protected:
    Number spotlightExponent = 0.7640444436317502; // the cosine bound for 40 and 0.1
    Number spotlightCutoff = 40;                   // degrees
    int lightImportance = 0;
    Number constantAttenuation;
    Number linearAttenuation;
    Number quadraticAttenuation;
    int type;
    Number intensity;
    Watched<Camera> shadowCamera;      // owned; a child entity, which a script may delete
    Texture* zBufferTexture = nullptr; // owned; made and destroyed by the hub's renderer
    Watched<Scene> parentScene;        // borrowed
    Matrix4 lightViewMatrix;
    Number shadowMapSize = 0; // pixels, as last given
    Number shadowMapFOV = 60; // degrees
    bool shadowsEnabled = false;
    Mesh* boundsMesh; // owned: sizes the entity's bounds
};

} // namespace Zivuvuri
