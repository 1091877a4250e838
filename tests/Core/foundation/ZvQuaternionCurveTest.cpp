/*
 * Checks a rotation curve assembled from four component curves. Points with the same index in the
 * four curves become one triple of in-handle, key and out-handle, and interpolation runs a squad
 * between neighbouring triples. The fixture fills three keys before each of its tests and keeps
 * them as the expected values. The last test builds uneven or absent curves instead, where the
 * shortest list sets the key count.
 */
#include "foundation/ZvQuaternionCurve.h"

#include "foundation/ZvBezierCurve.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using Zivuvuri::BezierCurve;
using Zivuvuri::Quaternion;
using Zivuvuri::QuaternionCurve;
using zvtest::axisAngle;
using zvtest::quatNear;

namespace {

// Four component curves (w, x, y, z) holding keys in the y of their points; the in- and
// out-handles hold the keys' tangents.
struct Tracks {
    BezierCurve w, x, y, z;
    void add(const Quaternion& in, const Quaternion& key, const Quaternion& out) {
        // The zeros are the x coordinates of the handles and the point; only y carries a
        // component.
        w.addControlPoint2dWithHandles(0, in.w, 0, key.w, 0, out.w);
        x.addControlPoint2dWithHandles(0, in.x, 0, key.x, 0, out.x);
        y.addControlPoint2dWithHandles(0, in.y, 0, key.y, 0, out.y);
        z.addControlPoint2dWithHandles(0, in.z, 0, key.z, 0, out.z);
    }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class QuaternionCurveTest : public ::testing::Test {
protected:
    // Keys turn by 0, 60 and 120 degrees, the last about a different axis. The handles differ from
    // their keys, so mixing up the three would show.
    void SetUp() override {
        keys = {axisAngle(0, 0, 1, 0), axisAngle(0, 0, 1, 60), axisAngle(0.6, 0.8, 0, 120)};
        ins = {axisAngle(0, 0, 1, -5), axisAngle(0, 0, 1, 50), axisAngle(0.6, 0.8, 0, 110)};
        outs = {axisAngle(0, 0, 1, 5), axisAngle(0, 0, 1, 70), axisAngle(0.6, 0.8, 0, 130)};
        for (int i = 0; i < 3; i++) tracks.add(ins[i], keys[i], outs[i]);
    }
    Tracks tracks;
    std::vector<Quaternion> keys, ins, outs;
};

TEST_F(QuaternionCurveTest, TriplesComeFromTheHandlesOfEachCurve) {
    QuaternionCurve curve(&tracks.w, &tracks.x, &tracks.y, &tracks.z);
    ASSERT_EQ(curve.triples.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(quatNear(curve.triples[i].q1, ins[i], 0)) << i;
        EXPECT_TRUE(quatNear(curve.triples[i].q2, keys[i], 0)) << i;
        EXPECT_TRUE(quatNear(curve.triples[i].q3, outs[i], 0)) << i;
    }
    curve.generatePointsFromCurves(&tracks.w, &tracks.x, &tracks.y, &tracks.z);
    EXPECT_EQ(curve.triples.size(), 6u); // appends
    curve.recalcTangents();
    EXPECT_TRUE(quatNear(curve.triples[0].q1, ins[0], 0));
}

TEST_F(QuaternionCurveTest, InterpolationHitsTheKeysAndSquadsBetween) {
    QuaternionCurve curve(&tracks.w, &tracks.x, &tracks.y, &tracks.z);
    // Three keys make two segments, so 0.5 falls exactly on the middle key.
    EXPECT_TRUE(quatNear(curve.interpolate(0.0, true), keys[0], 0));
    EXPECT_TRUE(quatNear(curve.interpolate(0.5, true), keys[1], 0));
    EXPECT_TRUE(quatNear(curve.interpolate(1.0, true), keys[2], 0));
    // 0.25 * 2 = 0.5 is halfway through segment 0. The inner quaternions are the left key's
    // out-handle and the right key's in-handle.
    EXPECT_TRUE(quatNear(curve.interpolate(0.25, true),
                         Quaternion::Squad(0.5, keys[0], outs[0], ins[1], keys[1], true), 0));
    // 0.9 * 2 = 1.8 gives segment 1 at 0.8; the subtraction rounds, hence the small tolerance.
    EXPECT_TRUE(quatNear(curve.interpolate(0.9, false),
                         Quaternion::Squad(0.8, keys[1], outs[1], ins[2], keys[2], false), 1e-12));
    EXPECT_TRUE(quatNear(curve.interpolate(1u, 0.4, true),
                         Quaternion::Squad(0.4, keys[1], outs[1], ins[2], keys[2], true), 0));
    EXPECT_TRUE(quatNear(curve.interpolate(0u, 1.0, true), keys[1], 0));
}

TEST_F(QuaternionCurveTest, PositionsAndIndicesOutOfRangeStayOnTheCurve) {
    QuaternionCurve curve(&tracks.w, &tracks.x, &tracks.y, &tracks.z);
    EXPECT_TRUE(quatNear(curve.interpolate(-1.0, true), keys[0], 0));
    // NaN fails ordered comparisons, yet it must settle on the first key.
    EXPECT_TRUE(quatNear(curve.interpolate(kNaN, true), keys[0], 0));
    EXPECT_TRUE(quatNear(curve.interpolate(2.0, true), keys[2], 0));
    EXPECT_TRUE(quatNear(curve.interpolate(1e300, true), keys[2], 0));
    // Index 2 is the last key and starts no segment, so the 0.5 has no effect. The next index is
    // the largest 32-bit value, where adding 1 would wrap to 0.
    EXPECT_TRUE(quatNear(curve.interpolate(2u, 0.5, true), keys[2], 0));
    EXPECT_TRUE(quatNear(curve.interpolate(0xFFFFFFFFu, 0.5, true), keys[2], 0));
}

TEST(QuaternionCurve, MalformedCurvesNeverReadPastTheirLists) {
    // Curves of an animation file may be empty, missing or of unequal length.
    struct Case {
        const char* name;
        // Point counts of the four curves. The keys field is the expected number of triples: the
        // smallest count, or 0 when x is passed as null.
        int w, x, y, z;
        bool nullX;
        size_t keys;
    };
    const Case cases[] = {
        {"all empty", 0, 0, 0, 0, false, 0}, {"x shorter", 3, 1, 3, 3, false, 1},
        {"w shorter", 1, 3, 3, 3, false, 1}, {"z longer", 2, 2, 2, 5, false, 2},
        {"y empty", 3, 3, 0, 3, false, 0},   {"x missing", 3, 3, 3, 3, true, 0},
        {"one key", 1, 1, 1, 1, false, 1},
    };
    for (const Case& c : cases) {
        BezierCurve w, x, y, z;
        // Points of w get y = 1 and the others 0, so each complete key is the identity.
        for (int i = 0; i < c.w; i++) w.addControlPoint2d(i, 1);
        for (int i = 0; i < c.x; i++) x.addControlPoint2d(i, 0);
        for (int i = 0; i < c.y; i++) y.addControlPoint2d(i, 0);
        for (int i = 0; i < c.z; i++) z.addControlPoint2d(i, 0);
        QuaternionCurve curve(&w, c.nullX ? nullptr : &x, &y, &z);
        EXPECT_EQ(curve.triples.size(), c.keys) << c.name;
        // With no keys the identity, with one key that key: both are (w 1, 0, 0, 0) here.
        for (double t : {0.0, 0.3, 0.5, 1.0, -1.0, 2.0, kNaN}) {
            EXPECT_TRUE(quatNear(curve.interpolate(t, true), Quaternion(), 1e-12))
                << c.name << " " << t;
        }
        EXPECT_TRUE(quatNear(curve.interpolate(0u, 0.5, true), Quaternion(), 1e-12)) << c.name;
        // Index 7 lies beyond each list here, so the result comes back unblended and must match
        // exactly.
        EXPECT_TRUE(quatNear(curve.interpolate(7u, 0.5, false), Quaternion(), 0)) << c.name;
    }
    QuaternionCurve none(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(none.triples.empty());
    EXPECT_TRUE(quatNear(none.interpolate(0.5, false), Quaternion(), 0));
}
