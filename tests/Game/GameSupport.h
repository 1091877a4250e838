// The game's world for headless tests: a private working folder (the debug log and the save
// file land there), a TestCore as the game's core with its services hub, content files
// mounted as a folder of the virtual file system, the terminal on request, and the game's
// globals put back afterwards. Header-only; needs zivuvuri_game.
#pragma once

#include "ZvLuaEventHandler.h"
#include "automaton.h"
#include "foundation/ZvResourceManager.h"
#include "gameglobals.h"
#include "program.h"
#include "render/ZvCoreServices.h"
#include "savefile.h"
#include "surface.h"
#include "terminal.h"

#include "Support/ArchiveSupport.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <lua.hpp>

#include <map>
#include <string>
#include <unistd.h>

namespace zvtest {

// Runs in a folder for its lifetime.
class WorkingFolder {
public:
    explicit WorkingFolder(const TempDir& dir) : dir_(dir) {
        char buffer[4096];
        old_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
        if (chdir(dir_.path().c_str()) != 0) old_.clear();
    }
    ~WorkingFolder() {
        if (!old_.empty() && chdir(old_.c_str()) != 0) return;
    }
    const TempDir& dir() const { return dir_; }

private:
    const TempDir& dir_;
    std::string old_;
};

using Files = std::map<std::string, std::string>;

// The modules every interpreter requires at start-up, empty.
inline Files startupModules() {
    return {{"API/class.lua", ""},
            {"API/Zivuvuri.lua", ""},
            {"defaults.lua", ""},
            {"project_util.lua", ""}};
}

class GameWorld {
public:
    // In a folder of its own, or in `dir` (which then outlives the world, as a death test's
    // folder must: the child never runs its destructors).
    explicit GameWorld(const Files& content = startupModules(), int width = 1366, int height = 768,
                       const TempDir* dir = nullptr)
        : folder(dir ? *dir : ownDir), core(width, height) {
        cor = &core;
        surface_width = width;
        surface_height = height;
        for (const auto& file : content)
            writeFile(folder.dir().file("content/" + file.first), file.second);
        CapturedFd err(2);
        Zivuvuri::CoreServices::getInstance()->getResourceManager()->addArchive(
            folder.dir().file("content"));
    }
    ~GameWorld() {
        // Whatever the test left: owned screens and scenes, automata, then the interpreter,
        // which the game itself never closes.
        for (automaton* a : automata) {
            if (!a) continue;
            for (Zivuvuri::EventDispatcher* d : a->owned) delete d;
            a->owned.clear();
        }
        lua_State* L = terminal_auto::singleton() ? terminal_auto::singleton()->lua() : nullptr;
        // Latest first: rooms release their chunks in the terminal inserted before them.
        for (auto it = automata.rbegin(); it != automata.rend(); ++it) delete *it;
        automata.clear();
        dying_auto.clear();
        if (L) lua_close(L);
        Zivuvuri::setListenerErrorReporter(nullptr);
        ticks = 0;
        cor = nullptr;
        surface_width = surface_height = 0;
        save = save_file();
    }

    // The terminal, built and inserted on the first call (its start-up lines kept in
    // startupLog).
    terminal_auto* terminal() {
        if (terminal_auto* t = terminal_auto::singleton()) return t;
        CapturedFd err(2);
        (new terminal_auto())->insert();
        startupLog = err.text();
        return terminal_auto::singleton();
    }
    // The debug log as written so far.
    std::string debugLog() const { return folder.dir().read("debug_log.txt"); }
    // Adds a content file after start (the folder is mounted, so it shows at once).
    void addContent(const std::string& path, const std::string& bytes) {
        writeFile(folder.dir().file("content/" + path), bytes);
    }

    TempDir ownDir;
    WorkingFolder folder;
    TestCore core;
    std::string startupLog;
};

} // namespace zvtest
