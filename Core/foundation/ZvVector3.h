// Vector3: a 3D point, direction or scale of three Numbers, with lengths, dot and cross
// products and the unsigned angle between two directions.
// A plain value: no base, no virtuals, every operation inline; it allocates nothing.
#pragma once

#include "foundation/ZvBorrowedBytes.h"
#include "foundation/ZvGlobals.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace Zivuvuri {

class Vector3 {
public:
    // Whoever borrows bytes of one that is deleted lets go of them first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Number x;
    Number y;
    Number z;

    Vector3() : x(0), y(0), z(0) {}
    Vector3(Number x, Number y, Number z) : x(x), y(y), z(z) {}

    void set(Number x, Number y, Number z) {
        this->x = x;
        this->y = y;
        this->z = z;
    }

    // Single precision: the sum of squares is rounded to float before the root.
    Number length() const { return std::sqrt(static_cast<float>(x * x + y * y + z * z)); }
    Number distance(const Vector3& v) const { return (*this - v).length(); }

    Number dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 crossProduct(const Vector3& v) const {
        return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    // Unsigned angle in radians (single precision). The product of the lengths is raised to
    // at least 1e-6, so a zero vector gives pi/2 rather than a division by zero.
    Number angleBetween(const Vector3& v) const {
        Number d = length() * v.length();
        if (d < 1e-6f) d = 1e-6f;
        Number f = dot(v) / d;
        if (f < -1) f = -1;
        if (f > 1) f = 1;
        return std::acos(static_cast<float>(f));
    }

    // Scales to unit length; a vector whose single-precision length is at most 1e-8 is left
    // as it is.
    void Normalize() {
        Number len = length();
        if (len > 1e-8) {
            Number inv = 1.0 / len;
            x *= inv;
            y *= inv;
            z *= inv;
        }
    }

    Vector3 operator*(Number s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
};

static_assert(std::is_standard_layout_v<Vector3>, "Vector3 stays a plain value");
static_assert(std::is_trivially_copyable_v<Vector3>, "Vector3 is copied member by member");
static_assert(!std::is_polymorphic_v<Vector3>, "Vector3 has no virtual table");

} // namespace Zivuvuri
