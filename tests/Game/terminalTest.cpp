// The Lua terminal: font metrics, the start-up modules and the content module loader, the
// module list file, globals, chunks run once and stored, the debug log's reports and
// debugPrint (also for values without text), listener errors, and the panic that ends the
// process when a start-up module fails.
#include "terminal.h"

#include "ProjectLUA.h"
#include "screens/ZvFontManager.h"

#include "Game/GameSupport.h"
#include "Support/FontSupport.h"
#include "Support/LogChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using zvtest::Files;
using zvtest::GameWorld;

using zvtest::inOrder;
using zvtest::occurrences;

namespace {

// Takes the first map by value, so the caller's copy stays as it was. An entry of more with a path
// already present replaces it, which lets a test break one start-up module and keep the others
// working.
Files with(Files files, const Files& more) {
    for (const auto& f : more) files[f.first] = f.second;
    return files;
}

// Registers with the hub that is current at the time of the call, so a test calls it after
// building its GameWorld and before world.terminal(), when the terminal measures its font.
void registerMono() {
    Zivuvuri::CoreServices::getInstance()->getFontManager()->registerFont("mono", zvtest::MonoPath);
}

// Lines of text, in order, each found after the previous one.

} // namespace

TEST(TerminalMetrics, LineHeightAndGridFromTheMonoFontAndTheSurface) {
    // The row count is the surface height less 20, divided by the line height of 28 and cut to
    // whole lines, less one. For 1080 that is 1060 / 28 = 37, so 36; for a height of 30 it is 10 /
    // 28 = 0, so -1.
    struct Case {
        int width, height, maxWidth, maxHeight;
    } cases[] = {
        {1920, 1080, 134, 36}, {1366, 768, 95, 25}, {1280, 1024, 89, 34},
        {1024, 600, 71, 19},   {40, 30, 2, -1},
    };
    // The surface size is fixed when the world is built, so every case needs a world and a
    // terminal of its own.
    for (const Case& c : cases) {
        GameWorld world(zvtest::startupModules(), c.width, c.height);
        registerMono();
        terminal_auto* terminal = world.terminal();
        EXPECT_EQ(terminal->line_height, 28.0);
        EXPECT_EQ(terminal->max_width, c.maxWidth) << c.width;
        EXPECT_EQ(terminal->max_height, c.maxHeight) << c.height; // nothing clamps a tiny surface
    }
}

TEST(TerminalMetrics, WithoutAnyFontOneLineAndALineHeightOf24) {
    GameWorld world;
    terminal_auto* terminal = world.terminal();
    EXPECT_EQ(
        occurrences(world.startupLog, "No font to measure the terminal with: line height 24\n"),
        1u);
    // Here 748 / 24 gives 31 whole lines. The fallback height takes the place of the font's 28 in
    // the same sum as in the test above.
    EXPECT_EQ(terminal->line_height, 24.0);
    EXPECT_EQ(terminal->max_height, 30); // (768 - 20) / 24, less one
}

TEST(TerminalStartUp, ModulesInOrderThroughTheContentLoaderAfterTheStockOnes) {
    // Each module appends its name; the list names three, with assorted separators and no
    // line end after the last. "Project" is the library itself: no loader is asked for it.
    auto module = [](const std::string& name) {
        // The "or ''" is for the module that runs first, when the global order is still nil and
        // joining to it would raise an error.
        return "order = (order or '') .. '" + name + " '";
    };
    // Both spellings must give a, b, c. The first has a space, a CRLF, an empty line and no final
    // line end; the second has a tab, a space at the start of a line and a final line end. A stray
    // empty name or a kept '\r' would show up as an extra or failed load.
    for (const char* list : {"a b\r\n\nc", "a\tb\n c\n"}) {
        // Module c exists only as API/c.lua, so the list also has to reach the loader's second
        // place to look.
        GameWorld world({{"API/class.lua", module("class")},
                         {"API/Zivuvuri.lua", module("Zivuvuri")},
                         {"a.lua", module("a")},
                         {"b.lua", module("b")},
                         {"API/c.lua", module("c")},
                         {"defaults.lua", module("defaults")},
                         {"project_util.lua", module("project_util") + " project = Project"},
                         {"media/project_classes.txt", list}});
        terminal_auto* terminal = world.terminal();
        ASSERT_TRUE(terminal->execute(
            "debugPrint(order) debugPrint(tostring(rawequal(project, Project)))"));
        // Each module adds its name and one space, hence the space before the line end. The order
        // is stock modules, listed modules, defaults, then project_util.
        EXPECT_EQ(world.debugLog(), "class Zivuvuri a b c defaults project_util \ntrue\n") << list;
        EXPECT_TRUE(inOrder(
            world.startupLog,
            {"Overriding core instance...\n", "Loading custom class: class.lua\n",
             "Loading custom class: Zivuvuri.lua\n", "Loading custom class: a.lua\n",
             "Loading custom class: b.lua\n", "Loading custom class: c.lua\n",
             "Loading custom class: defaults.lua\n", "Loading custom class: project_util.lua\n"}));
        // Two stock modules, three from the list and the two closing ones make seven; an eighth
        // would mean that the loader was asked for Project as well.
        EXPECT_EQ(occurrences(world.startupLog, "Loading custom class:"), 7u);
    }
}

TEST(TerminalLoader, FindsModulesByTheirPlainNameAndReportsWhatItCannot) {
    GameWorld world(with(zvtest::startupModules(),
                         {{"API/broken.lua", "x = = 1"}, {"a.b.lua", "dotted = true"}}));
    terminal_auto* terminal = world.terminal();
    mkdir("folder.lua", 0755); // a folder on the disk is no module
    // ftruncate sets the length without writing data, so 257 MiB (269,484,032 bytes) costs next to
    // no disk space. The assertions stop the test if the file can't be made, since a missing file
    // would give the same "not found" answer for the wrong reason.
    const int big = open("big.lua", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(big, 0);
    ASSERT_EQ(ftruncate(big, 257L * 1024 * 1024), 0); // sparse: too long to be a module
    close(big);
    // Capturing starts after the terminal is up, so the text holds what the requires below print
    // and none of the start-up lines.
    zvtest::CapturedFd err(2);
    EXPECT_FALSE(terminal->execute("require 'broken'"));
    // The dot stays part of the file name: the loader asks for a.b.lua, where Lua's stock file
    // loaders would turn the dot into a folder separator.
    EXPECT_TRUE(terminal->execute("require 'a.b' assert(dotted)"));
    EXPECT_FALSE(terminal->execute("require 'nothere'"));
    EXPECT_FALSE(terminal->execute("require 'folder'"));
    EXPECT_FALSE(terminal->execute("require 'big'"));
    // Lua asks package.preload before its other loaders, so this require succeeds without the
    // content loader printing its line.
    EXPECT_TRUE(terminal->execute("package.preload.early = function() end require 'early'"));
    const std::string log = err.text();
    const std::string debug = world.debugLog();
    // Found only under API/, still named after the plain file.
    EXPECT_NE(debug.find("[string \"broken.lua\"]:1:"), std::string::npos) << debug;
    // An absent file, a folder and an overlong file all end in the same message. The doubled
    // "Could could" is matched letter for letter, so a change to the loader's wording has to be
    // made here too.
    for (const char* name : {"nothere", "folder", "big"})
        EXPECT_NE(debug.find(std::string("\n\tError - Could could not find ") + name + ".lua."),
                  std::string::npos)
            << name << "\n"
            << debug;
    EXPECT_TRUE(
        inOrder(log, {"Loading custom class: broken.lua\n", "Loading custom class: a.b.lua\n",
                      "Loading custom class: nothere.lua\n", "Loading custom class: folder.lua\n",
                      "Loading custom class: big.lua\n"}));
    EXPECT_EQ(log.find("early.lua"), std::string::npos); // an earlier loader found it
}

TEST(TerminalChunks, ErrorReportsAndDebugPrintKeepTheLogUsable) {
    GameWorld world;
    terminal_auto* terminal = world.terminal();
    EXPECT_FALSE(terminal->execute("x = = 1"));
    EXPECT_FALSE(terminal->execute("error('went wrong')"));
    // The error value is a table without text, so the report has to name its type instead of
    // printing a message.
    EXPECT_FALSE(terminal->execute("error({})"));
    // Lua writes numbers with 14 significant digits, so 3 has no decimal part and 1e15 turns into
    // 1e+15. The last call shows that printing still works after values that have no text.
    EXPECT_TRUE(terminal->execute(
        "debugPrint(nil) debugPrint({}) debugPrint() debugPrint(3) debugPrint(1e15) "
        "debugPrint('after')"));
    // The first report comes from compiling and the next two from running, which is why their
    // status names differ. An unnamed chunk is known by its own source, hence the [string "..."]
    // prefix.
    const std::string expected =
        "Error compiling: LUA_ERRSYNTAX\n"
        "LUA ERROR: [string \"x = = 1\"]:1: unexpected symbol near '='\n"
        "Error running: LUA_ERRRUN\n"
        "LUA ERROR: [string \"error('went wrong')\"]:1: went wrong\n"
        "Error running: LUA_ERRRUN\n"
        "LUA ERROR: (table)\n"
        "(nil)\n(table)\n(no value)\n3\n1e+15\nafter\n";
    EXPECT_EQ(world.debugLog(), expected);
    // Failed chunks leave an error value on the Lua stack. The report must pop it, or the stack
    // would grow with each error.
    EXPECT_EQ(lua_gettop(terminal->lua()), 0);
}

// Codes without a name of their own, including 0 and negative ones, must still give printable
// text, because the name goes straight into the log line.
TEST(TerminalChunks, StatusNames) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {1, "LUA_YIELD"},  {2, "LUA_ERRRUN"}, {3, "LUA_ERRSYNTAX"}, {4, "UNKNOWN"},
        {5, "LUA_ERRERR"}, {0, "UNKNOWN"},    {-1, "UNKNOWN"},
    };
    for (const Case& c : cases) EXPECT_EQ(readable_error(c.code), c.name) << c.code;
}

TEST(TerminalChunks, StoredChunksTakeKeysInTurnAndReleaseThem) {
    GameWorld world;
    terminal_auto* terminal = world.terminal();
    storedfunc* first = terminal->compile("runs = (runs or 0) + 1");
    // Sits between two good chunks on purpose: if a failed compile used up a key, the second
    // chunk's key would be two above the first instead of one.
    EXPECT_EQ(terminal->compile("not lua"), nullptr); // no key taken, nothing written
    storedfunc* second = terminal->compile("error('stored')");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->key, first->key + 1);
    // The generator holds the next key to be handed out, not the last one used.
    EXPECT_EQ(storedfunc::key_generator, second->key + 1);
    EXPECT_EQ(world.debugLog(), "");
    // Running a stored chunk does not use it up. Two runs raise the counter from nil through 1 to
    // 2, the last line of the log below.
    EXPECT_TRUE(first->execute());
    EXPECT_TRUE(first->execute());
    EXPECT_FALSE(second->execute());
    // A chunk that failed stays stored as well: the second run fails in the same way and writes
    // the same report again.
    EXPECT_FALSE(second->execute());
    ASSERT_TRUE(terminal->execute("debugPrint(runs)"));
    EXPECT_EQ(world.debugLog(),
              "Error running: LUA_ERRRUN\nLUA ERROR: [string \"error('stored')\"]:1: stored\n"
              "Error running: LUA_ERRRUN\nLUA ERROR: [string \"error('stored')\"]:1: stored\n"
              "2\n");
    lua_State* L = terminal->lua();
    // Copied before the delete, because the key can't be read from the object afterwards.
    const int key = first->key;
    delete first;
    // The registry is looked up directly under the chunk's key. lua_rawget replaces the pushed key
    // with the value found, so one pop clears the stack again; nil means that nothing there keeps
    // the function from being collected.
    lua_pushnumber(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_isnil(L, -1)); // released
    lua_pop(L, 1);
    delete second;
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(TerminalGlobals, StringsNumbersAndIntegers) {
    GameWorld world;
    terminal_auto* terminal = world.terminal();
    terminal->inject_global("name", std::string("room"));
    terminal->inject_global("scale", 0.96);
    terminal->inject_global("count", 7);
    // The type check makes sure that the text arrives as a Lua string. The whole number must print
    // as 7, without a decimal part.
    ASSERT_TRUE(terminal->execute(
        "debugPrint(type(name) .. ' ' .. name) debugPrint(scale) debugPrint(count)"));
    EXPECT_EQ(world.debugLog(), "string room\n0.96\n7\n");
}

// The frame sets globals with no protected call under way: a script's globals table that
// refuses them is reported like a chunk's error, and the game goes on.
TEST(TerminalGlobals, AGlobalsTableThatRaisesIsReportedAndTheGameGoesOn) {
    GameWorld world;
    terminal_auto* terminal = world.terminal();
    // Lua calls __newindex only for keys the table does not hold yet, so existing globals stay
    // usable. Level 0 keeps the position out of the message, which makes the log text exact.
    ASSERT_TRUE(
        terminal->execute("setmetatable(_G, {__newindex = function(t, k) "
                          "error('no new global ' .. k, 0) end})"));
    terminal->inject_global("ticks", 3);
    terminal->inject_global("room", std::string("lobby"));
    // Both refused writes must leave the stack as they found it, since they happen outside any
    // chunk that would clean up after them.
    EXPECT_EQ(lua_gettop(terminal->lua()), 0);
    // With the metatable gone, ticks reads as nil: the refused write stored nothing.
    ASSERT_TRUE(terminal->execute("setmetatable(_G, nil) debugPrint(ticks)"));
    // The same call works once the table accepts new names, so an earlier refusal leaves no
    // lasting effect.
    terminal->inject_global("ticks", 4);
    ASSERT_TRUE(terminal->execute("debugPrint(ticks)"));
    EXPECT_EQ(world.debugLog(),
              "Error running: LUA_ERRRUN\nLUA ERROR: no new global ticks\n"
              "Error running: LUA_ERRRUN\nLUA ERROR: no new global room\n"
              "(nil)\n4\n");
}

TEST(TerminalListeners, ListenerErrorsGoToTheDebugLogAndOneStandardErrorLine) {
    GameWorld world;
    terminal_auto* terminal = world.terminal();
    Zivuvuri::EventDispatcher dispatcher;
    // A light userdata is a bare pointer that Lua neither copies nor frees, so the dispatcher on
    // the C++ stack has to outlive the script's use of it.
    lua_pushlightuserdata(terminal->lua(), &dispatcher);
    lua_setglobal(terminal->lua(), "d");
    // The handler is kept in the global h so that it can be deleted by name at the end. It listens
    // for type 1, the type dispatched below.
    ASSERT_TRUE(terminal->execute(
        "h = Vuzaruve.EventHandler({__handleEvent = function() error('in listener', 0) end}) "
        "Vuzaruve.EventDispatcher_addEventListener(d, h, 1)"));
    zvtest::CapturedFd err(2);
    dispatcher.dispatchEvent(new Zivuvuri::Event(), 1);
    EXPECT_EQ(err.text(), "LUA ERROR in event listener: in listener\n");
    // The debug log also gets the status line, while standard error gets the message alone.
    EXPECT_EQ(world.debugLog(),
              "Error running: LUA_ERRRUN\nLUA ERROR in event listener: in listener\n");
    // The handler is taken off the dispatcher before Lua deletes it, so the dispatcher holds no
    // entry for an object that is gone.
    dispatcher.removeAllHandlers();
    ASSERT_TRUE(terminal->execute("Vuzaruve.delete_EventHandler(h)"));
}

TEST(TerminalPanic, AFailingOrMissingStartUpModuleEndsTheProcessReported) {
    // Three ways to fail: a module that raises while running, one that does not compile and one
    // that is absent. The second is also reported as "not found", because a module that won't
    // compile counts as one the loader could not supply.
    struct Case {
        zvtest::Files content;
        const char* stderrText;
    } cases[] = {
        {with(zvtest::startupModules(), {{"defaults.lua", "error('defaults broke')"}}),
         "PANIC: unprotected error in call to Lua API ([string \"defaults.lua\"]:1: defaults "
         "broke)"},
        {with(zvtest::startupModules(), {{"API/class.lua", "x = = 1"}}),
         "PANIC: unprotected error in call to Lua API (module 'class' not found:"},
        {zvtest::Files{{"API/Zivuvuri.lua", ""}, {"defaults.lua", ""}, {"project_util.lua", ""}},
         "module 'class' not found:"},
    };
    for (const Case& c : cases) {
        zvtest::TempDir dir; // the child's folder, made here: it exits without running destructors
        // The statement runs in a child process, so its exit does not end the test program, and
        // the parent can read the folder afterwards.
        EXPECT_EXIT(
            {
                GameWorld world(c.content, 1366, 768, &dir);
                (new terminal_auto())->insert(); // its report must reach the real stderr
            },
            ::testing::ExitedWithCode(1), ::testing::HasSubstr(c.stderrText));
        // rfind with position 0 can match only at the very start, so this asks whether the log
        // begins with the panic line.
        EXPECT_EQ(dir.read("debug_log.txt").rfind("LUA PANIC: ", 0), 0u)
            << dir.read("debug_log.txt");
    }
}

// Its rows against their list: test_game_bridge.
TEST(ProjectLibrary, OpensOverTheHubItIsHanded) {
    GameWorld world;
    // Fetched before the terminal exists, so that the comparison below would notice if opening the
    // library put another hub in its place.
    Zivuvuri::CoreServices* hub = Zivuvuri::CoreServices::getInstance();
    terminal_auto* terminal = world.terminal();
    EXPECT_EQ(occurrences(world.startupLog, "Overriding core instance...\n"), 1u);
    EXPECT_EQ(Zivuvuri::CoreServices::getInstance(), hub); // the terminal hands over the hub itself
    // pcall turns the wrong argument into a result: 5 is no bridge object, so the call must be
    // refused with an argument error instead of being used as a pointer. The bridge made here is
    // deleted by the script itself.
    EXPECT_TRUE(terminal->execute(R"(
        local b = Project.project_bridge()
        local ok, e = pcall(Project.project_bridge_Quit, 5)
        assert(not ok and e:find("bad argument #1"), e)
        Project.delete_project_bridge(b)
        assert(rawequal(package.loaded.Project, Project))
    )")) << world.debugLog();
}
