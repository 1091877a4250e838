// terminal_auto: the automaton that owns the game's one Lua interpreter. Inserting it builds
// the interpreter (standard libraries, "Vuzaruve", "Project", the content module loader,
// "debugPrint", the start-up modules) and measures the terminal font; afterwards it sets
// script globals and runs chunks, once (execute) or compiled for many runs (compile and
// storedfunc). Script errors go to the debug log "debug_log.txt" in the working folder and
// the game goes on; a start-up module that fails ends the process (see init_interpreter).
#pragma once

#include "automaton.h"

#include <fstream>
#include <string>

struct lua_State;
class terminal_auto;

// A chunk compiled once and kept in the interpreter's registry under `key` (a Lua number);
// keys count up from 856764723 and are never reused. Whoever holds a storedfunc owns it;
// deleting it releases the chunk.
class storedfunc {
public:
    // Takes the next key.
    explicit storedfunc(terminal_auto* owner);
    ~storedfunc();
    storedfunc(const storedfunc&) = delete;
    storedfunc& operator=(const storedfunc&) = delete;

    // Runs the chunk under protection; false, with an error report in the debug log, when it
    // fails.
    bool execute();

    terminal_auto* owner; // borrowed: the terminal whose interpreter holds the chunk
    int key;

    static int key_generator; // the key of the next handle
};

class terminal_auto : public automaton {
public:
    // Opens (emptying) "debug_log.txt" and becomes the current terminal.
    terminal_auto();
    // Closes the debug log; the interpreter is not closed. Stops being the current terminal.
    ~terminal_auto() override;

    void handleEvent(Zivuvuri::Event*) override {}
    // The terminal never advances its own frame or state.
    void tick() override {}
    // automaton::insert, then init_interpreter, then the font metrics: the "mono" font's face
    // at 24 points and 72 dpi gives line_height; max_height and max_width follow from the
    // surface size. Without any font to measure, one log line and a line height of 24.
    void insert() override;

    static terminal_auto* singleton();
    lua_State* lua() const { return interpreter; }

    // Sets the global `name` to a Lua string, number or integer; an error the script's
    // globals raise is reported in the debug log.
    void inject_global(std::string name, std::string value);
    void inject_global(std::string name, double value);
    void inject_global(std::string name, int value);

    // Compiles a chunk and keeps it; null (and nothing written, no key taken) when it does not
    // compile, or when keeping it raised (memory refused: reported in the debug log).
    storedfunc* compile(const std::string& text);
    // Compiles and runs a chunk once under protection; false, with an error report in the
    // debug log, when either fails.
    bool execute(const std::string& text);

    // Calls "require" with the name, unprotected: a module that fails or that no loader finds
    // ends the process through the panic handler, which reports it on the standard error
    // stream and in the debug log.
    void lua_require(const char* name);
    // Requires every name listed in a file of the virtual file system (names separated by
    // newline, carriage return, space or tab); nothing when the file cannot be opened.
    void lua_require_all(const std::string& path);
    // The interpreter: a new state, the standard libraries, "Vuzaruve" (its listener errors
    // pointed at the debug log), "Project" over the services hub, the content module loader
    // after the stock ones, "debugPrint", then the modules "class", "Zivuvuri", "Project",
    // those of "media/project_classes.txt", "defaults" and "project_util".
    void init_interpreter();
    // Writes "Error compiling: <status>" or "Error running: <status>" as one line, unflushed.
    void print_errorcode(int code, bool compiling);

    // Called by the script bridge's clear and by a dying room; the terminal has nothing to
    // reset or set up.
    void reset() {}
    void setup_events() {}

    std::ofstream debug_log;
    double line_height = 0; // pixels
    int max_width = 0;
    int max_height = 0;

private:
    // Sets the global `name` to what push leaves on the stack, under protection: an error
    // (a metamethod of the globals, memory refused) is reported in the debug log, as a chunk's.
    template <typename Push> void set_global(const std::string& name, Push push);
    // Writes the second line of an error report with the message on top of the stack, flushes
    // and pops it.
    void report_message();

    lua_State* interpreter = nullptr; // null until insert; never closed

    static terminal_auto* _singleton;
};

// The name of an interpreter status: "LUA_YIELD", "LUA_ERRRUN", "LUA_ERRSYNTAX",
// "LUA_ERRERR", or "UNKNOWN" for any other code (also the memory error).
std::string readable_error(int code);

// The content module loader, last of "package.loaders": "<name>.lua", else "API/<name>.lua",
// through the file layer (archives first, then the disk), compiled under the plain file name.
// Logs "Loading custom class: <name>.lua\n" for every module it is asked for. Returns the
// chunk, its compile error, or "\n\tError - Could could not find <name>.lua." for require's
// report.
int MyLoader(lua_State* L);
// "debugPrint"(value): the value as text (numbers in the interpreter's format, "(nil)",
// "(table)" and the like for a value without one) as one line of the debug log, flushed.
int debugPrint(lua_State* L);
