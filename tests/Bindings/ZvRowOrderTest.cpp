// The registration table against the committed list of every row name: the whole table, in
// the list's order, each name once, then the closing pair of nulls; and the kinds of rows it
// holds, counted by their names and, for the static rows, by what they do with argument 1.
#include "ZivuvuriLUA.h"

#include "Bindings/HubRowFixture.h"
#include "Support/LogCapture.h"
#include "Support/RecordingRenderer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>; // (class, Lua name)

Rows listedRows() {
    std::ifstream in(std::string(std::getenv("ZV_TEST_DATA")) + "/vuzaruve_rows.txt");
    Rows rows;
    std::string cls, name;
    while (in >> cls >> name) rows.emplace_back(cls, name);
    return rows;
}

std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    for (const luaL_Reg* row = Zivuvuri::vuzaruveRegistrationTable(); row->name; ++row)
        names.push_back(row->name);
    return names;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TEST(VuzaruveRowTable, HoldsEveryListedRowOnceInTheListsOrderThenTwoNulls) {
    const Rows listed = listedRows();
    ASSERT_EQ(listed.size(), 1219u);
    std::vector<std::string> expected;
    for (const auto& row : listed) expected.push_back(row.second);
    const std::vector<std::string> registered = registeredNames();
    EXPECT_EQ(registered, expected);
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()).size(), 1219u);
    const luaL_Reg* end = Zivuvuri::vuzaruveRegistrationTable() + registered.size();
    EXPECT_EQ(end->name, nullptr);
    EXPECT_EQ(end->func, nullptr);
    std::set<lua_CFunction> functions;
    for (const luaL_Reg* row = Zivuvuri::vuzaruveRegistrationTable(); row->name; ++row)
        functions.insert(row->func);
    EXPECT_EQ(functions.size(), 1219u) << "two names share one wrapper";
}

// A row of another kind than a method refuses nil as its object before anything else; so does
// every method row but the static ones, which never look at argument 1 (those without
// parameters run, over the test's hub and core).
class RowKinds : public zvtest::HubRowFixture<zvtest::RecordingRenderer> {};

TEST_F(RowKinds, TheTableHoldsConstructorsDestructorsAccessorsAndMethodsInTheirCounts) {
    zvtest::LogCapture logged; // lines of the static rows that run
    int constructors = 0, destructors = 0, getters = 0, setters = 0, methods = 0;
    std::vector<std::string> statics;
    for (const auto& [cls, name] : listedRows()) {
        if (name == cls) {
            ++constructors;
            continue;
        }
        if (name == "delete_" + cls) ++destructors;
        else if (startsWith(name, cls + "_get_")) ++getters;
        else if (startsWith(name, cls + "_set_")) ++setters;
        else ++methods;
        const std::string error = run("V." + name + "(nil)");
        if (error.find("bad argument #1 ") == std::string::npos) statics.push_back(name);
    }
    EXPECT_EQ(constructors, 80);
    EXPECT_EQ(destructors, 87);
    EXPECT_EQ(getters, 134);
    EXPECT_EQ(setters, 89);
    EXPECT_EQ(methods, 829);
    EXPECT_EQ(statics, (std::vector<std::string>{"OSBasics_open",
                                                 "OSBasics_close",
                                                 "OSBasics_read",
                                                 "OSBasics_write",
                                                 "OSBasics_seek",
                                                 "OSBasics_tell",
                                                 "OSBasics_isFolder",
                                                 "OSBasics_createFolder",
                                                 "OSBasics_removeItem",
                                                 "Color_RGBtoHSV",
                                                 "CoreInput_createEvent",
                                                 "CoreServices_getInstance",
                                                 "CoreServices_setInstance",
                                                 "CoreServices_getRenderMutex",
                                                 "Logger_log",
                                                 "Logger_logw",
                                                 "Quaternion_Slerp",
                                                 "Quaternion_Squad",
                                                 "Scene_readString",
                                                 "Screen_cmpZindex",
                                                 "String_NumberToString",
                                                 "String_IntToString"}));
}
