// What every fuzz target shares: a private scratch folder that is also mounted in the virtual
// file system, the input written there as the file a parser reads, and quiet output. The
// engine logs a line for nearly every damaged file; printed, that would be most of the run
// time, so standard output and the engine's log go to /dev/null unless ZV_FUZZ_LOG is set
// (handy when replaying one reproducer). Sanitizer and libFuzzer reports are never hidden.
#pragma once

#include "foundation/ZvString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zvfuzz {

// The support defines LLVMFuzzerInitialize: once per process it starts the virtual file
// system, makes the scratch folder (removed at exit) and mounts it, quiets the output, and
// then calls prepareTarget. A target that needs more set-up defines prepareTarget itself;
// otherwise it defines only LLVMFuzzerTestOneInput.
void prepareTarget();

// Makes a folder inside the scratch folder (one level).
void makeFolder(const std::string& name);

// Writes the bytes to `name` inside the scratch folder, replacing what was there.
void writeInput(const std::string& name, const std::uint8_t* data, std::size_t size);

// The same file as the game would name it: by its virtual file system path (content from the
// mounted archives) or by its path on the disk (files the game writes itself).
Zivuvuri::String vfsPath(const std::string& name);
Zivuvuri::String diskPath(const std::string& name);

// For its lifetime the working folder is `name` inside the scratch folder (made with
// makeFolder), for files the game names relative to its working folder. Pick one the game
// would not find in the virtual file system either: the scratch folder's top is mounted
// there, and the game writes no file that the virtual file system holds. Scoped to one
// input: libFuzzer resolves the paths it was given (corpus, reproducers) against the folder
// the target started in.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& name);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    int previous; // owned: a descriptor of the folder to go back to
};

} // namespace zvfuzz
