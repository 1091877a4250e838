/*
 * Pins down the conventions of the 4x4 matrix: sixteen doubles stored row by row, points treated
 * as row vectors, and the translation in elements 12 to 14. A product therefore applies its left
 * factor first, which the tests show with scale, rotation and translation chained, and with a
 * parent's matrix on the right. The rest compares products with a plain triple loop, multiplies
 * inverses back to the identity, and fixes the ranges and signs of the Euler angles.
 */
#include "foundation/ZvMatrix4.h"

#include "foundation/ZvQuaternion.h"

#include "Support/MathSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using Zivuvuri::Matrix4;
using Zivuvuri::Quaternion;
using Zivuvuri::Vector3;

namespace {

Matrix4 rotation(double ax, double ay, double az, double degrees) {
    return zvtest::axisAngle(ax, ay, az, degrees).createMatrix();
}

Matrix4 scaling(double sx, double sy, double sz) {
    Matrix4 m;
    m.setScale(Vector3(sx, sy, sz));
    return m;
}

using zvtest::translation;

::testing::AssertionResult isIdentity(const Matrix4& m, double tol) {
    // Relies on the default constructor giving the identity.
    Matrix4 id;
    for (int i = 0; i < 16; i++) {
        if (std::fabs(m.m[i] - id.m[i]) > tol)
            return ::testing::AssertionFailure() << "element " << i << " is " << m.m[i];
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(Matrix4, ConstructionAndElementAccessors) {
    EXPECT_TRUE(isIdentity(Matrix4(), 0));

    double values[16];
    // Each element gets a value of its own, index plus one, so a swapped or overwritten element
    // shows. The position reads 13, 14, 15 because it sits at indices 12 to 14.
    for (int i = 0; i < 16; i++) values[i] = i + 1;
    Matrix4 m(values);
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], i + 1);
    EXPECT_TRUE(zvtest::vecNear(m.getPosition(), Vector3(13, 14, 15), 0));

    // setPosition and setScale write their three elements and nothing else.
    Matrix4 p(values);
    p.setPosition(-1, -2, -3);
    Matrix4 s(values);
    s.setScale(Vector3(-4, -5, -6));
    for (int i = 0; i < 16; i++) {
        double wantP = i == 12 ? -1 : i == 13 ? -2 : i == 14 ? -3 : i + 1;
        double wantS = i == 0 ? -4 : i == 5 ? -5 : i == 10 ? -6 : i + 1;
        EXPECT_EQ(p.m[i], wantP) << i;
        EXPECT_EQ(s.m[i], wantS) << i;
    }

    m.identity();
    EXPECT_TRUE(isIdentity(m, 0));
}

TEST(Matrix4, PointsAreRowVectorsAndLocalIsScaleRotateTranslate) {
    // Translation never reaches rotateVector; the point transform adds it.
    Matrix4 t = translation(10, 20, 30);
    EXPECT_TRUE(zvtest::vecNear(t.rotateVector(Vector3(1, 2, 3)), Vector3(1, 2, 3), 0));
    EXPECT_TRUE(zvtest::vecNear(t * Vector3(1, 2, 3), Vector3(11, 22, 33), 0));

    // 90 degrees about z turns +x into +y.
    Matrix4 r = rotation(0, 0, 1, 90);
    EXPECT_TRUE(zvtest::vecNear(r.rotateVector(Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-8));

    // S x R x T applies the scale first, then the rotation, then the translation.
    Matrix4 local = scaling(2, 3, 4) * r * translation(10, 0, 0);
    // Traced through: (1,0,0) scales to (2,0,0), turns to (0,2,0) and moves to (10,2,0). Likewise
    // (0,1,0) goes to (0,3,0), then (-3,0,0), then (7,0,0).
    EXPECT_TRUE(zvtest::vecNear(local * Vector3(1, 0, 0), Vector3(10, 2, 0), 1e-8));
    EXPECT_TRUE(zvtest::vecNear(local * Vector3(0, 1, 0), Vector3(7, 0, 0), 1e-8));
    EXPECT_TRUE(zvtest::vecNear(local * Vector3(0, 0, 1), Vector3(10, 0, 4), 1e-8));

    // A child's world matrix is local x parent's world: the parent's move comes last.
    Matrix4 world = local * translation(0, 100, 0);
    EXPECT_TRUE(zvtest::vecNear(world * Vector3(1, 0, 0), Vector3(10, 102, 0), 1e-8));
}

TEST(Matrix4, ProductIsTheOrdinaryOne) {
    double a[16], b[16];
    // Whole and half numbers this small multiply and add without rounding, so the results can be
    // compared exactly.
    for (int i = 0; i < 16; i++) {
        a[i] = i;
        b[i] = 16 - i * 0.5;
    }
    Matrix4 p = Matrix4(a) * Matrix4(b);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            double sum = 0;
            // Row r of the left factor times column c of the right one, with element (r, c) stored
            // at 4 * r + c.
            for (int k = 0; k < 4; k++) sum += a[4 * r + k] * b[4 * k + c];
            EXPECT_EQ(p.m[4 * r + c], sum);
        }
    }
}

TEST(Matrix4, InverseUndoesTheMatrix) {
    // The 0.5 in the last column makes this more than scale, rotation and translation, so it takes
    // a full 4x4 inverse.
    double skew[16] = {2, 1, 0, 0.5, 0, 3, 1, 0, 1, 0, 4, 0, 1, 2, 3, 1};
    const Matrix4 cases[] = {
        Matrix4(),           translation(5, -6, 7),
        scaling(2, 0.5, -4), scaling(2, 3, 4) * rotation(1, 2, 3, 37) * translation(-1, 8, 2),
        Matrix4(skew),
    };
    for (const Matrix4& m : cases) {
        EXPECT_TRUE(isIdentity(m * m.inverse(), 1e-12));
        EXPECT_TRUE(isIdentity(m.inverse() * m, 1e-12));
    }
    // No guard: a singular matrix gives non-finite elements, never a crash.
    Matrix4 singular = scaling(1, 0, 1);
    EXPECT_FALSE(std::isfinite(singular.inverse().m[0]));
}

TEST(Matrix4, InverseAffineTakesTranslationFromTheLastColumn) {
    // On an engine matrix (translation in 12-14) it inverts rotation and scale only.
    Matrix4 rs = scaling(2, 3, 4) * rotation(0, 1, 0, 30);
    // The 5, 6, 7 land in elements 12 to 14, which inverseAffine ignores: the result equals the
    // inverse of rs alone. Undoing a whole engine matrix takes inverse().
    Matrix4 m = rs * translation(5, 6, 7);
    Matrix4 inv = m.inverseAffine();
    Matrix4 want = rs.inverse();
    for (int i = 0; i < 16; i++) EXPECT_NEAR(inv.m[i], want.m[i], 1e-12) << i;

    // With a translation in 3, 7, 11 (column-vector form) it is that matrix's inverse.
    Matrix4 col = rs;
    col.m[3] = 1;
    col.m[7] = -2;
    col.m[11] = 3;
    Matrix4 cinv = col.inverseAffine();
    EXPECT_TRUE(isIdentity(col * cinv, 1e-12));
    // The bottom row of the result is fixed at 0, 0, 0, 1; the inverted translation goes to the
    // last column, like the one it came from.
    EXPECT_EQ(cinv.m[12], 0);
    EXPECT_EQ(cinv.m[13], 0);
    EXPECT_EQ(cinv.m[14], 0);
    EXPECT_EQ(cinv.m[15], 1);
}

TEST(Matrix4, EulerAngles) {
    struct Case {
        const char* name;
        Matrix4 m;
        double ax, ay, az;
    };
    // x comes out above -360 and at most 0, y and z from 0 up to 360. A turn of +30 about x reads
    // as 30 - 360 = -330, while y and z have their sign reversed: +30 reads as 330. At y = 90 the
    // x angle is reported as 0 and the remaining turn goes to z, so 40 reads as 320.
    const Case cases[] = {
        {"x +30", rotation(1, 0, 0, 30), -330, 0, 0},
        {"x -30", rotation(1, 0, 0, -30), -30, 0, 0},
        {"y +30", rotation(0, 1, 0, 30), 0, 330, 0},
        {"y -30", rotation(0, 1, 0, -30), 0, 30, 0},
        {"z +30", rotation(0, 0, 1, 30), 0, 0, 330},
        {"z -30", rotation(0, 0, 1, -30), 0, 0, 30},
        {"y +90 gimbal", rotation(0, 1, 0, 90), 0, 270, 0},
        {"y +90 then z", rotation(0, 1, 0, 90) * rotation(0, 0, 1, 40), 0, 270, 320},
    };
    for (const Case& c : cases) {
        // Starting from 1, an angle the call failed to write would not pass for 0.
        double ax = 1, ay = 1, az = 1;
        c.m.getEulerAngles(&ax, &ay, &az);
        EXPECT_NEAR(ax, c.ax, 1e-4) << c.name;
        EXPECT_NEAR(ay, c.ay, 1e-4) << c.name;
        EXPECT_NEAR(az, c.az, 1e-4) << c.name;
        EXPECT_LE(ax, 0) << c.name;
        EXPECT_TRUE(ay >= 0 && ay < 360) << c.name;
        EXPECT_TRUE(az >= 0 && az < 360) << c.name;
    }

    // Identity: x is -0, y and z +0.
    double ax = 1, ay = 1, az = 1;
    Matrix4().getEulerAngles(&ax, &ay, &az);
    EXPECT_EQ(ax, 0);
    // -0 and +0 compare equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(ax));
    EXPECT_EQ(ay, 0);
    EXPECT_FALSE(std::signbit(ay));
    EXPECT_EQ(az, 0);
    EXPECT_FALSE(std::signbit(az));

    // The gimbal branch reports x as -0 too.
    rotation(0, 1, 0, 90).getEulerAngles(&ax, &ay, &az);
    EXPECT_TRUE(std::signbit(ax));
    EXPECT_EQ(ax, 0);
}
