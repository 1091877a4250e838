// SceneEntity: the base of every 3D object a Scene holds (cameras, lights, meshes, primitives,
// labels, lines, bones, skeletons, particle emitters, sound entities). An Entity first, so a
// pointer to a scene entity is a pointer to its Entity part (scripts rely on it), and an
// EventDispatcher second. Adds the shadow-casting flag and the mouse hit test. Like Entity, it
// deletes none of its children.
#pragma once

#include "screens/ZvEntity.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"

namespace Zivuvuri {

class SceneEntity : public Entity, public EventDispatcher {
public:
    // The Entity part, then the EventDispatcher part, then castShadows.
    SceneEntity();
    // The EventDispatcher part goes first, then the Entity part.
    ~SceneEntity() override;
    // Watched as an entity; its listener part keeps a flag of its own for its dispatchers.
    using Entity::getAliveFlag;

    // Whether the window point (x, y) hits this entity; Scene::getEntityAtScreenPosition
    // asks every entity in draw order. Never in the base: kinds that can be picked say yes.
    virtual bool testMouseCollision(Number x, Number y);

    // Only entities with this set are drawn into shadow maps (Scene::RenderDepthOnly).
    bool castShadows = true;
};

} // namespace Zivuvuri
