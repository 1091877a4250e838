// The Lua terminal: interpreter set-up, the content module loader, globals, chunks, stored
// chunks and the debug log.
#include "terminal.h"

#include "ProjectLUA.h"
#include "ZivuvuriLUA.h"
#include "ZvLuaEventHandler.h"
#include "ZvLuaRuntime.h"
#include "foundation/OSBasics.h"
#include "foundation/ZvLogger.h"
#include "render/ZvCoreServices.h"
#include "screens/ZvFont.h"
#include "screens/ZvFontManager.h"
#include "surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <lua.hpp>
#include <physfs.h>

using Zivuvuri::lua::describe;

int storedfunc::key_generator = 856764723;
terminal_auto* terminal_auto::_singleton = nullptr;

namespace {

// Longer than any script the content holds; a longer or untellable length is taken as a file
// that does not open rather than an allocation of whatever the file layer reports.
constexpr long MaxModuleBytes = 256L * 1024 * 1024;

// The interpreter's last word before it ends the process (an unprotected error: a start-up
// module that fails or is missing). Lua exits with status 1 once this returns.
int panic(lua_State* L) {
    const std::string message = describe(L, -1);
    Zivuvuri::Logger::log("PANIC: unprotected error in call to Lua API (%s)\n", message.c_str());
    if (terminal_auto* terminal = terminal_auto::singleton())
        terminal->debug_log << "LUA PANIC: " << message << std::endl;
    return 0;
}

// Listener errors land in the debug log beside the room scripts' errors, and on the standard
// error stream as before.
void reportListenerError(int status, const char* message) {
    if (terminal_auto* terminal = terminal_auto::singleton()) {
        terminal->print_errorcode(status, false);
        terminal->debug_log << "LUA ERROR in event listener: " << message << std::endl;
    }
    Zivuvuri::logListenerError(status, message);
}

// The whole of a module file, or false when it does not open or its length is not sound.
bool readModule(const std::string& path, std::string& text) {
    OSFILE* file = OSBasics::open(path, "r");
    if (!file) return false;
    OSBasics::seek(file, 0, 2);
    const long length = OSBasics::tell(file);
    OSBasics::seek(file, 0, 0);
    if (length < 0 || length > MaxModuleBytes) {
        OSBasics::close(file);
        return false;
    }
    text.assign(static_cast<size_t>(length), '\0');
    text.resize(OSBasics::read(&text[0], 1, static_cast<size_t>(length), file));
    OSBasics::close(file);
    return true;
}

// Runs `work` on L under the interpreter's protection. The frame loop and the rooms call the
// terminal with no protected call under way, where an error (memory refused, a finalizer run
// by a step of the collector, a metamethod of the globals table) would end the game through
// the panic handler: here it is returned, its value left on top of the stack.
template <typename Work> int runProtected(lua_State* L, Work& work) {
    lua_CFunction run = [](lua_State* L) -> int {
        Work& w = *static_cast<Work*>(lua_touserdata(L, 1));
        return Zivuvuri::lua::guarded(L, "terminal", [&w](lua_State* L) {
            w(L);
            return 0;
        });
    };
    return lua_cpcall(L, run, &work);
}

} // namespace

// ---- Stored chunks --------------------------------------------------------------------------

storedfunc::storedfunc(terminal_auto* owner) : owner(owner), key(key_generator++) {}

storedfunc::~storedfunc() {
    lua_State* L = owner ? owner->lua() : nullptr;
    if (!L) return;
    // Clearing a key that holds a value allocates nothing; protected all the same, as no error
    // may leave a destructor.
    auto release = [this](lua_State* L) {
        lua_pushnumber(L, key);
        lua_pushnil(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    };
    if (runProtected(L, release) != 0) lua_pop(L, 1);
}

bool storedfunc::execute() {
    lua_State* L = owner->lua();
    lua_pushnumber(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int status = lua_pcall(L, 0, 0, 0);
    if (status == 0) return true;
    owner->print_errorcode(status, false);
    owner->debug_log << "LUA ERROR: " << describe(L, -1) << "\n";
    owner->debug_log.flush();
    lua_pop(L, 1);
    return false;
}

// ---- The terminal -------------------------------------------------------------------------

terminal_auto::terminal_auto() : debug_log("debug_log.txt", std::ios::out | std::ios::trunc) {
    _singleton = this;
}

terminal_auto::~terminal_auto() {
    debug_log.close();
    if (_singleton == this) _singleton = nullptr;
}

terminal_auto* terminal_auto::singleton() { return _singleton; }

void terminal_auto::insert() {
    automaton::insert();
    init_interpreter();

    Zivuvuri::Font* font =
        Zivuvuri::CoreServices::getInstance()->getFontManager()->getFontByName("mono");
    FT_Face face = font ? font->getFace() : nullptr;
    line_height = 0;
    if (face && FT_Set_Char_Size(face, 1536, 1536, 72, 72) == 0)
        line_height = static_cast<double>(face->size->metrics.height) / 64.0;
    if (!(line_height > 0)) {
        // Nothing to measure: a line height that keeps the metrics defined.
        Zivuvuri::Logger::log("No font to measure the terminal with: line height 24\n");
        line_height = 24;
    }
    max_height = static_cast<int>((surface_height - 20) / line_height) - 1;
    max_width = static_cast<int>(surface_width / 960.0 * 67.0);
}

void terminal_auto::init_interpreter() {
    interpreter = luaL_newstate();
    lua_State* L = interpreter;
    lua_atpanic(L, panic);
    luaL_openlibs(L);

    lua_pop(L, luaopen_Zivuvuri(L));
    Zivuvuri::setListenerErrorReporter(reportListenerError);

    // "Project" takes argument 1 as the services hub it makes the instance.
    lua_pushlightuserdata(L, Zivuvuri::CoreServices::getInstance());
    luaopen_Project(L);
    lua_pop(L, 2);

    // After every loader the interpreter has.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    const int loaders = static_cast<int>(lua_objlen(L, -1));
    lua_pushcfunction(L, MyLoader);
    lua_rawseti(L, -2, loaders + 1);
    lua_pop(L, 2);

    lua_register(L, "debugPrint", debugPrint);

    lua_require("class");
    lua_require("Zivuvuri");
    lua_require("Project");
    lua_require_all("media/project_classes.txt");
    lua_require("defaults");
    lua_require("project_util");
}

void terminal_auto::lua_require(const char* name) {
    lua_State* L = interpreter;
    lua_getglobal(L, "require");
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

void terminal_auto::lua_require_all(const std::string& path) {
    PHYSFS_File* file = PHYSFS_isInit() ? PHYSFS_openRead(path.c_str()) : nullptr;
    if (!file) return;
    std::string name;
    char c;
    while (PHYSFS_readBytes(file, &c, 1) == 1) {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
            if (!name.empty()) lua_require(name.c_str());
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty()) lua_require(name.c_str());
    PHYSFS_close(file);
}

void terminal_auto::inject_global(std::string name, std::string value) {
    set_global(name, [&value](lua_State* L) { lua_pushstring(L, value.c_str()); });
}

void terminal_auto::inject_global(std::string name, double value) {
    set_global(name, [value](lua_State* L) { lua_pushnumber(L, value); });
}

void terminal_auto::inject_global(std::string name, int value) {
    set_global(name, [value](lua_State* L) { lua_pushinteger(L, value); });
}

template <typename Push> void terminal_auto::set_global(const std::string& name, Push push) {
    auto set = [&](lua_State* L) {
        push(L);
        lua_setglobal(L, name.c_str());
    };
    const int status = runProtected(interpreter, set);
    if (status == 0) return;
    print_errorcode(status, false);
    report_message();
}

storedfunc* terminal_auto::compile(const std::string& text) {
    bool kept = false;
    auto keep = [&](lua_State* L) {
        lua_pushnumber(L, storedfunc::key_generator);
        if (luaL_loadstring(L, text.c_str()) != 0) return;
        lua_rawset(L, LUA_REGISTRYINDEX);
        kept = true;
    };
    const int status = runProtected(interpreter, keep);
    if (status != 0) {
        print_errorcode(status, false);
        report_message();
    }
    return kept ? new storedfunc(this) : nullptr;
}

bool terminal_auto::execute(const std::string& text) {
    lua_State* L = interpreter;
    int status = luaL_loadstring(L, text.c_str());
    if (status != 0) {
        print_errorcode(status, true);
        report_message();
        return false;
    }
    status = lua_pcall(L, 0, 0, 0);
    if (status != 0) {
        print_errorcode(status, false);
        report_message();
        return false;
    }
    return true;
}

void terminal_auto::report_message() {
    debug_log << "LUA ERROR: " << describe(interpreter, -1) << "\n";
    debug_log.flush();
    lua_pop(interpreter, 1);
}

void terminal_auto::print_errorcode(int code, bool compiling) {
    debug_log << "Error " << (compiling ? "compiling: " : "running: ") << readable_error(code)
              << "\n";
}

std::string readable_error(int code) {
    switch (code) {
    case 1: return "LUA_YIELD";
    case 2: return "LUA_ERRRUN";
    case 3: return "LUA_ERRSYNTAX";
    case 5: return "LUA_ERRERR";
    default: return "UNKNOWN";
    }
}

// ---- Script functions -----------------------------------------------------------------------

int MyLoader(lua_State* L) {
    return Zivuvuri::lua::guarded(L, "require", [](lua_State* L) {
        const char* name = luaL_checkstring(L, 1);
        const std::string file = std::string(name) + ".lua";
        Zivuvuri::Logger::log("Loading custom class: %s\n", file.c_str());
        std::string text;
        if (readModule(file, text) || readModule("API/" + file, text)) {
            // Named after the plain file also when it came from API/.
            luaL_loadbuffer(L, text.data(), text.size(), file.c_str());
            return 1;
        }
        lua_pushstring(L, ("\n\tError - Could could not find " + file + ".").c_str());
        return 1;
    });
}

int debugPrint(lua_State* L) {
    return Zivuvuri::lua::guarded(L, "debugPrint", [](lua_State* L) {
        const std::string text = describe(L, 1);
        if (terminal_auto* terminal = terminal_auto::singleton())
            terminal->debug_log << text << std::endl;
        return 0;
    });
}
