// Bone: the parent chain of the final matrix.
#include "ZvBone.h"

namespace Zivuvuri {

Bone::Bone(const String& boneName) : name(boneName) {
    depthTest = false;
}

Bone::~Bone() = default;

Matrix4 Bone::getFinalMatrix() const {
    // The bone's own transform first, then its parent's final matrix, so a point goes up the
    // chain to the root.
    return parentBone ? boneMatrix * parentBone->getFinalMatrix() : boneMatrix;
}

} // namespace Zivuvuri
