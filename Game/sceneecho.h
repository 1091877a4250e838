// SceneEcho: a scene entity that draws another entity a second time under its own transform,
// for mirrors and copies in 3D rooms. The echoed entity stays where it is (its parent draws it
// as before) and is borrowed: the echo must not outlive it.
#pragma once

#include "scenes/ZvSceneEntity.h"

class SceneEcho : public Zivuvuri::SceneEntity {
public:
    // The bounding box is (1, 1, 1).
    explicit SceneEcho(Zivuvuri::Entity* entity);

    Zivuvuri::Entity* getEntity() const { return entity; }

    // The echoed entity leaves its parent for the time of the echo's own render pass, is drawn
    // as the echo's child under the echo's transform, and goes back to its parent as its last
    // child. An entity without a parent has none again afterwards.
    void transformAndRender() override;

private:
    Zivuvuri::Entity* entity; // borrowed
};
