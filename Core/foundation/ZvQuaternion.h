// Quaternion: a rotation of four Numbers (x, y, z, w in memory), with products, the
// matrix round trip, axis-angle and Euler conversions, and slerp / squad interpolation.
// A plain value: no base, no virtuals; it allocates nothing. Only Inverse() guards a zero
// quaternion; normalize() and inverse() give non-finite components for one.
#pragma once

#include "foundation/ZvBorrowedBytes.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvVector3.h"

#include <cstddef>
#include <type_traits>

namespace Zivuvuri {

class Quaternion {
public:
    // Whoever borrows bytes of one that is deleted lets go of them first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Number x;
    Number y;
    Number z;
    Number w;

    // The identity rotation.
    Quaternion() : x(0), y(0), z(0), w(1) {}
    // Note the order: w first.
    Quaternion(Number w, Number x, Number y, Number z) : x(x), y(y), z(z), w(w) {}
    // Note the order: w first.
    void set(Number w, Number x, Number y, Number z) {
        this->w = w;
        this->x = x;
        this->y = y;
        this->z = z;
    }

    Number Dot(const Quaternion& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    // The squared norm.
    Number Norm() const { return w * w + x * x + y * y + z * z; }
    // Scales to unit length (single-precision root) and returns the length it had.
    Number normalize();

    // The inverse rotation scaled by 1 / Norm(); the zero quaternion (w = 0 too) when the
    // norm is 0.
    Quaternion Inverse() const;
    // The same without the guard.
    Quaternion inverse() const;

    // The Hamilton product this x q. Both overloads give the same result.
    Quaternion operator*(const Quaternion& q) const;
    Quaternion operator*(Quaternion q);
    Quaternion operator*(Number s) const { return Quaternion(w * s, x * s, y * s, z * s); }
    Quaternion operator+(const Quaternion& q) const {
        return Quaternion(w + q.w, x + q.x, y + q.y, z + q.z);
    }

    // Logarithm and exponential of unit quaternions (w of Log() is 0).
    Quaternion Log() const;
    Quaternion Exp() const;

    // The rotation matrix for row vectors; translation 0, element 15 one.
    Matrix4 createMatrix() const;
    // From the upper 3x3 block of `m`, the inverse of createMatrix().
    void createFromMatrix(const Matrix4& m);
    // From the upper 3x3 block of `m`, giving the opposite rotation of createFromMatrix().
    void setFromMatrix(const Matrix4& m);

    // Rotation by `degrees` about (ax, ay, az); the axis is not normalised.
    void createFromAxisAngle(Number ax, Number ay, Number az, Number degrees);
    // Rotation by `radians` about `axis`; the axis is not normalised.
    void FromAngleAxis(Number radians, const Vector3& axis);
    // From three angles in degrees.
    void fromAxes(Number a1, Number a2, Number a3);
    // Angle in radians and unit axis of this rotation; (1, 0, 0) and 0 for no rotation.
    void ToAngleAxis(Number& angle, Vector3& axis) const;

    // The fast inverse square root estimate (one Newton step); does not use the object.
    Number InvSqrt(Number v) const;

    // Does nothing: orientations are built through Matrix4 and createFromMatrix.
    void lookAt(const Vector3& direction, const Vector3& up) {}

    // Spherical interpolation from p (t = 0) to q (t = 1); with `shortest` set, q is negated
    // first when that takes the shorter way.
    static Quaternion Slerp(Number t, const Quaternion& p, const Quaternion& q,
                            bool shortest = false);
    // Spherical quadrangle interpolation from p to q with the inner quaternions a and b.
    static Quaternion Squad(Number t, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                            const Quaternion& q, bool shortest);
};

inline Quaternion operator*(Number s, const Quaternion& q) { return q * s; }

static_assert(std::is_standard_layout_v<Quaternion>, "Quaternion stays a plain value");
static_assert(std::is_trivially_copyable_v<Quaternion>, "Quaternion is copied member by member");
static_assert(!std::is_polymorphic_v<Quaternion>, "Quaternion has no virtual table");

} // namespace Zivuvuri
