// A screen of N moving ScreenImages, 32 x 32 pixels and one texture for all, drawn through
// the OpenGL renderer frame after frame as the services hub draws screens; prints the mean
// milliseconds a frame (moving, drawing and presenting), and the median frame, which a busy
// machine disturbs less, for each N. Needs a display: run it by hand under xvfb-run, from a
// build without sanitizers.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-release/bench/bench_screens [frames]
#include "ZvCoreServices.h"
#include "ZvGLRenderer.h"
#include "ZvImage.h"
#include "ZvMaterialManager.h"
#include "ZvScreen.h"
#include "ZvScreenImage.h"
#include "ZvScreenManager.h"
#include "ZvTexture.h"

#include "FrameTiming.h"
#include "Movers.h"
#include "Support/GLTestContext.h"
#include "Support/TestCore.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Zivuvuri;

namespace {

constexpr int Width = 800;
constexpr int Height = 600;
constexpr int Size = 32;  // the sprites' side in pixels

// Frame times over `frames` frames of `count` sprites, after a few warm-up frames.
zvbench::FrameTiming run(OpenGLRenderer& renderer, zvtest::GLTestContext& gl, int count,
                         int frames) {
    std::vector<zvbench::Mover> movers = zvbench::makeMovers(count, Width, Height, Size);
    std::vector<std::unique_ptr<ScreenImage>> images;
    Screen screen;
    for (int i = 0; i < count; i++) {
        images.push_back(std::make_unique<ScreenImage>(String("bench-sprite.png")));
        screen.addChild(images.back().get());
    }
    ScreenManager* manager = CoreServices::getInstance()->getScreenManager();
    auto frame = [&] {
        zvbench::move(movers, Width, Height, Size);
        for (size_t i = 0; i < movers.size(); i++) images[i]->setPosition(movers[i].x, movers[i].y);
        renderer.BeginRender();
        manager->Update();
        renderer.EndRender();
        gl.swap();
    };
    const zvbench::FrameTiming timing = zvbench::timeFrames(frames, frame);
    for (auto& image : images) screen.removeChild(image.get());
    return timing;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    zvtest::GLTestContext gl(Width, Height);
    if (!gl.ok()) {
        std::fprintf(stderr, "no GL context: run under xvfb-run\n");
        return 1;
    }
    zvtest::TestCore core(Width, Height);
    OpenGLRenderer renderer;
    CoreServices::getInstance()->setRenderer(&renderer);
    renderer.Resize(Width, Height);
    renderer.initOSSpecific();
    renderer.setTextureFilteringMode(Renderer::TEX_FILTERING_NEAREST);
    renderer.setClearColor(0, 0, 0);

    // One texture for every sprite, shared through the material manager by its name.
    Image pixels(32, 32, 1);
    for (unsigned int i = 0; i < 32 * 32 * 4; i++) pixels.getPixels()[i] = char(i * 7);
    Texture* texture =
        CoreServices::getInstance()->getMaterialManager()->createTextureFromImage(&pixels, true, false);
    texture->setResourcePath("bench-sprite.png");

    for (int count : {1000, 10000}) {
        const int n = std::max(1, count > 1000 ? frames / 4 : frames);
        const zvbench::FrameTiming t = run(renderer, gl, count, n);
        std::printf("%5d ScreenImages (32x32, one texture): %.3f ms/frame (median %.3f) over %d "
                    "frames\n", count, t.mean, t.median, n);
    }
    CoreServices::getInstance()->getMaterialManager()->deleteTexture(texture);
    CoreServices::getInstance()->setRenderer(nullptr);
    return 0;
}
