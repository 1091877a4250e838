// The player's progress record and its file "save.xml" in the working folder: the priority of
// the highest level reached and that level's room file list.
#pragma once

#include <string>

class save_file {
public:
    save_file() = default;
    // Writes "save.xml" whole: root "brackwen_save" with the attribute "priority" and the
    // element "file". The old file is replaced only once the new one is complete; a failure
    // logs "Error saving file save.xml: <reason>\n" and keeps it.
    void save();
    // Reads "save.xml" (through the file layer), the file list's text exactly as written
    // (blanks around and between names kept). A missing or broken file logs
    // "Error loading xml file: ...\n" and changes nothing; an entry that is missing leaves
    // its field as it was.
    void load();

    int priority = 0;
    std::string file;
};

// The game's one record, loaded at start-up.
extern save_file save;
