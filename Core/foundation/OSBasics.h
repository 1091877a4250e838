// The file layer: OSBasics (open, read, write, seek, tell, close, folder listing), its handle
// OSFILE and its listing record OSFileEntry. A path goes to the virtual file system when a
// mounted archive or folder holds it as a file, else to the disk through the C library.
// It never mounts, starts or stops the virtual file system (the ResourceManager does) and
// never sets a write folder: everything written lands on the disk.
#pragma once

#include "foundation/ZvString.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

struct PHYSFS_File;

// One open file. fileType 0: `diskFile` is valid; 1: `archiveFile` is valid; any other value
// (or a null pointer for the chosen kind) makes every operation do nothing and return 0.
// A handle made by `new OSFILE` opens nothing: fileType -1, both pointers null.
class OSFILE {
public:
    OSFILE() = default;

    // Prints the whole file from its start to standard output, byte by byte, then returns
    // to the position it had.
    void debugDump();

    int fileType = -1;
    FILE* diskFile = nullptr;           // owned; closed by OSBasics::close
    PHYSFS_File* archiveFile = nullptr; // owned; closed by OSBasics::close
    // An archive file's position that a seek asked for and that is made only when a read or
    // a write needs it (-1: none): seeking in a compressed entry inflates it up to the
    // target, and the usual way to learn a length, to the end and back to the start, would
    // inflate the whole file once for nothing before it is read.
    long long deferredSeek = -1;
};

// One entry of a folder listing, a plain value.
class OSFileEntry {
public:
    OSFileEntry() = default;
    // Derives extension (after the last "."), nameWithoutExtension (before it, or the whole
    // name) and fullPath (basePath + "/" + name).
    OSFileEntry(const Zivuvuri::String& basePath, const Zivuvuri::String& name, int type);

    Zivuvuri::String name;
    Zivuvuri::String extension;
    Zivuvuri::String nameWithoutExtension;
    Zivuvuri::String basePath; // exactly as passed to the listing
    Zivuvuri::String fullPath;
    int type = 0; // 0 file, 1 folder
};

class OSBasics {
public:
    enum { FILE_ENTRY = 0, FOLDER_ENTRY = 1 };

    // A path the virtual file system holds as a file opens there (mode with "a": append,
    // else with "w": write, else read); a write or append open there always fails, printing
    // "Error opening file from archive (%s)\n" to standard output. Any other path opens on the
    // disk with fopen and the mode unchanged; a disk folder never opens as a file.
    // Null on failure. Before the virtual file system starts every path is a disk path.
    static OSFILE* open(const Zivuvuri::String& path, const Zivuvuri::String& mode);

    // Closes the file and frees the handle (always). Returns fclose's result for a disk file
    // (0 on success) and PhysicsFS's for an archive file (non-zero on success); 0 otherwise.
    static int close(OSFILE* file);

    // The number of whole items moved; 0 at the end of the file, on an error or for an
    // unusable handle. A short item at the end still advances the position, as fread does.
    static size_t read(void* buffer, size_t itemSize, size_t itemCount, OSFILE* file);
    static size_t write(const void* buffer, size_t itemSize, size_t itemCount, OSFILE* file);

    // Origins 0 start, 1 current, 2 end. Both kinds report alike: 0 on success, -1 on failure
    // (a negative position, an unknown origin, an unusable handle). An archive file cannot
    // be positioned past its end; a disk file can, as fseek allows.
    static int seek(OSFILE* file, long offset, int origin);
    // The position in bytes, -1 when it cannot be told.
    static long tell(OSFILE* file);

    // A folder listing sorted by byte value. A path shorter than 128 bytes that the virtual
    // file system holds as a folder is listed there (merged over every mount, each name
    // once); anything else from the disk (empty when it is no folder). Names starting with
    // "." only with showHidden; ".." never. A symbolic link on the disk is listed as a file,
    // so walks of the tree never follow one into a loop.
    static std::vector<OSFileEntry> parseFolder(const Zivuvuri::String& path, bool showHidden);
    // The same, for the virtual file system only; empty before it starts.
    static std::vector<OSFileEntry> parsePhysFSFolder(const Zivuvuri::String& path,
                                                      bool showHidden);

    // True when the path is a folder of the virtual file system or of the disk.
    static bool isFolder(const Zivuvuri::String& path);
    // Do nothing: the engine creates and removes no folders.
    static void createFolder(const Zivuvuri::String& path);
    static void removeItem(const Zivuvuri::String& path);

    // True when the virtual file system is running and holds the path as a file: such a
    // path is read-only.
    static bool inVirtualFileSystem(const Zivuvuri::String& path);

    // Replaces a disk file without ever losing the old one: `writer` writes the new bytes
    // into a temporary file beside it; only when every write, the flush and the close
    // succeed is it renamed over `path`. A path the virtual file system holds fails as an
    // archive write open does. On failure the old file stays byte for byte, the temporary
    // file is removed, "Error saving file %s: %s\n" is logged and the result is false.
    static bool replaceFile(const Zivuvuri::String& path, const std::function<bool(FILE*)>& writer);
};
