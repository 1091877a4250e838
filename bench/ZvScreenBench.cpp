// Screens of N moving 32 x 32 sprites drawn through the OpenGL renderer frame after frame, as
// the services hub draws screens, in three scenes: ScreenImages of one texture (the peers'
// work), ScreenImages over 16 textures in z order (neighbours never share one), and
// ScreenLabels of a short line each. Prints, per scene and count, the mean and median
// milliseconds a frame (moving, drawing, presenting) and the main thread's CPU time a frame.
// Needs a display; run it from a release build under xvfb-run (see the README):
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build-rel/bench/bench_screens [--sprites 1000,10000]
//       [--scenes images,textures,labels] (--help lists every option)
#include "BenchOptions.h"
#include "EngineBench.h"
#include "Movers.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

const char* const FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum class Scene { OneTexture, SixteenTextures, Labels };

// Frame times of `count` entities of the scene moving over the window.
zvbench::FrameTiming run(zvbench::EngineBench& bench, const zvbench::DrawingOptions& options,
                         Scene scene, int count) {
    const int w = options.width, h = options.height;
    std::vector<zvbench::Mover> movers = zvbench::makeMovers(count, w, h, zvbench::SpriteSize);
    std::vector<std::unique_ptr<ScreenEntity>> entities;
    entities.reserve(static_cast<size_t>(count));
    Screen screen;
    for (int i = 0; i < count; i++) {
        if (scene == Scene::Labels) {
            entities.push_back(
                std::make_unique<ScreenLabel>(String(("Label " + std::to_string(i % 1000)).c_str()),
                                              12, String("sans"), Label::LABEL_AA_GREY));
        } else {
            const int tint = scene == Scene::SixteenTextures ? i % 16 : 0;
            const std::string name = "sprite-" + std::to_string(tint) + ".png";
            entities.push_back(std::make_unique<ScreenImage>(String(name.c_str())));
        }
        screen.addChild(entities.back().get());
    }
    ScreenManager* manager = CoreServices::getInstance()->getScreenManager();
    auto frame = [&] {
        zvbench::move(movers, w, h, zvbench::SpriteSize);
        for (size_t i = 0; i < movers.size(); i++)
            entities[i]->setPosition(movers[i].x, movers[i].y);
        bench.renderer.BeginRender();
        manager->Update();
        bench.renderer.EndRender();
        bench.gl.swap();
    };
    const zvbench::FrameTiming timing = zvbench::timeFrames(options.frames, options.warmUp, frame);
    for (auto& entity : entities) screen.removeChild(entity.get());
    return timing;
}

} // namespace

int main(int argc, char** argv) {
    zvbench::DrawingOptions options;
    options.counts = {1000, 10000};
    std::vector<std::string> chosen{"images", "textures", "labels"};
    zvbench::OptionParser parser(
        "bench_screens",
        "Times screens of N moving ScreenImages of one texture (images), over 16 "
        "textures (textures), and of N ScreenLabels (labels).");
    zvbench::addDrawingOptions(parser, options, "sprites", "entities on the screen, one case each");
    parser.names("scenes", &chosen, {"images", "textures", "labels"}, "the screens to draw");
    if (const int status = parser.parse(argc, argv); status >= 0) return status;
    zvbench::EngineBench bench(options.width, options.height);
    if (!bench.ok("bench_screens")) return 1;
    for (int tint = 0; tint < 16; tint++) bench.spriteTexture(tint);
    CoreServices::getInstance()->getFontManager()->registerFont("sans", FontPath);

    const struct {
        Scene scene;
        const char* name;
        const char* what;
    } scenes[] = {
        {Scene::OneTexture, "images", "ScreenImages, one texture"},
        {Scene::SixteenTextures, "textures", "ScreenImages, 16 textures in z order"},
        {Scene::Labels, "labels", "ScreenLabels"},
    };
    for (const auto& s : scenes) {
        if (std::find(chosen.begin(), chosen.end(), s.name) == chosen.end()) continue;
        for (int count : options.counts) {
            const zvbench::FrameTiming t = run(bench, options, s.scene, count);
            const std::string what = "bench_screens " + std::to_string(options.width) + "x" +
                                     std::to_string(options.height) + " " + std::to_string(count) +
                                     " " + s.what + ", " + bench.path();
            zvbench::printTiming(bench.out(), what.c_str(), t);
        }
    }
    return 0;
}
