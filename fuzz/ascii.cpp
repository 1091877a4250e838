// The character display's grid file "ascii.obj" in the working folder, loaded into a display
// as the typing display's F2 loads it, and drawn once as a frame draws the current display
// (a quad of the glyph sheet for every cell that is not blank). The display and its scene
// are freed after each input.
//
// Without a window (GameTarget.h); the sheet does not exist here, so the material manager's
// fallback texture stands in for it.
#include "GameTarget.h"
#include "automaton.h"
#include "dos.h"
#include "playtest.h"

void zvfuzz::prepareTarget() {
    zvfuzz::makeFolder("game");
    zvfuzz::startGame();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("game/ascii.obj", data, size);
    zvfuzz::WorkingFolder folder("game"); // the grid file is named relative to it
    {
        type_automaton display;
        display.insert(); // the current display, with its scene
        display.load_text("ascii.obj");
        display.displayScene()->Render(nullptr);
    }
    // The display left the game's list of automata when it was deleted; reaping erases it.
    reap_automata();
    return 0;
}
