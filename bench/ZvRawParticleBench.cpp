// The floor under the particle benchmark: the particle work of bench/ParticleWork.h (N quads
// of 10 x 10 pixels born in a 400 x 400 box, one second each) done with bare OpenGL calls
// and no engine code, timed the same way: each frame every particle ages and moves, one that
// has lived its second is born again, and every quad's corners are written into one array
// on the CPU and drawn with the sprite texture and alpha blending, in one draw (all), in
// draws of 768 vertices as the engine's batch sends them (all-768), or in draws of 768 under
// the spark's GLSL programs instead of the texture (spark-768). Needs a display; run it from
// a release build under xvfb-run (see the README):
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build-rel/bench/bench_raw_particles
//       [--keep-freed-memory] (--help lists every option)
#include "BenchOptions.h"
#include "FrameTiming.h"
#include "ParticleWork.h"
#include "RawBench.h"
#include "SpritePixels.h"

#include "Support/GLTestContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Particle {
    float x, y, vx, vy, age;
};

class Pool {
public:
    explicit Pool(int count) : particles(static_cast<size_t>(count)) {
        for (Particle& p : particles) {
            born(p);
            p.age = static_cast<float>(zvbench::ParticleLife * unit(random));
        }
    }

    // One frame's step, then the quads' corners and texture coordinates.
    void step(std::vector<float>& positions, std::vector<float>& coords) {
        const float dt = static_cast<float>(zvbench::ParticleStep);
        const float half = zvbench::ParticleSide / 2.0f;
        positions.resize(particles.size() * 12);
        coords.resize(particles.size() * 8);
        static const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        static const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (size_t i = 0; i < particles.size(); i++) {
            Particle& p = particles[i];
            p.age += dt;
            if (p.age > zvbench::ParticleLife) {
                born(p);
                p.age = 0;
            }
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            float* v = &positions[i * 12];
            float* t = &coords[i * 8];
            for (int k = 0; k < 4; k++) {
                v[k * 3] = p.x + corner[k][0] * half;
                v[k * 3 + 1] = p.y + corner[k][1] * half;
                v[k * 3 + 2] = 0;
                t[k * 2] = uv[k][0];
                t[k * 2 + 1] = uv[k][1];
            }
        }
    }

    size_t size() const { return particles.size(); }

private:
    void born(Particle& p) {
        const double box = zvbench::ParticleBox, speed = zvbench::ParticleSpeed;
        p.x = static_cast<float>(zvbench::ParticleCentreX + box * (unit(random) - 0.5));
        p.y = static_cast<float>(zvbench::ParticleCentreY + box * (unit(random) - 0.5));
        const double angle = 2 * 3.14159265358979 * unit(random), s = speed * unit(random);
        p.vx = static_cast<float>(s * std::cos(angle));
        p.vy = static_cast<float>(s * std::sin(angle));
    }

    std::vector<Particle> particles;
    std::mt19937 random{12345};
    std::uniform_real_distribution<double> unit{0, 1};
};

} // namespace

int main(int argc, char** argv) {
    zvbench::DrawingOptions options = zvbench::particleDrawingOptions();
    bool keepFreedMemory = false;
    zvbench::OptionParser parser("bench_raw_particles",
                                 "Times N particles moved and drawn as quads with bare OpenGL "
                                 "calls: the floor under the particle benchmark.");
    zvbench::addDrawingOptions(parser, options, "particles", "particles, one case each");
    parser.flag("keep-freed-memory", &keepFreedMemory,
                "keep freed memory for reuse, as the game's program does");
    const std::vector<std::string> allModes{"all", "all-768", "spark-768"};
    std::vector<std::string> chosen = allModes;
    parser.names("modes", &chosen, allModes,
                 "textured quads in one draw, in draws of 768 vertices, spark programs in draws "
                 "of 768");
    if (const int status = parser.parse(argc, argv); status >= 0) return status;
    const int w = options.width, h = options.height;
    zvbench::RawBench raw("bench_raw_particles", w, h, keepFreedMemory);
    if (!raw.ok()) return 1;
    zvbench::QuietOutput& quiet = raw.quiet;
    zvtest::GLTestContext& gl = raw.gl;
    const GLuint texture = zvbench::makeSpriteTexture(0, GL_LINEAR);
    const GLuint spark = zvbench::linkedProgram(zvbench::sparkVertex(), zvbench::sparkFragment());
    if (!spark) {
        std::fprintf(quiet.err, "bench_raw_particles: the spark programs do not link\n");
        return 1;
    }
    zvbench::setUp2D(w, h);

    std::vector<float> positions, coords;
    const struct {
        const char* key; // its --modes name
        const char* what;
        size_t drawVertices;
        bool spark;
    } modes[] = {
        {"all", "particles in one draw, textured", 0, false},
        {"all-768", "particles in draws of 768 vertices, textured", 768, false},
        {"spark-768", "particles in draws of 768 vertices, spark programs", 768, true},
    };
    for (int count : options.counts) {
        for (const auto& mode : modes) {
            if (std::find(chosen.begin(), chosen.end(), mode.key) == chosen.end()) continue;
            Pool pool(count);
            if (mode.spark) {
                glDisable(GL_TEXTURE_2D);
                glUseProgram(spark);
            } else {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, texture);
            }
            const zvbench::FrameTiming t = zvbench::timeFrames(options.frames, options.warmUp, [&] {
                pool.step(positions, coords);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                zvbench::drawTexturedQuads(positions, coords, pool.size() * 4, mode.drawVertices);
                gl.swap();
            });
            glUseProgram(0);
            const std::string what = "bench_raw_particles " + std::to_string(w) + "x" +
                                     std::to_string(h) + " " + std::to_string(count) + " " +
                                     mode.what + (keepFreedMemory ? ", kept memory" : "");
            zvbench::printTiming(quiet.out, what.c_str(), t);
        }
    }
    glDeleteTextures(1, &texture);
    glDeleteProgram(spark);
    return 0;
}
