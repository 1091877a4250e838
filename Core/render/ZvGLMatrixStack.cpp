// GLMatrixStack: push, pop, load and the products, in float and in the driver's order of
// operations, so the matrices match the ones GL's own stack would have held.
#include "render/ZvGLMatrixStack.h"

#include "foundation/ZvMatrix4.h"

#include <cmath>
#include <cstring>

namespace Zivuvuri {

namespace {

const float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

GLMatrixStack::GLMatrixStack() {
    stack.reserve(32);
    stack.emplace_back();
    loadIdentity();
}

bool GLMatrixStack::push() {
    if (stack.size() >= MaxDepth) return false;
    // Copied through a local: emplace_back may move the block the top lives in.
    const Level level = stack.back();
    stack.push_back(level);
    return true;
}

void GLMatrixStack::pop() {
    if (stack.size() > 1) stack.pop_back();
}

void GLMatrixStack::checkUnturned() {
    Level& level = stack.back();
    level.unturned = std::memcmp(level.m, Identity, 12 * sizeof(float)) == 0;
}

void GLMatrixStack::loadIdentity() {
    std::memcpy(stack.back().m, Identity, sizeof Identity);
    stack.back().unturned = true;
}

void GLMatrixStack::load(const double* m) {
    float* t = stack.back().m;
    for (int i = 0; i < 16; i++) t[i] = static_cast<float>(m[i]);
    checkUnturned();
}

void GLMatrixStack::multiply(const double* m) {
    // Most matrices multiplied are an unturned entity's onto an unturned stack. When both
    // have the identity's first three columns to the bit, m ends in exactly 1 and the
    // current last column is finite, each element of the product's first three columns sums
    // a one or a +0 with zeros (no infinity meets a zero), which leaves the identity's, and
    // its last column is the sum translate forms, term for term (a finite times 1 is itself).
    // m is compared before its conversion: its ones and +0s are exactly those in float.
    const float* a = top();
    if (topUnturned() && Matrix4::unturned(m) && m[15] == 1 &&
        a[12] * 0.0f + a[13] * 0.0f + a[14] * 0.0f + a[15] * 0.0f == 0) {
        translate(static_cast<float>(m[12]), static_cast<float>(m[13]), static_cast<float>(m[14]));
        return;
    }
    float n[16];
    for (int i = 0; i < 16; i++) n[i] = static_cast<float>(m[i]);
    multiplyBy(n);
}

void GLMatrixStack::multiplyBy(const float* b) {
    // Element (row, col) lives at col * 4 + row. Each row of the product is summed left to
    // right, as the driver does, so the same inputs give the same floats.
    float* a = stack.back().m;
    float p[16];
    for (int i = 0; i < 4; i++) {
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        for (int j = 0; j < 4; j++)
            p[j * 4 + i] =
                ai0 * b[j * 4] + ai1 * b[j * 4 + 1] + ai2 * b[j * 4 + 2] + ai3 * b[j * 4 + 3];
    }
    std::memcpy(a, p, sizeof p);
    checkUnturned();
}

void GLMatrixStack::translate(float x, float y, float z) {
    float* m = stack.back().m;
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
}

void GLMatrixStack::rotate(float degrees, float x, float y, float z) {
    // The angle goes to radians in double and is rounded to float once, for sine and cosine.
    const double radians = degrees * M_PI / 180.0;
    const float s = std::sin(static_cast<float>(radians));
    const float c = std::cos(static_cast<float>(radians));
    float r[16];
    std::memcpy(r, Identity, sizeof Identity);
    if (x == 0 && y == 0 && z != 0) {
        // About the z axis alone: the four elements set directly, no axis normalised.
        r[0] = c;
        r[5] = c;
        r[4] = z < 0 ? s : -s;
        r[1] = z < 0 ? -s : s;
    } else {
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length <= 1.0e-4f) return; // no axis: no rotation
        x /= length;
        y /= length;
        z /= length;
        const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s, oneMinusC = 1.0f - c;
        r[0] = oneMinusC * xx + c;
        r[4] = oneMinusC * xy - zs;
        r[8] = oneMinusC * zx + ys;
        r[1] = oneMinusC * xy + zs;
        r[5] = oneMinusC * yy + c;
        r[9] = oneMinusC * yz - xs;
        r[2] = oneMinusC * zx - ys;
        r[6] = oneMinusC * yz + xs;
        r[10] = oneMinusC * zz + c;
    }
    multiplyBy(r);
}

void GLMatrixStack::scale(float x, float y, float z) {
    float* m = stack.back().m;
    for (int i = 0; i < 4; i++) {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
    checkUnturned();
}

void GLMatrixStack::replaceTurn(float x, float y, float z) {
    float* m = stack.back().m;
    m[0] = x;
    m[1] = m[2] = 0;
    m[4] = 0;
    m[5] = y;
    m[6] = 0;
    m[8] = m[9] = 0;
    m[10] = z;
    checkUnturned();
}

} // namespace Zivuvuri
