// zvtest::perspective: the projection gluPerspective builds, for renderers that stand in for
// the OpenGL one (row vectors, the element order of GL's column-major array), with the
// single-precision aspect the OpenGL renderer uses. Header-only.
#pragma once

#include "foundation/ZvMatrix4.h"

#include <cmath>

namespace zvtest {

inline Zivuvuri::Matrix4 perspective(Zivuvuri::Number fovDegrees, Zivuvuri::Number width,
                                     Zivuvuri::Number height,
                                     Zivuvuri::Number nearPlane = Zivuvuri::Number(0.1f),
                                     Zivuvuri::Number farPlane = 100) {
    const Zivuvuri::Number aspect = static_cast<float>(width) / static_cast<float>(height);
    const Zivuvuri::Number f = 1.0 / std::tan(fovDegrees * M_PI / 360.0);
    Zivuvuri::Matrix4 p;
    p.identity();
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.m[11] = -1;
    p.m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    p.m[15] = 0;
    return p;
}

} // namespace zvtest
