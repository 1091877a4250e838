// Bones, skeletons and their animations, headless: the combined bone matrices and refused
// parent cycles, skeleton and animation files written byte by byte and read from the disk
// and a mounted zip, damaged files, tracks stepped through the tween clock, switching
// animations, and what a skeleton and a track delete.
#include "scenes/ZvSkeleton.h"

#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvRandom.h"
#include "foundation/ZvTween.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvBoneTrack.h"
#include "scenes/ZvSceneLine.h"
#include "scenes/ZvSceneMesh.h"
#include "screens/ZvFontManager.h"

#include "Support/ArchiveSupport.h"
#include "Support/ByteWriter.h"
#include "Support/FontSupport.h"
#include "Support/FrameDriver.h"
#include "Support/LogCapture.h"
#include "Support/MathSupport.h"
#include "Support/SkeletonFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::animationBytes;
using zvtest::BoneRecord;
using zvtest::CurveRecord;
using zvtest::skeletonBytes;
using zvtest::TrackRecord;

namespace {

using zvtest::translation;
using zvtest::turnZ;

::testing::AssertionResult sameMatrix(const Matrix4& a, const Matrix4& b, double tolerance = 0) {
    for (int i = 0; i < 16; i++) {
        if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a.m[i] << " against " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

// The fixture skeleton: a root "hip", "knee" a child of it, and "extra", whose has-parent
// field 2 makes it a root with no parent index in the file.
std::vector<BoneRecord> threeBones() {
    BoneRecord hip;
    hip.name = "hip";
    hip.pos[0] = 1, hip.pos[1] = 2, hip.pos[2] = 3;
    hip.scale[0] = 2;
    hip.rot[0] = 0.70710678f, hip.rot[3] = 0.70710678f; // a quarter turn about z
    hip.restPos[0] = 0.5f, hip.restPos[1] = -1, hip.restPos[2] = 4;
    hip.restRot[0] = 0.70710678f, hip.restRot[1] = 0.70710678f; // a quarter turn about x
    BoneRecord knee;
    knee.name = "knee";
    knee.hasParent = 1;
    knee.parent = 0;
    knee.pos[1] = 1.5f;
    BoneRecord extra;
    extra.name = "extra";
    extra.hasParent = 2;
    extra.pos[2] = -2;
    return {hip, knee, extra};
}

class SkeletonTest : public ::testing::Test {
protected:
    SkeletonTest() { logged.take(); } // the hub's start-up lines

    zvtest::LogCapture logged;
    zvtest::FrameDriver clock;
    zvtest::TempDir dir;

    std::string put(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return dir.file(name);
    }
};

// ---- Bones ---------------------------------------------------------------------------------

TEST_F(SkeletonTest, CombinedMatricesRunTheBonesOwnTransformFirstThenItsParents) {
    Bone root("root"), child("child");
    EXPECT_EQ(root.parentBoneId, -1);
    EXPECT_EQ(root.getParentBone(), nullptr);
    EXPECT_EQ(root.getNumChildBones(), 0u);
    EXPECT_EQ(root.getChildBone(0), nullptr);
    EXPECT_FALSE(root.depthTest);
    for (const Matrix4& m : {root.getBoneMatrix(), root.getRestMatrix(), root.getBaseMatrix(),
                             root.getParentRestMatrix()})
        EXPECT_TRUE(sameMatrix(m, Matrix4()));

    root.setBoneMatrix(turnZ(90));
    root.setRestMatrix(translation(0, 0, 5));
    root.setBaseMatrix(translation(1, 0, 0));
    child.setBoneMatrix(translation(0, 1, 0));
    child.setRestMatrix(translation(2, 0, 0));
    child.setBaseMatrix(translation(0, 0, 7));
    child.setParentBone(&root);

    // A root's combined matrices are its own.
    EXPECT_TRUE(sameMatrix(root.getFinalMatrix(), turnZ(90)));
    EXPECT_TRUE(sameMatrix(root.getFullRestMatrix(), translation(0, 0, 5)));
    // The child's origin goes up by 1, then turns with the root to (-1, 0, 0).
    Vector3 origin = child.getFinalMatrix() * Vector3(0, 0, 0);
    EXPECT_NEAR(origin.x, -1, 1e-12);
    EXPECT_NEAR(origin.y, 0, 1e-12);
    EXPECT_TRUE(sameMatrix(child.getBoneMatrix(), child.getFinalMatrix()));
    EXPECT_TRUE(sameMatrix(child.getFullRestMatrix(), translation(2, 0, 5)));
    EXPECT_TRUE(sameMatrix(child.getFullBaseMatrix(), translation(1, 0, 7)));
    EXPECT_TRUE(sameMatrix(child.getParentRestMatrix(), translation(0, 0, 5)));
    EXPECT_TRUE(sameMatrix(child.getRestMatrix(), translation(2, 0, 0)));

    // Ten deep: every link enters the product.
    std::vector<std::unique_ptr<Bone>> chain;
    Matrix4 want;
    for (int i = 0; i < 10; i++) {
        chain.push_back(std::make_unique<Bone>("link"));
        chain.back()->setBoneMatrix(turnZ(9) * translation(i, 0, 0));
        if (i > 0) chain[i]->setParentBone(chain[i - 1].get());
    }
    for (int i = 9; i >= 0; i--) want = want * (turnZ(9) * translation(i, 0, 0));
    EXPECT_TRUE(sameMatrix(chain.back()->getFinalMatrix(), want, 1e-9));
}

TEST_F(SkeletonTest, ChildBonesAndParentsThatWouldCloseACycle) {
    Bone a("a"), b("b"), c("c");
    a.addChildBone(&b);
    a.addChildBone(&c);
    EXPECT_EQ(a.getNumChildBones(), 2u);
    EXPECT_EQ(a.getChildBone(0), &b);
    EXPECT_EQ(a.getChildBone(5), &c);  // past the end: the last
    EXPECT_EQ(b.getNumChildren(), 0u); // the entity tree is not touched

    b.setParentBone(&a);
    c.setParentBone(&b);
    logged.take();
    a.setParentBone(&c); // c's chain is b, a: refused
    a.setParentBone(&a);
    EXPECT_EQ(a.getParentBone(), nullptr);
    EXPECT_EQ(logged.take(),
              "Bone a cannot take c as its parent: its parents would lead back to it\n"
              "Bone a cannot take a as its parent: its parents would lead back to it\n");
    c.setParentBone(&a); // a shorter chain is fine
    EXPECT_EQ(c.getParentBone(), &a);
    c.setParentBone(nullptr);
    EXPECT_EQ(c.getParentBone(), nullptr);
}

TEST_F(SkeletonTest, BoneLabelsAreChildrenFacingTheViewerWithoutDepthTest) {
    Bone bone("elbow");
    bone.enableBoneLabel("sans", 12.9, 0.5, Color(1.0, 0.0, 0.0, 1.0));
    bone.enableBoneLabel("sans", 8, 0.5, Color(0.0, 1.0, 0.0, 1.0));
    ASSERT_EQ(bone.getNumChildren(), 2u);
    Entity* label = bone.getChildAtIndex(0);
    EXPECT_TRUE(label->billboardMode);
    EXPECT_FALSE(label->depthTest);
    EXPECT_EQ(label->color.r, 1);
    EXPECT_EQ(bone.getChildAtIndex(1)->color.g, 1);
}

// Sizes come from scripts: whole pixels held to int's range before the label judges them.
TEST_F(SkeletonTest, LabelSizesAreWholeAndHeldToIntsRange) {
    const double kNaN = std::nan("");
    struct Row {
        double size;
        std::string line; // the label's refusal ("" for a size it takes)
    } rows[] = {
        {12.9, ""},
        {kNaN, "Label size 0 out of range\n"},
        {1e30, "Label size 2147483647 out of range\n"},
        {-1e30, "Label size -2147483648 out of range\n"},
        {INFINITY, "Label size 2147483647 out of range\n"},
    };
    {
        zvtest::CapturedFd out(1); // the registration line
        CoreServices::getInstance()->getFontManager()->registerFont("sans", zvtest::SansPath);
    }
    // Without a renderer a label that is made also logs that it has no texture.
    auto refusal = [](const std::string& log) {
        const size_t at = log.find("Label size ");
        return at == std::string::npos ? std::string()
                                       : log.substr(at, log.find('\n', at) + 1 - at);
    };
    for (const Row& r : rows) {
        Bone bone("elbow");
        logged.take();
        bone.enableBoneLabel("sans", r.size, 0.5, Color(1.0, 1.0, 1.0, 1.0));
        EXPECT_EQ(refusal(logged.take()), r.line) << r.size;
        Skeleton skeleton;
        skeleton.enableBoneLabels("sans", r.size, 0.5, Color(1.0, 1.0, 1.0, 1.0));
        EXPECT_EQ(refusal(logged.take()), r.line) << r.size;
    }
}

// ---- Skeleton files --------------------------------------------------------------------------

TEST_F(SkeletonTest, TheFixtureGivesParentsContainerLineMatricesAndASeededColour) {
    const std::string bytes = skeletonBytes(threeBones());
    ASSERT_EQ(bytes.size(), 4u + (88 + 3) + (92 + 4) + (88 + 5));
    const std::string onDisk = put("body.skeleton", bytes);
    zvtest::writeFile(dir.file("zip/anim/body.skeleton"), bytes);
    ASSERT_TRUE(zvtest::makeZip(dir.file("zip"), dir.file("body.zip")));

    for (bool fromZip : {false, true}) {
        SCOPED_TRACE(fromZip ? "zip" : "disk");
        zvtest::Mounts mounts;
        if (fromZip) mounts.add({dir.file("body.zip")});
        logged.take();
        Random::seed(77);
        const Number blue = Number(Random::draw() % 32767) / 32767;
        const Number green = Number(Random::draw() % 32767) / 32767;
        const Number red = Number(Random::draw() % 32767) / 32767;
        Random::seed(77);
        Skeleton skeleton(fromZip ? std::string("anim/body.skeleton") : onDisk);
        ASSERT_EQ(skeleton.getNumBones(), 3);
        EXPECT_EQ(logged.take(), "");

        Bone* hip = skeleton.getBone(0);
        Bone* knee = skeleton.getBone(1);
        Bone* extra = skeleton.getBone(2);
        EXPECT_EQ(skeleton.getBone(3), nullptr);
        EXPECT_EQ(skeleton.getBone(-1), nullptr);
        EXPECT_EQ(skeleton.getBoneByName("knee"), knee);
        EXPECT_EQ(skeleton.getBoneByName("Knee"), nullptr);
        EXPECT_EQ(hip->getName(), "hip");
        EXPECT_EQ(hip->parentBoneId, -1);
        EXPECT_EQ(knee->parentBoneId, 0);
        EXPECT_EQ(extra->parentBoneId, -1);
        EXPECT_EQ(knee->getParentBone(), hip);
        EXPECT_EQ(extra->getParentBone(), nullptr);
        EXPECT_EQ(hip->getNumChildBones(), 1u);
        EXPECT_EQ(hip->getChildBone(0), knee);

        // The container: invisible, under the skeleton, holding the roots and the one line,
        // linked in file order.
        SceneEntity* container = skeleton.getBoneContainer();
        ASSERT_NE(container, nullptr);
        EXPECT_FALSE(container->visible);
        ASSERT_EQ(skeleton.getNumChildren(), 1u);
        EXPECT_EQ(skeleton.getChildAtIndex(0), container);
        ASSERT_EQ(container->getNumChildren(), 3u);
        EXPECT_EQ(container->getChildAtIndex(0), hip);
        EXPECT_EQ(container->getChildAtIndex(2), extra);
        ASSERT_EQ(skeleton.getNumDebugLines(), 1u);
        SceneLine* line = skeleton.getDebugLine(0);
        EXPECT_EQ(container->getChildAtIndex(1), line);
        EXPECT_FALSE(line->depthTest);
        EXPECT_EQ(line->color.r, red);
        EXPECT_EQ(line->color.g, green);
        EXPECT_EQ(line->color.b, blue);
        EXPECT_EQ(line->color.a, 1);
        ASSERT_EQ(hip->getNumChildren(), 1u);
        EXPECT_EQ(hip->getChildAtIndex(0), knee);

        // Base and bone matrices: the entity's base pose; rest: the rest quaternion's turn
        // with the rest position.
        Entity pose;
        pose.setPosition(1, 2, 3);
        pose.setRotationQuat(0.70710678f, 0, 0, 0.70710678f);
        pose.setScale(2, 1, 1);
        pose.rebuildTransformMatrix();
        EXPECT_TRUE(sameMatrix(hip->getBaseMatrix(), pose.getTransformMatrix()));
        EXPECT_TRUE(sameMatrix(hip->boneMatrix, pose.getTransformMatrix()));
        EXPECT_TRUE(sameMatrix(hip->getTransformMatrix(), pose.getTransformMatrix()));
        Matrix4 rest = Quaternion(0.70710678f, 0.70710678f, 0, 0).createMatrix();
        rest.setPosition(0.5, -1, 4);
        EXPECT_TRUE(sameMatrix(hip->getRestMatrix(), rest));
        EXPECT_TRUE(sameMatrix(knee->getBaseMatrix(), translation(0, 1.5, 0)));

        skeleton.bonesVisible(true);
        EXPECT_TRUE(container->visible);
    }
}

TEST_F(SkeletonTest, LongNamesAreReadWholeAndCutAtTheirFirstZeroByte) {
    std::vector<BoneRecord> bones = threeBones();
    bones[0].name = std::string(2000, 'h') + std::string("\0tail", 5);
    bones[1].name = std::string(1023, 'k');
    Skeleton skeleton(put("long.skeleton", skeletonBytes(bones)));
    ASSERT_EQ(skeleton.getNumBones(), 3);
    EXPECT_EQ(skeleton.getBone(0)->getName(), std::string(2000, 'h'));
    EXPECT_EQ(skeleton.getBone(1)->getName(), std::string(1023, 'k'));
    EXPECT_EQ(skeleton.getBone(2)->getName(), "extra");
    EXPECT_EQ(skeleton.getBone(1)->getParentBone(), skeleton.getBone(0));
}

TEST_F(SkeletonTest, DamagedSkeletonFilesLogOneLineAndLeaveTheSkeletonAsItWas) {
    const std::string good = skeletonBytes(threeBones());
    auto withParent = [](uint32_t bone, uint32_t parent) {
        std::vector<BoneRecord> bones = threeBones();
        bones[bone].hasParent = 1;
        bones[bone].parent = parent;
        return skeletonBytes(bones);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "the file ends inside the bone count"},
        {"huge count", zvtest::ByteWriter().u32(0xFFFFFFFF).s + good.substr(4),
         "the bone count is more than the file holds"},
        {"name past the end", zvtest::ByteWriter().u32(1).u32(5000).s + std::string(90, 'x'),
         "the file ends inside a bone record"},
        {"parent 99", withParent(1, 99), "a parent index is not below the bone count"},
        {"parent 0xFFFFFFFF", withParent(1, 0xFFFFFFFF),
         "a parent index is not below the bone count"},
        {"self parent", withParent(2, 2), "the parent links form a cycle"},
        {"two-bone cycle", withParent(0, 1), "the parent links form a cycle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = put("bad.skeleton", c.bytes);
        Skeleton skeleton(path);
        EXPECT_EQ(skeleton.getNumBones(), 0);
        EXPECT_EQ(skeleton.getBoneContainer(), nullptr);
        EXPECT_EQ(skeleton.getNumChildren(), 0u);
        EXPECT_EQ(logged.take(), "Error reading skeleton file " + path + ": " + c.reason + "\n");
    }
    // Cut anywhere: refused whole.
    for (size_t cut = 0; cut < good.size(); cut++) {
        Skeleton skeleton(put("cut.skeleton", good.substr(0, cut)));
        EXPECT_EQ(skeleton.getNumBones(), 0) << cut;
        EXPECT_EQ(skeleton.getBoneContainer(), nullptr) << cut;
        EXPECT_NE(logged.take().find("Error reading skeleton file"), std::string::npos) << cut;
    }

    // Silent when the file does not open; a second load of a loaded skeleton is refused.
    Skeleton skeleton(dir.file("missing.skeleton"));
    EXPECT_EQ(logged.take(), "");
    const std::string path = put("body.skeleton", good);
    skeleton.loadSkeleton(path);
    skeleton.loadSkeleton(path);
    EXPECT_EQ(skeleton.getNumBones(), 3);
    EXPECT_EQ(skeleton.getNumChildren(), 1u);
    EXPECT_EQ(logged.take(),
              "Error reading skeleton file " + path + ": the skeleton is loaded already\n");
}

// ---- Animation files and tracks --------------------------------------------------------------

class AnimationTest : public SkeletonTest {
protected:
    void SetUp() override {
        skeleton.loadSkeleton(put("body.skeleton", skeletonBytes(threeBones())));
    }

    std::string addAnimation(const std::string& name, float duration,
                             const std::vector<TrackRecord>& tracks) {
        const std::string path = put(name + ".anim", animationBytes(duration, tracks));
        skeleton.addAnimation(name, path);
        return path;
    }
    // The knee's y translation after the frames played so far.
    Number kneeY() {
        skeleton.Update();
        return skeleton.getBone(1)->boneMatrix.m[13];
    }

    Skeleton skeleton;
    // LocY of the knee from 0 to 2 over one second.
    const std::vector<TrackRecord> rise{{1, {{8, {{0, 0}, {2, 1}}}}}};
};

TEST_F(AnimationTest, CurvesGoToTheirSlotsSkippingUnknownTypesAndReplacingRepeats) {
    addAnimation("walk", 1.5f,
                 {{0,
                   {{12, {{9, 0}, {9, 1}, {9, 2}}},
                    {7, {{1, 0}, {3, 1}}},
                    {8, {{5, 0}}},
                    {8, {{4, 0}, {6, 1}, {8, 2}}}}},
                  {99, {{9, {{1, 0}}}}}});
    EXPECT_EQ(logged.take(), "");
    SkeletonAnimation* walk = skeleton.getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getDuration(), 1.5);
    ASSERT_EQ(walk->getNumBoneTracks(), 2u);
    BoneTrack* track = walk->getBoneTrack(0);
    EXPECT_EQ(track->getBone(), skeleton.getBone(0));
    ASSERT_NE(track->getCurve(BoneTrack::LocX), nullptr);
    ASSERT_EQ(track->getCurve(BoneTrack::LocX)->getNumControlPoints(), 2u);
    // (value, time) pairs become points (time, value).
    EXPECT_EQ(track->getCurve(BoneTrack::LocX)->getControlPoint(1)->p2.x, 1);
    EXPECT_EQ(track->getCurve(BoneTrack::LocX)->getControlPoint(1)->p2.y, 3);
    ASSERT_NE(track->getCurve(BoneTrack::LocY), nullptr);
    EXPECT_EQ(track->getCurve(BoneTrack::LocY)->getNumControlPoints(), 3u); // the later one
    for (int type : {0, 1, 2, 3, 4, 5, 6, 9}) EXPECT_EQ(track->getCurve(type), nullptr) << type;
    // A bone index outside the skeleton: no bone, and Update writes nothing.
    EXPECT_EQ(walk->getBoneTrack(1)->getBone(), nullptr);
    walk->getBoneTrack(1)->Update();
}

TEST_F(AnimationTest, ALocYTrackGivesThePureTranslationOfItsCurveAtEveryTick) {
    addAnimation("rise", 1, rise);
    // The expected values come from the same curve through the same kind of tween, made in
    // the same frame.
    BezierCurve reference;
    reference.addControlPoint2d(0, 0);
    reference.addControlPoint2d(1, 2);
    Vector3 expected;
    skeleton.playAnimation("rise");
    BezierPathTween follower(&expected, &reference, Tween::EASE_NONE, 1, true);
    Bone* knee = skeleton.getBone(1);
    bool sawMiddle = false;
    for (int frame = 0; frame < 12; frame++) {
        clock.frameAfter(90);
        skeleton.Update();
        EXPECT_TRUE(sameMatrix(knee->boneMatrix, translation(0, expected.y, 0))) << frame;
        EXPECT_TRUE(sameMatrix(knee->getTransformMatrix(), knee->boneMatrix)) << frame;
        sawMiddle = sawMiddle || (expected.y > 0.5 && expected.y < 1.5);
    }
    EXPECT_TRUE(sawMiddle);
    // The hip has no track: its matrix stays the base pose.
    EXPECT_TRUE(sameMatrix(skeleton.getBone(0)->boneMatrix, skeleton.getBone(0)->getBaseMatrix()));
}

TEST_F(AnimationTest, PlayingSwitchesAndRestartsAsAskedAndKeepsTheRepeatItWasMadeWith) {
    addAnimation("rise", 1, rise);
    addAnimation("rise", 1, {}); // a second of the same name: never found by it
    addAnimation("empty", 1, {});
    EXPECT_EQ(skeleton.getNumAnimations(), 3u);

    skeleton.playAnimationByIndex(-1);
    skeleton.playAnimationByIndex(3);
    skeleton.playAnimation("nothing");
    EXPECT_EQ(skeleton.getCurrentAnimation(), nullptr);

    skeleton.playAnimation("rise");
    EXPECT_EQ(skeleton.getCurrentAnimation(), skeleton.getAnimation("rise"));
    EXPECT_EQ(skeleton.getCurrentAnimation()->getNumBoneTracks(), 1u); // the first "rise"
    clock.frame();
    for (int i = 0; i < 3; i++)
        clock.frameAfter(300); // a tween writes the value it had before each step
    const Number half = kneeY();
    EXPECT_GT(half, 0.5);

    // The same name without once goes on; with once it starts again.
    skeleton.playAnimation("rise");
    clock.frameAfter(100);
    EXPECT_GT(kneeY(), half);
    skeleton.playAnimation("rise", true);
    clock.frameAfter(100);
    EXPECT_LT(kneeY(), half);

    // Another animation stops this one: its tweens pause where they are.
    skeleton.playAnimation("empty");
    EXPECT_EQ(skeleton.getCurrentAnimation(), skeleton.getAnimation("empty"));
    const Number stopped = skeleton.getBone(1)->boneMatrix.m[13];
    clock.frameAfter(300);
    skeleton.getAnimation("rise")->Update();
    EXPECT_EQ(skeleton.getBone(1)->boneMatrix.m[13], stopped);
    skeleton.Update(); // no tracks: nothing changes
    EXPECT_EQ(skeleton.getBone(1)->boneMatrix.m[13], stopped);

    // Made repeating, played again by index with once: still repeating (wraps past its end).
    skeleton.playAnimationByIndex(0, true);
    Number last = 0;
    bool wrapped = false;
    for (int frame = 0; frame < 20; frame++) {
        clock.frameAfter(100);
        const Number y = kneeY();
        wrapped = wrapped || y < last;
        last = y;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(AnimationTest, TracksMadeOnceStayOnceWhenPlayedAgainWithoutIt) {
    addAnimation("once", 1, rise);
    addAnimation("other", 1, {});
    skeleton.playAnimation("once", true);
    clock.frame();
    std::vector<Number> seen;
    auto playFor = [&](int frames) {
        for (int i = 0; i < frames; i++) {
            clock.frameAfter(150);
            seen.push_back(kneeY());
        }
    };
    playFor(12);
    EXPECT_EQ(seen[10], seen[11]); // ended: it keeps its last step
    skeleton.playAnimation("other");
    skeleton.playAnimation("once"); // restarted; not made repeating
    seen.clear();
    playFor(14);
    EXPECT_LT(seen[0], seen[4]);
    for (size_t i = 1; i < seen.size(); i++) EXPECT_GE(seen[i], seen[i - 1]) << i;
}

TEST_F(AnimationTest, SpeedAndStopReachEveryTweenOfATrack) {
    addAnimation("rise", 1, rise);
    BoneTrack* track = skeleton.getAnimation("rise")->getBoneTrack(0);
    track->setSpeed(2); // never played: nothing to change
    track->Stop();
    EXPECT_FALSE(track->isPlayed());
    skeleton.playAnimation("rise", true);
    EXPECT_TRUE(track->isPlayed());
    skeleton.getAnimation("rise")->setSpeed(4); // a quarter second
    clock.frame();
    for (int i = 0; i < 4; i++) clock.frameAfter(100);
    const Number ended = kneeY();
    clock.frameAfter(100);
    EXPECT_EQ(kneeY(), ended);
    EXPECT_GT(ended, 1.5);
}

TEST_F(AnimationTest, DamagedAnimationFilesLogOneLineAndAddNothing) {
    const std::string good = animationBytes(1, {{1, {{8, {{0, 0}, {2, 1}}}, {3, {{1, 0}}}}}});
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"huge track count", zvtest::ByteWriter().f32(1).u32(0x7FFFFFFF).s,
         "the track count is more than the file holds"},
        {"huge curve count", zvtest::ByteWriter().f32(1).u32(1).u32(0).u32(0xFFFFFFFF).s,
         "a curve count is more than the file holds"},
        {"huge point count",
         zvtest::ByteWriter().f32(1).u32(1).u32(0).u32(1).u32(8).u32(0x20000000).s,
         "a point count is more than the file holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = put("bad.anim", c.bytes);
        skeleton.addAnimation("bad", path);
        EXPECT_EQ(skeleton.getNumAnimations(), 0u);
        EXPECT_EQ(logged.take(), "Error reading animation file " + path + ": " + c.reason + "\n");
    }
    for (size_t cut = 0; cut < good.size(); cut++) {
        skeleton.addAnimation("cut", put("cut.anim", good.substr(0, cut)));
        EXPECT_EQ(skeleton.getNumAnimations(), 0u) << cut;
        EXPECT_NE(logged.take().find("Error reading animation file"), std::string::npos) << cut;
    }
    skeleton.addAnimation("missing", dir.file("missing.anim"));
    EXPECT_EQ(logged.take(), "");
    skeleton.addAnimation("good", put("good.anim", good));
    EXPECT_EQ(skeleton.getNumAnimations(), 1u);
    EXPECT_EQ(logged.take(), "");
}

// ---- Ownership -------------------------------------------------------------------------------

TEST_F(AnimationTest, FramesAfterAPlayedTrackIsDeletedTouchNothingFreed) {
    // All four rotation curves (of unequal lengths) and a location curve: both kinds of tween.
    const std::vector<TrackRecord> turn{{1,
                                         {{3, {{1, 0}, {0.7f, 1}, {0, 2}}},
                                          {4, {{0, 0}}},
                                          {5, {{0, 0}, {0, 1}}},
                                          {6, {{0, 0}, {0.7f, 1}, {1, 2}}},
                                          {9, {{0, 0}, {1, 1}}}}}};
    auto* track = new BoneTrack(skeleton.getBone(1), 1);
    auto* curve = new BezierCurve();
    curve->addControlPoint2d(0, 0);
    curve->addControlPoint2d(1, 1);
    track->setCurve(BoneTrack::LocX, curve);
    track->Play();
    clock.frame();
    clock.frameAfter(100);
    track->Update();
    delete track;
    for (int i = 0; i < 5; i++) clock.frameAfter(100); // the tweens went with the track

    addAnimation("turn", 2, turn);
    skeleton.playAnimation("turn");
    for (int i = 0; i < 5; i++) {
        clock.frameAfter(100);
        skeleton.Update();
    }
    // The skeleton deletes its animations with their tracks and tweens.
}

TEST_F(AnimationTest, ASkeletonGoingUnbindsItsMeshesAndDeletesWhatItMade) {
    Mesh* mesh = new Mesh(Mesh::MESH_POINTS);
    Polygon* polygon = new Polygon();
    polygon->addVertex(1, 2, 3)->addBoneAssignment(1, 1);
    mesh->addPolygon(polygon);
    SceneMesh sceneMesh(mesh);
    auto* doomed = new Skeleton(dir.file("body.skeleton"));
    ASSERT_EQ(doomed->getNumBones(), 3);
    doomed->enableBoneLabels("sans", 10, 1, Color(1.0, 1.0, 1.0, 1.0));
    EXPECT_EQ(doomed->getNumChildren(), 2u); // the container and the "Skeleton" label
    doomed->addAnimation("rise", put("rise.anim", animationBytes(1, rise)));
    doomed->playAnimation("rise");

    sceneMesh.setSkeleton(&skeleton);
    sceneMesh.setSkeleton(doomed); // leaves the first skeleton
    EXPECT_EQ(polygon->getVertex(0)->getBoneAssignment(0)->bone.get(), doomed->getBone(1));
    delete doomed;
    EXPECT_EQ(sceneMesh.getSkeleton(), nullptr);
    EXPECT_EQ(polygon->getVertex(0)->getBoneAssignment(0)->bone.get(), nullptr);
    sceneMesh.renderMeshLocally(); // no skinning with freed bones
    clock.frameAfter(100);

    // A mesh that goes first leaves the skeleton's list.
    {
        SceneMesh early(new Mesh(Mesh::MESH_POINTS));
        early.setSkeleton(&skeleton);
    }
    // A mesh that does not own its mesh leaves it alone.
    {
        SceneMesh borrowing(mesh);
        borrowing.ownsMesh = false;
    }
    EXPECT_EQ(sceneMesh.getMesh()->getPolygonCount(), 1u);
}

} // namespace
