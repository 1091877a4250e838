#include "foundation/ZvQuaternion.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using Zivuvuri::Matrix4;
using Zivuvuri::Quaternion;
using Zivuvuri::Vector3;
using zvtest::axisAngle;
using zvtest::quatNear;
using zvtest::sameRotation;

namespace {

Quaternion unit(double w, double x, double y, double z) {
    Quaternion q(w, x, y, z);
    q.normalize();
    return q;
}

Quaternion conjugate(const Quaternion& q) { return Quaternion(q.w, -q.x, -q.y, -q.z); }

} // namespace

TEST(Quaternion, WComesFirstInConstructorAndSet) {
    Quaternion id;
    EXPECT_TRUE(quatNear(id, Quaternion(1, 0, 0, 0), 0));
    EXPECT_EQ(id.w, 1);
    Quaternion q(1, 2, 3, 4);
    EXPECT_EQ(q.w, 1);
    EXPECT_EQ(q.x, 2);
    EXPECT_EQ(q.y, 3);
    EXPECT_EQ(q.z, 4);
    q.set(5, 6, 7, 8);
    EXPECT_EQ(q.w, 5);
    EXPECT_EQ(q.x, 6);
    EXPECT_EQ(q.y, 7);
    EXPECT_EQ(q.z, 8);
    // Memory order is x, y, z, w.
    const double* raw = &q.x;
    EXPECT_EQ(raw[3], 5);
    EXPECT_EQ(q.Norm(), 25 + 36 + 49 + 64);
    EXPECT_EQ(q.Dot(Quaternion(1, 1, 1, 1)), 26);
}

TEST(Quaternion, ProductsAndInverses) {
    const Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    EXPECT_TRUE(quatNear(i * j, k, 0));
    EXPECT_TRUE(quatNear(j * i, k * -1.0, 0));
    Quaternion a = axisAngle(1, 2, 3, 50), b = axisAngle(-1, 0, 2, 20);
    const Quaternion& ca = a;
    EXPECT_TRUE(quatNear(a * b, ca * b, 0)); // non-constant and constant overloads agree
    EXPECT_TRUE(quatNear(2.0 * a, a * 2.0, 0));
    EXPECT_TRUE(quatNear(a + b, Quaternion(a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z), 0));

    EXPECT_TRUE(quatNear(a * a.Inverse(), Quaternion(), 1e-12));
    EXPECT_TRUE(quatNear(a * a.inverse(), Quaternion(), 1e-12));
    EXPECT_EQ(Quaternion(2, 0, 0, 0).inverse().w, 0.5);
    // Only Inverse() guards the zero quaternion, and gives the zero quaternion (w 0 too).
    EXPECT_TRUE(quatNear(Quaternion(0, 0, 0, 0).Inverse(), Quaternion(0, 0, 0, 0), 0));
    EXPECT_FALSE(std::isfinite(Quaternion(0, 0, 0, 0).inverse().w));
}

TEST(Quaternion, NormalizeReturnsTheLengthItHad) {
    Quaternion q(0, 3, 0, 4);
    EXPECT_EQ(q.normalize(), 5);
    EXPECT_TRUE(quatNear(q, Quaternion(0, 0.6, 0, 0.8), 1e-7));
    Quaternion zero(0, 0, 0, 0);
    zero.normalize(); // no guard: non-finite, but defined
    EXPECT_TRUE(std::isnan(zero.w));
}

TEST(Quaternion, AxisAngleConstructors) {
    Quaternion q = axisAngle(0, 0, 1, 90);
    EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-8);
    EXPECT_NEAR(q.z, std::sqrt(0.5), 1e-8);
    EXPECT_EQ(q.x, 0);
    // The axis is not normalised.
    EXPECT_NEAR(axisAngle(0, 0, 2, 90).z, 2 * std::sqrt(0.5), 1e-8);

    Quaternion r;
    r.FromAngleAxis(M_PI / 2, Vector3(0, 0, 1)); // radians
    EXPECT_TRUE(quatNear(r, q, 1e-8));

    // fromAxes: degrees; each angle alone turns about x, y and z in that order.
    struct Case {
        double a1, a2, a3;
        Quaternion want;
    };
    const Case cases[] = {
        {0, 0, 0, Quaternion()},
        {90, 0, 0, axisAngle(1, 0, 0, 90)},
        {0, 90, 0, axisAngle(0, 1, 0, 90)},
        {0, 0, 90, axisAngle(0, 0, 1, 90)},
    };
    for (const Case& c : cases) {
        Quaternion f;
        f.fromAxes(c.a1, c.a2, c.a3);
        EXPECT_TRUE(quatNear(f, c.want, 1e-8)) << c.a1 << " " << c.a2 << " " << c.a3;
    }
}

TEST(Quaternion, ToAngleAxisAndInvSqrt) {
    EXPECT_NEAR(Quaternion().InvSqrt(4), 0.4991535, 1e-7);
    EXPECT_NEAR(Quaternion().InvSqrt(1), 0.9983071, 1e-7);
    Quaternion().InvSqrt(-4); // a negative pattern must not overflow a signed subtraction

    Quaternion q;
    q.FromAngleAxis(1.0, Vector3(0, 0.6, 0.8));
    double angle = 0;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 1.0, 1e-9);
    EXPECT_TRUE(zvtest::vecNear(axis, Vector3(0, 0.6, 0.8), 2e-3)); // InvSqrt is an estimate

    Quaternion().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0);
    EXPECT_TRUE(zvtest::vecNear(axis, Vector3(1, 0, 0), 0));

    // lookAt changes nothing.
    Quaternion l = axisAngle(1, 0, 0, 10);
    Quaternion before = l;
    l.lookAt(Vector3(0, 0, 1), Vector3(0, 1, 0));
    EXPECT_TRUE(quatNear(l, before, 0));
}

TEST(Quaternion, CreateMatrixMatchesRowVectorRotation) {
    Matrix4 m = axisAngle(0, 0, 1, 90).createMatrix();
    EXPECT_NEAR(m.m[1], 1, 1e-8); // +x row turns into +y
    EXPECT_NEAR(m.m[4], -1, 1e-8);
    EXPECT_EQ(m.m[12], 0);
    EXPECT_EQ(m.m[13], 0);
    EXPECT_EQ(m.m[14], 0);
    EXPECT_EQ(m.m[3], 0);
    EXPECT_EQ(m.m[15], 1);
    // a x b turns by b first, then by a: for row vectors, b's matrix x a's.
    Quaternion a = axisAngle(1, 0, 0, 30), b = axisAngle(0, 1, 0, 70);
    Matrix4 ab = (a * b).createMatrix();
    Matrix4 ba = b.createMatrix() * a.createMatrix();
    for (int i = 0; i < 16; i++) EXPECT_NEAR(ab.m[i], ba.m[i], 1e-12) << i;
}

TEST(Quaternion, MatrixRoundTripInEveryBranch) {
    struct Case {
        const char* name;
        Quaternion q;
    };
    // Trace 4w^2 - 1: positive only for the first; the others pick x, y, z as largest.
    const Case cases[] = {
        {"trace > 0", unit(0.9, 0.1, -0.3, 0.2)},        {"identity", Quaternion()},
        {"x largest", unit(0.1, 0.9, 0.3, -0.2)},        {"y largest", unit(-0.2, 0.3, -0.9, 0.1)},
        {"z largest", unit(0.3, -0.1, 0.2, 0.95)},       {"180 about x", Quaternion(0, 1, 0, 0)},
        {"180 about y", Quaternion(0, 0, 1, 0)},         {"180 about z", Quaternion(0, 0, 0, 1)},
        {"near 180 about y", axisAngle(0.1, 1, 0, 179)},
    };
    for (const Case& c : cases) {
        Matrix4 m = c.q.createMatrix();
        Quaternion created;
        created.createFromMatrix(m);
        EXPECT_TRUE(sameRotation(created, c.q, 2e-7)) << c.name;
        // setFromMatrix yields the opposite rotation of the same matrix.
        Quaternion set;
        set.setFromMatrix(m);
        EXPECT_TRUE(sameRotation(set, conjugate(c.q), 2e-7)) << c.name;
    }
    Quaternion q(0.5, 0.5, 0.5, 0.5);
    q.createFromMatrix(Matrix4());
    EXPECT_TRUE(quatNear(q, Quaternion(), 0));
    q.setFromMatrix(Matrix4());
    EXPECT_TRUE(quatNear(q, Quaternion(), 0));

    // Degenerate matrices give defined results, never a crash.
    Matrix4 zero;
    for (double& e : zero.m) e = 0;
    q.createFromMatrix(zero);
    q.setFromMatrix(zero);
    Matrix4 nan;
    for (double& e : nan.m) e = std::nan("");
    q.createFromMatrix(nan);
    q.setFromMatrix(nan);
}

TEST(Quaternion, LogAndExp) {
    EXPECT_TRUE(quatNear(Quaternion().Log(), Quaternion(0, 0, 0, 0), 0));
    EXPECT_TRUE(quatNear(Quaternion(0, 0, 0, 0).Exp(), Quaternion(), 0));
    Quaternion q = axisAngle(0.6, 0, 0.8, 100);
    Quaternion l = q.Log();
    EXPECT_EQ(l.w, 0);
    EXPECT_NEAR(Vector3(l.x, l.y, l.z).length(), 50 * M_PI / 180, 1e-6); // half the angle
    EXPECT_TRUE(quatNear(l.Exp(), q, 1e-6));
}

TEST(Quaternion, Slerp) {
    Quaternion p;
    Quaternion q = axisAngle(0, 0, 1, 90);
    EXPECT_TRUE(quatNear(Quaternion::Slerp(0, p, q), p, 1e-7));
    EXPECT_TRUE(quatNear(Quaternion::Slerp(1, p, q), q, 1e-7));
    EXPECT_TRUE(quatNear(Quaternion::Slerp(0.5, p, q), axisAngle(0, 0, 1, 45), 1e-7));
    EXPECT_TRUE(quatNear(Quaternion::Slerp(0.25, p, q), axisAngle(0, 0, 1, 22.5), 1e-7));

    // Nearly parallel: the normalised blend.
    Quaternion r = unit(0.5, 0.5, 0.5, 0.5);
    Quaternion twice(2 * r.w, 2 * r.x, 2 * r.y, 2 * r.z);
    for (double t : {0.0, 0.3, 1.0}) {
        EXPECT_TRUE(quatNear(Quaternion::Slerp(t, twice, twice), r, 1e-7)) << t;
        // With the shortest path, q to -q stays at q.
        EXPECT_TRUE(quatNear(Quaternion::Slerp(t, r, r * -1.0, true), r, 1e-7)) << t;
    }

    // -q is the same rotation; only the shortest-path flag takes the short way to it.
    Quaternion negQ = q * -1.0;
    EXPECT_TRUE(sameRotation(Quaternion::Slerp(0.5, p, negQ, true), axisAngle(0, 0, 1, 45), 1e-7));
    EXPECT_TRUE(
        sameRotation(Quaternion::Slerp(0.5, p, negQ, false), axisAngle(0, 0, 1, -135), 1e-7));
}

TEST(Quaternion, Squad) {
    Quaternion p = axisAngle(1, 0, 0, 10), q = axisAngle(0, 0.6, 0.8, 80);
    Quaternion a = axisAngle(0, 0, 1, 30), b = axisAngle(0.8, 0.6, 0, 60);
    EXPECT_TRUE(quatNear(Quaternion::Squad(0, p, a, b, q, true), p, 1e-7));
    EXPECT_TRUE(quatNear(Quaternion::Squad(1, p, a, b, q, true), q, 1e-7));
    // With the inner quaternions on the ends it reduces to slerp.
    EXPECT_TRUE(quatNear(Quaternion::Squad(0.3, p, p, q, q, true),
                         Quaternion::Slerp(0.3, p, q, true), 1e-7));
    // Midway the inner pair weighs 2t(1 - t) = 0.5.
    Quaternion u = Quaternion::Slerp(0.5, p, q, true), v = Quaternion::Slerp(0.5, a, b, true);
    EXPECT_TRUE(
        quatNear(Quaternion::Squad(0.5, p, a, b, q, true), Quaternion::Slerp(0.5, u, v, true), 0));
}
