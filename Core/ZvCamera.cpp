// Camera: its parent scene and post-filter switch.
#include "ZvCamera.h"

namespace Zivuvuri {

Camera::Camera(Scene* parentScene) : parentScene(parentScene) {}

Camera::~Camera() = default;

void Camera::drawFilter(Texture*, Number, Number, Texture*, Texture*) {}

} // namespace Zivuvuri
