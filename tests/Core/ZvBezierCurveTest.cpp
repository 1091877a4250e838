/*
 * Checks how a Bezier curve stores its control points, turns a position from 0 to 1 into a point,
 * and answers height lookups from a table. Adding a point updates the normalised distances and
 * marks the table stale; position lookups find a segment through those distances and blend its two
 * ends. The first height lookup after a change rebuilds the table from sampled positions, so the
 * last test depends on the order of adds and lookups.
 */
#include "ZvBezierCurve.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zivuvuri::BezierCurve;
using Zivuvuri::BezierPoint;
using Zivuvuri::Vector3;
using zvtest::vecNear;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
}

TEST(BezierCurve, FewerThanTwoPointsGiveTheOrigin) {
    BezierCurve fresh;
    EXPECT_FALSE(fresh.buffersDirty);
    EXPECT_EQ(fresh.getHeightAt(0.5), 0);
    EXPECT_TRUE(vecNear(fresh.getPointAt(0.5), Vector3(), 0));

    // One point makes no segment, so even position 0 gives the origin and not the point (3, 4).
    BezierCurve one;
    one.addControlPoint2d(3, 4);
    EXPECT_TRUE(one.buffersDirty);
    for (double a : {0.0, 0.5, 1.0, -2.0}) {
        EXPECT_TRUE(vecNear(one.getPointAt(a), Vector3(), 0)) << a;
        EXPECT_EQ(one.getHeightAt(a), 0) << a;
    }
}

TEST(BezierCurve, PointsAndHandlesAreStoredInOrder) {
    BezierCurve c;
    c.addControlPoint(1, 2, 3, 4, 5, 6, 7, 8, 9);
    c.addControlPoint3dWithHandles(9, 8, 7, 6, 5, 4, 3, 2, 1);
    // Without handles given, both handles sit on the point itself, so p1 and p3 read back as (1,
    // 1, 2).
    c.addControlPoint3d(1, 1, 2);
    c.addControlPoint2dWithHandles(1, 2, 3, 4, 5, 6);
    ASSERT_EQ(c.getNumControlPoints(), 4u);
    BezierPoint* p = c.getControlPoint(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(vecNear(p->p1, Vector3(1, 2, 3), 0));
    EXPECT_TRUE(vecNear(p->p2, Vector3(4, 5, 6), 0));
    EXPECT_TRUE(vecNear(p->p3, Vector3(7, 8, 9), 0));
    EXPECT_TRUE(vecNear(c.getControlPoint(1)->p1, Vector3(9, 8, 7), 0));
    EXPECT_TRUE(vecNear(c.getControlPoint(2)->p1, Vector3(1, 1, 2), 0));
    EXPECT_TRUE(vecNear(c.getControlPoint(2)->p3, Vector3(1, 1, 2), 0));
    EXPECT_TRUE(vecNear(c.getControlPoint(3)->p1, Vector3(1, 2, 0), 0));
    EXPECT_TRUE(vecNear(c.getControlPoint(3)->p2, Vector3(3, 4, 0), 0));
    EXPECT_TRUE(vecNear(c.getControlPoint(3)->p3, Vector3(5, 6, 0), 0));
    // There is one normalised distance for each control point, running from exactly 0 at the first
    // to exactly 1 at the last.
    ASSERT_EQ(c.distances.size(), 4u);
    EXPECT_EQ(c.distances.front(), 0);
    EXPECT_EQ(c.distances.back(), 1);

    // Indices come from scripts: out of range is null, and null points give the origin.
    EXPECT_EQ(c.getControlPoint(4), nullptr);
    // This is what a script's -1 becomes as an unsigned 32-bit index.
    EXPECT_EQ(c.getControlPoint(0xFFFFFFFFu), nullptr);
    EXPECT_TRUE(vecNear(c.getPointBetween(0.5, nullptr, p), Vector3(), 0));
}

// The parameter is the weight of the first point: 1 gives c1 and 0 gives c2, so a caller moving
// forward along a segment must count down.
TEST(BezierCurve, PointBetweenRunsBackwards) {
    BezierPoint c1(0, 0, 0, 1, 1, 1, 2, 0, 0);
    BezierPoint c2(3, 0, 0, 5, 5, 5, 9, 9, 9);
    BezierCurve c;
    EXPECT_TRUE(vecNear(c.getPointBetween(1, &c1, &c2), c1.p2, 0));
    EXPECT_TRUE(vecNear(c.getPointBetween(0, &c1, &c2), c2.p2, 0));
    // The handles used are c1's out-handle p3 and c2's in-handle p1.
    Vector3 mid = c.getPointBetween(0.5, &c1, &c2);
    // Cubic weights at one half are 1/8, 3/8, 3/8 and 1/8. For x that is 0.125 + 0.75 + 1.125 +
    // 0.625 = 2.625.
    Vector3 want = c1.p2 * 0.125 + c1.p3 * 0.375 + c2.p1 * 0.375 + c2.p2 * 0.125;
    EXPECT_TRUE(vecNear(mid, want, 1e-12));
}

TEST(BezierCurve, PositionsOnAStraightLine) {
    BezierCurve c;
    c.addControlPoint2d(0, 0);
    c.addControlPoint2d(10, 0);
    // Inside a segment the Bezier parameter moves linearly with the position: x = 10 a^2 (3 - 2a).
    struct Case { double a, x; };
    // At 0.25 the formula gives 10 * 0.0625 * 2.5 = 1.5625. Positions outside 0 to 1 are held to
    // the nearer end, and NaN counts as the start.
    const Case cases[] = {
        {0, 0}, {0.25, 1.5625}, {0.5, 5}, {0.75, 8.4375}, {1, 10},
        {-3, 0}, {7, 10}, {kNaN, 0}, {-kInf, 0}, {kInf, 10},
    };
    for (const Case& k : cases) EXPECT_TRUE(vecNear(c.getPointAt(k.a), Vector3(k.x, 0, 0), 1e-12)) << k.a;
}

TEST(BezierCurve, PositionIsSpreadByArcLength) {
    BezierCurve c;
    c.addControlPoint2d(0, 0);
    c.addControlPoint2d(1, 0);
    c.addControlPoint2d(11, 0);
    ASSERT_EQ(c.distances.size(), 3u);
    // The segments are 1 and 10 long, so the middle point lies 1/11 of the way along, not at one
    // half.
    EXPECT_NEAR(c.distances[1], 1.0 / 11, 1e-6);
    EXPECT_TRUE(vecNear(c.getPointAt(c.distances[1]), Vector3(1, 0, 0), 1e-12));
    // Starts below any expected x, so the first sample passes; after that x may never step back,
    // even across the joint between segments.
    double last = -1;
    for (int i = 0; i <= 200; i++) {
        double x = c.getPointAt(i / 200.0).x;
        EXPECT_GE(x, last) << i;
        last = x;
    }
    EXPECT_EQ(last, 11);
}

TEST(BezierCurve, ZeroLengthCurvesAndSegmentsStayFinite) {
    BezierCurve still;
    still.addControlPoint2d(2, 3);
    still.addControlPoint2d(2, 3);
    still.addControlPoint2d(2, 3);
    EXPECT_EQ(still.distances[1], 0.5);  // spread evenly when there is no length to share
    for (double a : {0.0, 0.3, 0.5, 1.0})
        EXPECT_TRUE(vecNear(still.getPointAt(a), Vector3(2, 3, 0), 1e-12)) << a;

    // The distances come out as 0, 0.5, 0.5 and 1. Dividing by the middle segment's zero share
    // would give a non-finite x, which the sweep would catch.
    BezierCurve gap;
    gap.addControlPoint2d(0, 0);
    gap.addControlPoint2d(5, 0);
    gap.addControlPoint2d(5, 0);  // a segment of zero length in the middle
    gap.addControlPoint2d(10, 0);
    for (int i = 0; i <= 100; i++) {
        Vector3 p = gap.getPointAt(i / 100.0);
        EXPECT_TRUE(std::isfinite(p.x) && p.x >= 0 && p.x <= 10) << i;
    }
    EXPECT_TRUE(vecNear(gap.getPointAt(0.5), Vector3(5, 0, 0), 1e-9));

    // Non-finite coordinates come out as they went in, without undefined behaviour.
    BezierCurve bad;
    bad.addControlPoint2d(0, kNaN);
    bad.addControlPoint2d(kInf, 1);
    bad.getPointAt(0.5);
    bad.getHeightAt(kNaN);
    bad.getHeightAt(0.7);
}

TEST(BezierCurve, HeightTable) {
    BezierCurve c;
    c.addControlPoint2d(0, 0);
    c.addControlPoint2dWithHandles(0.5, 2, 1, 2, 1.5, 2);
    c.addControlPoint2d(2, 0);
    EXPECT_TRUE(c.buffersDirty);
    // Samples lie at hundredths from 0 to 0.99, so position 1 falls back on entry 99.
    EXPECT_EQ(c.getHeightAt(1), c.getPointAt(0.99).y);  // no sample at 1 itself
    EXPECT_FALSE(c.buffersDirty);
    EXPECT_EQ(c.getHeightAt(-3), c.getHeightAt(0));
    EXPECT_EQ(c.getHeightAt(kNaN), c.getHeightAt(0));
    EXPECT_EQ(c.getHeightAt(0.505), c.getPointAt(0.5).y);  // truncated, not interpolated
    EXPECT_EQ(c.getHeightAt(0.505), c.heightBuffer[50]);
    EXPECT_GT(c.getHeightAt(0.5), 1);

    // Adding a point marks the table stale; the next lookup rebuilds it.
    double before = c.getHeightAt(0.9);
    c.addControlPoint2d(3, 10);
    EXPECT_TRUE(c.buffersDirty);
    EXPECT_NE(c.getHeightAt(0.9), before);
    EXPECT_EQ(c.getHeightAt(0.9), c.getPointAt(0.9).y);

    // The lookup above left the table current, so the overwritten entry shows that a direct
    // rebuild recomputes it without needing the stale mark.
    c.heightBuffer[0] = 42;
    c.rebuildBuffers();
    EXPECT_EQ(c.heightBuffer[0], 0);
}
