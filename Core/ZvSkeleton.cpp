// Skeleton: the bone list.
#include "ZvSkeleton.h"

#include "ZvBone.h"

namespace Zivuvuri {

Skeleton::Skeleton() = default;

Skeleton::Skeleton(const String& fileName) {
    loadSkeleton(fileName);
}

Skeleton::~Skeleton() = default;

void Skeleton::loadSkeleton(const String&) {}

Bone* Skeleton::getBone(int index) const {
    // The sign is tested before the cast to an unsigned type. With no bones even index 0 gives
    // null, so callers must check.
    if (index < 0 || static_cast<size_t>(index) >= bones.size()) return nullptr;
    return bones[static_cast<size_t>(index)];
}

} // namespace Zivuvuri
