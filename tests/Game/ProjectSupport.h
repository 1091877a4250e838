// Chunks through the game's own terminal for the "Project" rows: a game world with its
// interpreter and a drawing recorder as the renderer (inserted character displays load their
// glyph sheet through it), the script bridge object as the global `b`, and helpers that run a
// chunk or read a value through terminal_auto::execute, so errors arrive as the debug log
// reports them. Header-only; needs zivuvuri_game.
#pragma once

#include "playtest.h"
#include "render/ZvCoreServices.h"

#include "Game/GameSupport.h"
#include "Support/DrawRecorder.h"

#include <lua.hpp>

#include <string>

namespace zvtest {

// The start-up modules and more content files.
inline Files withStartupModules(const Files& more) {
    Files files = startupModules();
    for (const auto& f : more) files[f.first] = f.second;
    return files;
}

class ProjectChunks {
public:
    explicit ProjectChunks(const Files& content = startupModules(), int width = 1366,
                           int height = 768)
        : world(content, width, height) {
        Zivuvuri::CoreServices::getInstance()->setRenderer(&renderer);
        TypeScene::haveLoaded = false; // the sheet of an earlier world's material manager
        terminal = world.terminal();
        run("b = Project.project_bridge()");
    }
    ~ProjectChunks() {
        run("Project.delete_project_bridge(b)");
        TypeScene::haveLoaded = false;
    }

    // Runs the chunk through the terminal: "" when it ran, else what it added to the debug
    // log (the error report).
    std::string run(const std::string& chunk) {
        const size_t before = world.debugLog().size();
        if (terminal->execute(chunk)) return "";
        const std::string added = world.debugLog().substr(before);
        return added.empty() ? "failed without a report" : added;
    }
    // tostring of the expression, as the chunk sees it; the error report when it fails.
    std::string eval(const std::string& expression) {
        const size_t before = world.debugLog().size();
        const std::string error = run("debugPrint(tostring(" + expression + "))");
        if (!error.empty()) return error;
        std::string line = world.debugLog().substr(before);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }

    // Sets the global `name` to a light userdata (for engine objects the test makes).
    void setPointer(const std::string& name, const void* p) {
        lua_pushlightuserdata(terminal->lua(), const_cast<void*>(p));
        lua_setglobal(terminal->lua(), name.c_str());
    }
    // The light userdata the global `name` holds; null for anything else.
    template <typename T = void> T* pointer(const std::string& name) {
        lua_State* L = terminal->lua();
        lua_getglobal(L, name.c_str());
        void* p = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
        lua_pop(L, 1);
        return static_cast<T*>(p);
    }

    DrawRecorder renderer; // outlives the hub, which the world's core deletes
    GameWorld world;
    terminal_auto* terminal = nullptr;
};

// Whether a chunk's error report is the argument error for that position. Lua 5.1 names a
// light userdata "userdata", so only the position is matched.
inline bool isArgumentError(const std::string& report, int position) {
    return report.find("LUA ERROR: ") != std::string::npos &&
           report.find("bad argument #" + std::to_string(position)) != std::string::npos;
}

} // namespace zvtest
