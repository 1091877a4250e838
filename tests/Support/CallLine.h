// zvtest::callLine: the line a recording renderer writes into its log for one call,
// "name(a,b,...)" with each number as %g, or the bare name when the call has none.
// Header-only.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

namespace zvtest {

inline std::string callLine(const char* name, std::initializer_list<double> args = {}) {
    std::string line = name;
    if (args.size() == 0) return line;
    line += "(";
    bool first = true;
    for (double a : args) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", a);
        if (!first) line += ",";
        line += buf;
        first = false;
    }
    return line + ")";
}

} // namespace zvtest
