// SceneEcho: a scene entity that draws another entity a second time under its own transform,
// for mirrors and copies in 3D rooms. The echoed entity stays where it is (its parent draws it
// as before) and is borrowed, and watched: once it is deleted the echo has none.
#pragma once

#include "foundation/ZvWatched.h"
#include "scenes/ZvSceneEntity.h"

class SceneEcho : public Zivuvuri::SceneEntity {
public:
    // The bounding box is (1, 1, 1). The entity may be null. One that would make a chain of
    // passes longer than Entity::MaxTreeDepth is refused with a line: the echo has none.
    explicit SceneEcho(Zivuvuri::Entity* entity);

    // Null when none was given and once it is deleted.
    Zivuvuri::Entity* getEntity() const { return entity.get(); }
    // The echoed entity: a link that would make it draw the echo is refused.
    Zivuvuri::Entity* drawnBesideChildren() const override { return entity.get(); }

    // The echoed entity leaves its parent for the time of the echo's own render pass, is drawn
    // as the echo's child under the echo's transform, and goes back to its parent as its last
    // child. An entity without a parent has none again afterwards. Without an entity only the
    // echo's own pass runs. The moves skip the loop check: every link was checked as it was
    // made, the echo's own among them. A pass that deletes the echo, the echoed entity or its
    // parent (a Render under the echo) leaves the others linked as they were before the pass.
    void transformAndRender() override;

private:
    // The echoed entity, off the echo's children, back to `parent` (null: none, or gone).
    // Nothing for a null entity.
    static void giveBack(Entity* echoed, Entity* parent);

    Zivuvuri::Watched<Zivuvuri::Entity> entity; // watched
};
