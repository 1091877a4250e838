// SceneEntity: the base of every 3D object a Scene holds (cameras, lights, meshes, primitives,
// labels, lines, bones, skeletons, particle emitters, sound entities). An Entity first, so a
// pointer to a scene entity is a pointer to its Entity part (scripts rely on it), and an
// EventDispatcher second. Adds the shadow-casting flag and the mouse hit test. Like Entity, it
// deletes none of its children; as it goes, every scene that lists it forgets it.
#pragma once

#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvWatched.h"
#include "screens/ZvEntity.h"

namespace Zivuvuri {

class Scene;

class SceneEntity : public Entity, public EventDispatcher {
public:
    // The Entity part, then the EventDispatcher part, then castShadows.
    SceneEntity();
    // Every scene listing the entity takes it out of each of its lists; then the
    // EventDispatcher part goes, then the Entity part.
    ~SceneEntity() override;
    // Watched as an entity; its listener part keeps a flag of its own for its dispatchers.
    using Entity::getAliveFlag;

    // Whether the window point (x, y) hits this entity; Scene::getEntityAtScreenPosition
    // asks every entity in draw order. Never in the base: kinds that can be picked say yes.
    virtual bool testMouseCollision(Number x, Number y);

    // Only entities with this set are drawn into shadow maps (Scene::RenderDepthOnly).
    bool castShadows = true;

private:
    friend class Scene;
    // Notes that `scene` lists this entity (once).
    void listedIn(Scene* scene);
    WatchedList<Scene> scenes;        // borrowed: the scenes that list this entity, or did once
    mutable SlotListing sceneListing; // where the scenes' entity lists have it
    // Where their light, mesh and custom lists have it: one listing for the three, as an
    // entity is seldom in more than one of them.
    mutable SlotListing sideListing;
};

} // namespace Zivuvuri
