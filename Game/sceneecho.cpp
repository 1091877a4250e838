// The echo's render pass.
#include "sceneecho.h"

using Zivuvuri::Entity;

SceneEcho::SceneEcho(Entity* entity) {
    bBox = Zivuvuri::Vector3(1, 1, 1);
    // An entity whose chain of passes is already as long as a chain may be is not echoed.
    if (noteDrawnEntity(entity)) this->entity = Zivuvuri::Watched<Entity>(entity);
}

void SceneEcho::transformAndRender() {
    Entity* echoed = entity.get();
    if (!echoed) {
        Entity::transformAndRender();
        return;
    }
    Entity* parent = echoed->getParentEntity();
    if (parent) parent->removeChild(echoed);
    linkChild(this, echoed);
    // The pass may delete this echo (which a walk over its children, opened first, learns as
    // their list goes), the entity it echoes or that entity's parent: only what is still alive
    // is read afterwards.
    const Zivuvuri::Watched<Entity> echoedLive(echoed), parentLive(parent);
    {
        const Zivuvuri::ChildWalk guard(children);
        Entity::transformAndRender();
        if (guard.listGone()) return giveBack(echoedLive.get(), parentLive.get());
    }
    if (Entity* still = echoedLive.get()) removeChild(still);
    giveBack(echoedLive.get(), parentLive.get());
}

void SceneEcho::giveBack(Entity* echoed, Entity* parent) {
    if (!echoed) return;
    if (parent) {
        linkChild(parent, echoed);
    } else {
        // Removing a child keeps its parent link: without this the echo would stay its parent.
        echoed->setParentEntity(nullptr);
    }
}
