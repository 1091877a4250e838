// The floors under the sprite benchmarks: the same N moving 32 x 32 sprites drawn with bare
// OpenGL calls and no engine code, with the state the engine's screens draw with (alpha
// blending, no depth test or writes, nearest filtering), timed the same way. Modes: a frame
// cleared and presented with no sprite; one draw per sprite with the fewest calls that can
// place it (a matrix and a draw); the same with the texture changing every sprite (16
// textures in turn); every sprite in one draw. Needs a display; run it from a release build
// under xvfb-run (see the README):
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build-rel/bench/bench_raw_sprites [--keep-freed-memory]
//       (--help lists every option)
#include "BenchOptions.h"
#include "FrameTiming.h"
#include "Movers.h"
#include "RawBench.h"
#include "SpritePixels.h"

#include "Support/GLTestContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using zvbench::Mover;
constexpr int Size = zvbench::SpriteSize;

const float Quad[12] = {0, 0, 0, Size, 0, 0, Size, Size, 0, 0, Size, 0};
const float Coords[8] = {0, 1, 1, 1, 1, 0, 0, 0};

// One draw per sprite from the shared quad, at its own matrix; `textures` in turn.
void drawEach(const std::vector<Mover>& movers, const std::vector<GLuint>& textures) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Quad);
    glTexCoordPointer(2, GL_FLOAT, 0, Coords);
    for (size_t i = 0; i < movers.size(); i++) {
        if (textures.size() > 1) glBindTexture(GL_TEXTURE_2D, textures[i % textures.size()]);
        const GLfloat m[16] = {
            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, GLfloat(movers[i].x), GLfloat(movers[i].y), 0, 1};
        glLoadMatrixf(m);
        glDrawArrays(GL_QUADS, 0, 4);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
}

// Every sprite's corners moved on the CPU into one array, drawn in one draw or in draws of
// at most `drawVertices` (0: one draw). Mesa's software driver sets the vertices of a draw of
// more than about a thousand up at half as much again; the engine's batch sends draws of 768.
void drawAll(const std::vector<Mover>& movers, std::vector<float>& positions,
             std::vector<float>& coords, size_t drawVertices = 0) {
    positions.resize(movers.size() * 12);
    coords.resize(movers.size() * 8);
    for (size_t i = 0; i < movers.size(); i++) {
        const float x = float(movers[i].x), y = float(movers[i].y);
        for (int k = 0; k < 4; k++) {
            positions[i * 12 + k * 3] = Quad[k * 3] + x;
            positions[i * 12 + k * 3 + 1] = Quad[k * 3 + 1] + y;
            positions[i * 12 + k * 3 + 2] = 0;
            coords[i * 8 + k * 2] = Coords[k * 2];
            coords[i * 8 + k * 2 + 1] = Coords[k * 2 + 1];
        }
    }
    glLoadIdentity();
    zvbench::drawTexturedQuads(positions, coords, movers.size() * 4, drawVertices);
}

} // namespace

int main(int argc, char** argv) {
    zvbench::DrawingOptions options;
    options.counts = {1000, 10000};
    bool keepFreedMemory = false;
    zvbench::OptionParser parser("bench_raw_sprites",
                                 "Times N moving sprites drawn with bare OpenGL calls: the "
                                 "floors under the engine's sprite benchmarks.");
    zvbench::addDrawingOptions(parser, options, "sprites", "sprites, one case each");
    parser.flag("keep-freed-memory", &keepFreedMemory,
                "keep freed memory for reuse, as the game's program does");
    const std::vector<std::string> allModes{"empty", "each", "each-16", "all", "all-768"};
    std::vector<std::string> chosen = allModes;
    parser.names("modes", &chosen, allModes,
                 "no sprite, one draw each (one texture, 16 in turn), all in one draw, all in "
                 "draws of 768 vertices");
    if (const int status = parser.parse(argc, argv); status >= 0) return status;
    const int w = options.width, h = options.height;
    zvbench::RawBench raw("bench_raw_sprites", w, h, keepFreedMemory);
    if (!raw.ok()) return 1;
    zvbench::QuietOutput& quiet = raw.quiet;
    zvtest::GLTestContext& gl = raw.gl;
    std::vector<GLuint> one, sixteen;
    for (int tint = 0; tint < 16; tint++)
        sixteen.push_back(zvbench::makeSpriteTexture(tint, GL_NEAREST));
    one.push_back(sixteen[0]);
    glBindTexture(GL_TEXTURE_2D, one[0]);
    // Every mode draws textured.
    zvbench::setUp2D(w, h);
    glEnable(GL_TEXTURE_2D);

    std::vector<float> positions, coords;
    const struct {
        const char* key; // its --modes name
        const char* what;
        std::function<void(const std::vector<Mover>&)> draw;
    } modes[] = {
        {"empty", "cleared and presented, no sprite", [&](const std::vector<Mover>&) {}},
        {"each", "one draw per sprite, one texture",
         [&](const std::vector<Mover>& m) { drawEach(m, one); }},
        {"each-16", "one draw per sprite, 16 textures in turn",
         [&](const std::vector<Mover>& m) { drawEach(m, sixteen); }},
        {"all", "every sprite in one draw, one texture",
         [&](const std::vector<Mover>& m) { drawAll(m, positions, coords); }},
        {"all-768", "every sprite in draws of 768 vertices, one texture",
         [&](const std::vector<Mover>& m) { drawAll(m, positions, coords, 768); }},
    };
    for (int count : options.counts) {
        for (const auto& mode : modes) {
            if (std::find(chosen.begin(), chosen.end(), mode.key) == chosen.end()) continue;
            std::vector<Mover> movers = zvbench::makeMovers(count, w, h, Size);
            const zvbench::FrameTiming t = zvbench::timeFrames(options.frames, options.warmUp, [&] {
                zvbench::move(movers, w, h, Size);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                mode.draw(movers);
                gl.swap();
            });
            const std::string what = "bench_raw_sprites " + std::to_string(w) + "x" +
                                     std::to_string(h) + " " + std::to_string(count) + " " +
                                     mode.what + (keepFreedMemory ? ", kept memory" : "");
            zvbench::printTiming(quiet.out, what.c_str(), t);
        }
    }
    glDeleteTextures(static_cast<GLsizei>(sixteen.size()), sixteen.data());
    return 0;
}
