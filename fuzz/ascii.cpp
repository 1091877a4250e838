// The character display's grid file "ascii.obj" in the working folder, loaded into a display
// as the typing display's F2 loads it, and drawn once as a frame draws the current display
// (a quad of the glyph sheet for every cell that is not blank). The display and its scene
// are freed after each input.
//
// Without a window: a test core with its services hub and a CPU-only renderer; the sheet
// does not exist here, so the material manager's fallback texture stands in for it.
#include "FuzzSupport.h"

#include "automaton.h"
#include "dos.h"
#include "playtest.h"
#include "surface.h"

#include "ZvCoreServices.h"

#include "Support/TestCore.h"
#include "Support/TextureRenderer.h"

#include <cstdlib>

namespace {

constexpr int Width = 1366;
constexpr int Height = 768;

} // namespace

void zvfuzz::prepareTarget() {
    zvfuzz::makeFolder("game");
    setenv("ALSOFT_DRIVERS", "none", 1);
    surface_width = Width;
    surface_height = Height;
    static zvtest::TextureRenderer renderer(Width, Height);
    static zvtest::TestCore core(Width, Height);
    Zivuvuri::CoreServices::getInstance()->setRenderer(&renderer);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("game/ascii.obj", data, size);
    zvfuzz::WorkingFolder folder("game");  // the grid file is named relative to it
    {
        type_automaton display;
        display.insert();  // the current display, with its scene
        display.load_text("ascii.obj");
        display.displayScene()->Render(nullptr);
    }
    // The display left the game's list of automata when it was deleted; reaping erases it.
    reap_automata();
    return 0;
}
