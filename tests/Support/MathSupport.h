// Comparison helpers for the math value types, shared by the math, curve and tween tests.
// Each returns a gtest AssertionResult so a failure prints both values.
#pragma once

#include "ZvQuaternion.h"
#include "ZvVector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zvtest {

// A rotation by `degrees` about (ax, ay, az), as the engine builds one.
inline Zivuvuri::Quaternion axisAngle(double ax, double ay, double az, double degrees) {
    Zivuvuri::Quaternion q;
    q.createFromAxisAngle(ax, ay, az, degrees);
    return q;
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
    if (std::fabs(a.w - b.w) <= tol && std::fabs(a.x - b.x) <= tol &&
        std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "w x y z (" << a.w << ", " << a.x << ", " << a.y
                                         << ", " << a.z << ") vs (" << b.w << ", " << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const Zivuvuri::Quaternion& a,
                                               const Zivuvuri::Quaternion& b, double tol) {
    if (quatNear(a, b, tol) || quatNear(a, b * -1.0, tol)) return ::testing::AssertionSuccess();
    return quatNear(a, b, tol) << " (nor its negation)";
}

} // namespace zvtest
