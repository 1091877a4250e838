// The scene's own cost per entity, without a graphics context: updates, matrices, the
// camera's view and frustum, and the bounding-sphere test before each entity's render pass,
// for N entities of which none, half or all lie outside the view (culled after the sphere
// test); the others go through the entity render pass into a renderer that draws nothing. It
// must stay linear in N. Run from a build without sanitizers, with ALSOFT_DRIVERS=null:
//
//   ALSOFT_DRIVERS=null build-rel/bench/bench_scenes
//
// With "boxes" it draws instead (in a build with the GL window library): N static unit
// ScenePrimitive boxes with one texture and a GLSL material lit per pixel by one point light
// (bench/LitBoxes.h), through the OpenGL renderer and the scene manager as a frame draws
// them, cleared and presented; prints ms a frame (mean and median, and the main thread's CPU
// time) for N = 1,000 and 5,000, drawn from client arrays as built and from vertex buffers.
// Needs a display ("boxes --help" lists the options):
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build-rel/bench/bench_scenes boxes [--boxes 5000]
#include "render/ZvCoreServices.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/Perspective.h"
#include "Support/TestCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#ifdef ZV_BENCH_GL
#include "BenchOptions.h"
#include "DisplayCheck.h"
#include "FrameTiming.h"
#include "FreedMemory.h"
#include "LitBoxes.h"
#include "QuietOutput.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvGLRenderer.h"
#include "render/ZvGLSLShaderModule.h"
#include "render/ZvImage.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneManager.h"
#include "scenes/ZvScenePrimitive.h"

#include "Support/GLTestContext.h"
#include "Support/TestSupport.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#endif

using namespace Zivuvuri;

namespace {

// The null renderer with a perspective projection (60 degrees, near 1, far 1000), so that the
// camera's frustum is a real one: with the identity every entity ten units away is culled.
class PerspectiveNullRenderer : public zvtest::NullRenderer {
public:
    Matrix4 getProjectionMatrix() override { return zvtest::perspective(60, 800, 600, 1, 1000); }
};

// N entities of radius 0.5 in a row; every `outsideEvery`-th one far behind the camera.
void scenePass(benchmark::State& state, int outsideEvery) {
    zvtest::LogCapture quiet;
    PerspectiveNullRenderer renderer;
    renderer.Resize(800, 600);
    zvtest::TestCore core(800, 600);
    CoreServices::getInstance()->setRenderer(&renderer);
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<SceneEntity>> entities;
    auto scene = std::make_unique<Scene>();
    scene->getDefaultCamera()->setPosition(0, 0, 10);
    for (int i = 0; i < count; i++) {
        entities.push_back(std::make_unique<SceneEntity>());
        const bool outside = outsideEvery > 0 && i % outsideEvery == 0;
        entities.back()->setPosition((i % 16) * 0.1 - 0.8, 0, outside ? 50 : 0);
        entities.back()->setBBoxRadius(0.5);
        scene->addEntity(entities.back().get());
    }
    for (auto _ : state) {
        renderer.loadIdentity();
        scene->Render(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * count);
    scene.reset();
    CoreServices::getInstance()->setRenderer(nullptr);
}

void BM_SceneAllDrawn(benchmark::State& state) { scenePass(state, 0); }
void BM_SceneHalfCulled(benchmark::State& state) { scenePass(state, 2); }
void BM_SceneAllCulled(benchmark::State& state) { scenePass(state, 1); }

} // namespace

BENCHMARK(BM_SceneAllDrawn)->RangeMultiplier(8)->Range(64, 32768);
BENCHMARK(BM_SceneHalfCulled)->RangeMultiplier(8)->Range(64, 32768);
BENCHMARK(BM_SceneAllCulled)->RangeMultiplier(8)->Range(64, 32768);

#ifdef ZV_BENCH_GL
namespace {

// The lit boxes' material: the two programs written to a folder of their own and registered,
// the shader (one area light) and the material named "boxes", as a material file makes them.
Material* makeBoxMaterial(GLSLShaderModule& module, const zvtest::TempDir& dir) {
    ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    MaterialManager* materials = CoreServices::getInstance()->getMaterialManager();
    const struct {
        const char* file;
        const char* source;
    } programs[] = {{"boxes.vert", zvbench::litBoxVertex()},
                    {"boxes.frag", zvbench::litBoxFragment()}};
    for (const auto& p : programs) {
        dir.write(p.file, p.source);
        const std::string path = dir.file(p.file);
        Resource* program = module.createProgramFromFile(std::strrchr(p.file, '.') + 1, path);
        if (!program) return nullptr;
        program->setResourceName(p.file);
        resources->addResource(program);
    }
    TiXmlDocument shaderDoc, materialDoc;
    shaderDoc.Parse(
        "<shader type='glsl' name='boxes' numAreaLights='1'><vp source='boxes.vert'/>"
        "<fp source='boxes.frag'/></shader>");
    Shader* shader = materials->createShaderFromXMLNode(shaderDoc.RootElement());
    if (!shader) return nullptr;
    shader->setResourceName("boxes");
    resources->addResource(shader);
    materialDoc.Parse("<material name='boxes'><shader name='boxes'/></material>");
    Material* material = materials->materialFromXMLNode(materialDoc.RootElement());
    material->setResourceName("boxes");
    resources->addResource(material);
    return material;
}

// Bytes of heap in use, the driver's blocks included.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Frame times of `count` boxes in the scene, from client arrays or from vertex buffers, with
// the main thread's CPU time a frame (the driver rasterises on threads of its own), which a
// busy machine disturbs least; and the heap each box takes once it has been drawn (its
// entity, mesh, polygons, vertices and arrays or buffers, the driver's share of them too).
zvbench::FrameTiming timeBoxes(zvtest::GLTestContext& gl, OpenGLRenderer& renderer, Scene& scene,
                               Material* material, Texture* texture, int count, bool buffers,
                               const zvbench::DrawingOptions& options, size_t* heapPerBox) {
    const size_t heapBefore = heapInUse();
    std::vector<std::unique_ptr<ScenePrimitive>> boxes;
    for (int i = 0; i < count; i++) {
        boxes.push_back(std::make_unique<ScenePrimitive>(ScenePrimitive::TYPE_BOX, 1, 1, 1));
        const zvbench::BoxPosition p = zvbench::boxPosition(i);
        boxes.back()->setPosition(p.x, p.y, p.z);
        boxes.back()->setTexture(texture);
        boxes.back()->setMaterial(material);
        if (buffers) boxes.back()->cacheToVertexBuffer(true);
        scene.addEntity(boxes.back().get());
    }
    SceneManager* manager = CoreServices::getInstance()->getSceneManager();
    auto frame = [&] {
        renderer.BeginRender();
        manager->Update();
        renderer.EndRender();
        gl.swap();
    };
    frame(); // client arrays are made at a mesh's first draw
    const size_t heapAfter = heapInUse();
    *heapPerBox = heapAfter > heapBefore ? (heapAfter - heapBefore) / std::max(count, 1) : 0;
    const zvbench::FrameTiming timing = zvbench::timeFrames(options.frames, options.warmUp, frame);
    for (auto& box : boxes) scene.removeEntity(box.get());
    return timing;
}

int runBoxes(int argc, char** argv) {
    zvbench::DrawingOptions options;
    options.counts = {1000, 5000};
    options.frames = 100;
    options.warmUp = 10;
    std::vector<std::string> paths{"arrays", "buffers"};
    zvbench::OptionParser parser(
        "bench_scenes boxes",
        "Times N static lit textured ScenePrimitive boxes drawn through the scene manager, from "
        "client arrays (arrays) and from vertex buffers (buffers).");
    zvbench::addDrawingOptions(parser, options, "boxes", "boxes, one case each");
    parser.names("paths", &paths, {"arrays", "buffers"}, "the drawing paths");
    if (const int status = parser.parse(argc, argv); status >= 0) return status;

    setenv("vblank_mode", "0", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    zvbench::QuietOutput quiet;
    const int width = options.width, height = options.height;
    zvtest::GLTestContext gl(width, height);
    if (!gl.ok()) {
        std::fprintf(quiet.err, "bench_scenes boxes: no GL context: run it under xvfb-run\n");
        return 1;
    }
    if (!zvbench::drawsOnDisplay("bench_scenes boxes", quiet.err)) return 1;
    zvtest::TestCore core(width, height);
    OpenGLRenderer renderer;
    CoreServices::getInstance()->setRenderer(&renderer);
    renderer.Resize(width, height);
    renderer.initOSSpecific();
    zvbench::keepFreedMemory(); // as EngineBench does, once the driver has started
    renderer.setClearColor(zvbench::ClearRed / 255.0, zvbench::ClearGreen / 255.0,
                           zvbench::ClearBlue / 255.0);
    int status = 0;
    {
        zvtest::TempDir dir;
        GLSLShaderModule module;
        CoreServices::getInstance()->installModule(&module);
        Material* material = makeBoxMaterial(module, dir);
        std::vector<std::uint8_t> pixels = zvbench::boxTexturePixels();
        Image image(reinterpret_cast<const char*>(pixels.data()), 32, 32, Image::IMAGE_RGBA);
        Texture* texture =
            CoreServices::getInstance()->getMaterialManager()->createTextureFromImage(&image, false,
                                                                                      true);

        Scene scene;
        scene.ambientColor.setColor(zvbench::Ambient, zvbench::Ambient, zvbench::Ambient, 1.0);
        SceneLight light(SceneLight::AREA_LIGHT, &scene, 1, 0, zvbench::LightLinearAttenuation, 0);
        light.setPosition(zvbench::LightX, zvbench::LightY, zvbench::LightZ);
        scene.addLight(&light);
        // At the origin, turned to look along +z at the rows of boxes.
        Camera* camera = scene.getDefaultCamera();
        camera->setYaw(180);
        camera->setFOV(45);

        if (!material || !texture) {
            std::fprintf(quiet.err,
                         "bench_scenes boxes: the material or texture could not be made\n");
            status = 1;
        }
        for (int count : options.counts) {
            if (status != 0) break;
            for (bool buffers : {false, true}) {
                const char* path = buffers ? "buffers" : "arrays";
                if (std::find(paths.begin(), paths.end(), path) == paths.end()) continue;
                size_t heapPerBox = 0;
                const zvbench::FrameTiming t = timeBoxes(gl, renderer, scene, material, texture,
                                                         count, buffers, options, &heapPerBox);
                const std::string what = "bench_scenes boxes " + std::to_string(width) + "x" +
                                         std::to_string(height) + " " + std::to_string(count) +
                                         " lit boxes, " +
                                         (buffers ? "vertex buffers" : "client arrays");
                zvbench::printTiming(quiet.out, what.c_str(), t);
                std::fprintf(quiet.out,
                             "bench_scenes boxes %d boxes from %s take %zu bytes of heap each\n",
                             count, path, heapPerBox);
            }
        }
        scene.removeLight(&light);
        CoreServices::getInstance()->getMaterialManager()->deleteTexture(texture);
    }
    CoreServices::getInstance()->setRenderer(nullptr);
    return status;
}

} // namespace
#endif

int main(int argc, char** argv) {
#ifdef ZV_BENCH_GL
    if (argc > 1 && std::strcmp(argv[1], "boxes") == 0) return runBoxes(argc - 1, argv + 1);
    // Google Benchmark's --help follows, and ends the program.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            std::printf(
                "usage: bench_scenes boxes [options]: lit boxes drawn (boxes --help lists "
                "the options); or, without boxes, the scene pass headless:\n\n");
    }
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
