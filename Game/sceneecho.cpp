// The echo's render pass.
#include "sceneecho.h"

using Zivuvuri::Entity;

SceneEcho::SceneEcho(Entity* entity) : entity(entity) { bBox = Zivuvuri::Vector3(1, 1, 1); }

void SceneEcho::transformAndRender() {
    Entity* parent = entity->getParentEntity();
    if (parent) parent->removeChild(entity);
    addChild(entity);
    Entity::transformAndRender();
    removeChild(entity);
    if (parent) {
        parent->addChild(entity);
    } else {
        // Removing a child keeps its parent link: without this the echo would stay its parent.
        entity->setParentEntity(nullptr);
    }
}
