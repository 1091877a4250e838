// Scene: a 3D world that the scene manager updates and draws once per frame through its active
// camera. This holds what the scene manager works with: the enabled and virtual switches, the
// default and active cameras, registration with the manager for the scene's whole life, and
// the frame virtuals. Entities, lights, fog and the drawing itself are not part of it yet:
// Render draws nothing. Owns its default camera while ownsCamera is set.
#pragma once

#include "ZvEventDispatcher.h"

namespace Zivuvuri {

class Camera;

class Scene : public EventDispatcher {
public:
    // Not virtual: registered with the scene manager.
    Scene();
    // A virtual scene is drawn only into render textures and is not registered.
    explicit Scene(bool virtualScene);
    // Logs "Cleaning scene...\n", leaves the scene manager (every scene asks, virtual or not)
    // and deletes the default camera when it owns it.
    ~Scene() override;

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Called by the scene manager before the scene draws; does nothing here.
    virtual void Update();
    // Draws the scene through `camera`, or through the active camera when null; with neither
    // there is nothing to draw through. Draws nothing here.
    virtual void Render(Camera* camera);

    Camera* getDefaultCamera() const { return defaultCamera; }
    // The camera Render uses when it is given none; borrowed, may be null.
    Camera* getActiveCamera() const { return activeCamera; }
    void setActiveCamera(Camera* camera) { activeCamera = camera; }
    // Changing it after construction neither registers nor unregisters the scene.
    void setVirtual(bool flag) { virtualScene = flag; }
    bool isVirtual() const { return virtualScene; }
    void setEnabled(bool flag) { enabled = flag; }
    bool isEnabled() const { return enabled; }

    bool enabled = true;   // the scene manager draws only enabled scenes
    bool ownsCamera = true; // the destructor deletes defaultCamera

protected:
    bool virtualScene;
    Camera* defaultCamera = nullptr; // owned while ownsCamera is set; its parent scene is this
    Camera* activeCamera = nullptr;  // borrowed; defaultCamera at construction
};

} // namespace Zivuvuri
