// Checks on captured log text: lines found in a given order, and how often a text occurs.
// Header-only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zvtest {

// Each of `lines` is found after the end of the one before it.
inline ::testing::AssertionResult inOrder(const std::string& text,
                                          const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure()
                   << "\"" << line << "\" missing or out of order in:\n"
                   << text;
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

// The number of places `what` starts at in `text`.
inline size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace zvtest
