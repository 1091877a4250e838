// BoneTrack and SkeletonAnimation: a track drives one bone of a skeleton from up to ten
// Bezier curves (location, scale and rotation keys of an animation file) through tweens and
// writes the bone's matrix from the tweened values every frame; an animation is a named list
// of tracks played, stopped and updated together. A track owns its curves and the tweens it
// makes and borrows its bone, watching it (a bone deleted first, with its skeleton or on its
// own, leaves the track writing nothing); an animation owns its tracks.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvQuaternion.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <vector>

namespace Zivuvuri {

class BezierCurve;
class BezierPathTween;
class Bone;
class QuaternionTween;

class BoneTrack {
public:
    // The curve types of an animation file, also the track's curve slots.
    enum TrackCurve {
        ScaleX = 0,
        ScaleY = 1,
        ScaleZ = 2,
        QuatW = 3,
        QuatX = 4,
        QuatY = 5,
        QuatZ = 6,
        LocX = 7,
        LocY = 8,
        LocZ = 9,
        CurveSlots = 10
    };

    // No curves, not played, no tweens. The bone may be null, and may be deleted before the
    // track: the track then writes nothing.
    BoneTrack(Bone* bone, Number duration);
    // Deletes its tweens first (they leave the tween manager and stop writing into the
    // track), then its curves.
    virtual ~BoneTrack();
    // Whoever borrows bytes of a deleted track (a tween its vectors) lets go of them
    // first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    BoneTrack(const BoneTrack&) = delete;
    BoneTrack& operator=(const BoneTrack&) = delete;

    // Puts the curve (now owned) into the slot of its type, deleting a curve the slot held.
    // Types outside the slots, and a slot whose curve a tween already follows, do not take
    // it: the curve is deleted.
    void setCurve(int type, BezierCurve* curve);
    // The curve of a slot, null when absent or outside the slots.
    BezierCurve* getCurve(int type) const;

    // The first call makes the tweens, linear over the track's duration and repeating unless
    // `once`: a path tween for each location curve present (x, y, z), then for each scale
    // curve, then a rotation tween on boneQuat when all four rotation curves are present.
    // Later calls restart and resume them (the repeat setting stays as made).
    void Play(bool once = false);
    // Pauses the tweens of a played track.
    void Stop();
    // The tweens' speed (their time is the track's duration divided by it); nothing before
    // the first Play.
    void setSpeed(Number speed);
    // With a bone still alive: its matrix becomes the rotation of boneQuat, then a translation
    // by the location curves' values (the base matrix's translation on axes without a curve);
    // the scale values are not used. The matrix is the bone's matrix and its entity transform.
    void Update();

    bool isPlayed() const { return played; }
    // Null without a bone and once it is deleted.
    Bone* getBone() const { return targetBone.get(); }

    // Tween targets: each path tween writes its curve's point, whose y is the value.
    Vector3 LocXVec, LocYVec, LocZVec;
    Vector3 ScaleXVec, ScaleYVec, ScaleZVec;
    Quaternion boneQuat; // the rotation tween's target; the identity until it runs
    // Kept for scripts that read them; nothing writes them.
    Vector3 QuatWVec, QuatXVec, QuatYVec, QuatZVec;

protected:
    Watched<Bone> targetBone;             // borrowed; may be null
    Number duration;                      // s
    BezierCurve* curves[CurveSlots] = {}; // owned; null when absent
    bool played = false;
    std::vector<BezierPathTween*> pathTweens; // owned, made by the first Play
    QuaternionTween* quatTween = nullptr;     // owned, made by the first Play
};

class SkeletonAnimation {
public:
    // No tracks.
    SkeletonAnimation(const String& name, Number duration);
    // Deletes its tracks.
    virtual ~SkeletonAnimation();

    SkeletonAnimation(const SkeletonAnimation&) = delete;
    SkeletonAnimation& operator=(const SkeletonAnimation&) = delete;

    const String& getName() const { return name; }
    Number getDuration() const { return duration; }
    // Appends the track, which belongs to the animation from now on.
    void addBoneTrack(BoneTrack* track);
    unsigned int getNumBoneTracks() const { return static_cast<unsigned int>(tracks.size()); }
    // Null outside the list.
    BoneTrack* getBoneTrack(unsigned int index) const;

    // The same operation of every track, in list order.
    void Play(bool once);
    void Stop();
    void Update();
    void setSpeed(Number speed);

protected:
    String name;
    Number duration;                // s
    std::vector<BoneTrack*> tracks; // owned
};

} // namespace Zivuvuri
