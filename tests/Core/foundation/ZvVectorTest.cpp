/*
 * Checks the arithmetic of the 2D and 3D vectors and the rectangle against hand-worked values.
 * Lengths and the angle between 3D vectors are compared exactly with single-precision results
 * widened to double, so moving that arithmetic to double would fail here. The remaining cases
 * cover degenerate input: zero, tiny and NaN vectors, and angles that cross the negative x axis.
 */
#include "foundation/ZvRectangle.h"
#include "foundation/ZvVector2.h"
#include "foundation/ZvVector3.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zivuvuri::Rectangle;
using Zivuvuri::Vector2;
using Zivuvuri::Vector3;

namespace {
const double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(Vector, DefaultsAreZero) {
    Vector2 v2;
    Vector3 v3;
    Rectangle r;
    EXPECT_EQ(v2.x, 0);
    EXPECT_EQ(v2.y, 0);
    EXPECT_EQ(v3.x, 0);
    EXPECT_EQ(v3.y, 0);
    EXPECT_EQ(v3.z, 0);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);
    r.setRect(1, 2, 3, 4);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.w, 3);
    EXPECT_EQ(r.h, 4);
}

TEST(Vector, LengthsAreSinglePrecisionExactly) {
    // The widened float root, bit for bit; a double root would differ in the low bits.
    EXPECT_EQ(Vector3(1, 1, 1).length(), static_cast<double>(std::sqrt(3.0f)));
    // Shows that the two roots really differ for 3, so the check above cannot pass with a double
    // root.
    EXPECT_NE(Vector3(1, 1, 1).length(), std::sqrt(3.0));
    EXPECT_EQ(Vector2(1, 1).length(), static_cast<double>(std::sqrt(2.0f)));
    EXPECT_EQ(Vector3(1, 2, 2).length(), 3.0);
    EXPECT_EQ(Vector2(3, 4).distance(Vector2(0, 0)), 5.0);
    EXPECT_EQ(Vector3(1, 1, 1).distance(Vector3(2, 2, 2)), static_cast<double>(std::sqrt(3.0f)));
}

TEST(Vector, ProductsAndOperators) {
    EXPECT_EQ(Vector2(1, 2).dot(Vector2(3, 4)), 11);
    // In 2D the cross product is a single signed number, x1 * y2 - y1 * x2; swapping the operands
    // flips its sign.
    EXPECT_EQ(Vector2(1, 0).crossProduct(Vector2(0, 1)), 1);
    EXPECT_EQ(Vector2(0, 1).crossProduct(Vector2(1, 0)), -1);
    EXPECT_EQ(Vector3(1, 2, 3).dot(Vector3(4, 5, 6)), 32);
    EXPECT_TRUE(
        zvtest::vecNear(Vector3(1, 0, 0).crossProduct(Vector3(0, 1, 0)), Vector3(0, 0, 1), 0));
    EXPECT_TRUE(
        zvtest::vecNear(Vector3(0, 1, 0).crossProduct(Vector3(0, 0, 1)), Vector3(1, 0, 0), 0));
    EXPECT_TRUE(zvtest::vecNear(Vector3(1, 2, 3) * 2, Vector3(2, 4, 6), 0));
    EXPECT_TRUE(zvtest::vecNear(Vector3(1, 2, 3) + Vector3(1, 1, 1), Vector3(2, 3, 4), 0));
    EXPECT_TRUE(zvtest::vecNear(Vector3(1, 2, 3) - Vector3(1, 1, 1), Vector3(0, 1, 2), 0));
    Vector2 s = Vector2(1, 2) + Vector2(3, 4);
    Vector2 d = Vector2(1, 2) - Vector2(3, 5);
    EXPECT_EQ(s.x, 4);
    EXPECT_EQ(s.y, 6);
    EXPECT_EQ(d.x, -2);
    EXPECT_EQ(d.y, -3);
}

TEST(Vector, Vector2AngleIsSignedAndWrapped) {
    struct Case {
        Vector2 from, to;
        double expected;
    };
    // The result is the turn from the first direction to the second, counterclockwise positive. In
    // the third case the directions lie at -pi/2 and pi; their difference, 3*pi/2, less a full
    // turn gives -pi/2.
    const Case cases[] = {
        {{1, 0}, {0, 1}, kPi / 2},
        {{0, 1}, {1, 0}, -kPi / 2},
        {{0, -1}, {-1, 0}, -kPi / 2},              // raw difference 3*pi/2
        {{-1, 0.0001}, {0, -1}, kPi / 2 + 0.0001}, // raw difference about -3*pi/2
        {{-1, -0.0001}, {-1, 0.0001}, -0.0002},    // across the -x axis, not about 2*pi
        {{2, 2}, {5, 5}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.from.angle(c.to), c.expected, 1e-6) << c.from.x << "," << c.from.y;
    }
    EXPECT_TRUE(std::isnan(Vector2(kNaN, 0).angle(Vector2(1, 0)))); // and no endless loop
}

TEST(Vector, AngleBetweenIsClampedAndNeverDividesByZero) {
    struct Case {
        Vector3 a, b;
        double expected;
    };
    // A zero vector would make the quotient 0/0, so it counts as perpendicular to everything. The
    // clamp matters because acos returns NaN above 1. Expected values use the float acos, since
    // its pi/2 differs from the double one and the comparison is exact.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, static_cast<double>(std::acos(0.0f))}, // 1.5707963705062866
        {{1, 0, 0}, {0, 3, 0}, static_cast<double>(std::acos(0.0f))},
        {{1, 1, 1}, {2, 2, 2}, 0}, // float lengths make dot/d exceed 1: clamped
        {{1, 1, 1}, {-3, -3, -3}, static_cast<double>(std::acos(-1.0f))},
        {{1, 0, 0},
         {1, 1, 0},
         static_cast<double>(
             std::acos(static_cast<float>(1.0 / static_cast<double>(std::sqrt(2.0f)))))},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.angleBetween(c.b), c.expected);
    EXPECT_EQ(Vector3().angleBetween(Vector3()), 1.5707963705062866);
}

TEST(Vector, NormalizeLeavesTinyVectorsAlone) {
    Vector3 zero;
    zero.Normalize();
    EXPECT_TRUE(zvtest::vecNear(zero, Vector3(0, 0, 0), 0));

    // Shorter than the 1e-8 threshold, so it stays as it is; dividing by its length would have
    // stretched it to about (1, 0, 0).
    Vector3 tiny(1e-9, 0, 0);
    tiny.Normalize();
    EXPECT_EQ(tiny.x, 1e-9);

    Vector3 v(3, 0, 4);
    v.Normalize();
    // The length is 5, giving 3/5 and 4/5; the tolerance leaves room for single-precision
    // rounding.
    EXPECT_TRUE(zvtest::vecNear(v, Vector3(0.6, 0, 0.8), 1e-7));
    EXPECT_NEAR(v.length(), 1, 1e-7);

    Vector2 w(0, -5);
    w.Normalize();
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, -1);
    Vector2 z2;
    z2.Normalize();
    EXPECT_EQ(z2.x, 0);
    EXPECT_EQ(z2.y, 0);

    // The check reads y because x is NaN and equals nothing; dividing by the NaN length would have
    // turned y into NaN as well.
    Vector3 bad(kNaN, 1, 1);
    bad.Normalize(); // NaN length is not > 1e-8: unchanged
    EXPECT_EQ(bad.y, 1);
}
