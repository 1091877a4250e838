// Fixture trees and archives made at test time: files written with their folders, and a zip of
// a folder's contents by CMake's own archiver, so no binary fixture is ever committed. Needs no
// engine library (the real-game tests use it too).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zvtest {

// Writes `bytes` to `path`, creating the folders on the way.
inline void writeFile(const std::string& path, const std::string& bytes) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream(path, std::ios::binary) << bytes;
}

// Zips every top-level entry of `folder` (recursively) into `zipPath`; paths inside the zip
// are relative to `folder`, UTF-8 names kept (the archiver needs a UTF-8 locale for them,
// whatever the test runs under). True when the archiver succeeded.
inline bool makeZip(const std::string& folder, const std::string& zipPath) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    if (names.empty()) return false;
    std::sort(names.begin(), names.end());
    std::string cmd = "cd '" + folder + "' && LC_ALL=C.UTF-8 '" ZV_CMAKE_COMMAND "' -E tar cf '" +
                      zipPath + "' --format=zip --";
    for (const std::string& n : names) cmd += " '" + n + "'";
    return std::system(cmd.c_str()) == 0;
}

} // namespace zvtest
