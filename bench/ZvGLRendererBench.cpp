// 2D drawing through OpenGLRenderer the way screens draw sprites: per sprite a matrix push,
// a translation, a texture, the position and texture-coordinate arrays of one quad mesh and
// a draw. Measures the renderer's share per sprite for frames of thousands of sprites, with
// one texture for all and with the texture changing every sprite. Needs a display (Xvfb).
#include "ZvCoreServices.h"
#include "ZvGLRenderer.h"
#include "ZvMesh.h"
#include "ZvPolygon.h"
#include "ZvTexture.h"

#include "Support/GLTestContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Zivuvuri;

namespace {

void drawSprites(benchmark::State& state, int textureCount) {
    zvtest::GLTestContext gl(640, 480);
    if (!gl.ok()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    OpenGLRenderer renderer;
    CoreServices::getInstance()->setRenderer(&renderer);
    renderer.Resize(640, 480);
    renderer.initOSSpecific();
    renderer.setTextureFilteringMode(Renderer::TEX_FILTERING_NEAREST);

    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<char> pixels(8 * 8 * 4, char(200));
    for (int i = 0; i < textureCount; i++)
        textures.emplace_back(renderer.createTexture(8, 8, pixels.data(), true, false, 1));

    Mesh quad(Mesh::MESH_QUADS);
    auto* face = new Polygon();
    face->addVertex(0, 0, 0, 0, 1);
    face->addVertex(8, 0, 0, 1, 1);
    face->addVertex(8, 8, 0, 1, 0);
    face->addVertex(0, 8, 0, 0, 0);
    quad.addPolygon(face);

    const int sprites = static_cast<int>(state.range(0));
    for (auto _ : state) {
        renderer.BeginRender();
        renderer.setPerspectiveMode();
        renderer.setOrthoMode(0, 0);
        for (int i = 0; i < sprites; i++) {
            renderer.pushMatrix();
            renderer.translate2D((i * 13) % 632, (i * 7) % 472);
            renderer.setVertexColor(1, 1, 1, 1);
            renderer.setTexture(textures[i % textureCount].get());
            renderer.pushDataArrayForMesh(&quad, RenderDataArray::VERTEX_DATA_ARRAY);
            renderer.pushDataArrayForMesh(&quad, RenderDataArray::TEXCOORD_DATA_ARRAY);
            renderer.drawArrays(quad.getMeshType());
            renderer.popMatrix();
        }
        renderer.EndRender();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * sprites);
    textures.clear();
    CoreServices::getInstance()->setRenderer(nullptr);
}

void BM_SpritesOneTexture(benchmark::State& state) { drawSprites(state, 1); }
void BM_SpritesTextureEachSprite(benchmark::State& state) { drawSprites(state, 4); }

} // namespace

BENCHMARK(BM_SpritesOneTexture)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesTextureEachSprite)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
