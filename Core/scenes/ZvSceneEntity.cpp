// SceneEntity: the shadow flag and the base hit test.
#include "scenes/ZvSceneEntity.h"

namespace Zivuvuri {

SceneEntity::SceneEntity() = default;

SceneEntity::~SceneEntity() = default;

bool SceneEntity::testMouseCollision(Number, Number) { return false; }

} // namespace Zivuvuri
