// The library's conversion rules as the real rows of the foundation, core, input and image
// classes apply them (integers, unsigned bit patterns, object and argument checks, optional
// arguments, static rows, copies, addresses, unchecked setters, text cut at a zero byte, nil
// results, delete rows), and those classes' place in the registration table.
#include "ZivuvuriLUA.h"
#include "foundation/ZvColor.h"
#include "foundation/ZvConfig.h"
#include "foundation/ZvString.h"

#include "Bindings/RowFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;

namespace {

// In these tests run() gives the empty string when a script succeeds and the error text when it
// fails. Lua globals set by one run() are still there for later run(), eval(), number() and
// lua.pointer() calls of the same test, so each test makes its objects first and deletes them at
// its end.
class RowRules : public zvtest::RowFixture {};

// The classes whose rows this group covers, in registration order.
const std::set<std::string> coveredClasses = {
    "OSFILE",      "OSFileEntry",     "OSBasics",         "BezierCurve",
    "Color",       "Config",          "ZivuvuriViewBase", "Core",
    "CoreInput",   "CoreServices",    "Cubemap",          "Data",
    "Event",       "EventDispatcher", "EventHandler",     "Image",
    "InputEvent",  "Logger",          "Matrix4",          "ZivuvuriModule",
    "ObjectEntry", "Perlin",          "Quaternion",       "QuaternionCurve",
    "Rectangle",   "Resource",        "ResourceManager",  "String",
    "Texture",     "Timer",           "TimerManager",     "QuaternionTween",
    "Tween",       "BezierPathTween", "TweenManager",     "Vector2",
    "Vector3"};

// (class, row name) of every row of the library, in registration order.
std::vector<std::pair<std::string, std::string>> libraryRows() {
    std::ifstream in(std::string(std::getenv("ZV_TEST_DATA")) + "/vuzaruve_rows.txt");
    // Pairs are split at white space, and reading stops at the first pair that is not complete. A
    // list that can't be opened gives no rows rather than an error, which the callers' size check
    // catches.
    std::vector<std::pair<std::string, std::string>> rows;
    std::string cls, name;
    while (in >> cls >> name) rows.emplace_back(cls, name);
    return rows;
}

} // namespace

// Both sides are narrowed to the covered classes, so rows of other classes may lie between them
// without effect. A covered row that is missing, registered twice or out of order makes the two
// lists differ.
TEST(RowTable, EveryRowOfTheseClassesIsRegisteredInTheLibrarysOrder) {
    const auto rows = libraryRows();
    // Fatal, since comparing against a short or empty list would say nothing about the table.
    ASSERT_EQ(rows.size(), 1219u);
    std::vector<std::string> expected;
    std::set<std::string> coveredNames;
    for (const auto& [cls, name] : rows)
        if (coveredClasses.count(cls)) {
            expected.push_back(name);
            coveredNames.insert(name);
        }
    EXPECT_EQ(expected.size(), 432u); // 286 foundation rows, 146 core, input and image rows
    std::vector<std::string> registered;
    // The table carries no length; the row with a null name ends it.
    for (const luaL_Reg* row = vuzaruveRegistrationTable(); row->name; ++row)
        if (coveredNames.count(row->name)) registered.push_back(row->name);
    EXPECT_EQ(registered, expected);
}

// Each value goes in twice: as a checked method argument and through an unchecked field setter,
// which must convert alike. Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values
// beyond int wrap modulo 2^32: 2^31 becomes INT_MIN and 2^32 - 1 becomes -1.
TEST_F(RowRules, IntegerArgumentsAndSettersRoundHalfToEvenIn32Bits) {
    const std::pair<const char*, int> cases[] = {{"2.5", 2},   {"3.5", 4},        {"-2.5", -2},
                                                 {"2.7", 3},   {"2^31", INT_MIN}, {"2^32 - 1", -1},
                                                 {"-2.7", -3}, {"0.5", 0}};
    ASSERT_EQ(run("e = V.Event(); o = V.ObjectEntry()"), "");
    // The input is Lua source pasted into the call, so the interpreter works out 2^31 as a
    // floating-point number before the row sees it.
    for (const auto& [in, out] : cases) {
        ASSERT_EQ(run(std::string("V.Event_setEventCode(e, ") + in + ")"), "");
        EXPECT_EQ(number("V.Event_getEventCode(e)"), out) << in;
        ASSERT_EQ(run(std::string("V.ObjectEntry_set_intVal(o, ") + in + ")"), "");
        EXPECT_EQ(number("V.ObjectEntry_get_intVal(o)"), out) << in;
    }
    EXPECT_EQ(run("V.delete_Event(e); V.delete_ObjectEntry(o)"), "");
}

TEST_F(RowRules, UnsignedArgumentsAndResultsTravelAsTheir32BitPattern) {
    ASSERT_EQ(run("c = V.Color(); V.Color_setColorHex(c, -1)"), "");
    // This is the script's own object, not a copy, so the fields show what each row wrote. The
    // pointer is valid only until the delete row at the end of the test.
    auto* color = static_cast<Color*>(lua.pointer("c"));
    EXPECT_EQ(color->r, 1.0);
    EXPECT_EQ(color->g, 1.0);
    EXPECT_EQ(color->b, 1.0);
    EXPECT_EQ(color->a, 1.0);
    EXPECT_EQ(number("V.Color_getUint(c)"), -1);                     // 0xFFFFFFFF arrives negative
    // 4294967296 - 16777216 + 255 is 4278190335, too large for a signed int. The outer bytes are
    // full and the inner ones zero, hence red and alpha 1 but green 0.
    ASSERT_EQ(run("V.Color_setColorHex(c, 2^32 - 2^24 + 255)"), ""); // 0xFF0000FF
    EXPECT_EQ(color->r, 1.0);
    EXPECT_EQ(color->g, 0.0);
    EXPECT_EQ(color->a, 1.0);
    // The same bits read as a signed number: 4278190335 - 4294967296 = -16776961.
    EXPECT_EQ(number("V.Color_getUint(c)"), static_cast<int>(0xFF0000FFu));
    EXPECT_EQ(run("V.delete_Color(c)"), "");
}

// io.stdout is the telling case: it is a full userdata, so a check that accepted either kind of
// userdata would let it through.
TEST_F(RowRules, TheObjectIsALightUserdataAndNothingElse) {
    for (const char* bad : {"5", "{}", "io.stdout", "nil", "'v'", "true"})
        EXPECT_TRUE(argumentError(run(std::string("V.Vector3_get_x(") + bad + ")"), 1)) << bad;
    // An absent argument is not the same to Lua as an explicit nil, so it is tried separately.
    EXPECT_TRUE(argumentError(run("V.Vector3_get_x()"), 1));
}

TEST_F(RowRules, RequiredArgumentsAreTestedByExactTypeBeforeTheMemberRuns) {
    ASSERT_EQ(run("v = V.Vector3(1, 2, 3); c = V.Color(); o = V.ObjectEntry(); s = V.String(); "
                  "m = V.Matrix4(); q = V.Quaternion(1, 0, 0, 0); cfg = V.Config()"),
              "");
    // The two cells fill arguments 2 and 3 of getEulerAngles with acceptable pointers, so that the
    // check gets as far as the 5 in position 4.
    numberCell("ax");
    numberCell("ay");
    // Positions count the object as argument 1, so a method's first parameter is argument 2.
    // Static rows keep that numbering: Slerp passes over the nil in front and reports its last
    // quaternion as 4. Constructors have no object, so V.Vector2(1) lacks argument 2.
    const std::pair<const char*, int> cases[] = {
        {"V.Vector3_set(v, '12', 0, 0)", 2}, // a string of digits is no number
        {"V.Vector3_set(v, 7, 8)", 4},       // a missing argument
        {"V.Vector3_dot(v, {})", 2},         // a value class comes as a light userdata
        {"V.Color_setColorRGB(c, 1, true, 3)", 3},
        {"V.ObjectEntry_addChild(o, 5)", 2}, // a number is no string
        {"V.String_find(s, 'b', 7)", 3},     // a size comes by pointer
        {"V.Matrix4_getEulerAngles(m, ax, ay, 5)", 4},
        {"V.Quaternion_Slerp(nil, 0.5, q, nil)", 4},
        {"V.Vector2(1)", 2}, // constructors read from argument 1
        {"V.Perlin(1, 2, 3)", 4},
        {"V.Config_setStringValue(cfg, 'ns', 'k', nil)", 4}, // after two String temporaries
    };
    for (const auto& [code, position] : cases)
        EXPECT_TRUE(argumentError(run(code), position)) << code;
    // The second case had a valid 7 for x and failed only at argument 4. Had the row stored values
    // while still checking, x would now be 7.
    EXPECT_EQ(eval("V.Vector3_get_x(v)"), "1"); // the failed set did not run
    EXPECT_EQ(
        run("V.delete_Vector3(v); V.delete_Color(c); V.delete_ObjectEntry(o); V.delete_String(s); "
            "V.delete_Matrix4(m); V.delete_Quaternion(q); V.delete_Config(cfg)"),
        "");
}

TEST_F(RowRules, AnOptionalArgumentOfAnotherTypeTakesItsDefault) {
    // p and q lie more than half a turn apart: only the shortest path negates q.
    ASSERT_EQ(run(R"(
        p = V.Quaternion(1, 0, 0, 0); q = V.Quaternion(-0.6, 0.8, 0, 0)
        function slerpW(...)
            local r = V.Quaternion_Slerp(nil, 0.5, p, q, ...)
            local w = V.Quaternion_get_w(r)
            V.delete_Quaternion(r)
            return w
        end
    )"),
              "");
    // The dot product of p and q is -0.6. By the usual slerp formula the halfway w is about 0.447
    // as they stand and about 0.894 once q is negated, so w shows which path was taken.
    const double plain = number("slerpW()");
    // Fatal, because if true made no difference the equalities below would hold whatever the row
    // did with its argument.
    ASSERT_NE(plain, number("slerpW(true)"));
    EXPECT_EQ(number("slerpW(false)"), plain);
    // 1 and 'yes' count as true in a Lua condition, yet the row takes only a real boolean and
    // otherwise falls back to false.
    EXPECT_EQ(number("slerpW(1)"), plain);
    EXPECT_EQ(number("slerpW('yes')"), plain);
    EXPECT_EQ(run("V.delete_Quaternion(p); V.delete_Quaternion(q)"), "");
}

TEST_F(RowRules, StaticRowsNeverReadArgumentOne) {
    EXPECT_EQ(eval("V.String_IntToString(nil, 7)"), "7");
    EXPECT_EQ(eval("V.String_IntToString({}, -7)"), "-7");
    // The 7 stands in the ignored first place, so the number is missing at argument 2.
    EXPECT_TRUE(argumentError(run("V.String_IntToString(7)"), 2));
    // The 2 is formatted and the 5 ignored.
    EXPECT_EQ(eval("V.String_NumberToString(5, 2)"), "2.00");
    // select('#') counts results, so this tells a row that returns nothing from one that returns
    // nil, which would count as 1.
    EXPECT_EQ(eval("select('#', V.Color_RGBtoHSV(nil, 1, 0, 0, 0, 0, 0))"), "0");
    EXPECT_EQ(eval("V.OSBasics_isFolder(io.stdout, '/')"), "true");
    // The cast rows hand back the very pointer they were given, nil for null.
    ASSERT_EQ(run("e = V.InputEvent()"), "");
    EXPECT_EQ(eval("rawequal(V.CoreInput_createEvent(42, e), e)"), "true");
    EXPECT_EQ(eval("V.CoreInput_createEvent(e, null)"), "nil");
    EXPECT_EQ(run("V.delete_InputEvent(e)"), "");
}

// Every such result is a separate object that the script must delete exactly once, even when the
// member itself returns a reference.
TEST_F(RowRules, ValueResultsAreNewCopiesOwnedByTheScript) {
    ASSERT_EQ(run(R"(
        a = V.Vector3(1, 0, 0); b = V.Vector3(0, 1, 0)
        c1 = V.Vector3_crossProduct(a, b); c2 = V.Vector3_crossProduct(a, b)
        V.Vector3_set_z(c1, 9)
        m = V.Matrix4(); V.Matrix4_setPosition(m, 4, 5, 6)
        p = V.Matrix4_getPosition(m); V.Vector3_set_x(p, -1)
        cfg = V.Config(); V.Config_setStringValue(cfg, 'ns', 'k', 'kept')
        t = V.Config_getStringValue(cfg, 'ns', 'k')
    )"),
              "");
    // Both products are (0, 0, 1), so only their addresses and the 9 written into c1 can tell them
    // apart.
    EXPECT_EQ(eval("rawequal(c1, c2)"), "false");
    EXPECT_EQ(eval("V.Vector3_get_z(c2)"), "1"); // changing one copy leaves the other
    EXPECT_EQ(run("V.delete_Vector3(c1)"), "");
    EXPECT_EQ(eval("V.Vector3_get_z(c2)"), "1"); // deleting one leaves the other valid
    // p had its x set to -1; a fresh read of the matrix must still give 4.
    ASSERT_EQ(run("p2 = V.Matrix4_getPosition(m)"), "");
    EXPECT_EQ(eval("V.Vector3_get_x(p2)"), "4"); // nor the owner's value
    EXPECT_EQ(run("V.delete_Vector3(p2)"), "");
    // A member returned by reference is copied too: writing the copy leaves the entry.
    auto* config = static_cast<Config*>(lua.pointer("cfg"));
    auto* copy = static_cast<String*>(lua.pointer("t"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &config->getStringValue("ns", "k"));
    copy->contents = "changed";
    EXPECT_EQ(config->getStringValue("ns", "k").contents, "kept");
    // c1 and p2 are left out because they were deleted above, and a second delete would free them
    // twice.
    EXPECT_EQ(
        run("V.delete_Vector3(a); V.delete_Vector3(b); V.delete_Vector3(c2); V.delete_Vector3(p); "
            "V.delete_Matrix4(m); V.delete_String(t); V.delete_Config(cfg)"),
        "");
}

// Unlike value results, these pointers belong to the owner: the script must not delete them, and
// they die with it. A write through one is seen by the next read.
TEST_F(RowRules, AddressGettersGiveTheMemberInsideItsOwner) {
    ASSERT_EQ(run("s = V.String(); e = V.InputEvent()"), "");
    // A String's text member is the String itself.
    EXPECT_EQ(eval("rawequal(V.String_get_contents(s), s)"), "true");
    EXPECT_EQ(
        eval("rawequal(V.InputEvent_get_mousePosition(e), V.InputEvent_get_mousePosition(e))"),
        "true");
    ASSERT_EQ(run("V.Vector2_set_x(V.InputEvent_get_mousePosition(e), 17)"), "");
    EXPECT_EQ(eval("V.Vector2_get_x(V.InputEvent_get_mousePosition(e))"), "17");
    EXPECT_EQ(run("V.delete_String(s); V.delete_InputEvent(e)"), "");
}

TEST_F(RowRules, SettersStoreWhateverTheyAreGivenConvertedAsTheInterpreterDoes) {
    ASSERT_EQ(run("v = V.Vector3(1, 1, 1); o = V.ObjectEntry()"), "");
    // The cases run in order on the same two objects, and the vector starts at 1, 1, 1, so a 0
    // proves that the setter stored something. The name goes from 12 to empty and the flag from
    // true to false and back for the same reason. Only nil and false are false in Lua, so 0 and ''
    // set the flag.
    struct Case {
        const char* set;
        const char* get;
        const char* want;
    } cases[] = {
        {"V.Vector3_set_x(v, {})", "V.Vector3_get_x(v)", "0"},
        {"V.Vector3_set_x(v, '2.5')", "V.Vector3_get_x(v)", "2.5"},
        {"V.Vector3_set_y(v, nil)", "V.Vector3_get_y(v)", "0"},
        {"V.ObjectEntry_set_name(o, nil)", "V.ObjectEntry_get_name(o)", ""},
        {"V.ObjectEntry_set_name(o, 12)", "V.ObjectEntry_get_name(o)", "12"},
        {"V.ObjectEntry_set_name(o, {})", "V.ObjectEntry_get_name(o)", ""},
        {"V.ObjectEntry_set_boolVal(o, 0)", "V.ObjectEntry_get_boolVal(o)", "true"},
        {"V.ObjectEntry_set_boolVal(o, nil)", "V.ObjectEntry_get_boolVal(o)", "false"},
        {"V.ObjectEntry_set_boolVal(o, '')", "V.ObjectEntry_get_boolVal(o)", "true"},
        {"V.ObjectEntry_set_intVal(o, 'x')", "V.ObjectEntry_get_intVal(o)", "0"},
        {"V.ObjectEntry_set_intVal(o, '7')", "V.ObjectEntry_get_intVal(o)", "7"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.set), "") << c.set;
        EXPECT_EQ(eval(c.get), c.want) << c.set;
    }
    EXPECT_EQ(run("V.delete_Vector3(v); V.delete_ObjectEntry(o)"), "");
}

TEST_F(RowRules, TextIsCutAtItsFirstZeroByteBothWays) {
    // The doubled backslash leaves the escape for Lua to read, so the script's string really holds
    // a zero byte.
    ASSERT_EQ(run("o = V.ObjectEntry(); V.ObjectEntry_set_name(o, 'a\\0b')"), "");
    EXPECT_EQ(eval("V.ObjectEntry_get_name(o)"), "a");
    ASSERT_EQ(run("cfg = V.Config(); V.Config_setStringValue(cfg, 'ns\\0x', 'k', 'v\\0w')"), "");
    // Finding the value under plain "ns" shows that the key was cut as well as the value.
    EXPECT_EQ(static_cast<Config*>(lua.pointer("cfg"))->getStringValue("ns", "k").contents, "v");
    // Out: a String holding a zero byte reaches the script as the text before it.
    String zeroed("ab\0cd", 5);
    // This String lives on the C++ stack, so the script may use z but must not delete it.
    lua.setPointer("z", &zeroed);
    EXPECT_EQ(eval("V.String_toUpperCase(z)"), "AB");
    // The stored length still counts all five bytes; the cut happens only when text crosses to
    // Lua.
    EXPECT_EQ(eval("V.String_size(z)"), "5");
    EXPECT_EQ(run("V.delete_ObjectEntry(o); V.delete_Config(cfg)"), "");
}

TEST_F(RowRules, NullResultsArriveAsNil) {
    ASSERT_EQ(run("e = V.Event(); bc = V.BezierCurve(); d = V.Data(); s = V.String(); ci = "
                  "V.CoreInput()"),
              "");
    // type() is compared because a null light userdata would be "userdata" and, unlike nil, count
    // as true in a script's condition.
    for (const char* expression :
         {"V.Event_getDispatcher(e)", "V.BezierCurve_getControlPoint(bc, 0)", "V.Data_getData(d)",
          "V.OSBasics_open(nil, '/nonexistent/file', 'r')", "V.String_getDataWithEncoding(s, 1)",
          "V.CoreInput_getJoystickInfoByIndex(ci, 0)", "V.CoreInput_getJoystickInfoByID(ci, 3)"})
        EXPECT_EQ(eval("type(" + std::string(expression) + ")"), "nil") << expression;
    EXPECT_EQ(
        run("V.delete_Event(e); V.delete_BezierCurve(bc); V.delete_Data(d); V.delete_String(s); "
            "V.delete_CoreInput(ci)"),
        "");
}

// null is a light userdata holding a null pointer, so it passes the type check and nothing is
// deleted; nil and an absent argument fail that check. The loop also requires a delete row for
// every covered class.
TEST_F(RowRules, DeleteRowsIgnoreNullAndRefuseAnythingButALightUserdata) {
    for (const std::string& cls : coveredClasses) {
        const std::string row = "V.delete_" + cls;
        EXPECT_EQ(run(row + "(null)"), "") << cls;
        EXPECT_TRUE(argumentError(run(row + "(nil)"), 1)) << cls;
        EXPECT_TRUE(argumentError(run(row + "()"), 1)) << cls;
    }
}
