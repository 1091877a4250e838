// Builders and comparison helpers for the math value types, shared by the math, curve, tween,
// mesh and skeleton tests. Each comparison returns a gtest AssertionResult so a failure prints
// both values.
#pragma once

#include "foundation/ZvMatrix4.h"
#include "foundation/ZvQuaternion.h"
#include "foundation/ZvVector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zvtest {

// A rotation by `degrees` about (ax, ay, az), as the engine builds one.
inline Zivuvuri::Quaternion axisAngle(double ax, double ay, double az, double degrees) {
    Zivuvuri::Quaternion q;
    q.createFromAxisAngle(ax, ay, az, degrees);
    return q;
}

// A matrix that only moves by (x, y, z).
inline Zivuvuri::Matrix4 translation(double x, double y, double z) {
    Zivuvuri::Matrix4 m;
    m.setPosition(x, y, z);
    return m;
}

// A turn of `degrees` about z for row vectors: (1, 0, 0) goes towards (0, 1, 0).
inline Zivuvuri::Matrix4 turnZ(double degrees) {
    const double a = degrees * M_PI / 180;
    Zivuvuri::Matrix4 m;
    m.m[0] = std::cos(a);
    m.m[1] = std::sin(a);
    m.m[4] = -std::sin(a);
    m.m[5] = std::cos(a);
    return m;
}

inline ::testing::AssertionResult vecNear(const Zivuvuri::Vector3& a, const Zivuvuri::Vector3& b,
                                          double tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult quatNear(const Zivuvuri::Quaternion& a,
                                           const Zivuvuri::Quaternion& b, double tol) {
    if (std::fabs(a.w - b.w) <= tol && std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
        std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "w x y z (" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.w
           << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const Zivuvuri::Quaternion& a,
                                               const Zivuvuri::Quaternion& b, double tol) {
    if (quatNear(a, b, tol) || quatNear(a, b * -1.0, tol)) return ::testing::AssertionSuccess();
    return quatNear(a, b, tol) << " (nor its negation)";
}

// The bits of a float or a double, any NaN as one: the tests that compare results bit for bit
// cannot ask for a NaN's payload, which depends on the order the compiler puts a sum's
// operands in, as it is free to choose.
inline uint32_t bitsOf(float f) {
    if (std::isnan(f)) return 0x7fc00000;
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
inline uint64_t bitsOf(double d) {
    if (std::isnan(d)) return 0x7ff8000000000000ull;
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

} // namespace zvtest
