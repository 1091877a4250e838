// The lit-box scene shared by the scene benchmark and its bare-GL floor (and measured against
// the peer 3D engine): where box i stands, the light, the GLSL programs that light every
// pixel from light 0 and texture it, and the 32 x 32 texture on every box. Header-only; no
// drawing here.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace zvbench {

struct BoxPosition {
    double x, y, z;
};

// Box i of N: rows of 40 across, 25 rows up, one grid of 1,000 every 4 units further on.
inline BoxPosition boxPosition(int i) {
    return {(i % 40) * 2.0 - 40, ((i / 40) % 25) * 2.0 - 25, 60 + (i / 1000) * 4.0};
}

// One point light at (0, 50, -50) reaching 200 units (linear fall-off 1 / 200 per unit, as a
// light of that radius fades), over an ambient light of 0.3.
constexpr double LightX = 0, LightY = 50, LightZ = -50;
constexpr double LightLinearAttenuation = 1.0 / 200;
constexpr double Ambient = 0.3;
// The clear colour, 8-bit channels.
constexpr int ClearRed = 40, ClearGreen = 40, ClearBlue = 60;

// Diffuse light per pixel from light 0 (its eye-space position and attenuation) over its
// ambient colour, times the texture bound as "diffuse"; opaque, as a solid material is.
inline const char* litBoxVertex() {
    return "#version 120\nvarying vec3 normal;\nvarying vec3 eye;\nvoid main() {\n"
           "  normal = gl_NormalMatrix * gl_Normal;\n"
           "  eye = vec3(gl_ModelViewMatrix * gl_Vertex);\n"
           "  gl_TexCoord[0] = gl_MultiTexCoord0;\n  gl_Position = ftransform();\n}\n";
}
inline const char* litBoxFragment() {
    return "#version 120\nuniform sampler2D diffuse;\nvarying vec3 normal;\nvarying vec3 eye;\n"
           "void main() {\n"
           "  vec3 toLight = gl_LightSource[0].position.xyz - eye;\n"
           "  float d = length(toLight);\n"
           "  float lambert = max(dot(normalize(normal), toLight / d), 0.0);\n"
           "  float fade = 1.0 / (gl_LightSource[0].constantAttenuation +\n"
           "      gl_LightSource[0].linearAttenuation * d +\n"
           "      gl_LightSource[0].quadraticAttenuation * d * d);\n"
           "  vec3 light = gl_LightSource[0].ambient.rgb +\n"
           "      gl_LightSource[0].diffuse.rgb * lambert * fade;\n"
           "  gl_FragColor = vec4(light * texture2D(diffuse, gl_TexCoord[0].st).rgb, 1.0);\n}\n";
}

// 32 x 32 RGBA, first row first: an orange disc on transparent ground.
inline std::vector<std::uint8_t> boxTexturePixels() {
    std::vector<std::uint8_t> pixels(32 * 32 * 4, 0);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            if (std::sqrt(dx * dx + dy * dy) > 15) continue;
            std::uint8_t* p = &pixels[(y * 32 + x) * 4];
            p[0] = 240, p[1] = 140, p[2] = 40, p[3] = 255;
        }
    }
    return pixels;
}

} // namespace zvbench
