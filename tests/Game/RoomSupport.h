// Rooms with drawings in the headless game world: a renderer with CPU-only textures for the
// screens' labels, DejaVu Sans Mono as "mono" (registered before the terminal measures it),
// the terminal, and rooms whose screens own their entities, so that the leak checks stay on
// (the game itself frees only the entities of a room's drawings); and that world with the
// script bridge the game's scripts hold. Header-only; needs zivuvuri_game.
#pragma once

#include "screens/ZvFontManager.h"
#include "screens/ZvScreen.h"

#include "Game/GameSupport.h"
#include "Support/DrawRecorder.h"
#include "Support/FontSupport.h"

#include <memory>
#include <string>

namespace zvtest {

class RoomWorld {
public:
    // The surface is 1200 pixels high: drawings 600 high are drawn at factor 2.
    explicit RoomWorld(const Files& files, int width = 1600, int height = 1200)
        : world(std::make_unique<GameWorld>(files, width, height)) {
        Zivuvuri::CoreServices::getInstance()->setRenderer(&renderer);
        {
            CapturedFd out(1);
            Zivuvuri::CoreServices::getInstance()->getFontManager()->registerFont("mono", MonoPath);
        }
        world->terminal();
    }

    // A new room of the list, inserted (the screens' and documents' lines kept off the
    // terminal).
    room_auto* insert(const std::string& list, bool noLoad = false) {
        auto* room = new room_auto(list, noLoad);
        {
            CapturedFd out(1), err(2);
            room->insert();
        }
        adopt();
        return room;
    }
    // Runs a chunk through the terminal; false when it failed.
    bool run(const std::string& chunk) {
        bool ok;
        {
            CapturedFd out(1), err(2);
            ok = world->terminal()->execute(chunk);
        }
        adopt();
        return ok;
    }
    // One frame of the game: ticks + 1, the tick pass, reaping.
    void frame() {
        ++ticks;
        {
            CapturedFd out(1), err(2);
            tick_automata();
            reap_automata();
        }
        adopt();
    }
    // The screens of every listed room delete their entities with themselves, unless
    // screensOwnEntities was cleared (the game's screens own none). Called after whatever
    // may have made a room, before anything can kill it.
    void adopt() const {
        for (automaton* a : automata)
            if (auto* room = dynamic_cast<room_auto*>(a))
                if (room->screen) room->screen->ownsChildren = screensOwnEntities;
    }
    bool screensOwnEntities = true;

    std::string debugLog() const { return world->debugLog(); }
    void addContent(const std::string& path, const std::string& bytes) {
        world->addContent(path, bytes);
    }

    DrawRecorder renderer; // outlives the world's services hub
    std::unique_ptr<GameWorld> world;
};

// The start-up modules, a project_util.lua that makes the script bridge as the game's does,
// and `more`.
inline Files bridgeContent(const Files& more) {
    Files all = startupModules();
    all["project_util.lua"] = "bridge = Project.project_bridge()";
    for (const auto& f : more) all[f.first] = f.second;
    return all;
}

// A world whose scripts hold the bridge object as the game's project_util.lua makes it; the
// world's end frees it (the game never ends so).
struct BridgeWorld : RoomWorld {
    explicit BridgeWorld(const Files& more) : RoomWorld(bridgeContent(more)) {}
    ~BridgeWorld() { run("Project.delete_project_bridge(bridge)"); }
    // A frame of the hub: the room's screen is drawn.
    void draw() {
        CapturedFd out(1), err(2);
        Zivuvuri::CoreServices::getInstance()->Update(16);
    }
};

} // namespace zvtest
