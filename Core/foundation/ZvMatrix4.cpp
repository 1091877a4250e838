// Matrix4 products, inverses and Euler angles.
#include "foundation/ZvMatrix4.h"

#include <cmath>

namespace Zivuvuri {

namespace {

// Determinant of what is left of the leading size x size block of the 4x4 `a` (size 3 or 4)
// after removing row `skipR` and column `skipC`.
Number minor3(const Number* a, int size, int skipR, int skipC) {
    Number b[9];
    int n = 0;
    for (int r = 0; r < size; r++) {
        if (r == skipR) continue;
        for (int c = 0; c < size; c++) {
            if (c == skipC) continue;
            b[n++] = a[4 * r + c];
        }
    }
    if (size == 3) return b[0] * b[3] - b[1] * b[2]; // a 2x2 minor of a 3x3 block
    return b[0] * (b[4] * b[8] - b[5] * b[7]) - b[1] * (b[3] * b[8] - b[5] * b[6]) +
           b[2] * (b[3] * b[7] - b[4] * b[6]);
}

// Writes the inverse of the leading size x size block of the 4x4 `a` (3 or 4: the adjugate
// over the determinant, expanded along the first row) into the same block of `out`. No
// guard, so a singular block divides by zero.
void invertBlock(const Number* a, int size, Number* out) {
    Number cof[16];
    for (int r = 0; r < size; r++) {
        for (int c = 0; c < size; c++) {
            Number sign = ((r + c) & 1) ? -1.0 : 1.0;
            cof[size * r + c] = sign * minor3(a, size, r, c);
        }
    }
    Number det = a[0] * cof[0];
    for (int c = 1; c < size; c++) det += a[c] * cof[c];
    for (int r = 0; r < size; r++) {
        for (int c = 0; c < size; c++) out[4 * r + c] = cof[size * c + r] / det;
    }
}

constexpr Number kDegreesPerRadian = 57.2957795;

// Brings a negative angle into [0, 360) and strips the sign of a zero.
Number positiveDegrees(Number deg) { return deg < 0 ? std::fabs(deg + 360) : std::fabs(deg); }

} // namespace

Matrix4 Matrix4::operator*(const Matrix4& n) const {
    Matrix4 r;
    for (int row = 0; row < 4; row++) {
        for (int col = 0; col < 4; col++) {
            Number sum = 0;
            for (int k = 0; k < 4; k++) sum += m[4 * row + k] * n.m[4 * k + col];
            r.m[4 * row + col] = sum;
        }
    }
    return r;
}

Matrix4 Matrix4::inverse() const {
    Matrix4 inv;
    invertBlock(m, 4, inv.m);
    return inv;
}

Matrix4 Matrix4::inverseAffine() const {
    // The translation is read from the last column (3, 7, 11), as for column vectors; on the
    // engine's row-vector matrices those are 0, so only rotation and scale are inverted.
    // Scripts rely on this exact result, so it is kept.
    Matrix4 inv;
    invertBlock(m, 3, inv.m);
    const Number t[3] = {m[3], m[7], m[11]};
    for (int r = 0; r < 3; r++) {
        Number sum = 0;
        for (int c = 0; c < 3; c++) sum += inv.m[4 * r + c] * t[c];
        inv.m[4 * r + 3] = -sum;
    }
    inv.m[12] = inv.m[13] = inv.m[14] = 0;
    inv.m[15] = 1;
    return inv;
}

void Matrix4::getEulerAngles(Number* ax, Number* ay, Number* az) const {
    Number a = std::asin(m[2]);
    Number c = std::cos(static_cast<float>(a));
    Number yDeg = a * kDegreesPerRadian;
    Number xValue;
    Number zDeg;
    if (std::fabs(c) > 0.005) {
        Number xDeg = std::atan2(static_cast<float>(-m[6] / c), static_cast<float>(m[10] / c)) *
                      kDegreesPerRadian;
        zDeg = std::atan2(static_cast<float>(-m[1] / c), static_cast<float>(m[0] / c)) *
               kDegreesPerRadian;
        // The x angle is reported negated, in (-360, 0]; a zero comes out as -0.
        xValue = -positiveDegrees(xDeg);
    } else {
        // Gimbal lock (m[2] is about +-1): the x angle is folded into z.
        xValue = -0.0;
        zDeg = std::atan2(static_cast<float>(m[4]), static_cast<float>(m[5])) * kDegreesPerRadian;
    }
    *ax = xValue;
    *ay = positiveDegrees(yDeg);
    *az = positiveDegrees(zDeg);
}

} // namespace Zivuvuri
