// The bone, skeleton, skeleton animation and bone track rows through the real interpreter
// (headless: recorded mesh draws, CPU-only textures, the DejaVu fonts, skeleton and animation
// files written at test time): the entity rows on bones and skeletons at the object's own
// address, the virtual rows running the object's override, matrices by copy and by address,
// value arguments copied, lookups past the lists, the optional once flags, and tracks and
// animations built by scripts. Checks of one object are Lua tables of cases, each reported by
// its label. The group runs under ASan and LeakSanitizer, so a row that leaks or frees twice
// is reported.
#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvTimerManager.h"
#include "foundation/ZvTween.h"
#include "foundation/ZvTweenManager.h"
#include "render/ZvCoreServices.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvBoneTrack.h"
#include "scenes/ZvSceneLabel.h"
#include "scenes/ZvSkeleton.h"
#include "screens/ZvFontManager.h"

#include "Bindings/HubRowFixture.h"
#include "Bindings/SceneRowSupport.h"
#include "Support/FontSupport.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/MeshRecordingRenderer.h"
#include "Support/SkeletonFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;

namespace {

// The hub's renderer records draws; "sans" is DejaVu Sans; `hub` is set in Lua, and failing(),
// at(), taken(), moveTo() and named() are defined. `skeletonFile` holds a root "hip" at
// (1, 2, 3) with a child "knee" 1.5 above it and a root "tip"; `riseFile` an animation whose
// one track lifts the knee from 0 to 2 over one second.
class AnimationRows : public zvtest::HubRowFixture<zvtest::MeshRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        CoreServices::getInstance()->getFontManager()->registerFont("sans", zvtest::SansPath);
        ASSERT_EQ(run(zvtest::caseChecker), "");
        ASSERT_EQ(run(zvtest::matrixHelpers), "");
        zvtest::BoneRecord hip, knee, tip;
        hip.name = "hip";
        hip.pos[0] = 1, hip.pos[1] = 2, hip.pos[2] = 3;
        knee.name = "knee";
        knee.hasParent = 1;
        knee.parent = 0;
        knee.pos[1] = 1.5f;
        tip.name = "tip";
        dir.write("body.skel", zvtest::skeletonBytes({hip, knee, tip}));
        dir.write("rise.anim", zvtest::animationBytes(1, {{1, {{8, {{0, 0}, {2, 1}}}}}}));
        ASSERT_EQ(run("skeletonFile = '" + dir.file("body.skel") + "'; riseFile = '" +
                      dir.file("rise.anim") + "'"),
                  "");
        renderer.log.clear();
    }

    std::string failures(const std::string& cases) { return zvtest::failingCases(lua, cases); }
    // A frame `ms` after the last: the hub's timers, then its tweens.
    void frameAfter(unsigned int ms) {
        core.advanceTicks(ms);
        CoreServices::getInstance()->getTimerManager()->Update();
        CoreServices::getInstance()->getTweenManager()->Update();
    }
    long count(const std::string& line) const {
        return std::count(renderer.log.begin(), renderer.log.end(), line);
    }

    zvtest::TempDir dir;
    zvtest::LogCapture logged; // the skeleton reader's and the bones' lines
};

// Subclasses whose virtual members note their calls, to tell the override from the base.
class NotedBone : public Bone {
public:
    explicit NotedBone(std::vector<std::string>* log) : Bone("noted"), log(log) {}
    void Render() override { log->push_back("noted bone"); }
    std::vector<std::string>* log;
};
class NotedSkeleton : public Skeleton {
public:
    explicit NotedSkeleton(std::vector<std::string>* log) : log(log) {}
    void Update() override { log->push_back("noted skeleton"); }
    std::vector<std::string>* log;
};

} // namespace

// A delete row of a base runs the bone's and the skeleton's own destructor, which takes the
// labels (and the skeleton's bones) they made along: LeakSanitizer would report them.
TEST_F(AnimationRows, DeleteRowsOfABaseTakeTheLabelsAndBonesAlong) {
    ASSERT_EQ(run("white = V.Color(); V.Color_setColor(white, 1, 1, 1, 1); b = V.Bone('b'); sk = "
                  "V.Skeleton(skeletonFile)"),
              "");
    const unsigned int bare = held<Bone>("b")->getNumChildren();
    ASSERT_EQ(run("V.Bone_enableBoneLabel(b, 'sans', 12, 0.1, white); "
                  "V.Skeleton_enableBoneLabels(sk, 'sans', 12, 0.1, white)"),
              "");
    EXPECT_EQ(held<Bone>("b")->getNumChildren(), bare + 1);
    EXPECT_EQ(held<Skeleton>("sk")->getBone(2)->getNumChildren(), bare + 1);
    EXPECT_EQ(run("V.delete_Entity(b); V.delete_SceneEntity(sk); V.delete_Color(white)"), "");
    EXPECT_EQ(logged.take().find("ERROR"), std::string::npos);
}

TEST_F(AnimationRows, BoneRowsCombineMatricesUpTheParentsAndCopyEveryMatrixTheyTakeOrGive) {
    ASSERT_EQ(run(R"(
        hip = V.Bone('hip'); knee = V.Bone('knee'); lone = V.Bone('lone')
        V.Bone_setParentBone(knee, hip)
        m = moveTo(1, 2, 3)
        V.Bone_setBoneMatrix(hip, m); V.Bone_setRestMatrix(hip, m); V.Bone_setBaseMatrix(hip, m)
        V.Matrix4_setPosition(m, 0, 1.5, 0)
        V.Bone_setBoneMatrix(knee, m); V.Bone_setRestMatrix(knee, m); V.Bone_setBaseMatrix(knee, m)
        -- The rows copied m: changing it now changes no bone.
        V.Matrix4_setPosition(m, 9, 9, 9)
    )"),
              "");
    EXPECT_EQ(failures(R"({
        {'parent', function() return V.Bone_getParentBone(knee) == hip end, true},
        {'root has no parent', function() return V.Bone_getParentBone(hip) end, nil},
        {'final', function() return taken(V.Bone_getFinalMatrix(knee)) end, '1,3.5,3'},
        {'bone matrix combined', function() return taken(V.Bone_getBoneMatrix(knee)) end, '1,3.5,3'},
        {'own base', function() return taken(V.Bone_getBaseMatrix(knee)) end, '0,1.5,0'},
        {'full base', function() return taken(V.Bone_getFullBaseMatrix(knee)) end, '1,3.5,3'},
        {'own rest', function() return taken(V.Bone_getRestMatrix(knee)) end, '0,1.5,0'},
        {'full rest', function() return taken(V.Bone_getFullRestMatrix(knee)) end, '1,3.5,3'},
        {'parent rest', function() return taken(V.Bone_getParentRestMatrix(knee)) end, '1,2,3'},
        {'parent rest of a root', function() return taken(V.Bone_getParentRestMatrix(hip)) end, '0,0,0'},
        {'field by address', function() return at(V.Bone_get_boneMatrix(knee)) end, '0,1.5,0'},
        {'same address', function() return rawequal(V.Bone_get_restMatrix(hip), V.Bone_get_restMatrix(hip)) end, true},
        {'copies differ', function()
            local a, b = V.Bone_getFinalMatrix(hip), V.Bone_getFinalMatrix(hip)
            local differ = not rawequal(a, b); V.delete_Matrix4(a); V.delete_Matrix4(b); return differ end, true},
        {'parent id of a made bone', function() return V.Bone_get_parentBoneId(hip) end, -1},
        {'parent id rounds', function() V.Bone_set_parentBoneId(lone, 2.5); return V.Bone_get_parentBoneId(lone) end, 2},
        {'name copy', function() return named(V.Bone_getName(knee)) end, 'knee'},
    })"),
              "");
    auto* knee = held<Bone>("knee");
    // A write through the address changes the bone itself; a copy does not.
    ASSERT_EQ(run("V.Matrix4_setPosition(V.Bone_get_baseMatrix(knee), 0, 4, 0)"), "");
    EXPECT_EQ(knee->baseMatrix.m[13], 4);
    ASSERT_EQ(run("c = V.Bone_getBaseMatrix(knee); V.Matrix4_setPosition(c, 0, 7, 0); "
                  "V.delete_Matrix4(c)"),
              "");
    EXPECT_EQ(knee->getBaseMatrix().m[13], 4);

    // A parent whose parents lead back to the bone is refused with a line; the links stay.
    logged.take();
    ASSERT_EQ(run("V.Bone_setParentBone(hip, knee)"), "");
    EXPECT_NE(logged.take().find("Bone hip cannot take knee as its parent"), std::string::npos);
    EXPECT_EQ(eval("V.Bone_getParentBone(hip)"), "nil");
    ASSERT_EQ(run("V.Bone_setParentBone(knee, null)"), "");
    EXPECT_EQ(eval("V.Bone_getParentBone(knee)"), "nil");
    EXPECT_EQ(
        run("V.delete_Matrix4(m); V.delete_Bone(hip); V.delete_Bone(knee); V.delete_Bone(lone)"),
        "");
}

// A chain of 100,000 bones, each 1 along x from its parent, linked one bone at a time top
// down or bottom up, then each bone linked again to the parent it has, in both orders: every
// link costs the same however long the chain has grown, so this takes a moment. The links
// that would close a loop anywhere on it are refused with their line and change nothing, the
// matrices fold up the whole chain, and bones deleted from its middle, then every other one,
// leave chains whose loops are still refused.
TEST_F(AnimationRows, LongBoneChainsLinkInTimeInLineWithTheirLength) {
    const int n = 100000;
    ASSERT_EQ(run("n = " + std::to_string(n) + R"(
        function link(from, to, step)
            for i = from, to, step do V.Bone_setParentBone(bones[i], bones[i - 1]) end
        end
        function final(i) return taken(V.Bone_getFinalMatrix(bones[i])) end
        function parentOf(i) return V.Bone_getParentBone(bones[i]) end
    )"),
              "");
    const auto refused = [&](int bone, int parent) {
        const std::string line = "Bone b" + std::to_string(bone) + " cannot take b" +
                                 std::to_string(parent) +
                                 " as its parent: its parents would lead back to it\n";
        const std::string was = eval("tostring(parentOf(" + std::to_string(bone) + "))");
        EXPECT_EQ(run("V.Bone_setParentBone(bones[" + std::to_string(bone) + "], bones[" +
                      std::to_string(parent) + "])"),
                  "");
        EXPECT_EQ(logged.take(), line);
        EXPECT_EQ(eval("tostring(parentOf(" + std::to_string(bone) + "))"), was);
    };
    const std::string whole = std::to_string(n);
    for (const char* order : {"link(2, n, 1)", "link(n, 2, -1)"}) {
        SCOPED_TRACE(order);
        ASSERT_EQ(run(std::string(R"(
            bones = {}
            local m = moveTo(1, 0, 0)
            for i = 1, n do bones[i] = V.Bone('b' .. i); V.Bone_setBoneMatrix(bones[i], m) end
            V.delete_Matrix4(m)
        )") + order + "; link(2, n, 1); link(n, 2, -1)"),
                  "");
        EXPECT_EQ(logged.take(), "");
        EXPECT_EQ(eval("final(n)"), whole + ",0,0");
        refused(1, n);
        refused(n / 2, n);
        refused(n, n);
        // Its middle bone gone, the chain is two: the top half may go under the bottom one,
        // and then the bottom half's top may not go under what was the top.
        ASSERT_EQ(run("V.delete_Bone(bones[n / 2]); bones[n / 2] = null"), "");
        EXPECT_EQ(eval("parentOf(n / 2 + 1) == nil"), "true");
        EXPECT_EQ(eval("final(n)"), std::to_string(n - n / 2) + ",0,0");
        ASSERT_EQ(run("V.Bone_setParentBone(bones[1], bones[n])"), "");
        EXPECT_EQ(logged.take(), "");
        EXPECT_EQ(eval("final(n / 2 - 1)"), std::to_string(n - 1) + ",0,0");
        refused(n / 2 + 1, n / 2 - 1);
        // Every other bone gone, first made first: each left is a root, or the parent of the
        // one it was linked under now.
        ASSERT_EQ(run("for i = 1, n, 2 do if bones[i] ~= null then V.delete_Bone(bones[i]) end "
                      "bones[i] = null end"),
                  "");
        EXPECT_EQ(eval("parentOf(n) == nil"), "true");
        EXPECT_EQ(eval("final(n)"), "1,0,0");
        ASSERT_EQ(run("V.Bone_setParentBone(bones[2], bones[4])"), "");
        EXPECT_EQ(logged.take(), "");
        refused(4, 2);
        ASSERT_EQ(
            run("for i = n, 1, -1 do if bones[i] ~= null then V.delete_Bone(bones[i]) end end"),
            "");
    }
}

// The child list: an index past the end gives the last child, a bone without children nil.
TEST_F(AnimationRows, ChildBoneLookupsPastTheListFollowTheMember) {
    ASSERT_EQ(run("p = V.Bone('p'); a = V.Bone('a'); b = V.Bone('b')"), "");
    EXPECT_EQ(failures(R"({
        {'none yet', function() return V.Bone_getNumChildBones(p) end, 0},
        {'nil without children', function() return V.Bone_getChildBone(p, 0) end, nil},
        {'two', function() V.Bone_addChildBone(p, a); V.Bone_addChildBone(p, b); return V.Bone_getNumChildBones(p) end, 2},
        {'first', function() return V.Bone_getChildBone(p, 0) == a end, true},
        {'second', function() return V.Bone_getChildBone(p, 1) == b end, true},
        {'past the end', function() return V.Bone_getChildBone(p, 5) == b end, true},
        {'negative is past the end', function() return V.Bone_getChildBone(p, -1) == b end, true},
        {'the child list sets no parent', function() return V.Bone_getParentBone(a) end, nil},
    })"),
              "");
    EXPECT_TRUE(argumentError(run("V.Bone_getChildBone(p, '1')"), 2));
    EXPECT_EQ(run("V.delete_Bone(p); V.delete_Bone(a); V.delete_Bone(b)"), "");
}

// Bone_Render and Skeleton_Update run the object's own override; the base Render draws the box.
TEST_F(AnimationRows, VirtualRowsRunTheObjectsOverride) {
    std::vector<std::string> log;
    NotedBone bone(&log);
    NotedSkeleton skeleton(&log);
    lua.setPointer("noted", static_cast<Bone*>(&bone));
    lua.setPointer("sk", static_cast<Skeleton*>(&skeleton));
    ASSERT_EQ(run("V.Bone_Render(noted); V.Skeleton_Update(sk)"), "");
    EXPECT_EQ(log, (std::vector<std::string>{"noted bone", "noted skeleton"}));

    ASSERT_EQ(run("s = V.Scene(); plain = V.Bone('plain'); V.Scene_addEntity(s, plain)"), "");
    renderer.draws.clear();
    ASSERT_EQ(run("V.Bone_Render(plain)"), "");
    EXPECT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(run("V.Scene_removeEntity(s, plain); V.delete_Bone(plain); V.delete_Scene(s)"), "");
}

TEST_F(AnimationRows, SkeletonRowsFindBonesByIndexAndNameAndNilPastThem) {
    ASSERT_EQ(run("sk = V.Skeleton(skeletonFile)"), "");
    auto* skeleton = held<Skeleton>("sk");
    lua.setPointer("container", skeleton->getBoneContainer());
    EXPECT_EQ(failures(R"({
        {'count', function() return V.Skeleton_getNumBones(sk) end, 3},
        {'file order', function() return named(V.Bone_getName(V.Skeleton_getBone(sk, 2))) end, 'tip'},
        {'by name', function() return V.Skeleton_getBoneByName(sk, 'knee') == V.Skeleton_getBone(sk, 1) end, true},
        {'parent from the file', function() return V.Bone_getParentBone(V.Skeleton_getBone(sk, 1)) == V.Skeleton_getBone(sk, 0) end, true},
        {'parent id from the file', function() return V.Bone_get_parentBoneId(V.Skeleton_getBone(sk, 1)) end, 0},
        {'base pose', function() return taken(V.Bone_getFullBaseMatrix(V.Skeleton_getBone(sk, 1))) end, '1,3.5,3'},
        {'past the count', function() return V.Skeleton_getBone(sk, 3) end, nil},
        {'negative', function() return V.Skeleton_getBone(sk, -1) end, nil},
        {'unknown name', function() return V.Skeleton_getBoneByName(sk, 'elbow') end, nil},
        {'no animation played', function() return V.Skeleton_getCurrentAnimation(sk) end, nil},
        {'unknown animation', function() return V.Skeleton_getAnimation(sk, 'walk') end, nil},
        {'bones hidden', function() V.Skeleton_bonesVisible(sk, false); return V.Entity_get_visible(container) end, false},
        {'bones shown', function() V.Skeleton_bonesVisible(sk, true); return V.Entity_get_visible(container) end, true},
    })"),
              "");
    EXPECT_EQ(logged.take().find("Error"), std::string::npos);

    // A second load is refused with a line; a skeleton whose file is missing loads one later.
    ASSERT_EQ(run("V.Skeleton_loadSkeleton(sk, skeletonFile)"), "");
    EXPECT_NE(logged.take().find("Error reading skeleton file"), std::string::npos);
    EXPECT_EQ(eval("V.Skeleton_getNumBones(sk)"), "3");
    ASSERT_EQ(run("late = V.Skeleton('missing.skel')"), "");
    EXPECT_EQ(eval("V.Skeleton_getNumBones(late)"), "0");
    EXPECT_EQ(eval("V.Skeleton_getBone(late, 0)"), "nil");
    ASSERT_EQ(run("V.Skeleton_loadSkeleton(late, skeletonFile)"), "");
    EXPECT_EQ(eval("V.Skeleton_getNumBones(late)"), "3");
    EXPECT_TRUE(argumentError(run("V.Skeleton(7)"), 1));
    EXPECT_EQ(run("V.delete_Skeleton(sk); V.delete_Skeleton(late); V.delete_Skeleton(null)"), "");
}

// Playing by name and by index, the once flag's default (false: the track repeats, so the
// knee falls back after the first second), the current animation, and a name or an index
// past the list changing nothing.
TEST_F(AnimationRows, PlayRowsRepeatUnlessAskedForOnceAndIgnoreUnknownAnimations) {
    const struct {
        const char* play;
        bool repeats;
    } plays[] = {
        {"V.Skeleton_playAnimation(sk, 'rise')", true},
        {"V.Skeleton_playAnimation(sk, 'rise', 1)", true}, // not a boolean: the default
        {"V.Skeleton_playAnimation(sk, 'rise', true)", false},
        {"V.Skeleton_playAnimationByIndex(sk, 0)", true},
        {"V.Skeleton_playAnimationByIndex(sk, 0.4, true)", false},
    };
    for (const auto& p : plays) {
        SCOPED_TRACE(p.play);
        ASSERT_EQ(
            run("sk = V.Skeleton(skeletonFile); V.Skeleton_addAnimation(sk, 'rise', riseFile)"),
            "");
        ASSERT_EQ(
            run("V.Skeleton_playAnimation(sk, 'none'); V.Skeleton_playAnimationByIndex(sk, 1)"),
            "");
        EXPECT_EQ(eval("V.Skeleton_getCurrentAnimation(sk)"), "nil");
        ASSERT_EQ(run(p.play), "");
        EXPECT_EQ(eval("V.Skeleton_getCurrentAnimation(sk) == V.Skeleton_getAnimation(sk, 'rise')"),
                  "true");
        const Bone* knee = held<Skeleton>("sk")->getBone(1);
        Number highest = 0;
        bool fellBack = false;
        for (int frame = 1; frame <= 25; frame++) {
            frameAfter(100);
            ASSERT_EQ(run("V.Skeleton_Update(sk)"), "");
            const Number lift = knee->boneMatrix.m[13];
            highest = std::max(highest, lift);
            fellBack = fellBack || (frame > 12 && lift < 0.5);
        }
        EXPECT_GT(highest, 1.5);
        EXPECT_EQ(fellBack, p.repeats);
        ASSERT_EQ(run("V.delete_Skeleton(sk)"), "");
    }
    EXPECT_EQ(logged.take().find("Error"), std::string::npos);
}

// A track played from a file's animation: its tween targets are read by address while they
// run, following a reference tween on the same curve made in the same frame (one that
// repeats, as BoneTrack_Play without an argument does); Stop holds them, Play resumes them.
TEST_F(AnimationRows, TrackRowsExposeTheirTweenTargetsInPlace) {
    ASSERT_EQ(run("sk = V.Skeleton(skeletonFile); V.Skeleton_addAnimation(sk, 'rise', riseFile)"),
              "");
    BoneTrack* track = held<Skeleton>("sk")->getAnimation("rise")->getBoneTrack(0);
    lua.setPointer("track", track);
    lua.setPointer("locY", &track->LocYVec);
    lua.setPointer("quat", &track->boneQuat);
    EXPECT_EQ(failures(R"({
        {'LocY in place', function() return rawequal(V.BoneTrack_get_LocYVec(track), locY) end, true},
        {'quaternion in place', function() return rawequal(V.BoneTrack_get_boneQuat(track), quat) end, true},
        {'addresses differ', function()
            local seen, names = {}, {'LocXVec', 'LocYVec', 'LocZVec', 'ScaleXVec', 'ScaleYVec', 'ScaleZVec',
                                     'boneQuat', 'QuatWVec', 'QuatXVec', 'QuatYVec', 'QuatZVec'}
            for _, n in ipairs(names) do seen[tostring(V['BoneTrack_get_' .. n](track))] = true end
            local k = 0; for _ in pairs(seen) do k = k + 1 end; return k end, 11},
    })"),
              "");
    BezierCurve reference;
    reference.addControlPoint2d(0, 0);
    reference.addControlPoint2d(1, 2);
    Vector3 expected;
    ASSERT_EQ(run("V.BoneTrack_Play(track)"), "");
    BezierPathTween follower(&expected, &reference, Tween::EASE_NONE, 1, true);
    const Bone* knee = held<Skeleton>("sk")->getBone(1);
    bool fellBack = false;
    for (int frame = 1; frame <= 25; frame++) {
        frameAfter(100);
        ASSERT_EQ(track->LocYVec.y, expected.y) << frame;
        EXPECT_NEAR(std::stod(eval("V.Vector3_get_y(V.BoneTrack_get_LocYVec(track))")), expected.y,
                    1e-12)
            << frame;
        ASSERT_EQ(run("V.BoneTrack_Update(track)"), "");
        EXPECT_EQ(knee->boneMatrix.m[13], expected.y) << frame;
        fellBack = fellBack || (frame > 12 && expected.y < 0.5);
    }
    EXPECT_TRUE(fellBack);
    ASSERT_EQ(run("V.BoneTrack_Stop(track)"), "");
    frameAfter(100);
    const Number stopped = track->LocYVec.y;
    for (int frame = 0; frame < 3; frame++) frameAfter(100);
    EXPECT_EQ(track->LocYVec.y, stopped);
    ASSERT_EQ(run("V.BoneTrack_setSpeed(track, 2); V.BoneTrack_Play(track)"), "");
    for (int frame = 0; frame < 3; frame++) frameAfter(100);
    EXPECT_NE(track->LocYVec.y, stopped);
    EXPECT_EQ(run("V.delete_Skeleton(sk)"), "");
}

// An animation and a track built by scripts: the animation owns the tracks added to it; a track
// without curves poses its bone at the base matrix's translation.
TEST_F(AnimationRows, ScriptBuiltAnimationsOwnTheirTracksAndPoseTheirBones) {
    ASSERT_EQ(run(R"(
        bone = V.Bone('arm')
        m = moveTo(4, 5, 6); V.Bone_setBaseMatrix(bone, m); V.Matrix4_setPosition(m, 7, 7, 7); V.Bone_setBoneMatrix(bone, m)
        V.delete_Matrix4(m)
        walk = V.SkeletonAnimation('walk', 1.5)
        track = V.BoneTrack(bone, 1.5); bare = V.BoneTrack(null, 1.5)
        V.SkeletonAnimation_addBoneTrack(walk, track); V.SkeletonAnimation_addBoneTrack(walk, bare)
        V.SkeletonAnimation_Play(walk, false); V.SkeletonAnimation_setSpeed(walk, 2)
    )"),
              "");
    auto* walk = held<SkeletonAnimation>("walk");
    EXPECT_EQ(walk->getNumBoneTracks(), 2u);
    EXPECT_EQ(walk->getDuration(), 1.5);
    EXPECT_TRUE(walk->getBoneTrack(0)->isPlayed());
    EXPECT_EQ(eval("at(V.Bone_get_boneMatrix(bone))"), "7,7,7");
    ASSERT_EQ(run("V.SkeletonAnimation_Update(walk)"), "");
    EXPECT_EQ(eval("at(V.Bone_get_boneMatrix(bone))"), "4,5,6");
    EXPECT_EQ(eval("named(V.SkeletonAnimation_getName(walk))"), "walk");
    ASSERT_EQ(run("V.SkeletonAnimation_Stop(walk); V.BoneTrack_Update(bare)"), "");
    EXPECT_TRUE(argumentError(run("V.SkeletonAnimation_Play(walk)"), 2)); // no default here
    // Deleting the animation deletes both tracks (LeakSanitizer would report them), not the bone.
    EXPECT_EQ(
        run("V.delete_SkeletonAnimation(walk); V.delete_BoneTrack(null); V.delete_Bone(bone)"), "");
}
