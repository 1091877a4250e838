// The "Project" library through the game's terminal: the registration table against the
// committed list of its row names, argument errors as debug-log reports, the optional
// arguments, nil for null results, the integer rule of the setters, the automaton rows (the
// age as an integer, overrides reached through the object, automata inserted twice or deleted
// while listed) and the character display rows (the file name rows that take a std::string
// object, zero bytes, the defaults of set and set_centered).
#include "ProjectLUA.h"
#include "bridgearrays.h"
#include "dos.h"
#include "foundation/ZvQuaternion.h"
#include "playtest.h"
#include "sceneecho.h"
#include "scenes/ZvSceneEntity.h"

#include "Game/ProjectSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using zvtest::Files;
using zvtest::isArgumentError;
using zvtest::ProjectChunks;

namespace {

// (class, Lua name) in registration order, as committed.
std::vector<std::pair<std::string, std::string>> listedRows() {
    std::ifstream in(std::string(std::getenv("ZV_TEST_DATA")) + "/project_rows.txt");
    std::vector<std::pair<std::string, std::string>> rows;
    std::string cls, name;
    while (in >> cls >> name) rows.emplace_back(cls, name);
    return rows;
}

// How often the automaton is listed.
long listed(const automaton* a) { return std::count(automata.begin(), automata.end(), a); }

} // namespace

TEST(ProjectRows, TheTableAndTheLibraryHoldTheListedRowsInOrder) {
    const auto listed = listedRows();
    ASSERT_EQ(listed.size(), 98u);
    std::vector<std::string> expected;
    for (const auto& row : listed) expected.push_back(row.second);
    std::vector<std::string> names;
    for (const luaL_Reg* row = projectRegistrationTable(); row->name; ++row)
        names.push_back(row->name);
    EXPECT_EQ(names, expected);

    // The global table holds those functions and nothing else.
    ProjectChunks p;
    EXPECT_EQ(p.eval("(function() local n = 0 for k, f in pairs(Project) do "
                     "if type(f) ~= 'function' then return k end n = n + 1 end return n end)()"),
              std::to_string(expected.size()));
}

TEST(ProjectRows, WrongTypesAreArgumentErrorsNamingTheArgument) {
    ProjectChunks p;
    ASSERT_EQ(p.run("q = Vuzaruve.Quaternion(1, 0, 0, 0) a = Project.NumberArray() d = "
                    "Project.type_automaton() "
                    "f = Project.freetype_automaton()"),
              "");
    const struct {
        const char* chunk;
        int position;
    } cases[] = {
        {"Project.automaton_get_done(1)", 1},
        {"Project.automaton_tick(nil)", 1},
        {"Project.project_bridge_help(b, {})", 2},
        {"Project.project_bridge_room_id(b, 5)", 2},  // a number is not a string here
        {"Project.NumberArray_push_back(a, '1')", 2}, // nor a numeric string a number
        {"Project.NumberArray_get(a)", 2},
        {"Project.project_bridge_qmult(b, q, 1)", 3},
        {"Project.project_bridge_Slerp(b, 'x', q, q)", 2},
        {"Project.project_bridge_Squad(b, 0.5, q, q, q, q)", 7}, // no default for the flag
        {"Project.project_bridge_soundFromValues(b)", 2},
        {"Project.project_bridge_stackthrash(b, q)", 3},
        {"Project.SceneEcho(5)", 1},
        {"Project.freetype_automaton_next(f, 1)", 3},
        {"Project.type_automaton_set(d, 1, 2, 3)", 4},
        {"Project.type_automaton_load_text(d, 'ascii.obj')", 2}, // a Lua string is refused
        {"Project.type_automaton_save_text(d, 'ascii.obj')", 2},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(isArgumentError(p.run(c.chunk), c.position)) << c.chunk << "\n"
                                                                 << p.run(c.chunk);
    EXPECT_EQ(p.run("Vuzaruve.delete_Quaternion(q) Project.delete_NumberArray(a) "
                    "Project.delete_type_automaton(d) Project.delete_freetype_automaton(f)"),
              "");
}

// Integers round to nearest with halves to even; a setter converts whatever it gets.
TEST(ProjectRows, SettersStoreByTheIntegerRuleWithoutATypeTest) {
    ProjectChunks p;
    ASSERT_EQ(p.run("a = Project.automaton() f = Project.freetype_automaton()"), "");
    const struct {
        const char* value;
        const char* stored;
    } cases[] = {
        {"2.5", "2"}, {"3.5", "4"}, {"-2.5", "-2"}, {"2.7", "3"}, {"-2.7", "-3"},
        {"{}", "0"},  {"'x'", "0"}, {"'7'", "7"},   {"nil", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.eval(std::string("(function() Project.automaton_set_rollover(a, ") + c.value +
                         ") return Project.automaton_get_rollover(a) end)()"),
                  c.stored)
            << c.value;
        EXPECT_EQ(p.eval(std::string("(function() Project.freetype_automaton_set_x(f, ") + c.value +
                         ") return Project.freetype_automaton_get_x(f) end)()"),
                  c.stored)
            << c.value;
    }
    // Booleans: false only for nil and false.
    for (const char* value : {"0", "''", "true"})
        EXPECT_EQ(p.eval(std::string("(function() Project.automaton_set_done(a, ") + value +
                         ") return Project.automaton_get_done(a) end)()"),
                  "true")
            << value;
    EXPECT_EQ(p.eval("(function() Project.freetype_automaton_set_autoinv(f, nil) "
                     "return Project.freetype_automaton_get_autoinv(f) end)()"),
              "false");
    EXPECT_EQ(p.run("Project.delete_automaton(a) Project.delete_freetype_automaton(f)"), "");
}

TEST(ProjectRows, NullResultsAreNil) {
    ProjectChunks p;
    Zivuvuri::SceneEntity entity;
    EntityArray entities;
    entities.elements = {&entity, nullptr};
    p.setPointer("entities", &entities);
    p.setPointer("entity", &entity);
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"Project.EntityArray_get(entities, 0) == entity", "true"},
        {"Project.EntityArray_get(entities, 1)", "nil"}, // a null element
        {"Project.EntityArray_get(entities, 2)", "nil"},
        {"Project.EntityArray_get(entities, -1)", "nil"},
        {"Project.EntityArray_size(entities)", "2"},
        {"Project.project_bridge_room_id(b, 'nope')", "nil"},
        {"Project.project_bridge_room_scene(b)", "nil"},
        {"Project.project_bridge_col40(b)", "nil"},
        {"Project.type_automaton_singleton()", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(p.eval(c.expression), c.result) << c.expression;
    // A display has no scene before it is inserted.
    EXPECT_EQ(p.eval("(function() local d = Project.type_automaton() local s = "
                     "Project.type_automaton_displayScene(d) "
                     "Project.delete_type_automaton(d) return s end)()"),
              "nil");
}

TEST(ProjectRows, OptionalArgumentsAreRecognisedByTheirLuaType) {
    ProjectChunks p;
    const Zivuvuri::Quaternion from(1, 0, 0, 0), to(-0.6, 0.8, 0, 0); // the long way round differs
    p.setPointer("p", &from);
    p.setPointer("q", &to);
    const struct {
        const char* extra;
        bool shortest;
    } slerps[] = {
        {"", false}, {", true", true}, {", false", false}, {", 1", false}, {", nil", false}};
    for (const auto& c : slerps) {
        ASSERT_EQ(
            p.run(std::string("r = Project.project_bridge_Slerp(b, 0.25, p, q") + c.extra + ")"),
            "")
            << c.extra;
        auto* r = p.pointer<Zivuvuri::Quaternion>("r");
        const Zivuvuri::Quaternion expected =
            Zivuvuri::Quaternion::Slerp(0.25, from, to, c.shortest);
        EXPECT_EQ(std::vector<double>({r->w, r->x, r->y, r->z}),
                  std::vector<double>({expected.w, expected.x, expected.y, expected.z}))
            << c.extra;
        EXPECT_EQ(p.run("Vuzaruve.delete_Quaternion(r)"), "");
    }
    // The script's objects are copied, never changed.
    EXPECT_EQ(std::vector<double>({from.w, to.w, to.x}), std::vector<double>({1, -0.6, 0.8}));

    // set: argument 5 (inverse) only as a boolean; set_centered: 6 (blank) true and 7
    // (inverse) false unless booleans.
    const struct {
        const char* call;
        const char* row0; // columns 0-5 of row 0, '.' for a blank, '#' for an inverse blank
    } displays[] = {
        {"Project.type_automaton_set(d, 0, 0, 'ab')", "abxxxx"},
        {"Project.type_automaton_set(d, 0, 0, 'ab', 'yes')", "abxxxx"},
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab')", ".ab.xx"},
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab', nil)", ".ab.xx"},
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab', 0, 0)", ".ab.xx"},
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab', false)", "xabxxx"},
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab', true, true)", "#AB#xx"},
        {"Project.type_automaton_set(d, 0, 0, 'ab', true)", "ABxxxx"},
    };
    ASSERT_EQ(p.run("d = Project.type_automaton()"), "");
    auto* display = p.pointer<type_automaton>("d");
    for (const auto& c : displays) {
        std::fill(&display->cells[0][0], &display->cells[0][0] + type_automaton::CellCount, 'x');
        ASSERT_EQ(p.run(c.call), "") << c.call;
        std::string row;
        for (int x = 0; x < 6; ++x) {
            const unsigned char cell = display->cells[0][x];
            row += cell == 32           ? '.'
                   : cell == (32 | 128) ? '#'
                   : cell >= 128        ? char((cell & 127) - 32)
                                        : char(cell);
        }
        EXPECT_EQ(row, c.row0) << c.call;
    }
    EXPECT_EQ(p.run("Project.delete_type_automaton(d)"), "");
}

TEST(ProjectRows, TheAgeIsAnIntegerAndTheAnchorTheAutomatonsOwnPosition) {
    ProjectChunks p;
    ticks = 3;
    ASSERT_EQ(p.run("a = Project.automaton()"), "");
    auto* a = p.pointer<automaton>("a");
    ticks = 10;
    EXPECT_EQ(p.eval("Project.automaton_age(a)"), "7");
    EXPECT_EQ(p.eval("type(Project.automaton_age(a))"), "number");
    EXPECT_EQ(p.eval("Project.automaton_get_born(a)"), "3");
    ASSERT_EQ(p.run("Project.automaton_insert(a) anchor = Project.automaton_get_anchor(a)"), "");
    EXPECT_EQ(p.pointer("anchor"), static_cast<void*>(&a->anchor));
    EXPECT_EQ(*a->anchor, a);
    // Reaping deletes it: no delete_ row is needed once it died.
    ASSERT_EQ(p.run("Project.automaton_die(a)"), "");
    EXPECT_TRUE(a->done);
    reap_automata();
    EXPECT_EQ(listed(a), 0);
}

// A script may store any int in the counters and the birth tick: the age and the counting
// come out as exact arithmetic has them, held to the int range, and nothing is undefined.
TEST(ProjectRows, AnAutomatonsCountersAtTheEndsOfTheIntRange) {
    ProjectChunks p;
    ticks = 10;
    const struct {
        const char* born;
        const char* frame;
        const char* state;
        const char* rollover;
        const char* want; // age before the tick, then frame and state after it
    } cases[] = {
        {"-2147483648", "0", "0", "1", "2147483647 1 0"}, // 10 + 2^31, held
        {"2147483647", "0", "0", "1", "-2147483637 0 0"},
        {"-1", "0", "0", "1", "11 1 0"},
        {"0", "2147483647", "0", "1", "10 2147483647 1"},
        {"0", "2147483647", "2147483647", "1", "10 2147483647 2147483647"},
        {"0", "-2147483648", "-1", "-2147483648", "10 -2147483647 0"},
        {"10", "2147483647", "2147483647", "-2147483648", "0 2147483647 2147483647"},
        {"10", "-1", "-2147483648", "-1", "0 -1 -2147483648"},
    };
    ASSERT_EQ(p.run("a = Project.automaton()"), "");
    for (const auto& c : cases) {
        const std::string stored = std::string("Project.automaton_set_born(a, ") + c.born +
                                   ") Project.automaton_set_frame(a, " + c.frame +
                                   ") Project.automaton_set_state(a, " + c.state +
                                   ") Project.automaton_set_rollover(a, " + c.rollover + ")";
        SCOPED_TRACE(stored);
        ASSERT_EQ(p.run(stored + " age = Project.automaton_age(a) Project.automaton_tick(a)"), "");
        EXPECT_EQ(p.eval("age .. ' ' .. Project.automaton_get_frame(a) .. ' ' .. "
                         "Project.automaton_get_state(a)"),
                  c.want);
    }
    EXPECT_EQ(p.run("Project.delete_automaton(a)"), "");
}

// Inserting twice lists an automaton once, so deleting or reaping it leaves nothing behind.
TEST(ProjectRows, AnAutomatonInsertedTwiceIsListedOnce) {
    ProjectChunks p;
    const struct {
        const char* end; // how the twice-inserted automaton goes
    } cases[] = {{"Project.delete_automaton(a)"}, {"Project.automaton_die(a)"}};
    for (const auto& c : cases) {
        ASSERT_EQ(
            p.run(
                "a = Project.automaton() Project.automaton_insert(a) Project.automaton_insert(a)"),
            "");
        auto* a = p.pointer<automaton>("a");
        EXPECT_EQ(listed(a), 1) << c.end;
        ASSERT_EQ(p.run(c.end), "");
        tick_automata(); // skips a deleted one
        reap_automata();
        EXPECT_EQ(std::count(automata.begin(), automata.end(), nullptr), 0) << c.end;
        EXPECT_EQ(automata.size(), 1u) << c.end; // the terminal
    }
    // A display inserted twice keeps its one scene.
    ASSERT_EQ(p.run("d = Project.type_automaton() Project.type_automaton_insert(d) s = "
                    "Project.type_automaton_displayScene(d) Project.type_automaton_insert(d)"),
              "");
    EXPECT_EQ(p.eval("Project.type_automaton_displayScene(d) == s"), "true");
    EXPECT_EQ(p.eval("Project.project_bridge_col40(b) == d"), "true");
    ASSERT_EQ(p.run("Project.delete_automaton(d)"), ""); // the display's own destructor
    EXPECT_EQ(type_automaton::singleton(), nullptr);
    EXPECT_EQ(p.eval("Project.project_bridge_col40(b)"), "nil");
    reap_automata();
}

// The automaton rows serve every automaton class and reach the object's own overrides.
TEST(ProjectRows, AutomatonRowsRunTheRoomsOwnMembers) {
    ProjectChunks p(
        zvtest::withStartupModules({{"r/onLoad.lua", "debugPrint('load')"},
                                    {"r/onUpdate.lua", "debugPrint('update ' .. ticks)"},
                                    {"r/onClose.lua", "debugPrint('close')"}}));
    auto* room = new room_auto("r", false);
    p.setPointer("room", room);
    ASSERT_EQ(
        p.run(
            "Project.automaton_insert(room) Project.automaton_tick(room) "
            "Project.automaton_die(room) "
            "Project.automaton_tick(room) debugPrint(tostring(Project.automaton_get_done(room)))"),
        "");
    EXPECT_EQ(p.world.debugLog(), "load\nupdate 0\nclose\ntrue\n");
    reap_automata();
    EXPECT_EQ(listed(room), 0);
}

// The file name rows take a std::string object: a String's address serves.
TEST(ProjectRows, DisplayFilesByAStringObjectAndZeroBytes) {
    ProjectChunks p;
    const Zivuvuri::String name("cells.obj");
    p.setPointer("name", &name);
    ASSERT_EQ(p.run("d = Project.type_automaton() Project.type_automaton_set(d, 0, 0, 'Hi', true) "
                    "Project.type_automaton_save_text(d, name) Project.type_automaton_clear(d)"),
              "");
    const std::string saved = p.world.folder.dir().read("cells.obj");
    ASSERT_EQ(saved.size(), 960u);
    EXPECT_EQ(saved.substr(0, 3), "\xC8\xE9 ");
    EXPECT_EQ(p.eval("Project.type_automaton_get(d, 0, 0)"), " ");
    ASSERT_EQ(p.run("Project.type_automaton_load_text(d, name)"), "");
    EXPECT_EQ(p.eval("string.byte(Project.type_automaton_get(d, 1, 0))"), "233");
    // A cell holding 0 reads as an empty string, as does one outside the grid.
    p.pointer<type_automaton>("d")->cells[2][3] = 0;
    EXPECT_EQ(p.eval("#Project.type_automaton_get(d, 3, 2)"), "0");
    EXPECT_EQ(p.eval("#Project.type_automaton_get(d, 40, 0)"), "0");
    EXPECT_EQ(p.run("Project.type_automaton_dump(d) Project.type_automaton_scroll(d) "
                    "Project.type_automaton_rscroll(d) Project.delete_type_automaton(d)"),
              "");
}
