// The game's file and text helpers over PhysicsFS.
#include "filehelpers.h"

#include <physfs.h>

#include <cstring>

namespace {

constexpr PHYSFS_uint64 BlockSize = 1024;

// Checks that PhysicsFS is running first, so a call before start-up gives null just as a path that
// does not open does; callers test only for null.
PHYSFS_File* openRead(const std::string& path) {
    return PHYSFS_isInit() ? PHYSFS_openRead(path.c_str()) : nullptr;
}

} // namespace

bool is_folder(const std::string& path) {
    PHYSFS_Stat stat;
    return PHYSFS_isInit() && PHYSFS_stat(path.c_str(), &stat) &&
           stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

// Reads block by block and cuts each block separately at its first zero byte. A zero therefore
// drops the rest of its own block only, and the text of later blocks still follows.
std::string filedump(const std::string& path) {
    std::string result;
    PHYSFS_File* file = openRead(path);
    if (!file) return result;
    char block[BlockSize];
    for (;;) {
        PHYSFS_sint64 got = PHYSFS_readBytes(file, block, BlockSize);
        // A failed read counts as an empty block: nothing is appended, the short count ends the
        // loop, and the text gathered so far is returned.
        if (got < 0) got = 0;
        // A block counts up to its first zero byte; a full block has no terminator of its own.
        result.append(block, strnlen(block, static_cast<size_t>(got)));
        // Tests the bytes read, not the bytes appended, so a zero byte does not stop the reading.
        // A file of exactly 2048 bytes takes a third read, which delivers 0.
        if (static_cast<PHYSFS_uint64>(got) < BlockSize) break;
    }
    PHYSFS_close(file);
    return result;
}

bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void strip_whitespace(std::string& s) {
    size_t begin = 0;
    while (begin < s.size() && is_whitespace(s[begin])) ++begin;
    size_t end = s.size();
    while (end > begin && is_whitespace(s[end - 1])) --end;
    // For text that is all white space begin reaches the size and end stops there too, so the
    // result is empty.
    if (begin > 0 || end < s.size()) s = s.substr(begin, end - begin);
}

void getBaseName(std::string& s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    const size_t slash = s.rfind('/');
    if (slash != std::string::npos) s.erase(0, slash + 1);
    // The folders are gone by now, so a dot in a folder's name cannot match: "a.b/c" gives "c",
    // "x/y.tar.gz" gives "y.tar" and ".cfg" gives "".
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.erase(dot);
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void loadFromTree(Zivuvuri::ObjectEntry& entry, const std::string& path) {
    std::string name = path;
    getBaseName(name);
    entry.name = name;
    if (is_folder(path)) {
        entry.type = Zivuvuri::ObjectEntry::CONTAINER_ENTRY;
        char** names = PHYSFS_enumerateFiles(path.c_str());
        // A folder that cannot be listed stays a container without children.
        if (!names) return;
        for (char** n = names; *n; ++n) {
            auto* child = new Zivuvuri::ObjectEntry();
            loadFromTree(*child, path + "/" + *n);
            entry.addChild(child);
        }
        PHYSFS_freeList(names);
        return;
    }
    entry.type = Zivuvuri::ObjectEntry::STRING_ENTRY;
    PHYSFS_File* file = openRead(path);
    if (!file) return;
    char block[BlockSize];
    PHYSFS_sint64 got;
    // Appends by count, so zero bytes survive here, unlike in filedump. Both the end of the file
    // (0) and a failure (negative) end the loop, keeping what was read.
    while ((got = PHYSFS_readBytes(file, block, BlockSize)) >= 1)
        entry.stringVal.contents.append(block, static_cast<size_t>(got));
    PHYSFS_close(file);
}

void loadFromTree(Zivuvuri::Object& object, const std::string& path) {
    Clear(object);
    loadFromTree(object.root, path);
}

void Clear(Zivuvuri::Object& object) { object.root.Clear(); }

std::size_t text_hash::operator()(const std::string& text) const {
    std::uint32_t h = 0;
    for (char c : text) {
        if (c == '\0') break;
        // Going through signed char makes bytes from 128 up negative on every platform, whether
        // plain char is signed or not. "ab" gives 5 * 97 + 98 = 583.
        h = 5 * h +
            static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    return h;
}
