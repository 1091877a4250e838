// Matrix4: a 4x4 transform of 16 Numbers for row vectors (a point p becomes p x M), with
// products, the general and the affine inverse, and Euler angles.
// A plain value: no base, no virtuals; it allocates nothing and guards no division.
#pragma once

#include "foundation/ZvBorrowedBytes.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvVector3.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Zivuvuri {

class Matrix4 {
public:
    // Whoever borrows bytes of one that is deleted lets go of them first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    // Element 4r + c is row r, column c. Translation lies in 12, 13, 14; the upper 3x3 block
    // holds rotation and scale. Read as column-major, this is OpenGL's matrix as it stands.
    // M x N applies M first, so a local transform is scale x rotation x translation.
    Number m[16];

    Matrix4() { identity(); }
    // Copies 16 values in element order; `values` must point to 16 Numbers.
    explicit Matrix4(const Number* values) {
        for (int i = 0; i < 16; i++) m[i] = values[i];
    }

    // Whether elements 0 to 11 of the 16 at `m` (a Matrix4's first three rows, GL's first
    // three columns) are the identity's, bit for bit (every zero +0): the matrix only moves,
    // or moves and projects. Without a branch an element: the passes
    // ask it of every entity drawn.
    static bool unturned(const Number* m) {
        static_assert(sizeof(Number) == sizeof(uint64_t), "a Number is a double");
        constexpr uint64_t One = 0x3ff0000000000000ull;
        uint64_t differs = 0;
        for (int i = 0; i < 12; i++) {
            uint64_t b;
            std::memcpy(&b, m + i, sizeof b);
            differs |= b ^ (i % 5 == 0 ? One : 0);
        }
        return differs == 0;
    }

    // Copied whole from a constant: every matrix made starts here, and every moving entity
    // makes two a frame; sixteen stores one by one cost twice as much.
    void identity() {
        static constexpr Number Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m, Identity, sizeof m);
    }

    Vector3 getPosition() const { return Vector3(m[12], m[13], m[14]); }
    // Writes elements 12, 13, 14 and nothing else.
    void setPosition(Number x, Number y, Number z) {
        m[12] = x;
        m[13] = y;
        m[14] = z;
    }
    // Writes elements 0, 5, 10 and nothing else (whatever rotation is there is overwritten).
    void setScale(const Vector3& s) {
        m[0] = s.x;
        m[5] = s.y;
        m[10] = s.z;
    }

    // v x the upper 3x3 block, without translation.
    Vector3 rotateVector(const Vector3& v) const {
        return Vector3(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                       v.x * m[2] + v.y * m[6] + v.z * m[10]);
    }

    // The point transform: rotateVector plus the translation; no perspective division.
    Vector3 operator*(const Vector3& v) const {
        Vector3 r = rotateVector(v);
        return Vector3(r.x + m[12], r.y + m[13], r.z + m[14]);
    }

    // The ordinary product this x n.
    Matrix4 operator*(const Matrix4& n) const;

    // The general inverse (adjugate over determinant). A singular matrix gives non-finite
    // elements.
    Matrix4 inverse() const;

    // Inverts the upper 3x3 block and takes the translation from elements 3, 7 and 11 (not
    // 12 to 14, which come out 0): on the engine's own matrices this is the inverse of the
    // rotation and scale alone. Kept for scripts; engine code uses inverse().
    Matrix4 inverseAffine() const;

    // Pitch, yaw and roll in degrees (all three pointers must be valid): *ax lies in
    // (-360, 0] (the identity gives -0), *ay and *az in [0, 360).
    void getEulerAngles(Number* ax, Number* ay, Number* az) const;
};

static_assert(std::is_standard_layout_v<Matrix4>, "Matrix4 stays a plain value");
static_assert(std::is_trivially_copyable_v<Matrix4>, "Matrix4 is copied member by member");
static_assert(!std::is_polymorphic_v<Matrix4>, "Matrix4 has no virtual table");

} // namespace Zivuvuri
