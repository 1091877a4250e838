// Bone: one joint of a Skeleton, a scene entity carrying the matrices that skinning reads: its
// bone matrix (the current local pose), its rest matrix and its parent bone, whose final
// matrices it is concatenated with. Borrows its parent bone; owns nothing.
#pragma once

#include "ZvGlobals.h"
#include "ZvMatrix4.h"
#include "ZvSceneEntity.h"
#include "ZvString.h"

namespace Zivuvuri {

class Bone : public SceneEntity {
public:
    // Identity matrices, no parent bone, depth test off.
    explicit Bone(const String& boneName);
    ~Bone() override;

    const String& getName() const { return name; }

    // The parent link only: no child list and no entity tree is touched. Null for a root.
    void setParentBone(Bone* bone) { parentBone = bone; }
    Bone* getParentBone() const { return parentBone; }

    void setBoneMatrix(const Matrix4& matrix) { boneMatrix = matrix; }
    void setRestMatrix(const Matrix4& matrix) { restMatrix = matrix; }
    // The bone's own rest matrix, not combined with its parents'.
    Matrix4 getRestMatrix() const { return restMatrix; }
    // The bone matrix times the parent's final matrix, up the whole chain of parent bones
    // (walked at every call); a root bone's is its bone matrix. Skinning deforms with it.
    Matrix4 getFinalMatrix() const;

    // Index of the parent bone in its skeleton file, -1 for a root; the skeleton loader
    // writes it.
    int parentBoneId = -1;
    Matrix4 boneMatrix;  // the current local pose
    Matrix4 restMatrix;  // rotation of the rest pose, its position as translation

protected:
    String name;
    Bone* parentBone = nullptr;  // borrowed; null for a root
};

} // namespace Zivuvuri
