// Bone: one joint of a Skeleton, a scene entity carrying the matrices that skinning reads: its
// bone matrix (the current local pose), its rest matrix, its base matrix (the pose of the
// skeleton file) and its parent bone, whose matrices it is concatenated with. It draws itself
// as a small box. Owns its debug box and the name labels it makes (child entities); borrows its
// parent and child bones, watching them: a bone deleted first is no parent or child any more.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"
#include "scenes/ZvSceneEntity.h"

#include <cstdint>
#include <vector>

namespace Zivuvuri {

class Mesh;
class SceneLabel;

class Bone : public SceneEntity {
public:
    // Identity matrices, no parent or child bones, depth test off, a 0.2 box of quads to draw.
    explicit Bone(const String& boneName);
    // Deletes the debug box and the labels it made; child bones and other child entities stay.
    ~Bone() override;

    const String& getName() const { return name; }

    // The parent link only: no child list and no entity tree is touched. Null makes a root.
    // A parent whose chain of parents holds this bone (itself included) would make the
    // combined matrices fold without end: it is refused with the line "Bone <name> cannot
    // take <parent's name> as its parent: its parents would lead back to it", and the link
    // kept. A parent deleted first leaves the bone a root. A chain linked one bone at a time,
    // top down or bottom up, or linked again, costs the same for each link however long it
    // has grown.
    void setParentBone(Bone* bone);
    Bone* getParentBone() const { return parentBone.get(); }
    // Appends to the child list only (null is not listed). A child deleted first leaves the
    // list, so the indices below count the children still alive.
    void addChildBone(Bone* bone) { childBones.push_back(bone); }
    unsigned int getNumChildBones() const { return static_cast<unsigned int>(childBones.size()); }
    // The child at `index`, the last child when `index` is past the end, null without children.
    Bone* getChildBone(unsigned int index) const;

    void setBoneMatrix(const Matrix4& matrix) { boneMatrix = matrix; }
    void setRestMatrix(const Matrix4& matrix) { restMatrix = matrix; }
    void setBaseMatrix(const Matrix4& matrix) { baseMatrix = matrix; }
    // The bone's own rest and base matrices, not combined with the parents'.
    Matrix4 getRestMatrix() const { return restMatrix; }
    Matrix4 getBaseMatrix() const { return baseMatrix; }
    // Each: the bone's own matrix times its parent's combined one, up the whole chain of
    // parent bones (walked at every call); a root bone's is its own matrix. The bone's own
    // transform applies first, then its parent's. Skinning deforms with the final matrix;
    // getBoneMatrix is the same product.
    Matrix4 getBoneMatrix() const;
    Matrix4 getFinalMatrix() const;
    Matrix4 getFullBaseMatrix() const;
    Matrix4 getFullRestMatrix() const;
    // The parent's getFullRestMatrix, the identity for a root.
    Matrix4 getParentRestMatrix() const;

    // Unbinds the texture and draws the debug box (positions, texture coordinates, normals).
    void Render() override;
    // Adds one more child label of the bone's name: a SceneLabel at the size truncated to
    // whole pixels (ScenePrimitive::countOf: held to int's range, 0 for not a number; the
    // label refuses sizes out of its own range), anti-alias mode 0, in the colour, facing the
    // viewer, no depth test.
    void enableBoneLabel(const String& fontName, Number size, Number scale, Color colour);

    // Index of the parent bone in its skeleton file, -1 for a root and for a bone the
    // skeleton loader did not make.
    int parentBoneId = -1;
    Matrix4 boneMatrix; // the current local pose
    Matrix4 restMatrix; // rotation of the rest pose, its position as translation
    Matrix4 baseMatrix; // the local pose of the skeleton file

protected:
    // own of this bone times the same of each parent in turn, up to the root.
    Matrix4 foldUp(Matrix4 Bone::*own) const;

    String name;
    Watched<Bone> parentBone;        // borrowed; null for a root
    WatchedList<Bone> childBones;    // borrowed, in the order they were added
    Mesh* debugMesh;                 // owned: the box Render draws
    std::vector<SceneLabel*> labels; // owned; also child entities

private:
    // --- The loop check ---
    // Each bone counts the bones whose parent link is it, and keeps its level (the parents
    // above it) while no link changes it: a link or a deletion that moves a bone some other
    // names as parent moves every bone below it, and marks every kept level stale at once (a
    // new epoch); they are reckoned again when asked for. A bone none names as parent is
    // above no other, and one is above another only from a lower level, as many links up as
    // their levels differ: so the check reads what it kept.

    // Whether `to` is `from` or among its parents.
    static bool parentsReach(const Bone* from, const Bone* to);
    // The parents above `bone`, walked up to the nearest bone kept for the epoch.
    static int levelOf(const Bone* bone);
    static std::uint64_t levelEpoch;
    mutable std::uint64_t levelAt = 0; // the epoch keptLevel was reckoned in
    mutable int keptLevel = 0;
    int namedAsParent = 0; // the bones whose parent link is this one
};

} // namespace Zivuvuri
