/*
 * Checks that a curve gives recorded positions, heights and distances whichever way its points are
 * added, then pins down edge cases with hand-worked numbers. Small builders return point sets as
 * plain arrays, recorded() pairs them with expected values, and expectRecorded() compares a filled
 * curve with one entry of that table. The later tests build their own curves. Several tests read
 * distances, heightBuffer and buffersDirty directly, so those members are part of what is tested.
 * Order matters around heights: adding a point sets buffersDirty, and the next height lookup
 * rebuilds the table and clears it.
 */
#include "foundation/ZvBezierCurve.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using Zivuvuri::BezierCurve;
using Zivuvuri::BezierPoint;
using Zivuvuri::Vector2;
using Zivuvuri::Vector3;
using zvtest::vecNear;

namespace {
// Serves both as input and as expected result. NaN compares unequal to itself, so expected values
// that may be NaN have to go through same() and not EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One control point as addControlPoint takes it: p1, p2, p3.
using Point = std::array<double, 9>;

// Both handles sit on the point itself and z is 0. Two such keys are joined by a straight line,
// along which the curve starts and ends slowly.
Point key(double x, double y) { return {x, y, 0, x, y, 0, x, y, 0}; }

// Goes through the nine-number call, one point at a time. The curve filled this way is the one the
// batch and mixed ways are compared with.
void addAll(BezierCurve& c, const std::vector<Point>& points) {
    for (const Point& p : points)
        c.addControlPoint(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}

// The curves of the recorded table. The keys are exact binary fractions, so no conversion
// to single precision (which optimisers have been seen to drop) shapes them.
std::vector<Point> line() { return {key(0, 0), key(10, 0)}; }
// The middle segment has no length, so the distances of points 1 and 2 nearly coincide, both about
// 0.5.
std::vector<Point> repeated() { return {key(0, 0), key(5, 0), key(5, 0), key(10, 0)}; }
std::vector<Point> still() { return {key(2, 3), key(2, 3), key(2, 3)}; }
// The length between these keys is not finite either, yet the expected distances are still exactly
// 0 and 1.
std::vector<Point> notFinite() { return {key(0, kNaN), key(kInf, 1)}; }
// The curve passes through the middle triple of each row; the outer two are handles. The third row
// has all three in one place, and the last one lies flat at z = 0.
std::vector<Point> handles() {
    return {{1, 2, 3, 4, 5, 6, 7, 8, 9},
            {9, 8, 7, 6, 5, 4, 3, 2, 1},
            {1, 1, 2, 1, 1, 2, 1, 1, 2},
            {1, 2, 0, 3, 4, 0, 5, 6, 0}};
}
// An animation curve: (time, value) keys as an animation file gives them.
std::vector<Point> keys() {
    // Long enough that a small change in how lengths are summed would show in the later distances.
    std::vector<Point> points;
    // Times step by 1/32. Since 37 and 101 share no factor, the values jump about and repeat only
    // after 101 keys, within -6 to 6.5. Key 1 is (0.03125, 37 / 8 - 6 = -1.375), and key 999 has
    // 36963 % 101 = 98, giving 98 / 8 - 6 = 6.25.
    for (int i = 0; i < 1000; i++) points.push_back(key(i / 32.0, (i * 37 % 101) / 8.0 - 6));
    return points;
}

// Equal, or both not a number.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Positions may lie outside 0 to 1: the table expects negative ones and NaN to match position 0,
// and those above 1 to match position 1.
struct Lookup {
    double a, x, y, z; // getPointAt(a)
};
// One curve with what it must give. Name labels failures through SCOPED_TRACE, and points are the
// input for all the ways of filling a curve.
struct Recorded {
    const char* name;
    std::vector<Point> points;
    // Pairs and not a full list, so that the curve of 1,000 keys can name just six of its
    // distances.
    std::vector<std::pair<unsigned, double>> distances; // index, value
    std::vector<Lookup> at;
    std::vector<std::pair<double, double>> heights; // a, getHeightAt(a)
};

// What the curve gave before its arc-length table was built any faster: every value must stay
// bit for bit. Positions include both ends, outside, not a number and points' own positions.
const std::vector<Recorded>& recorded() {
    // Built on the first call and shared afterwards, so callers hold a reference that stays valid.
    // Hexadecimal literals spell out the exact bits of a double, which decimal ones hide. For the
    // straight line, position 0x1p-2 is 0.25 and its x of 0x1.9p+0 is 1.5625.
    static const std::vector<Recorded> table = {
        {"two points on a line",
         line(),
         {{0, 0x0p+0}, {1, 0x1p+0}},
         {{-0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0},
          {0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0},
          {0x1.0624dd2f1a9fcp-10, 0x1.f6fb1e99c9156p-16, 0x0p+0, 0x0p+0},
          {0x1p-2, 0x1.9p+0, 0x0p+0, 0x0p+0},
          {0x1.5555555555555p-2, 0x1.4bda12f684bd8p+1, 0x0p+0, 0x0p+0},
          {0x1p-1, 0x1.4p+2, 0x0p+0, 0x0p+0},
          {0x1.6666666666666p-1, 0x1.f5c28f5c28f5ap+2, 0x0p+0, 0x0p+0},
          {0x1.ff7ced916872bp-1, 0x1.3fffc1209c2cdp+3, 0x0p+0, 0x0p+0},
          {0x1p+0, 0x1.4p+3, 0x0p+0, 0x0p+0},
          {0x1p+1, 0x1.4p+3, 0x0p+0, 0x0p+0},
          {kNaN, 0x0p+0, 0x0p+0, 0x0p+0}},
         {{0x0p+0, 0x0p+0},
          {0x1.7ae147ae147aep-2, 0x0p+0},
          {0x1p-1, 0x0p+0},
          {0x1.fae147ae147aep-1, 0x0p+0},
          {0x1p+0, 0x0p+0}}},
        {"a repeated point",
         repeated(),
         {{0, 0x0p+0}, {1, 0x1.fffffffffffcdp-2}, {2, 0x1.000000000001ap-1}, {3, 0x1p+0}},
         {{-0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0},
          {0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0},
          {0x1.0624dd2f1a9fcp-10, 0x1.f6a5385e40532p-15, 0x0p+0, 0x0p+0},
          {0x1p-2, 0x1.4000000000031p+1, 0x0p+0, 0x0p+0},
          {0x1.5555555555555p-2, 0x1.da12f684bda4bp+1, 0x0p+0, 0x0p+0},
          {0x1p-1, 0x1.4p+2, 0x0p+0, 0x0p+0},
          {0x1.6666666666666p-1, 0x1.b0a3d70a3d6eep+2, 0x0p+0, 0x0p+0},
          {0x1.ff7ced916872bp-1, 0x1.3fff8256b1e87p+3, 0x0p+0, 0x0p+0},
          {0x1p+0, 0x1.4p+3, 0x0p+0, 0x0p+0},
          {0x1p+1, 0x1.4p+3, 0x0p+0, 0x0p+0},
          {kNaN, 0x0p+0, 0x0p+0, 0x0p+0},
          {0x1.fffffffffffcdp-2, 0x1.4p+2, 0x0p+0, 0x0p+0},
          {0x1.000000000001ap-1, 0x1.4p+2, 0x0p+0, 0x0p+0}},
         {{0x0p+0, 0x0p+0},
          {0x1.7ae147ae147aep-2, 0x0p+0},
          {0x1p-1, 0x0p+0},
          {0x1.fae147ae147aep-1, 0x0p+0},
          {0x1p+0, 0x0p+0}}},
        {"equal points",
         still(),
         {{0, 0x0p+0}, {1, 0x1p-1}, {2, 0x1p+0}},
         {{-0x1p+0, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x0p+0, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1.0624dd2f1a9fcp-10, 0x1p+1, 0x1.8000000000001p+1, 0x0p+0},
          {0x1p-2, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1.5555555555555p-2, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1p-1, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1.6666666666666p-1, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1.ff7ced916872bp-1, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1p+0, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1p+1, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {kNaN, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1p-1, 0x1p+1, 0x1.8p+1, 0x0p+0},
          {0x1p-1, 0x1p+1, 0x1.8p+1, 0x0p+0}},
         {{0x0p+0, 0x1.8p+1},
          {0x1.7ae147ae147aep-2, 0x1.8p+1},
          {0x1p-1, 0x1.8p+1},
          {0x1.fae147ae147aep-1, 0x1.8p+1},
          {0x1p+0, 0x1.8p+1}}},
        {"not finite",
         notFinite(),
         {{0, 0x0p+0}, {1, 0x1p+0}},
         {{-0x1p+0, kNaN, kNaN, 0x0p+0},
          {0x0p+0, kNaN, kNaN, 0x0p+0},
          {0x1.0624dd2f1a9fcp-10, kInf, kNaN, 0x0p+0},
          {0x1p-2, kInf, kNaN, 0x0p+0},
          {0x1.5555555555555p-2, kInf, kNaN, 0x0p+0},
          {0x1p-1, kInf, kNaN, 0x0p+0},
          {0x1.6666666666666p-1, kInf, kNaN, 0x0p+0},
          {0x1.ff7ced916872bp-1, kInf, kNaN, 0x0p+0},
          {0x1p+0, kNaN, kNaN, 0x0p+0},
          {0x1p+1, kNaN, kNaN, 0x0p+0},
          {kNaN, kNaN, kNaN, 0x0p+0}},
         {{0x0p+0, kNaN},
          {0x1.7ae147ae147aep-2, kNaN},
          {0x1p-1, kNaN},
          {0x1.fae147ae147aep-1, kNaN},
          {0x1p+0, kNaN}}},
        {"handles in 3D",
         handles(),
         {{0, 0x0p+0}, {1, 0x1.c03b96e97c39dp-2}, {2, 0x1.8f039ca6438fcp-1}, {3, 0x1p+0}},
         {{-0x1p+0, 0x1p+2, 0x1.4p+2, 0x1.8p+2},
          {0x0p+0, 0x1p+2, 0x1.4p+2, 0x1.8p+2},
          {0x1.0624dd2f1a9fcp-10, 0x1.01509c2586f5bp+2, 0x1.415019012aa45p+2, 0x1.814f95dcce53p+2},
          {0x1p-2, 0x1.daa6989076cc9p+2, 0x1.cd15e959e87bcp+2, 0x1.bf853a235a2bp+2},
          {0x1.5555555555555p-2, 0x1.d63d960e25407p+2, 0x1.a89bece25764ap+2, 0x1.7afa43b68988ep+2},
          {0x1p-1, 0x1.1dc3b0f1b66a5p+2, 0x1.c6bd431f390fdp+1, 0x1.5d290596d1866p+1},
          {0x1.6666666666666p-1, 0x1.4f9f4c23d9c3dp+0, 0x1.2c9e9fdf71f98p+0, 0x1.e69d4756a264ep+0},
          {0x1.ff7ced916872bp-1, 0x1.7c89182727a58p+1, 0x1.fc8714f011e27p+1, 0x1.019b8ae18afe7p-13},
          {0x1p+0, 0x1.8p+1, 0x1p+2, 0x0p+0},
          {0x1p+1, 0x1.8p+1, 0x1p+2, 0x0p+0},
          {kNaN, 0x1p+2, 0x1.4p+2, 0x1.8p+2},
          {0x1.c03b96e97c39dp-2, 0x1.8p+2, 0x1.4p+2, 0x1p+2},
          {0x1.8f039ca6438fcp-1, 0x1p+0, 0x1p+0, 0x1p+1}},
         {{0x0p+0, 0x1.4p+2},
          {0x1.7ae147ae147aep-2, 0x1.8b550c74de2d7p+2},
          {0x1p-1, 0x1.c6bd431f390fdp+1},
          {0x1.fae147ae147aep-1, 0x1.ddfc7f4047deap+1},
          {0x1p+0, 0x1.ddfc7f4047deap+1}}},
        {"1,000 keys",
         keys(),
         {{1, 0x1.9e58503bd91cep-11},
          {2, 0x1.9e58503bd91cep-10},
          {499, 0x1.ff4cd3969138cp-2},
          {500, 0x1.00599634b763ap-1},
          {998, 0x1.ff9869ebf109cp-1},
          {999, 0x1p+0}},
         {{-0x1p+0, 0x0p+0, -0x1.8p+2, 0x0p+0},
          {0x0p+0, 0x0p+0, -0x1.8p+2, 0x0p+0},
          {0x1.0624dd2f1a9fcp-10, 0x1.2c81c82d5f23p-5, -0x1.244f845c4ffcp-1, 0x0p+0},
          {0x1p-2, 0x1.f3f94d5c0a05ap+2, 0x1.5082e4d72cf1p+0, 0x0p+0},
          {0x1.5555555555555p-2, 0x1.4d315b88e203fp+3, 0x1.3d48ee3bf830fp+2, 0x0p+0},
          {0x1p-1, 0x1.f38p+3, 0x1p-3, 0x0p+0},
          {0x1.6666666666666p-1, 0x1.5d7f79440e563p+4, -0x1.45e51039588f3p+2, 0x0p+0},
          {0x1.ff7ced916872bp-1, 0x1.f2e9bf1be9506p+4, 0x1.a44f845c4f76p-1, 0x0p+0},
          {0x1p+0, 0x1.f38p+4, 0x1.9p+2, 0x0p+0},
          {0x1p+1, 0x1.f38p+4, 0x1.9p+2, 0x0p+0},
          {kNaN, 0x0p+0, -0x1.8p+2, 0x0p+0},
          {0x1.9e58503bd91cep-11, 0x1p-5, -0x1.6p+0, 0x0p+0},
          {0x1.00599634b763ap-1, 0x1.f4p+3, -0x1.fp+1, 0x0p+0}},
         {{0x0p+0, -0x1.8p+2},
          {0x1.7ae147ae147aep-2, -0x1.4cff822f378d2p-2},
          {0x1p-1, 0x1p-3},
          {0x1.fae147ae147aep-1, -0x1.6907dcd77a096p-1},
          {0x1p+0, -0x1.6907dcd77a096p-1}}},
    };
    return table;
}

// Takes the curve by non-const reference because a height lookup may rebuild the curve's table.
// Call it after checking buffersDirty, as the heights at the end clear that flag.
void expectRecorded(BezierCurve& c, const Recorded& r) {
    for (const auto& d : r.distances) {
        // Stops before an index past the end is read. ASSERT returns from this helper only; the
        // calling test goes on with its next step.
        ASSERT_LT(d.first, c.distances.size());
        EXPECT_TRUE(same(c.distances[d.first], d.second)) << "distance " << d.first;
    }
    for (const Lookup& l : r.at) {
        const Vector3 p = c.getPointAt(l.a);
        // No tolerance here: a difference in the last bit fails. Only 0 and -0 count as equal,
        // besides two NaNs.
        EXPECT_TRUE(same(p.x, l.x) && same(p.y, l.y) && same(p.z, l.z))
            << "at " << l.a << ": " << p.x << ", " << p.y << ", " << p.z;
    }
    for (const auto& h : r.heights)
        EXPECT_TRUE(same(c.getHeightAt(h.first), h.second)) << "height " << h.first;
}
} // namespace

// Points added one by one, all at once (for curves of plain keys), and in pieces: a first
// point, a batch, then the rest one by one, so each way goes on from what the others measured.
TEST(BezierCurve, ValuesAreThoseRecordedHoweverThePointsAreAdded) {
    for (const Recorded& r : recorded()) {
        SCOPED_TRACE(r.name);
        BezierCurve one;
        addAll(one, r.points);
        expectRecorded(one, r);

        // Collects the points that the 2D batch call can express, those with equal handles and z =
        // 0. The comparison covers all nine numbers, so a NaN coordinate also keeps a point out.
        std::vector<Vector2> keys;
        for (const Point& p : r.points)
            if (p == key(p[3], p[4])) keys.push_back(Vector2(p[3], p[4]));
        // If even one point was left out, the batch would describe another curve, so such an entry
        // is checked only as filled one by one.
        if (keys.size() != r.points.size()) continue;
        BezierCurve all;
        all.addControlPoints2d(keys);
        EXPECT_EQ(all.getNumControlPoints(), r.points.size());
        // Has to come before expectRecorded, whose height lookups clear the flag.
        EXPECT_TRUE(all.buffersDirty);
        expectRecorded(all, r);

        BezierCurve pieces;
        // End index of the batch, which begins at key 1. With 4 keys it is 3: key 0 alone, keys 1
        // and 2 together, then key 3. With 2 keys it is 2, so the batch holds key 1 and nothing is
        // left over.
        const size_t half = keys.size() / 2 + 1;
        pieces.addControlPoint2d(keys[0].x, keys[0].y);
        pieces.addControlPoints2d(std::vector<Vector2>(keys.begin() + 1, keys.begin() + half));
        // An empty batch between two real additions must leave the measured lengths as they are.
        pieces.addControlPoints2d({});
        for (size_t i = half; i < keys.size(); i++) pieces.addControlPoint2d(keys[i].x, keys[i].y);
        expectRecorded(pieces, r);
        // Compares the whole distance lists, since the recorded entry may name only a few. The
        // size check comes first so that the loop cannot run past the shorter one.
        ASSERT_EQ(pieces.distances.size(), one.distances.size());
        for (size_t i = 0; i < one.distances.size(); i++)
            ASSERT_TRUE(same(pieces.distances[i], one.distances[i])) << i;
    }
}

// A segment needs two points. With none or one, lookups return exactly the origin and height 0,
// and not the single point's own (3, 4).
TEST(BezierCurve, FewerThanTwoPointsGiveTheOrigin) {
    BezierCurve fresh;
    // A curve without points has nothing to rebuild; the first point added is what sets the flag,
    // as checked below.
    EXPECT_FALSE(fresh.buffersDirty);
    EXPECT_EQ(fresh.getHeightAt(0.5), 0);
    EXPECT_TRUE(vecNear(fresh.getPointAt(0.5), Vector3(), 0));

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
    // Each of the four calls adds by another route: nine numbers, the same with handles named, one
    // 3D point that becomes its own handles, and 2D handles with z filled in as 0.
    c.addControlPoint(1, 2, 3, 4, 5, 6, 7, 8, 9);
    c.addControlPoint3dWithHandles(9, 8, 7, 6, 5, 4, 3, 2, 1);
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
    // One distance per point, scaled so that the first is exactly 0 and the last exactly 1.
    ASSERT_EQ(c.distances.size(), 4u);
    EXPECT_EQ(c.distances.front(), 0);
    EXPECT_EQ(c.distances.back(), 1);

    // Indices come from scripts: out of range is null, and null points give the origin.
    EXPECT_EQ(c.getControlPoint(4), nullptr);
    // The largest 32-bit unsigned value, which is also what -1 becomes when converted to that
    // type.
    EXPECT_EQ(c.getControlPoint(0xFFFFFFFFu), nullptr);
    EXPECT_TRUE(vecNear(c.getPointBetween(0.5, nullptr, p), Vector3(), 0));
}

TEST(BezierCurve, PointBetweenRunsBackwards) {
    // The constructor takes p1, p2, p3 in turn. The unused outer handles, c1's p1 and c2's p3, are
    // set far from the result so that mixing them up would show.
    BezierPoint c1(0, 0, 0, 1, 1, 1, 2, 0, 0);
    BezierPoint c2(3, 0, 0, 5, 5, 5, 9, 9, 9);
    BezierCurve c;
    // The parameter is the weight of the first point: 1 gives c1 and 0 gives c2. These two checks
    // fix the direction, because the midpoint weights below are symmetric.
    EXPECT_TRUE(vecNear(c.getPointBetween(1, &c1, &c2), c1.p2, 0));
    EXPECT_TRUE(vecNear(c.getPointBetween(0, &c1, &c2), c2.p2, 0));
    // The handles used are c1's out-handle p3 and c2's in-handle p1.
    Vector3 mid = c.getPointBetween(0.5, &c1, &c2);
    // The cubic Bezier weights at 0.5 are 1/8, 3/8, 3/8 and 1/8. For x that is 0.125 + 0.75 +
    // 1.125 + 0.625 = 2.625.
    Vector3 want = c1.p2 * 0.125 + c1.p3 * 0.375 + c2.p1 * 0.375 + c2.p2 * 0.125;
    EXPECT_TRUE(vecNear(mid, want, 1e-12));
}

TEST(BezierCurve, PositionsOnAStraightLine) {
    BezierCurve c;
    c.addControlPoint2d(0, 0);
    c.addControlPoint2d(10, 0);
    // Inside a segment the Bezier parameter moves linearly with the position: x = 10 a^2 (3 - 2a).
    struct Case {
        double a, x;
    };
    // At 0.25 the formula gives 10 * 0.0625 * 2.5 = 1.5625, and at 0.75 it gives 10 * 0.5625 * 1.5
    // = 8.4375. Positions outside 0 to 1 clamp to the nearer end, and NaN counts as 0.
    const Case cases[] = {
        {0, 0},  {0.25, 1.5625}, {0.5, 5},  {0.75, 8.4375}, {1, 10},
        {-3, 0}, {7, 10},        {kNaN, 0}, {-kInf, 0},     {kInf, 10},
    };
    for (const Case& k : cases)
        EXPECT_TRUE(vecNear(c.getPointAt(k.a), Vector3(k.x, 0, 0), 1e-12)) << k.a;
}

TEST(BezierCurve, PositionIsSpreadByArcLength) {
    BezierCurve c;
    c.addControlPoint2d(0, 0);
    c.addControlPoint2d(1, 0);
    c.addControlPoint2d(11, 0);
    ASSERT_EQ(c.distances.size(), 3u);
    // The segments are 1 and 10 long, so the middle point sits at 1/11, about 0.091. Spreading by
    // point count would put it at 0.5.
    EXPECT_NEAR(c.distances[1], 1.0 / 11, 1e-6);
    EXPECT_TRUE(vecNear(c.getPointAt(c.distances[1]), Vector3(1, 0, 0), 1e-12));
    // Starts below the smallest x, so the first step passes. Later steps may stand still but must
    // not go back, even where one segment hands over to the next.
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
    EXPECT_EQ(still.distances[1], 0.5); // spread evenly when there is no length to share
    for (double a : {0.0, 0.3, 0.5, 1.0})
        EXPECT_TRUE(vecNear(still.getPointAt(a), Vector3(2, 3, 0), 1e-12)) << a;

    // Points 1 and 2 share a place, so the span between their distances is about 0. Dividing by it
    // unguarded could give NaN or infinity, which the isfinite check would catch.
    BezierCurve gap;
    gap.addControlPoint2d(0, 0);
    gap.addControlPoint2d(5, 0);
    gap.addControlPoint2d(5, 0); // a segment of zero length in the middle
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
    // The height lookup turns its position into an index, and converting NaN to an integer is
    // undefined in C++, so NaN must be dealt with first.
    bad.getHeightAt(kNaN);
    bad.getHeightAt(0.7);
}

TEST(BezierCurve, HeightTable) {
    BezierCurve c;
    c.addControlPoint2d(0, 0);
    // Peak of the curve, with level handles on both sides. The two halves mirror each other, so
    // position 0.5 falls at or very near this point, at height 2.
    c.addControlPoint2dWithHandles(0.5, 2, 1, 2, 1.5, 2);
    c.addControlPoint2d(2, 0);
    EXPECT_TRUE(c.buffersDirty);
    // The table holds samples at i / 100, the last one at 0.99, which is what position 1 falls
    // back to.
    EXPECT_EQ(c.getHeightAt(1), c.getPointAt(0.99).y); // no sample at 1 itself
    EXPECT_FALSE(c.buffersDirty);
    EXPECT_EQ(c.getHeightAt(-3), c.getHeightAt(0));
    EXPECT_EQ(c.getHeightAt(kNaN), c.getHeightAt(0));
    // 0.505 * 100 is 50.5, cut to entry 50, the sample taken at 0.5.
    EXPECT_EQ(c.getHeightAt(0.505), c.getPointAt(0.5).y); // truncated, not interpolated
    EXPECT_EQ(c.getHeightAt(0.505), c.heightBuffer[50]);
    EXPECT_GT(c.getHeightAt(0.5), 1);

    // Adding a point marks the table stale; the next lookup rebuilds it.
    double before = c.getHeightAt(0.9);
    // The longer curve also rescales the distances of the earlier points, so position 0.9 now lies
    // elsewhere on it.
    c.addControlPoint2d(3, 10);
    EXPECT_TRUE(c.buffersDirty);
    EXPECT_NE(c.getHeightAt(0.9), before);
    EXPECT_EQ(c.getHeightAt(0.9), c.getPointAt(0.9).y);

    // The table is up to date here, yet a direct rebuild must still refill it and replace the 42
    // with 0, the height of the first point.
    c.heightBuffer[0] = 42;
    c.rebuildBuffers();
    EXPECT_EQ(c.heightBuffer[0], 0);
}
