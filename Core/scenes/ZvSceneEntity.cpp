// SceneEntity: the shadow flag, the base hit test and leaving the scenes that list it.
#include "scenes/ZvSceneEntity.h"

#include "scenes/ZvScene.h"

namespace Zivuvuri {

SceneEntity::SceneEntity() = default;

SceneEntity::~SceneEntity() {
    for (Scene* scene : scenes.live()) scene->forgetEntity(this);
}

void SceneEntity::listedIn(Scene* scene) { scenes.insert(scene); }

bool SceneEntity::testMouseCollision(Number, Number) { return false; }

} // namespace Zivuvuri
