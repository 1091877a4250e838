// Camera: what a scene is drawn through. This holds what the scene manager asks of a camera:
// its parent scene and whether a post-filter is active, with the filter's drawing entry
// point. The view transform, culling and the post-filter material itself are not part of it
// yet, so no filter is ever active. Owns nothing.
#pragma once

#include "ZvGlobals.h"

namespace Zivuvuri {

class Scene;
class Texture;

class Camera {
public:
    // `parentScene` is borrowed: the scene the post-filter draws.
    explicit Camera(Scene* parentScene);
    virtual ~Camera();

    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    void setParentScene(Scene* scene) { parentScene = scene; }
    Scene* getParentScene() const { return parentScene; }

    // Whether a post-filter is active.
    bool hasFilterShader() const { return postFilterActive; }
    // Draws the parent scene through this camera and the filter passes into `target` (width
    // by height, drawn first into the colour and depth buffers) or, when null, onto the
    // window. Without an active filter there is nothing to run: draws nothing.
    void drawFilter(Texture* target, Number width, Number height, Texture* colorBuffer,
                    Texture* depthBuffer);

protected:
    Scene* parentScene;           // borrowed
    bool postFilterActive = false;
};

} // namespace Zivuvuri
