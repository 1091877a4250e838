// A room's file list with an overlay document, a drawing and a script folder of its own,
// loaded entry by entry as a room loads its list: overlay documents into the one overlay,
// drawings through the room loader (the drawing's scripts compiled, its ids and the
// overlay's per-entity values wired into the room), folders read as overlay trees with their
// room entries; then drawn once and freed with the room. The input is four parts separated by
// zero bytes: the file list, "overlay.xml", "room.svg" and "scripts/screen.txt" (a missing
// part is an empty file).
//
// The room's chunks are compiled, never run: a fuzzed chunk would be fuzzing Lua, and could
// loop or reach the operating system. So the list is loaded as insert loads it, without the
// onLoad chunks that insert runs after it, and the room is freed without dying (dying runs
// its onClose chunks).
//
// Without a window (GameTarget.h, its test core as the game's core), and the terminal made
// once over empty start-up modules.
#include "GameTarget.h"
#include "filehelpers.h"
#include "gameglobals.h"
#include "program.h"
#include "render/ZvCoreServices.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenManager.h"
#include "terminal.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

zvtest::TextureRenderer* renderer; // the game world's

const char* const Parts[] = {"overlay.xml", "room.svg", "scripts/screen.txt"};

} // namespace

void zvfuzz::prepareTarget() {
    const zvfuzz::GameWorld world = zvfuzz::startGame();
    renderer = world.renderer;
    cor = world.core;
    zvfuzz::makeFolder("game");
    zvfuzz::makeFolder("scripts");
    zvfuzz::makeFolder("API");
    for (const char* module :
         {"API/class.lua", "API/Zivuvuri.lua", "defaults.lua", "project_util.lua"})
        zvfuzz::writeInput(module, nullptr, 0);
    // The terminal's debug log takes a line for every chunk that does not compile: it goes
    // nowhere, and a list naming the folder does not read it back (links are not followed).
    if (symlink("/dev/null", zvfuzz::diskPath("game/debug_log.txt").c_str()) != 0) std::abort();
    zvfuzz::WorkingFolder folder("game"); // the debug log is opened in the working folder
    (new terminal_auto())->insert();      // kept for the whole run, as the game keeps it
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* end = data + size;
    const std::uint8_t* cut = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::string list(reinterpret_cast<const char*>(data), cut ? cut - data : size);
    const std::uint8_t* part = cut ? cut + 1 : end;
    for (const char* name : Parts) {
        cut = part < end ? static_cast<const std::uint8_t*>(std::memchr(part, 0, end - part))
                         : nullptr;
        const std::uint8_t* stop = cut ? cut : end;
        zvfuzz::writeInput(name, part, stop - part);
        part = cut ? cut + 1 : end;
    }

    room_auto* room = new room_auto(list, false);
    {
        Zivuvuri::Object overlay;
        forEachFileListEntry(list,
                             [&](const std::string& path) { room->loadFromFile(overlay, path); });
        Clear(overlay);
    }
    if (room->screen) Zivuvuri::CoreServices::getInstance()->getScreenManager()->Update();
    // What dying would delete, without its closing chunks: the drawing's entities, as the game
    // deletes them, then the dispatchers. The game leaves what its scripts made alive, since
    // they may still hold it; none ran here, so whatever else is on the screen goes with it.
    room->delete_drawn();
    if (room->screen) room->screen->ownsChildren = true;
    for (Zivuvuri::EventDispatcher* owned : room->owned) delete owned;
    room->owned.clear();
    delete room;
    // Only a record of what was deleted; it would grow with every label.
    renderer->destroyed.clear();
    return 0;
}
