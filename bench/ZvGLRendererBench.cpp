// 2D drawing through OpenGLRenderer with the calls the entity pass makes for one sprite,
// without the entities: per sprite a matrix push, a translation, the vertex colour and the
// switches, a texture, the position and texture-coordinate arrays of one quad mesh, a draw
// and a pop. N moving 32 x 32 sprites, with one texture for all and with the texture
// changing every sprite (16 in turn). Prints mean and median milliseconds a frame and the
// main thread's CPU time a frame. Needs a display; run it from a release build under xvfb-run
// (see the README):
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build-rel/bench/bench_glrenderer [--sprites 1000]
//       (--help lists every option)
#include "BenchOptions.h"
#include "EngineBench.h"
#include "Movers.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"

#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

zvbench::FrameTiming run(zvbench::EngineBench& bench, const zvbench::DrawingOptions& options,
                         const std::vector<Texture*>& textures, int count) {
    OpenGLRenderer& renderer = bench.renderer;
    const int w = options.width, h = options.height, size = zvbench::SpriteSize;
    Mesh quad(Mesh::MESH_QUADS);
    auto* face = new Polygon();
    face->addVertex(0, 0, 0, 0, 1);
    face->addVertex(size, 0, 0, 1, 1);
    face->addVertex(size, size, 0, 1, 0);
    face->addVertex(0, size, 0, 0, 0);
    quad.addPolygon(face);

    std::vector<zvbench::Mover> movers = zvbench::makeMovers(count, w, h, size);
    auto frame = [&] {
        zvbench::move(movers, w, h, size);
        renderer.BeginRender();
        renderer.setPerspectiveMode();
        renderer.setOrthoMode(0, 0);
        for (int i = 0; i < count; i++) {
            renderer.pushMatrix();
            renderer.translate2D(movers[i].x, movers[i].y);
            renderer.setVertexColor(1, 1, 1, 1);
            renderer.enableDepthWrite(false);
            renderer.enableDepthTest(false);
            renderer.enableAlphaTest(false);
            renderer.setBlendingMode(Renderer::BLENDING_ALPHA);
            renderer.enableBackfaceCulling(false);
            renderer.setTexture(textures[i % textures.size()]);
            renderer.pushDataArrayForMesh(&quad, RenderDataArray::VERTEX_DATA_ARRAY);
            renderer.pushDataArrayForMesh(&quad, RenderDataArray::TEXCOORD_DATA_ARRAY);
            renderer.drawArrays(quad.getMeshType());
            renderer.popMatrix();
            renderer.enableDepthWrite(true);
        }
        renderer.EndRender();
        bench.gl.swap();
    };
    return zvbench::timeFrames(options.frames, options.warmUp, frame);
}

} // namespace

int main(int argc, char** argv) {
    zvbench::DrawingOptions options;
    options.counts = {1000, 10000};
    zvbench::OptionParser parser("bench_glrenderer",
                                 "Times the renderer calls the entity pass makes for N moving "
                                 "sprites, without entities: one texture, and 16 in turn.");
    zvbench::addDrawingOptions(parser, options, "sprites", "sprites, one case each");
    if (const int status = parser.parse(argc, argv); status >= 0) return status;
    zvbench::EngineBench bench(options.width, options.height);
    if (!bench.ok("bench_glrenderer")) return 1;
    std::vector<Texture*> one{bench.spriteTexture(0)}, sixteen;
    for (int tint = 0; tint < 16; tint++) sixteen.push_back(bench.spriteTexture(tint));

    const struct {
        const std::vector<Texture*>* textures;
        const char* what;
    } cases[] = {{&one, "sprites, one texture"}, {&sixteen, "sprites, 16 textures in turn"}};
    for (int count : options.counts) {
        for (const auto& c : cases) {
            const zvbench::FrameTiming t = run(bench, options, *c.textures, count);
            const std::string what = "bench_glrenderer " + std::to_string(options.width) + "x" +
                                     std::to_string(options.height) + " " + std::to_string(count) +
                                     " " + c.what + ", " + bench.path();
            zvbench::printTiming(bench.out(), what.c_str(), t);
        }
    }
    return 0;
}
