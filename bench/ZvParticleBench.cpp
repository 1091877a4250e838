// Particle emitters of N particles drawn through the OpenGL renderer frame after frame, as the
// services hub draws a frame (timers, scenes, screens), with the clock stepped by 1/60 s a
// frame: the work of bench/ParticleWork.h. "screen": a ScreenParticleEmitter of 10 x 10
// textured rectangles (the sprite texture) on a screen; "scene": a SceneParticleEmitter of
// billboards in a scene drawn with a GLSL material (a round spark, as the stage's fountain
// draws its own), its camera placed so a particle covers 10 x 10 pixels. Prints, per kind and
// count, the frame times (mean, median, the main thread's CPU time), the time to make and to
// delete the pool, and the memory a particle takes: the heap in use and the resident set's
// growth from before the pool was made to its first frame, per particle (the resident set's
// figure holds for the first case a process runs; later ones reuse what earlier pools freed).
// Needs a display; run it from a release build under xvfb-run (see the README):
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build-rel/bench/bench_particles
//       [--particles 2048,32768] [--kinds screen,scene] (--help lists every option)
#include "BenchOptions.h"
#include "EngineBench.h"
#include "ParticleWork.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvGLSLShaderModule.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvScene.h"
#include "screens/ZvScreen.h"

#include "Support/TestSupport.h"

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zivuvuri;

namespace {

// Bytes of heap in use, the driver's blocks included.
double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The resident set, in bytes.
double residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The spark material, "particle-spark": its two programs written to a folder and registered,
// the shader and the material, as a material file makes them.
Material* makeSparkMaterial(GLSLShaderModule& module, const zvtest::TempDir& dir) {
    ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    MaterialManager* materials = CoreServices::getInstance()->getMaterialManager();
    const struct {
        const char* file;
        const char* source;
    } programs[] = {{"spark.vert", zvbench::sparkVertex()},
                    {"spark.frag", zvbench::sparkFragment()}};
    for (const auto& p : programs) {
        dir.write(p.file, p.source);
        Resource* program =
            module.createProgramFromFile(std::strrchr(p.file, '.') + 1, dir.file(p.file));
        if (!program) return nullptr;
        program->setResourceName(p.file);
        resources->addResource(program);
    }
    TiXmlDocument shaderDoc, materialDoc;
    shaderDoc.Parse(
        "<shader type='glsl' name='particle-spark'><vp source='spark.vert'/>"
        "<fp source='spark.frag'/></shader>");
    Shader* shader = materials->createShaderFromXMLNode(shaderDoc.RootElement());
    if (!shader) return nullptr;
    shader->setResourceName("particle-spark");
    resources->addResource(shader);
    materialDoc.Parse("<material name='particle-spark'><shader name='particle-spark'/></material>");
    Material* material = materials->materialFromXMLNode(materialDoc.RootElement());
    material->setResourceName("particle-spark");
    resources->addResource(material);
    return material;
}

struct Result {
    zvbench::FrameTiming timing;
    double makeMs, deleteMs;
    double heapPerParticle, residentPerParticle; // bytes
};

// One pool of `count` made by `make`, drawn, deleted.
template <typename Make>
Result run(zvbench::EngineBench& bench, const zvbench::DrawingOptions& options, int count,
           Make&& make) {
    Result result{};
    const double heapBefore = heapInUse(), residentBefore = residentBytes();
    auto start = std::chrono::steady_clock::now();
    ParticleEmitter* emitter = make(count);
    result.makeMs = msSince(start);

    CoreServices* services = CoreServices::getInstance();
    int frameIndex = 0;
    auto frame = [&] {
        // 1/60 s a frame in whole milliseconds: 17, 17, 16.
        const unsigned int ms = frameIndex++ % 3 == 2 ? 16 : 17;
        bench.core->advanceTicks(ms);
        bench.renderer.BeginRender();
        services->Update(static_cast<int>(ms));
        bench.renderer.EndRender();
        bench.gl.swap();
    };
    frame();
    result.heapPerParticle = (heapInUse() - heapBefore) / count;
    result.residentPerParticle = (residentBytes() - residentBefore) / count;
    result.timing = zvbench::timeFrames(options.frames, options.warmUp, frame);

    start = std::chrono::steady_clock::now();
    delete emitter;
    result.deleteMs = msSince(start);
    return result;
}

// A pool of `count` of the kind ("screen" or "scene") made, drawn and deleted, turning at
// `spin` degrees a second.
Result runKind(zvbench::EngineBench& bench, const zvbench::DrawingOptions& options,
               const std::string& kind, int count, int spin) {
    const double box = zvbench::ParticleBox;
    // Velocities jittered in a square of this side reach the speed along either axis.
    const double jitter = 2 * zvbench::ParticleSpeed / std::sqrt(2.0);
    if (kind == "screen") {
        Screen screen;
        return run(bench, options, count, [&](int n) {
            auto* e = new ScreenParticleEmitter(
                "sprite-0.png", &screen, 0, ParticleEmitter::EmitContinuous, zvbench::ParticleLife,
                static_cast<unsigned>(n), Vector3(), Vector3(), Vector3(jitter, jitter, 0),
                Vector3(box, box, 0));
            e->setRotationSpeed(spin);
            e->setPosition(zvbench::ParticleCentreX, zvbench::ParticleCentreY);
            screen.addChild(e);
            return static_cast<ParticleEmitter*>(e);
        });
    }
    // A unit is 10 pixels: the quad of a particle is one unit a side, and the camera stands
    // where the window's height spans 76.8 units.
    const double unit = 1.0 / zvbench::ParticleSide;
    const double distance = 0.5 * options.height * unit / std::tan(22.5 * 3.14159265358979 / 180);
    Scene scene;
    scene.getDefaultCamera()->setFOV(45);
    scene.getDefaultCamera()->setPosition(0, 0, distance);
    return run(bench, options, count, [&](int n) {
        auto* e = new SceneParticleEmitter(
            "particle-spark", &scene, 0, ParticleEmitter::EmitContinuous, zvbench::ParticleLife,
            static_cast<unsigned>(n), Vector3(), Vector3(),
            Vector3(jitter * unit, jitter * unit, 0), Vector3(box * unit, box * unit, 0));
        e->setRotationSpeed(spin);
        e->setPosition((zvbench::ParticleCentreX - 0.5 * options.width) * unit,
                       (0.5 * options.height - zvbench::ParticleCentreY) * unit, 0);
        scene.addEntity(e);
        return static_cast<ParticleEmitter*>(e);
    });
}

} // namespace

int main(int argc, char** argv) {
    zvbench::DrawingOptions options = zvbench::particleDrawingOptions();
    int spin = 0;
    std::vector<std::string> kinds{"screen", "scene"};
    zvbench::OptionParser parser(
        "bench_particles",
        "Times particle emitters of N particles of 10 x 10 pixels, one second each, born in a "
        "400 x 400 box: on a screen (screen) and in a scene with a GLSL material (scene).");
    zvbench::addDrawingOptions(parser, options, "particles",
                               "particles in the pool, one case each");
    parser.names("kinds", &kinds, {"screen", "scene"}, "the emitters");
    parser.number("spin", &spin, 0, 100000, "the particles' turn, degrees a second");
    if (const int status = parser.parse(argc, argv); status >= 0) return status;
    zvbench::EngineBench bench(options.width, options.height);
    if (!bench.ok("bench_particles")) return 1;
    bench.renderer.setTextureFilteringMode(Renderer::TEX_FILTERING_LINEAR);
    bench.spriteTexture(0);

    zvtest::TempDir dir;
    GLSLShaderModule module;
    CoreServices::getInstance()->installModule(&module);
    if (!makeSparkMaterial(module, dir)) {
        std::fprintf(stderr, "bench_particles: the spark material could not be made\n");
        return 1;
    }

    for (const std::string& kind : kinds) {
        // A small pool first, drawn and deleted: what the driver makes for the first frame of
        // the kind (its programs for that state) is not counted as a pool's memory.
        zvbench::DrawingOptions warmUp = options;
        warmUp.frames = 2;
        warmUp.warmUp = 0;
        runKind(bench, warmUp, kind, 16, spin);
        for (int count : options.counts) {
            const Result r = runKind(bench, options, kind, count, spin);
            const std::string what = "bench_particles " + std::to_string(options.width) + "x" +
                                     std::to_string(options.height) + " " + std::to_string(count) +
                                     " " + kind + " particles, " + bench.path();
            zvbench::printTiming(bench.out(), what.c_str(), r.timing);
            std::fprintf(bench.out(),
                         "bench_particles %d %s particles: made in %.1f ms, deleted in %.1f ms; "
                         "%.0f bytes of heap and %.0f resident bytes a particle\n",
                         count, kind.c_str(), r.makeMs, r.deleteMs, r.heapPerParticle,
                         r.residentPerParticle);
            std::fflush(bench.out());
        }
    }
    return 0;
}
