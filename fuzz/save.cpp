// The save file "save.xml" in the working folder, read into a progress record as the game
// reads it at start-up; the record is then saved as the bridge saves it and read back into a
// fresh record, which must hold the same priority and file list (a record that does not
// survive its own file is lost progress). A list made only of white space names no file,
// and the parser keeps no text that is only white space: it reads back empty.
#include "FuzzSupport.h"
#include "savefile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Printable ASCII as it is, every other byte as \xHH.
std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += c >= 32 && c < 127 && c != '\\' ? std::string(1, static_cast<char>(c))
                                               : std::string(hex);
    }
    return out;
}

} // namespace

void zvfuzz::prepareTarget() { zvfuzz::makeFolder("game"); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("game/save.xml", data, size);
    zvfuzz::WorkingFolder folder("game"); // the record's file is named relative to it
    save_file record;
    record.load();
    record.save();
    save_file again;
    again.load();
    const bool blank = std::all_of(record.file.begin(), record.file.end(),
                                   [](unsigned char c) { return std::isspace(c) != 0; });
    if (again.priority != record.priority ||
        (again.file != record.file && !(blank && again.file.empty()))) {
        std::fprintf(stderr, "the saved record reads back as %d \"%s\"; it was %d \"%s\"\n",
                     again.priority, escaped(again.file).c_str(), record.priority,
                     escaped(record.file).c_str());
        std::abort();
    }
    return 0;
}
