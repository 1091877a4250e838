// What the game's targets share: the game's world without a window, made once before the
// first input and kept for the whole run as the game keeps its own. A test core with its
// services hub, a CPU-only renderer at the game's surface size, and DejaVu Sans Mono
// registered as the font "mono" (the labels' and the terminal's).
#pragma once

#include "FuzzSupport.h"
#include "render/ZvCoreServices.h"
#include "screens/ZvFontManager.h"
#include "surface.h"

#include "Support/TestCore.h"
#include "Support/TextureRenderer.h"

#include <cstdlib>

namespace zvfuzz {

struct GameWorld {
    zvtest::TextureRenderer* renderer; // the hub's; records what it deleted
    zvtest::TestCore* core;
};

// Made on the first call; both live until the process ends.
inline GameWorld startGame() {
    constexpr int Width = 1366;
    constexpr int Height = 768;
    // The hub's sound manager has nothing to play here; without a backend it only logs.
    setenv("ALSOFT_DRIVERS", "none", 1);
    surface_width = Width;
    surface_height = Height;
    static zvtest::TextureRenderer* renderer =
        new zvtest::TextureRenderer(Width, Height); // never freed
    static zvtest::TestCore core(Width, Height);
    Zivuvuri::CoreServices* services = Zivuvuri::CoreServices::getInstance();
    services->setRenderer(renderer);
    services->getFontManager()->registerFont("mono",
                                             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    return {renderer, &core};
}

} // namespace zvfuzz
