// BoneTrack and SkeletonAnimation: the tweens a track makes on its first play, the bone matrix
// it writes, and the animation's walks over its tracks.
#include "scenes/ZvBoneTrack.h"

#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvTween.h"
#include "scenes/ZvBone.h"

namespace Zivuvuri {

BoneTrack::BoneTrack(Bone* bone, Number duration) : targetBone(bone), duration(duration) {}

BoneTrack::~BoneTrack() {
    // The tweens write into this track's vectors: they go before anything else.
    for (BezierPathTween* tween : pathTweens) delete tween;
    delete quatTween;
    for (BezierCurve* curve : curves) delete curve;
}

// Takes ownership in every case, also when the curve is refused, so the caller must not use a
// refused pointer afterwards. A null curve empties a slot that is still open to change.
void BoneTrack::setCurve(int type, BezierCurve* curve) {
    // A curve that a path tween already follows stays until the track goes.
    if (type < 0 || type >= CurveSlots || (played && curves[type])) {
        delete curve;
        return;
    }
    delete curves[type];
    curves[type] = curve;
}

BezierCurve* BoneTrack::getCurve(int type) const {
    return type >= 0 && type < CurveSlots ? curves[type] : nullptr;
}

// The first call makes the tweens from the curves present at that moment; later calls only rewind
// and resume those, so `once` has no effect on them.
void BoneTrack::Play(bool once) {
    if (played) {
        for (BezierPathTween* tween : pathTweens) {
            tween->Reset();
            tween->Pause(false);
        }
        if (quatTween) {
            quatTween->Reset();
            quatTween->Pause(false);
        }
        return;
    }
    const bool repeat = !once;
    const struct {
        int curve;
        Vector3* target;
    } paths[] = {{LocX, &LocXVec},     {LocY, &LocYVec},     {LocZ, &LocZVec},
                 {ScaleX, &ScaleXVec}, {ScaleY, &ScaleYVec}, {ScaleZ, &ScaleZVec}};
    for (const auto& path : paths) {
        if (curves[path.curve])
            pathTweens.push_back(new BezierPathTween(path.target, curves[path.curve],
                                                     Tween::EASE_NONE, duration, repeat));
    }
    // A rotation needs all four components. With one curve missing no tween is made and boneQuat
    // keeps its value.
    if (curves[QuatW] && curves[QuatX] && curves[QuatY] && curves[QuatZ])
        quatTween = new QuaternionTween(&boneQuat, curves[QuatW], curves[QuatX], curves[QuatY],
                                        curves[QuatZ], Tween::EASE_NONE, duration, repeat);
    played = true;
}

void BoneTrack::Stop() {
    // Before the first Play there are no tweens to pause.
    if (!played) return;
    for (BezierPathTween* tween : pathTweens) tween->Pause(true);
    if (quatTween) quatTween->Pause(true);
}

// The speed is handed to the existing tweens and not stored, so a value set before the first Play
// is lost.
void BoneTrack::setSpeed(Number speed) {
    for (BezierPathTween* tween : pathTweens) tween->setSpeed(speed);
    if (quatTween) quatTween->setSpeed(speed);
}

// Reads what the tweens have last written into the vectors and boneQuat; it does not advance them
// itself.
void BoneTrack::Update() {
    Bone* bone = targetBone.get();
    if (!bone) return;
    const Matrix4 rotation = boneQuat.createMatrix();
    const Matrix4& base = bone->baseMatrix;
    Matrix4 translation;
    // The choice is made for each axis. With only a LocY curve, now at 2, and a base translation
    // of (1, 5, 3), the result is (1, 2, 3).
    translation.m[12] = curves[LocX] ? LocXVec.y : base.m[12];
    translation.m[13] = curves[LocY] ? LocYVec.y : base.m[13];
    translation.m[14] = curves[LocZ] ? LocZVec.y : base.m[14];
    // Rotation first, then translation; the scale curves do not enter the pose.
    const Matrix4 pose = rotation * translation;
    // The pose goes to two places: the bone matrix, which is combined along the parent bones for
    // skinning, and the entity's own transform in the scene.
    bone->setBoneMatrix(pose);
    bone->setTransformByMatrixPure(pose);
}

SkeletonAnimation::SkeletonAnimation(const String& name, Number duration)
    : name(name), duration(duration) {}

SkeletonAnimation::~SkeletonAnimation() {
    for (BoneTrack* track : tracks) delete track;
}

void SkeletonAnimation::addBoneTrack(BoneTrack* track) {
    // Null is kept out here, so the walks below call each track without a test.
    if (track) tracks.push_back(track);
}

BoneTrack* SkeletonAnimation::getBoneTrack(unsigned int index) const {
    return index < tracks.size() ? tracks[index] : nullptr;
}

void SkeletonAnimation::Play(bool once) {
    for (BoneTrack* track : tracks) track->Play(once);
}

void SkeletonAnimation::Stop() {
    for (BoneTrack* track : tracks) track->Stop();
}

// Tracks run in list order, so if two drive the same bone, the later one's pose stays.
void SkeletonAnimation::Update() {
    for (BoneTrack* track : tracks) track->Update();
}

void SkeletonAnimation::setSpeed(Number speed) {
    for (BoneTrack* track : tracks) track->setSpeed(speed);
}

} // namespace Zivuvuri
