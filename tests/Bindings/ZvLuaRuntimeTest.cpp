// The binding runtime's rules, through the real interpreter, on the rows of the test-only
// "Probe" library (every row kind and tag): object checks, argument kinds and checks,
// integers, optional arguments, setters, text, results, copies and addresses, cells, delete
// rows, static rows, virtual members, overloads, constructors, and argument errors that leave
// nothing behind (the suite runs under LeakSanitizer).
#include "Bindings/LuaProbe.h"
#include "Bindings/ProbeLibrary.h"
#include "Support/LuaSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace zvtest;
using Zivuvuri::lua::toInt32;

namespace {

class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        lua_pop(lua.L, luaopen_Probe(lua.L));
        ASSERT_EQ(lua.run("P = Probe; p = P.Probe(0, 'x')"), "");
        probe = static_cast<Probe*>(lua.pointer("p"));
        ASSERT_NE(probe, nullptr);
    }
    void TearDown() override { EXPECT_EQ(lua.run("P.delete_Probe(p)"), ""); }

    std::string run(const std::string& code) { return lua.run(code); }
    std::string eval(const std::string& expression) { return lua.eval(expression); }

    LuaState lua;
    Probe* probe = nullptr;
};

} // namespace

TEST(RuntimeIntegers, RoundHalfToEvenIn32BitsWithoutUndefinedCasts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int out;
    } cases[] = {
        {2.5, 2},           {3.5, 4},
        {-2.5, -2},         {2.7, 3},
        {-2.7, -3},         {0.5, 0},
        {1.5, 2},           {-0.5, 0},
        {1e10, 1410065408}, {2147483648.0, -2147483647 - 1},
        {4294967295.0, -1}, {nan, 0},
        {inf, 0},           {-inf, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(toInt32(c.in), c.out) << c.in;
}

TEST_F(Runtime, EveryIntegerPathRoundsTheSameWay) {
    // Argument, setter and optional argument share the one rule.
    const char* numbers[] = {"2.5", "3.5", "-2.5", "2.7", "1e10", "2^32 - 1", "0/0"};
    const int expected[] = {2, 4, -2, 3, 1410065408, -1, 0};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        const std::string n = numbers[i];
        ASSERT_EQ(run("P.Probe_takeInteger(p, " + n + ")"), "");
        EXPECT_EQ(probe->integer, expected[i]) << "argument " << n;
        ASSERT_EQ(run("P.Probe_set_integer(p, " + n + ")"), "");
        EXPECT_EQ(probe->integer, expected[i]) << "setter " << n;
        ASSERT_EQ(run("P.Probe_options(p, nil, " + n + ")"), "");
        EXPECT_EQ(probe->integer, expected[i]) << "optional " << n;
    }
    // An unsigned argument takes the 32-bit pattern.
    ASSERT_EQ(run("P.Probe_takeUnsigned(p, -1)"), "");
    EXPECT_EQ(probe->count, 0xFFFFFFFFu);
    ASSERT_EQ(run("P.Probe_takeUnsigned(p, 4e9)"), "");
    EXPECT_EQ(probe->count, 4000000000u);
}

TEST_F(Runtime, TheObjectMustBeALightUserdata) {
    for (const char* bad : {"5", "{}", "io.stdout", "nil", "'p'"}) {
        EXPECT_TRUE(argumentError(run(std::string("P.Probe_get_number(") + bad + ")"), 1)) << bad;
        EXPECT_TRUE(argumentError(run(std::string("P.Probe_takeNumber(") + bad + ", 1)"), 1))
            << bad;
        EXPECT_TRUE(argumentError(run(std::string("P.Probe_set_number(") + bad + ", 1)"), 1))
            << bad;
    }
}

TEST_F(Runtime, RequiredArgumentsAreCheckedByExactLuaType) {
    struct Case {
        const char* call;
        int position;
    } cases[] = {
        {"P.Probe_takeNumber(p, '12')", 2}, // a string holding a number is no number
        {"P.Probe_takeInteger(p, '3')", 2},
        {"P.Probe_takeBool(p, 1)", 2},
        {"P.Probe_takeText(p, 5)", 2}, // nor is a number a string
        {"P.Probe_takePointer(p, nil)", 2},
        {"P.Probe_takePointer(p, {})", 2},
        {"P.Probe_takeValue(p)", 2},
        {"P.Probe_takeKey(p, 285)", 2}, // cells travel as pointers
        {"P.Probe_takeMixed(p, 's', p)", 4},
    };
    for (const Case& c : cases) EXPECT_TRUE(argumentError(run(c.call), c.position)) << c.call;
    EXPECT_EQ(probe->calls, 0);
}

TEST_F(Runtime, ArgumentsArriveByKind) {
    ASSERT_EQ(run("P.Probe_takeNumber(p, 0.1)"), "");
    EXPECT_EQ(probe->number, 0.1);
    ASSERT_EQ(run("P.Probe_takeFloat(p, 0.1)"), "");
    EXPECT_EQ(probe->number, static_cast<double>(0.1f));
    ASSERT_EQ(run("P.Probe_takeNumberRef(p, -3.25)"), "");
    EXPECT_EQ(probe->number, -3.25);
    ASSERT_EQ(run("P.Probe_takeBool(p, true)"), "");
    EXPECT_TRUE(probe->flag);
    ASSERT_EQ(run("P.Probe_takePointer(p, p)"), "");
    EXPECT_EQ(probe->pointer, probe);
    lua.setPointer("chars", "from C");
    ASSERT_EQ(run("P.Probe_takeChars(p, chars)"), "");
    EXPECT_EQ(probe->text.contents, "from C");
}

TEST_F(Runtime, TextStopsAtTheFirstZeroByte) {
    ASSERT_EQ(run("P.Probe_takeText(p, 'a\\0b')"), "");
    EXPECT_EQ(probe->text.contents, "a");
    ASSERT_EQ(run("P.Probe_takeTextByValue(p, 'c\\0d')"), "");
    EXPECT_EQ(probe->text.contents, "c");
    ASSERT_EQ(run("P.Probe_set_text(p, 'e\\0f')"), "");
    EXPECT_EQ(probe->text.contents, "e");
    EXPECT_EQ(eval("#P.Probe_giveText(p)"), "1"); // the member's "a\0b" reaches Lua as "a"
}

TEST_F(Runtime, OptionalArgumentsTakeTheirDefaultUnlessOfTheirKind) {
    struct Case {
        const char* args;
        double number;
        int integer;
        bool flag;
        const char* text;
        bool pointer;
    } cases[] = {
        {"", 1.5, 7, true, "dflt", false},
        {"'12'", 12, 7, true, "dflt", false},         // lua_isnumber accepts a numeric string
        {"'x'", 1.5, 7, true, "dflt", false},         // a wrong type raises nothing
        {"nil, 2.5", 1.5, 2, true, "dflt", false},    // a later option given after a nil
        {"nil, nil, 1", 1.5, 7, true, "dflt", false}, // 1 is not a boolean
        {"nil, nil, false", 1.5, 7, false, "dflt", false},
        {"nil, nil, nil, 5", 1.5, 7, true, "5", false}, // lua_isstring accepts a number
        {"nil, nil, nil, {}", 1.5, 7, true, "dflt", false},
        {"nil, nil, nil, nil, p", 1.5, 7, true, "dflt", true},
        {"nil, nil, nil, nil, 3", 1.5, 7, true, "dflt", false},
        {"4, 5, false, 'six', p", 4, 5, false, "six", true},
    };
    for (const Case& c : cases) {
        probe->pointer = reinterpret_cast<void*>(1);
        const std::string args = c.args;
        ASSERT_EQ(run("P.Probe_options(p" + (args.empty() ? "" : ", " + args) + ")"), "") << args;
        EXPECT_EQ(probe->number, c.number) << args;
        EXPECT_EQ(probe->integer, c.integer) << args;
        EXPECT_EQ(probe->flag, c.flag) << args;
        EXPECT_EQ(probe->text.contents, c.text) << args;
        EXPECT_EQ(probe->pointer, c.pointer ? probe : nullptr) << args;
    }
}

TEST_F(Runtime, SettersStoreArgumentTwoWithoutATypeTest) {
    ASSERT_EQ(run("P.Probe_set_number(p, {})"), "");
    EXPECT_EQ(probe->number, 0);
    ASSERT_EQ(run("P.Probe_set_number(p, '2.5')"), "");
    EXPECT_EQ(probe->number, 2.5);
    ASSERT_EQ(run("P.Probe_set_text(p, nil)"), "");
    EXPECT_EQ(probe->text.contents, "");
    ASSERT_EQ(run("P.Probe_set_text(p, 12)"), "");
    EXPECT_EQ(probe->text.contents, "12");
    ASSERT_EQ(run("P.Probe_set_flag(p, 0)"), "");
    EXPECT_TRUE(probe->flag);
    ASSERT_EQ(run("P.Probe_set_flag(p, nil)"), "");
    EXPECT_FALSE(probe->flag);
    ASSERT_EQ(run("P.Probe_set_integer(p, 'no')"), "");
    EXPECT_EQ(probe->integer, 0);
    // Getters of the same four kinds give Lua values back.
    probe->number = 1.25;
    probe->integer = -4;
    probe->text = "got";
    EXPECT_EQ(eval("P.Probe_get_number(p)"), "1.25");
    EXPECT_EQ(eval("P.Probe_get_integer(p)"), "-4");
    EXPECT_EQ(eval("P.Probe_get_flag(p)"), "false");
    EXPECT_EQ(eval("P.Probe_get_text(p)"), "got");
}

TEST_F(Runtime, ResultsArriveByKind) {
    probe->text = "name";
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"P.Probe_giveNull(p)", "nil"},
        {"rawequal(P.Probe_giveSelf(p), p)", "true"},
        {"type(P.Probe_giveChars(p))", "userdata"}, // a const char* stays a pointer
        {"P.Probe_giveUnsigned(p)", "-1"},          // above 2^31 - 1: negative
        {"P.Probe_giveNotFound(p)", "-1"},          // a 64-bit npos too
        {"P.Probe_giveName(p)", "name"},            // LuaString tag
        {"P.Probe_giveBool(p)", "true"},            // the constructor's default
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;

    // Copies and cells the script owns (a String by reference is one), read and freed here.
    ASSERT_EQ(run("key = P.Probe_giveKey(p); ticks = P.Probe_giveTicks(p); "
                  "copy = P.Probe_giveCopy(p); ref = P.Probe_giveTextRef(p)"),
              "");
    EXPECT_EQ(*static_cast<ProbeKey*>(lua.pointer("key")), PROBE_KEY_F4);
    EXPECT_EQ(*static_cast<unsigned int*>(lua.pointer("ticks")), 4000000000u);
    EXPECT_EQ(static_cast<Zivuvuri::String*>(lua.pointer("copy"))->contents, "name");
    EXPECT_EQ(static_cast<Zivuvuri::String*>(lua.pointer("ref"))->contents, "name");
    EXPECT_NE(lua.pointer("ref"), &probe->text);
    EXPECT_EQ(run("P.Probe_release(nil, key); P.Probe_release(nil, ticks); "
                  "P.delete_String(copy); P.delete_String(ref)"),
              "");
}

TEST_F(Runtime, ValueResultsAreNewCopiesTheScriptOwns) {
    probe->value.x = 3;
    ASSERT_EQ(
        run("a = P.Probe_giveValue(p); b = P.Probe_giveValue(p); r = P.Probe_giveValueRef(p)"), "");
    EXPECT_EQ(eval("rawequal(a, b)"), "false");
    ASSERT_EQ(run("P.ProbeValue_set_x(a, 5); P.ProbeValue_set_x(r, 6); P.delete_ProbeValue(a)"),
              "");
    EXPECT_EQ(eval("P.ProbeValue_get_x(b)"), "3"); // the other copy lives on, unchanged
    EXPECT_EQ(probe->value.x, 3);                  // and the engine's object too
    EXPECT_EQ(run("P.delete_ProbeValue(b); P.delete_ProbeValue(r)"), "");
}

TEST_F(Runtime, AddressGettersReachTheMemberInPlace) {
    EXPECT_EQ(eval("rawequal(P.Probe_get_value(p), P.Probe_get_value(p))"), "true");
    EXPECT_EQ(lua.eval("type(P.Probe_get_count(p))"), "userdata"); // an unsigned member too
    ASSERT_EQ(run("P.ProbeValue_set_x(P.Probe_get_value(p), 9)"), "");
    EXPECT_EQ(probe->value.x, 9);
    ASSERT_EQ(run("addr = P.Probe_get_count(p)"), "");
    EXPECT_EQ(lua.pointer("addr"), &probe->count);
}

TEST_F(Runtime, ValueArgumentsAreCopiedSoWritesAreLost) {
    ASSERT_EQ(run("v = P.ProbeValue(3); P.Probe_takeValueRef(p, v); P.Probe_takeValue(p, v)"), "");
    EXPECT_EQ(eval("P.ProbeValue_get_x(v)"), "3");
    EXPECT_EQ(probe->value.x, 3);
    EXPECT_EQ(run("P.delete_ProbeValue(v)"), "");
}

TEST_F(Runtime, CellsAreReadAtTheWidthOfTheScriptsPlatform) {
    // 4-byte heap cells: reading the 8-byte C++ type would overrun them (AddressSanitizer).
    ASSERT_EQ(run("c = P.Probe_makeCell(nil, 285); P.Probe_takeKey(p, c)"), "");
    EXPECT_EQ(probe->integer, PROBE_KEY_F4);
    ASSERT_EQ(run("P.Probe_release(nil, c); c = P.Probe_makeCell(nil, -1); P.Probe_takeSize(p, c)"),
              "");
    EXPECT_EQ(probe->wide, 4294967295LL);
    ASSERT_EQ(run("P.Probe_takeLong(p, c)"), "");
    EXPECT_EQ(probe->wide, -1);
    ASSERT_EQ(run("P.Probe_takeCellId(p, c); P.Probe_release(nil, c)"), "");
    EXPECT_EQ(probe->count, 0xFFFFFFFFu);
    char16_t euro = u'\u20AC';
    lua.setPointer("euro", &euro);
    ASSERT_EQ(run("P.Probe_takeChar(p, euro)"), "");
    EXPECT_EQ(probe->integer, 0x20AC);
}

TEST_F(Runtime, DeleteRowsTestForNullOnlyAndUseTheVirtualDestructor) {
    lua.setPointer("null", nullptr);
    EXPECT_EQ(run("P.delete_Probe(null)"), "");
    EXPECT_TRUE(argumentError(run("P.delete_Probe(nil)"), 1));
    const int before = Probe::probesDestroyed;
    ASSERT_EQ(run("q = P.Probe(1, 'q'); P.delete_ProbeBase(q)"), "");
    EXPECT_EQ(Probe::probesDestroyed, before + 1);
}

TEST_F(Runtime, StaticRowsIgnoreIndexOne) {
    EXPECT_EQ(eval("P.Probe_IntToText(nil, 7)"), "7");
    EXPECT_EQ(eval("P.Probe_IntToText('anything', 2.5)"), "2");
    EXPECT_TRUE(argumentError(run("P.Probe_IntToText(7)"), 2));
}

TEST_F(Runtime, RowsOfABaseRunTheObjectsOverride) {
    EXPECT_EQ(eval("P.ProbeBase_who(p)"), "probe");
}

TEST_F(Runtime, AnOverloadIsBoundByItsSignature) {
    ASSERT_EQ(run("P.Probe_place(p, 2, 3)"), ""); // the one-number form: 3 is not read
    EXPECT_EQ(probe->number, 2);
}

TEST_F(Runtime, ConstructorsTakeTheirArgumentsFromIndexOne) {
    ASSERT_EQ(run("q = P.Probe(2.5, 'hi'); r = P.Probe(1, 'x', false)"), "");
    Probe* q = static_cast<Probe*>(lua.pointer("q"));
    Probe* r = static_cast<Probe*>(lua.pointer("r"));
    EXPECT_EQ(q->number, 2.5);
    EXPECT_EQ(q->text.contents, "hi");
    EXPECT_TRUE(q->flag);
    EXPECT_FALSE(r->flag);
    EXPECT_EQ(run("P.delete_Probe(q); P.delete_Probe(r)"), "");
    EXPECT_TRUE(argumentError(run("P.Probe('1', 'x')"), 1));
    EXPECT_TRUE(argumentError(run("P.Probe(1, 2)"), 2));
}

TEST_F(Runtime, ArgumentErrorsAfterTemporaryKindsLeaveNothingBehind) {
    // The third argument fails after a String and a copy would have been made; repeated, any
    // temporary left behind by the error's long jump shows as a leak at exit.
    ASSERT_EQ(run("v = P.ProbeValue(1)"), "");
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(argumentError(run("P.Probe_takeMixed(p, string.rep('t', 100), v, 'x')"), 4));
    EXPECT_EQ(probe->calls, 0);
    ASSERT_EQ(run("P.Probe_takeMixed(p, 'ok', v, 4)"), "");
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->text.contents, "ok");
    EXPECT_EQ(run("P.delete_ProbeValue(v)"), "");
}

// An exception from the engine code a row reached is the script's error, named after the row;
// the interpreter's own errors (an argument error) pass through as they are.
TEST_F(Runtime, EngineExceptionsBecomeErrorsOfTheRow) {
    // With the caller's line, as any error a row raises.
    EXPECT_EQ(run("P.Probe_fail(p, 0)"),
              "[string \"P.Probe_fail(p, 0)\"]:1: Probe_fail: not enough memory");
    EXPECT_EQ(run("P.Probe_fail(p, 1)"),
              "[string \"P.Probe_fail(p, 1)\"]:1: Probe_fail: a vector too long");
    EXPECT_TRUE(argumentError(run("P.Probe_fail(p, 'x')"), 2));
    EXPECT_EQ(run("ok, e = pcall(P.Probe_fail, p, 0)"), "");
    EXPECT_EQ(eval("ok"), "false");
}

// A value as text for a report, read as it stands: a number in the interpreter's own format,
// and left a number.
TEST(RuntimeDescribe, NumbersReadInTheInterpretersFormatAndStayNumbers) {
    LuaState lua;
    for (const char* value : {"42", "0.1", "-7.25", "1e+300", "123456789012345", "1/0", "'text'",
                              "nil", "{}", "true"}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(luaL_dostring(lua.L, (std::string("return ") + value).c_str()), 0);
        const int type = lua_type(lua.L, -1);
        const std::string expected = type == LUA_TSTRING || type == LUA_TNUMBER
                                         ? lua.eval(value)
                                         : "(" + lua.eval("type(" + std::string(value) + ")") + ")";
        EXPECT_EQ(Zivuvuri::lua::describe(lua.L, -1), expected);
        EXPECT_EQ(lua_type(lua.L, -1), type);
        lua_pop(lua.L, 1);
    }
}
