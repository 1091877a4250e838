// The floor under the screen benchmark: the same N moving 32x32 sprites of one texture, drawn
// with bare OpenGL calls and no engine code, timed the same way (moving, drawing, presenting;
// warm-up frames; mean and median ms a frame). Shows what the driver costs for a frame cleared
// and presented with no sprite, for one draw call per sprite with the fewest calls that can
// place it, for the calls the engine's entity pass makes, and for every sprite in one draw.
// Needs a display: run it by hand under xvfb-run, from a build without sanitizers.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-release/bench/bench_raw_sprites [frames]
#include "FrameTiming.h"
#include "Movers.h"
#include "Support/GLTestContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;
constexpr int Size = 32;

using zvbench::Mover;

zvbench::FrameTiming time(zvtest::GLTestContext& gl, int frames,
                         const std::function<void()>& frame) {
    return zvbench::timeFrames(frames, [&] {
        frame();
        gl.swap();
    });
}

// The state every mode draws with: 2D projection, blending, one bound texture, no depth test.
void setUp2D() {
    glViewport(0, 0, Width, Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, Width, Height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    zvtest::GLTestContext gl(Width, Height);
    if (!gl.ok()) {
        std::fprintf(stderr, "no GL context: run under xvfb-run\n");
        return 1;
    }

    // The screen benchmark's texture: the same bytes, nearest filtering, clamped as images are.
    std::vector<unsigned char> pixels(Size * Size * 4);
    for (unsigned int i = 0; i < pixels.size(); i++) pixels[i] = static_cast<unsigned char>(i * 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Size, Size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    setUp2D();

    // One quad for each sprite, centred on its origin, as an image's mesh is; its own arrays.
    const float h = Size / 2.0f;
    const float quad[12] = {-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0};
    const float uv[8] = {0, 1, 1, 1, 1, 0, 0, 0};

    for (int count : {1000, 10000}) {
        const int n = std::max(1, count > 1000 ? frames / 4 : frames);
        std::vector<float> positions(static_cast<size_t>(count) * 12), coords(positions.size());
        for (int i = 0; i < count; i++) {
            std::memcpy(&positions[i * 12], quad, sizeof quad);
            std::memcpy(&coords[i * 8], uv, sizeof uv);
        }
        std::vector<float> batch(positions.size());

        struct Mode {
            const char* name;
            std::function<void(std::vector<Mover>&)> draw;
        };
        const Mode modes[] = {
            {"cleared and presented, no sprite", [&](std::vector<Mover>&) {}},
            {"one draw per sprite, fewest calls (matrix, 2 pointers, draw)",
             [&](std::vector<Mover>& movers) {
                 glEnableClientState(GL_VERTEX_ARRAY);
                 glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                 for (size_t i = 0; i < movers.size(); i++) {
                     const GLfloat m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                            GLfloat(movers[i].x + h), GLfloat(movers[i].y + h), 0, 1};
                     glLoadMatrixf(m);
                     glVertexPointer(3, GL_FLOAT, 0, &positions[i * 12]);
                     glTexCoordPointer(2, GL_FLOAT, 0, &coords[i * 8]);
                     glDrawArrays(GL_QUADS, 0, 4);
                 }
                 glDisableClientState(GL_VERTEX_ARRAY);
                 glDisableClientState(GL_TEXTURE_COORD_ARRAY);
             }},
            {"one draw per sprite, one shared quad (matrix, draw)",
             [&](std::vector<Mover>& movers) {
                 glEnableClientState(GL_VERTEX_ARRAY);
                 glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                 glVertexPointer(3, GL_FLOAT, 0, quad);
                 glTexCoordPointer(2, GL_FLOAT, 0, uv);
                 for (const Mover& s : movers) {
                     const GLfloat m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                            GLfloat(s.x + h), GLfloat(s.y + h), 0, 1};
                     glLoadMatrixf(m);
                     glDrawArrays(GL_QUADS, 0, 4);
                 }
                 glDisableClientState(GL_VERTEX_ARRAY);
                 glDisableClientState(GL_TEXTURE_COORD_ARRAY);
             }},
            {"one draw per sprite, the entity pass's 15 calls",
             [&](std::vector<Mover>& movers) {
                 for (size_t i = 0; i < movers.size(); i++) {
                     const GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                             movers[i].x + h, movers[i].y + h, 0, 1};
                     glPushMatrix();
                     glMultMatrixd(m);
                     glColor4f(1, 1, 1, 1);
                     glDepthMask(GL_FALSE);
                     glColor4f(1, 1, 1, 1);
                     glEnableClientState(GL_VERTEX_ARRAY);
                     glVertexPointer(3, GL_FLOAT, 0, &positions[i * 12]);
                     glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                     glTexCoordPointer(2, GL_FLOAT, 0, &coords[i * 8]);
                     glDrawArrays(GL_QUADS, 0, 4);
                     glDisableClientState(GL_VERTEX_ARRAY);
                     glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                     glTranslatef(-h, -h, 0);
                     glPopMatrix();
                     glDepthMask(GL_TRUE);
                 }
                 glDepthMask(GL_FALSE);
             }},
            {"every sprite in one draw",
             [&](std::vector<Mover>& movers) {
                 for (size_t i = 0; i < movers.size(); i++) {
                     const float x = float(movers[i].x + h), y = float(movers[i].y + h);
                     for (int k = 0; k < 4; k++) {
                         batch[i * 12 + k * 3] = positions[i * 12 + k * 3] + x;
                         batch[i * 12 + k * 3 + 1] = positions[i * 12 + k * 3 + 1] + y;
                         batch[i * 12 + k * 3 + 2] = 0;
                     }
                 }
                 glLoadIdentity();
                 glEnableClientState(GL_VERTEX_ARRAY);
                 glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                 glVertexPointer(3, GL_FLOAT, 0, batch.data());
                 glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
                 glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(movers.size() * 4));
                 glDisableClientState(GL_VERTEX_ARRAY);
                 glDisableClientState(GL_TEXTURE_COORD_ARRAY);
             }},
        };
        for (const Mode& mode : modes) {
            std::vector<Mover> movers = zvbench::makeMovers(count, Width, Height, Size);
            const zvbench::FrameTiming t = time(gl, n, [&] {
                zvbench::move(movers, Width, Height, Size);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glLoadIdentity();
                mode.draw(movers);
            });
            std::printf("%5d sprites, %-62s %7.3f ms/frame (median %7.3f) over %d frames\n",
                        count, mode.name, t.mean, t.median, n);
        }
    }
    glDeleteTextures(1, &texture);
    return 0;
}
