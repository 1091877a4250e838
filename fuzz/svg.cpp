// A room drawing from the mounted content, loaded by the SVG loader onto a screen of its own
// as a room loads its drawings, drawn once as a frame draws it (every shape's and path's mesh
// and every label's image reach the renderer), then freed with its screen, which owns what
// the loader put on it.
//
// The game's world without a window: a test core with its services hub, a CPU-only renderer
// at the game's surface size, and DejaVu Sans Mono registered as the labels' font "mono".
#include "FuzzSupport.h"

#include "surface.h"
#include "svgloader.h"

#include "ZvCoreServices.h"
#include "ZvFontManager.h"
#include "ZvScreen.h"
#include "ZvScreenManager.h"

#include "Support/TestCore.h"
#include "Support/TextureRenderer.h"

#include <cstdlib>

namespace {

constexpr int Width = 1366;
constexpr int Height = 768;

zvtest::TextureRenderer* renderer;  // owned: made once and kept for the whole run

} // namespace

void zvfuzz::prepareTarget() {
    // The hub's sound manager has nothing to play here; without a backend it only logs.
    setenv("ALSOFT_DRIVERS", "none", 1);
    surface_width = Width;
    surface_height = Height;
    renderer = new zvtest::TextureRenderer(Width, Height);
    static zvtest::TestCore core(Width, Height);
    Zivuvuri::CoreServices* services = Zivuvuri::CoreServices::getInstance();
    services->setRenderer(renderer);
    services->getFontManager()->registerFont("mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("room.svg", data, size);
    {
        Zivuvuri::Screen screen;
        screen.ownsChildren = true;
        svgloader loader(&screen);
        if (loader.load(zvfuzz::vfsPath("room.svg")))
            Zivuvuri::CoreServices::getInstance()->getScreenManager()->Update();
    }
    // Only a record of what was deleted; it would grow with every label.
    renderer->destroyed.clear();
    return 0;
}
