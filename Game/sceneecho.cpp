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
    Entity::transformAndRender();
    removeChild(echoed);
    if (parent) {
        linkChild(parent, echoed);
    } else {
        // Removing a child keeps its parent link: without this the echo would stay its parent.
        echoed->setParentEntity(nullptr);
    }
}
