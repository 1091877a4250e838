// Quaternion arithmetic, conversions and interpolation.
// Lengths and the trigonometry of Log, Exp and Slerp run in single precision on purpose:
// the operand is rounded to float, the float function applied and the result widened, so
// results carry float precision exactly where the rest of the engine expects it.
#include "foundation/ZvQuaternion.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Zivuvuri {

namespace {

// Single-precision helpers: round the operand to float, apply the float function, widen.
Number sqrtF(Number v) { return std::sqrt(static_cast<float>(v)); }
Number sinF(Number v) { return std::sin(static_cast<float>(v)); }
Number cosF(Number v) { return std::cos(static_cast<float>(v)); }
Number acosF(Number v) { return std::acos(static_cast<float>(v)); }
Number atan2F(Number y, Number x) {
    return std::atan2(static_cast<float>(y), static_cast<float>(x));
}

constexpr Number kRadiansPerDegree = 0.0174532925;

// Element r, c of the upper 3x3 block.
Number at(const Matrix4& m, int r, int c) { return m.m[4 * r + c]; }

// The axis with the largest diagonal element, with the order of tests the conversion needs
// (ties keep the lower axis).
int largestDiagonal(const Matrix4& m) {
    int i = 0;
    if (m.m[5] > m.m[0]) i = 1;
    if (m.m[10] > at(m, i, i)) i = 2;
    return i;
}

const int kNextAxis[3] = {1, 2, 0};

Number* component(Quaternion& q, int axis) { return axis == 0 ? &q.x : axis == 1 ? &q.y : &q.z; }

} // namespace

Number Quaternion::normalize() {
    Number len = sqrtF(Norm());
    Number inv = 1.0 / len;
    w *= inv;
    x *= inv;
    y *= inv;
    z *= inv;
    return len;
}

Quaternion Quaternion::Inverse() const {
    Number n = Norm();
    if (n > 0) return Quaternion(w / n, -x / n, -y / n, -z / n);
    return Quaternion(0, 0, 0, 0);
}

Quaternion Quaternion::inverse() const {
    Number inv = 1.0 / Norm();
    return Quaternion(w * inv, -x * inv, -y * inv, -z * inv);
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
    return Quaternion(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                      w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x);
}

Quaternion Quaternion::operator*(Quaternion q) {
    return static_cast<const Quaternion&>(*this) * static_cast<const Quaternion&>(q);
}

Quaternion Quaternion::Log() const {
    if (std::fabs(w) < 1) {
        Number theta = acosF(w);
        Number s = sinF(theta);
        if (std::fabs(s) >= 0.001) {
            Number k = theta / s;
            return Quaternion(0, x * k, y * k, z * k);
        }
    }
    return Quaternion(0, x, y, z);
}

Quaternion Quaternion::Exp() const {
    Number theta = sqrtF(x * x + y * y + z * z);
    Number c = cosF(theta);
    Number s = sinF(theta);
    if (std::fabs(s) >= 0.001) {
        Number k = s / theta;
        return Quaternion(c, x * k, y * k, z * k);
    }
    return Quaternion(c, x, y, z);
}

Matrix4 Quaternion::createMatrix() const {
    Matrix4 r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * x * y + 2 * w * z;
    r.m[2] = 2 * x * z - 2 * w * y;
    r.m[4] = 2 * x * y - 2 * w * z;
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * y * z + 2 * w * x;
    r.m[8] = 2 * x * z + 2 * w * y;
    r.m[9] = 2 * y * z - 2 * w * x;
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}

void Quaternion::createFromMatrix(const Matrix4& m) {
    Quaternion q;
    Number t = m.m[0] + m.m[5] + m.m[10];
    if (t > 0) {
        Number r = sqrtF(t + 1);
        Number s = 0.5 / r;
        q.w = r / 2;
        q.x = (m.m[6] - m.m[9]) * s;
        q.y = (m.m[8] - m.m[2]) * s;
        q.z = (m.m[1] - m.m[4]) * s;
    } else {
        int i = largestDiagonal(m);
        int j = kNextAxis[i];
        int k = kNextAxis[j];
        Number r = sqrtF(at(m, i, i) - (at(m, j, j) + at(m, k, k)) + 1);
        Number f = r != 0 ? 0.5 / r : 0;
        *component(q, i) = r / 2;
        q.w = (at(m, j, k) - at(m, k, j)) * f;
        *component(q, j) = (at(m, i, j) + at(m, j, i)) * f;
        *component(q, k) = (at(m, i, k) + at(m, k, i)) * f;
    }
    *this = q;
}

void Quaternion::setFromMatrix(const Matrix4& m) {
    // The mirror of createFromMatrix: same magnitudes, the antisymmetric terms swapped, so it
    // yields the opposite rotation. Scripts rely on it as it is.
    Number t = m.m[0] + m.m[5] + m.m[10];
    if (t > 0) {
        Number r = sqrtF(t + 1);
        Number s = 0.5 / r;
        w = r / 2;
        x = (m.m[9] - m.m[6]) * s;
        y = (m.m[2] - m.m[8]) * s;
        z = (m.m[4] - m.m[1]) * s;
    } else {
        int i = largestDiagonal(m);
        int j = kNextAxis[i];
        int k = kNextAxis[j];
        Number r = sqrtF(at(m, i, i) - at(m, j, j) - at(m, k, k) + 1);
        Number f = 0.5 / r;
        Quaternion q;
        *component(q, i) = r / 2;
        q.w = (at(m, k, j) - at(m, j, k)) * f;
        *component(q, j) = (at(m, j, i) + at(m, i, j)) * f;
        *component(q, k) = (at(m, k, i) + at(m, i, k)) * f;
        *this = q;
    }
}

void Quaternion::createFromAxisAngle(Number ax, Number ay, Number az, Number degrees) {
    FromAngleAxis(degrees / 180 * 3.14159265, Vector3(ax, ay, az));
}

void Quaternion::FromAngleAxis(Number radians, const Vector3& axis) {
    Number h = radians * 0.5;
    Number s = std::sin(h);
    w = std::cos(h);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
}

void Quaternion::fromAxes(Number a1, Number a2, Number a3) {
    Number h1 = a1 * kRadiansPerDegree / 2;
    Number h2 = a2 * kRadiansPerDegree / 2;
    Number h3 = a3 * kRadiansPerDegree / 2;
    Number c1 = std::cos(h1), s1 = std::sin(h1);
    Number c2 = std::cos(h2), s2 = std::sin(h2);
    Number c3 = std::cos(h3), s3 = std::sin(h3);
    w = c1 * c2 * c3 - s1 * s2 * s3;
    x = c1 * s2 * s3 + s1 * c2 * c3;
    y = c1 * c3 * s2 + s1 * c2 * s3;
    z = c1 * c2 * s3 - s1 * c3 * s2;
}

void Quaternion::ToAngleAxis(Number& angle, Vector3& axis) const {
    Number sum = x * x + y * y + z * z;
    if (sum > 0) {
        // w is clamped so that a quaternion a little off unit length still gives an angle.
        Number c = w < -1 ? -1 : (w > 1 ? 1 : w);
        angle = 2 * std::acos(c);
        Number inv = InvSqrt(sum);
        axis = Vector3(x * inv, y * inv, z * inv);
    } else {
        angle = 0;
        axis = Vector3(1, 0, 0);
    }
}

Number Quaternion::InvSqrt(Number v) const {
    float f = static_cast<float>(v);
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // Unsigned arithmetic: the subtraction wraps where the signed one would overflow
    // (negative inputs); the arithmetic shift of the signed pattern is kept.
    uint32_t guess = 0x5F3759D5u - static_cast<uint32_t>(bits >> 1);
    float y0;
    std::memcpy(&y0, &guess, sizeof y0);
    Number yv = y0;
    return yv * (1.5 - 0.5 * v * yv * yv);
}

Quaternion Quaternion::Slerp(Number t, const Quaternion& p, const Quaternion& q, bool shortest) {
    Number c = p.Dot(q);
    Quaternion target = q;
    if (c < 0 && shortest) {
        c = -c;
        target = q * -1.0;
    }
    if (std::fabs(c) < 0.999) {
        Number s = sqrtF(1 - c * c);
        Number theta = atan2F(s, c);
        Number k0 = sinF((1 - t) * theta) / s;
        Number k1 = sinF(t * theta) / s;
        return p * k0 + target * k1;
    }
    // Nearly parallel: a normalised straight blend avoids dividing by a vanishing sine.
    Quaternion r = p * (1 - t) + target * t;
    r.normalize();
    return r;
}

Quaternion Quaternion::Squad(Number t, const Quaternion& p, const Quaternion& a,
                             const Quaternion& b, const Quaternion& q, bool shortest) {
    Quaternion u = Slerp(t, p, q, shortest);
    Quaternion v = Slerp(t, a, b, shortest);
    return Slerp(2 * t * (1 - t), u, v, shortest);
}

} // namespace Zivuvuri
