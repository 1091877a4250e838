// Skeleton: a scene entity holding the bones of a skeleton file in file order, which scene
// meshes bind their vertices' bone assignments to and skin with. The bones are borrowed
// entities of the skeleton's tree; the skeleton deletes none of them.
#pragma once

#include "ZvGlobals.h"
#include "ZvSceneEntity.h"
#include "ZvString.h"

#include <vector>

namespace Zivuvuri {

class Bone;

class Skeleton : public SceneEntity {
public:
    // No bones.
    Skeleton();
    // No bones, then loadSkeleton(fileName).
    explicit Skeleton(const String& fileName);
    ~Skeleton() override;

    // Reads the bones of a skeleton file. The reader is not built yet: the skeleton keeps
    // whatever bones it has, so a mesh bound to it finds none.
    void loadSkeleton(const String& fileName);

    int getNumBones() const { return static_cast<int>(bones.size()); }
    // The bone at `index` in file order; null outside 0 ... getNumBones() - 1.
    Bone* getBone(int index) const;

protected:
    std::vector<Bone*> bones;  // borrowed, in file order
};

} // namespace Zivuvuri
