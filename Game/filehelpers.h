// Small text and file helpers the game shares: whole files of the virtual file system, white
// space, base names, suffixes, folders of the virtual file system as object trees, and the
// hash functions of the rooms' maps. Reads only through PhysicsFS, never before it starts.
#pragma once

#include "foundation/ZvObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The content of a file of the virtual file system, read in blocks of 1024 bytes, each block
// contributing its bytes up to its first zero byte. Empty when the file cannot be opened (or
// the virtual file system is not running), without a message.
std::string filedump(const std::string& path);

// Whether the virtual file system holds the path as a folder (false before it starts).
bool is_folder(const std::string& path);

// True for blank, tab, newline and carriage return only.
bool is_whitespace(char c);
// Removes white space from both ends, in place.
void strip_whitespace(std::string& s);
// Reduces a path to its last name without extension, in place: trailing "/" dropped, then
// everything up to the last "/", then everything from the last ".".
void getBaseName(std::string& s);
// Whether s ends with suffix, byte for byte.
bool endsWith(const std::string& s, const std::string& suffix);

// Fills an entry from a file or folder of the virtual file system: named by the path's base
// name; a folder becomes a container (type 5) with one child per listed name, in listing
// order; a file becomes a string entry (type 4) holding its exact bytes.
void loadFromTree(Zivuvuri::ObjectEntry& entry, const std::string& path);
// Empties the object's root entry, then fills it from the path.
void loadFromTree(Zivuvuri::Object& object, const std::string& path);
// Deletes every child of the object's root; the root's own name, type and values stay.
void Clear(Zivuvuri::Object& object);

// The rooms' map hashes: a text as h = 5h + c over its signed bytes up to a zero byte, in
// wrapping 32-bit arithmetic from 0; a pointer as its value.
struct text_hash {
    std::size_t operator()(const std::string& text) const;
};
struct pointer_hash {
    std::size_t operator()(const void* pointer) const {
        return reinterpret_cast<std::size_t>(pointer);
    }
};
