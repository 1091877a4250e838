// Vector2: a 2D point or direction of two Numbers, with lengths, dot and cross products and
// the signed angle between two directions.
// A plain value: no base, no virtuals, every operation inline; it allocates nothing.
#pragma once

#include "foundation/ZvBorrowedBytes.h"
#include "foundation/ZvGlobals.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace Zivuvuri {

class Vector2 {
public:
    // Whoever borrows bytes of one that is deleted lets go of them first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Number x;
    Number y;

    Vector2() : x(0), y(0) {}
    Vector2(Number x, Number y) : x(x), y(y) {}

    void set(Number x, Number y) {
        this->x = x;
        this->y = y;
    }

    // Single precision: the sum of squares is rounded to float before the root.
    Number length() const { return std::sqrt(static_cast<float>(x * x + y * y)); }
    Number distance(const Vector2& v) const { return (*this - v).length(); }

    Number dot(const Vector2& v) const { return x * v.x + y * v.y; }
    // The z of the 3D cross product: positive when v lies counter-clockwise of this.
    Number crossProduct(const Vector2& v) const { return x * v.y - y * v.x; }

    // Signed angle in radians from this direction to v, brought into about -pi ... pi.
    Number angle(const Vector2& v) const {
        Number a = std::atan2(v.y, v.x) - std::atan2(y, x);
        // Both atan2 results lie in [-pi, pi], so each loop runs at most once (never on NaN).
        while (a > 3.14159265) a -= 6.2831853;
        while (a < -3.14159265) a += 6.2831853;
        return a;
    }

    // Scales to unit length; a vector whose single-precision length is at most 1e-8 is left
    // as it is.
    void Normalize() {
        Number len = length();
        if (len > 1e-8) {
            Number inv = 1.0 / len;
            x *= inv;
            y *= inv;
        }
    }

    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
};

static_assert(std::is_standard_layout_v<Vector2>, "Vector2 stays a plain value");
static_assert(std::is_trivially_copyable_v<Vector2>, "Vector2 is copied member by member");
static_assert(!std::is_polymorphic_v<Vector2>, "Vector2 has no virtual table");

} // namespace Zivuvuri
