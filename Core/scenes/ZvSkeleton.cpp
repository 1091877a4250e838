// Skeleton: the skeleton and animation files, the bone tree with its debug lines, switching
// animations, and the meshes bound to the bones.
#include "scenes/ZvSkeleton.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvBinaryReader.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvQuaternion.h"
#include "foundation/ZvRandom.h"
#include "foundation/ZvVector2.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvBoneTrack.h"
#include "scenes/ZvSceneLabel.h"
#include "scenes/ZvSceneLine.h"
#include "scenes/ZvSceneMesh.h"
#include "scenes/ZvScenePrimitive.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Zivuvuri {

namespace {

// One bone record of a skeleton file as read, before any entity is made.
struct BoneRecord {
    String name;
    bool hasParent = false;
    // Stays 0 and unread for a root: the file stores an index only after a flag of 1.
    uint32_t parentIndex = 0;
    Number position[3], scale[3], rotation[4]; // rotation w, x, y, z
    Number restPosition[3], restScale[3], restRotation[4];
};

// The flag (4 bytes) and the twenty floats (80) account for 84 of these. The sizes serve as lower
// bounds for checking counts, so a change to a record's layout must be followed here.
const uint64_t kBoneRecordBytes = 88; // without the name and the parent index
const uint64_t kTrackRecordBytes = 8; // bone index, curve count
const uint64_t kCurveRecordBytes = 8; // type, point count
const uint64_t kPointBytes = 8;       // value, time

// Reads every record; false, with the reader's failure set, when the file is damaged.
bool readBoneRecords(BinaryReader& in, std::vector<BoneRecord>& records) {
    uint32_t count;
    if (!in.readU32(count)) return in.fail("the file ends inside the bone count");
    // Checked before the loop, so a damaged count fails at once instead of filling the vector. The
    // product is taken in 64 bits and cannot wrap: 100 bones need at least 8800 bytes. Names and
    // parent indexes come on top, so the reads below still check for the end.
    if (!in.holds(uint64_t(count) * kBoneRecordBytes))
        return in.fail("the bone count is more than the file holds");
    for (uint32_t i = 0; i < count; i++) {
        BoneRecord r;
        uint32_t hasParent;
        if (!in.readString(r.name) || !in.readU32(hasParent))
            return in.fail("the file ends inside a bone record");
        // A flag other than 1 makes a root, and no index is read for it; reading one would shift
        // the rest of the file.
        r.hasParent = hasParent == 1;
        if (r.hasParent && !in.readU32(r.parentIndex))
            return in.fail("the file ends inside a bone record");
        if (!in.readF32s(r.position, 3) || !in.readF32s(r.scale, 3) ||
            !in.readF32s(r.rotation, 4) || !in.readF32s(r.restPosition, 3) ||
            !in.readF32s(r.restScale, 3) || !in.readF32s(r.restRotation, 4))
            return in.fail("the file ends inside a bone record");
        records.push_back(std::move(r));
    }
    return true;
}

// The parent links must form a tree: every index inside the file, no bone its own ancestor.
// Null when they do, else what is wrong.
const char* parentLinkFault(const std::vector<BoneRecord>& records) {
    // Runs before the walk below, which uses the parent indexes to subscript both vectors
    // unchecked.
    for (const BoneRecord& r : records) {
        if (r.hasParent && r.parentIndex >= records.size())
            return "a parent index is not below the bone count";
    }
    // 0 unvisited, 1 on the chain being walked, 2 known to end at a root.
    std::vector<char> state(records.size(), 0);
    std::vector<size_t> chain;
    // Walks up from each bone until a root or a bone already known to reach one, so no bone is
    // walked twice. With parents 0→1 and 1→0, the walk from 0 marks both as 1, meets 0 again and
    // reports the cycle.
    for (size_t start = 0; start < records.size(); start++) {
        chain.clear();
        for (size_t i = start; state[i] != 2;) {
            if (state[i] == 1) return "the parent links form a cycle";
            state[i] = 1;
            chain.push_back(i);
            if (!records[i].hasParent) break;
            i = records[i].parentIndex;
        }
        // Must be done before the next start: a bone left at 1 would look like a cycle to a later
        // chain that joins it.
        for (size_t i : chain) state[i] = 2;
    }
    return nullptr;
}

// (draw mod 32767) / 32767 from the engine's random source.
Number colourChannel() {
    // The remainder is at most 32766, so a channel stays just below 1. The cast comes before the
    // division, which would otherwise drop the fraction.
    return static_cast<Number>(Random::draw() % Random::MaxDraw) / Random::MaxDraw;
}

// Reads an animation's tracks; false, with the reader's failure set, when the file is damaged.
bool readTracks(BinaryReader& in, const std::vector<Bone*>& bones, SkeletonAnimation& animation,
                Number duration) {
    uint32_t trackCount;
    if (!in.readU32(trackCount)) return in.fail("the file ends inside the track count");
    if (!in.holds(uint64_t(trackCount) * kTrackRecordBytes))
        return in.fail("the track count is more than the file holds");
    for (uint32_t t = 0; t < trackCount; t++) {
        uint32_t boneIndex, curveCount;
        if (!in.readU32(boneIndex) || !in.readU32(curveCount))
            return in.fail("the file ends inside a track record");
        if (!in.holds(uint64_t(curveCount) * kCurveRecordBytes))
            return in.fail("a curve count is more than the file holds");
        // A track for an unknown bone is still built and its curves still read, since the next
        // track begins only after them.
        Bone* bone = boneIndex < bones.size() ? bones[boneIndex] : nullptr;
        BoneTrack* track = new BoneTrack(bone, duration);
        // Handed over before the curves are read, so the early returns below do not leave the
        // track held by this local pointer alone.
        animation.addBoneTrack(track);
        for (uint32_t c = 0; c < curveCount; c++) {
            uint32_t type, pointCount;
            if (!in.readU32(type) || !in.readU32(pointCount))
                return in.fail("the file ends inside a curve record");
            if (!in.holds(uint64_t(pointCount) * kPointBytes))
                return in.fail("a point count is more than the file holds");
            // The keys go in together: added one by one, each would divide every distance
            // of the curve anew.
            std::vector<Vector2> keys;
            keys.reserve(pointCount);
            for (uint32_t p = 0; p < pointCount; p++) {
                Number value, time;
                if (!in.readF32(value) || !in.readF32(time))
                    return in.fail("the file ends inside a curve's points");
                // The file stores the value first, but the curve takes time as x and value as y.
                keys.push_back(Vector2(time, value));
            }
            // The type is clamped while still unsigned, so 4000000000 becomes CurveSlots, the
            // first number past the slots, and not a negative int.
            std::unique_ptr<BezierCurve> curve(new BezierCurve());
            curve->addControlPoints2d(keys);
            // Types above the slots are read over and dropped here.
            track->setCurve(static_cast<int>(std::min<uint32_t>(type, BoneTrack::CurveSlots)),
                            curve.release());
        }
    }
    return true;
}

} // namespace

Skeleton::Skeleton() = default;

// A failed load shows only in the log, if at all; getBoneContainer() is then still null.
Skeleton::Skeleton(const String& fileName) { loadSkeleton(fileName); }

Skeleton::~Skeleton() {
    // Meshes still bound would skin with the bones freed below.
    const std::vector<SceneMesh*> bound = boundMeshes;
    // The loop runs over the copy, so a mesh that calls removeBoundMesh in answer cannot upset it.
    boundMeshes.clear();
    for (SceneMesh* mesh : bound) mesh->skeletonGone(this);

    // Animations and lines go before the bones, because tracks and lines were made with pointers
    // to them.
    for (SkeletonAnimation* animation : animations) delete animation;
    for (SceneLine* line : lines) delete line;
    for (Bone* bone : bones) delete bone;
    for (SceneLabel* label : labels) delete label;
    delete container;
}

// The whole file is read and its links checked before any member changes, which is why a damaged
// file leaves the skeleton as it was.
void Skeleton::loadSkeleton(const String& fileName) {
    OSFILE* file = OSBasics::open(fileName, "rb");
    if (!file) return;
    std::vector<BoneRecord> records;
    const char* why = nullptr;
    // Asked after the open, so a missing file stays silent even when a skeleton is loaded.
    if (container) {
        why = "the skeleton is loaded already";
    } else {
        BinaryReader in(file);
        why = readBoneRecords(in, records) ? parentLinkFault(records) : in.failure();
    }
    OSBasics::close(file);
    if (why) {
        Logger::log("Error reading skeleton file %s: %s\n", fileName.c_str(), why);
        return;
    }

    container = new SceneEntity();
    container->visible = false;
    addChild(container);

    // All bones are made before any is linked, since a parent may come later in the file than its
    // child: bone 0 may name bone 3.
    for (const BoneRecord& r : records) {
        Bone* bone = new Bone(r.name);
        bone->parentBoneId = r.hasParent ? static_cast<int>(r.parentIndex) : -1;
        bones.push_back(bone);
        bone->setPosition(r.position[0], r.position[1], r.position[2]);
        // Sets the quaternion alone; the pitch, yaw and roll fields keep their values, and a later
        // setPitch, setYaw or setRoll rebuilds the rotation from those.
        bone->setRotationQuat(r.rotation[0], r.rotation[1], r.rotation[2], r.rotation[3]);
        bone->setScale(r.scale[0], r.scale[1], r.scale[2]);
        // The setters above only mark the matrix as out of date, so it is rebuilt before the base
        // and bone matrices are copied from it.
        bone->rebuildTransformMatrix();
        bone->setBaseMatrix(bone->getTransformMatrix());
        bone->setBoneMatrix(bone->getTransformMatrix());
        Matrix4 rest =
            Quaternion(r.restRotation[0], r.restRotation[1], r.restRotation[2], r.restRotation[3])
                .createMatrix();
        rest.setPosition(r.restPosition[0], r.restPosition[1], r.restPosition[2]);
        bone->setRestMatrix(rest);
    }

    for (Bone* bone : bones) {
        if (bone->parentBoneId == -1) {
            container->addChild(bone);
            continue;
        }
        // In range, as parentLinkFault has checked each index against the record count.
        Bone* parent = bones[static_cast<size_t>(bone->parentBoneId)];
        parent->addChildBone(bone);
        bone->setParentBone(parent);
        // The two calls above link the bones as bones; this one makes the bone a child entity, so
        // it moves with its parent.
        parent->addEntity(bone);
        SceneLine* line = new SceneLine(bone, parent);
        line->depthTest = false;
        // Drawn in separate statements because C++ does not fix the order in which arguments are
        // evaluated; the same random sequence thus gives the same colours.
        const Number blue = colourChannel();
        const Number green = colourChannel();
        const Number red = colourChannel();
        line->setColor(red, green, blue, 1);
        lines.push_back(line);
        container->addChild(line);
    }
}

void Skeleton::addAnimation(const String& name, const String& fileName) {
    OSFILE* file = OSBasics::open(fileName, "rb");
    if (!file) return;
    BinaryReader in(file);
    Number duration = 0;
    std::unique_ptr<SkeletonAnimation> animation;
    if (!in.readF32(duration)) {
        in.fail("the file ends inside the duration");
    } else {
        animation.reset(new SkeletonAnimation(name, duration));
        // Bone indexes are resolved now, against the bones loaded so far: an animation added
        // before the skeleton gets tracks without bones. The result is not needed, as the reader's
        // failure is tested below.
        readTracks(in, bones, *animation, duration);
    }
    OSBasics::close(file);
    // On this path the unique_ptr deletes the partly read animation.
    if (in.failure()) {
        Logger::log("Error reading animation file %s: %s\n", fileName.c_str(), in.failure());
        return;
    }
    animations.push_back(animation.release());
}

// With repeated names the earliest added wins; a later one can be played only by its index.
SkeletonAnimation* Skeleton::getAnimation(const String& name) const {
    for (SkeletonAnimation* animation : animations)
        if (animation->getName() == name) return animation;
    return nullptr;
}

void Skeleton::switchTo(SkeletonAnimation* animation, bool once) {
    // Null covers unknown names. Asking for the current animation without `once` leaves it
    // untouched, so a caller may repeat the request every frame; with `once` it is stopped and
    // started again.
    if (!animation || (animation == currentAnimation && !once)) return;
    if (currentAnimation) currentAnimation->Stop();
    currentAnimation = animation;
    currentAnimation->Play(once);
}

void Skeleton::playAnimation(const String& name, bool once) { switchTo(getAnimation(name), once); }

void Skeleton::playAnimationByIndex(int index, bool once) {
    if (index < 0 || static_cast<size_t>(index) >= animations.size()) return;
    switchTo(animations[static_cast<size_t>(index)], once);
}

// Entity::doUpdates calls this before it visits the children, so the poses are written before the
// bones' own updates run.
void Skeleton::Update() {
    if (currentAnimation) currentAnimation->Update();
}

Bone* Skeleton::getBoneByName(const String& name) const {
    for (Bone* bone : bones)
        if (bone->getName() == name) return bone;
    return nullptr;
}

Bone* Skeleton::getBone(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= bones.size()) return nullptr;
    return bones[static_cast<size_t>(index)];
}

SceneLine* Skeleton::getDebugLine(unsigned int index) const {
    return index < lines.size() ? lines[index] : nullptr;
}

// The "Skeleton" label hangs from the skeleton itself, not the container, so it is not affected.
void Skeleton::bonesVisible(bool visible) {
    if (container) container->visible = visible;
}

void Skeleton::enableBoneLabels(const String& fontName, Number size, Number scale, Color colour) {
    for (Bone* bone : bones) bone->enableBoneLabel(fontName, size, scale, colour);
    // A size of 12.9 becomes 12 here.
    SceneLabel* label =
        new SceneLabel(fontName, "Skeleton", ScenePrimitive::countOf(size), scale, 0);
    label->setColor(colour);
    label->billboardMode = true;
    label->depthWrite = false;
    addChild(label);
    labels.push_back(label);
}

// Keeps each mesh listed once, so the destructor notifies it once.
void Skeleton::addBoundMesh(SceneMesh* mesh) {
    if (mesh && std::find(boundMeshes.begin(), boundMeshes.end(), mesh) == boundMeshes.end())
        boundMeshes.push_back(mesh);
}

// A mesh must leave before it is deleted, since the destructor calls every mesh still listed. One
// that is not listed changes nothing.
void Skeleton::removeBoundMesh(SceneMesh* mesh) {
    boundMeshes.erase(std::remove(boundMeshes.begin(), boundMeshes.end(), mesh), boundMeshes.end());
}

} // namespace Zivuvuri
