// The particle work shared by the particle benchmark, its bare-GL floor and the peer engine's
// program (../shared/peers/love-particles): N particles of 10 x 10 pixels alive at once in a
// 1024 x 768 window, born in a box around (500, 380), moving at up to 60 pixels a second in
// any direction and living one second each, stepped by 1/60 s a frame; and the round spark of
// the scene particles' material, as the stage's fountain draws its sparks. The peer asks for
// a uniform emission area of 200 by 200, which LÖVE takes as the distance from the centre
// each way: its particles are born in a box of 400 x 400 pixels, and so are these.
// Header-only; no drawing here.
#pragma once

#include "BenchOptions.h"

namespace zvbench {

constexpr int ParticleWindowWidth = 1024, ParticleWindowHeight = 768;
constexpr int ParticleSide = 10;                               // pixels
constexpr double ParticleBox = 400;                            // pixels a side
constexpr double ParticleCentreX = 500, ParticleCentreY = 380; // pixels, from the top left
constexpr double ParticleSpeed = 60;                           // pixels a second at most
constexpr double ParticleLife = 1;                             // seconds
constexpr double ParticleStep = 1.0 / 60;                      // seconds a frame

// The particle programs' defaults: the window above, pools of 2,048 to 262,144, 20 frames
// timed after 5.
inline DrawingOptions particleDrawingOptions() {
    DrawingOptions options;
    options.width = ParticleWindowWidth;
    options.height = ParticleWindowHeight;
    options.counts = {2048, 8192, 32768, 131072, 262144};
    options.frames = 20;
    options.warmUp = 5;
    return options;
}

// The spark's programs: the quad's texture coordinates make a round spot, white-hot in the
// middle and orange at the rim, nothing outside the circle.
inline const char* sparkVertex() {
    return "#version 120\nvoid main() {\n  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
           "  gl_FrontColor = gl_Color;\n  gl_Position = ftransform();\n}\n";
}
inline const char* sparkFragment() {
    return "#version 120\nvoid main() {\n"
           "  float r = length(gl_TexCoord[0].st - vec2(0.5)) * 2.0;\n"
           "  if (r > 1.0) discard;\n"
           "  gl_FragColor = vec4(mix(vec3(1.0, 0.95, 0.75), vec3(1.0, 0.45, 0.1), r), 1.0);\n"
           "}\n";
}

} // namespace zvbench
