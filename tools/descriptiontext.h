// descriptiontext: what the build tools that read a text description share: the whole file
// read for parsing, a line's words and a number written whole. Header-only; no engine code.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace descriptiontext {

// The file's bytes into `text`; false, after "<path>: cannot be read" on the standard error
// stream, when it cannot be opened.
inline bool readDescription(const char* path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", path);
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    *text = bytes.str();
    return true;
}

// The words of a line, split at blanks and tabs.
inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    std::istringstream in(line);
    while (in >> word) out.push_back(word);
    return out;
}

// A finite number written whole, in the C locale's form (the tools never set another).
inline bool number(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(*value);
}

} // namespace descriptiontext
