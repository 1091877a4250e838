// Skeleton: a scene entity that reads a skeleton file into a tree of bones and keeps named
// animations read from animation files, one of which (the current animation) drives the
// bones every frame. Scene meshes bound to it skin their vertices with its bones' matrices.
// Owns its bone container, its bones (with their boxes and labels), the debug lines between
// them, its own labels and its animations; borrows the meshes bound to it, which it unbinds
// when it goes so that none skins with freed bones.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "scenes/ZvSceneEntity.h"

#include <vector>

namespace Zivuvuri {

class Bone;
class SceneLabel;
class SceneLine;
class SceneMesh;
class SkeletonAnimation;

class Skeleton : public SceneEntity {
public:
    // No container, no bones, no animations, no current animation.
    Skeleton();
    // The same, then loadSkeleton(fileName).
    explicit Skeleton(const String& fileName);
    // Unbinds its meshes, then deletes its animations, lines, bones, container and labels.
    ~Skeleton() override;

    // Reads a skeleton file (mounted archives first, then the disk): an invisible container
    // child holds the root bones and a debug line from every other bone to its parent, each
    // bone a child entity of its parent at its base pose. A file that does not open changes
    // nothing silently. A damaged one (cut short, a count or length past its end, a parent
    // index outside the file, a bone its own ancestor) logs "Error reading skeleton file
    // <name>: <reason>" and changes nothing; so does a second load into a loaded skeleton.
    void loadSkeleton(const String& fileName);
    // Reads an animation file and appends it under `name` (names may repeat). A track whose
    // bone index is outside the bones gets no bone; curves of types above 9 are dropped and
    // a repeated type replaces the earlier curve. A file that does not open changes nothing
    // silently; a damaged one logs "Error reading animation file <name>: <reason>" and adds
    // nothing.
    void addAnimation(const String& name, const String& fileName);
    // The first animation of that name, byte for byte, or null.
    SkeletonAnimation* getAnimation(const String& name) const;
    // Make the animation current and play its tracks with `once`, after stopping the current
    // one; the current animation asked again without `once` goes on playing. An unknown name
    // or an index outside the list changes nothing.
    void playAnimation(const String& name, bool once = false);
    void playAnimationByIndex(int index, bool once = false);
    SkeletonAnimation* getCurrentAnimation() const { return currentAnimation; }
    unsigned int getNumAnimations() const { return static_cast<unsigned int>(animations.size()); }

    // Writes the current animation's poses into its bones, track by track; finished
    // animations are neither paused nor ended.
    void Update() override;

    // The first bone of that name, or null.
    Bone* getBoneByName(const String& name) const;
    int getNumBones() const { return static_cast<int>(bones.size()); }
    // The bone at `index` in file order; null outside 0 ... getNumBones() - 1.
    Bone* getBone(int index) const;
    // Null until a skeleton file has loaded.
    SceneEntity* getBoneContainer() const { return container; }
    unsigned int getNumDebugLines() const { return static_cast<unsigned int>(lines.size()); }
    SceneLine* getDebugLine(unsigned int index) const;

    // Shows or hides the container with everything under it; nothing without one.
    void bonesVisible(bool visible);
    // A label on every bone (Bone::enableBoneLabel), then a "Skeleton" label child of the
    // skeleton facing the viewer without depth writes, its size whole as the bones' are.
    void enableBoneLabels(const String& fontName, Number size, Number scale, Color colour);

    // Meshes bound with SceneMesh::setSkeleton register here (once each) and leave again;
    // those still bound when the skeleton goes are unbound.
    void addBoundMesh(SceneMesh* mesh);
    void removeBoundMesh(SceneMesh* mesh);

protected:
    SceneEntity* container = nullptr;              // owned; a child entity
    std::vector<Bone*> bones;                      // owned, in file order
    std::vector<SceneLine*> lines;                 // owned; children of the container
    std::vector<SceneLabel*> labels;               // owned; children of the skeleton
    std::vector<SkeletonAnimation*> animations;    // owned, in the order added
    SkeletonAnimation* currentAnimation = nullptr; // one of animations, or null
    std::vector<SceneMesh*> boundMeshes;           // borrowed

private:
    void switchTo(SkeletonAnimation* animation, bool once);
};

} // namespace Zivuvuri
