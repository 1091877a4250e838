// A room drawing from the mounted content, loaded by the SVG loader onto a screen of its own
// as a room loads its drawings, drawn once as a frame draws it (every shape's and path's mesh
// and every label's image reach the renderer), then freed with its screen, which owns what
// the loader put on it.
//
// The game's world without a window (GameTarget.h).
#include "GameTarget.h"
#include "render/ZvCoreServices.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenManager.h"
#include "svgloader.h"

namespace {

zvtest::TextureRenderer* renderer; // the game world's

} // namespace

void zvfuzz::prepareTarget() { renderer = zvfuzz::startGame().renderer; }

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
