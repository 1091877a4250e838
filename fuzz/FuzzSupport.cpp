/*
 * Gives a fuzz target one private folder on the disk that is also mounted in the virtual file
 * system. The initializer at the end runs before the first input and sets the folder's path, which
 * the writing, path and working-folder helpers all build on, so none of them may be called
 * earlier. A step that fails here aborts the process.
 */
#include "FuzzSupport.h"

#include "foundation/ZvLogger.h"

#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvfuzz {

namespace {

std::string scratch; // absolute path of the private folder

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void removeScratch() {
    // Depth first, because remove refuses a folder that still has entries; links are removed, not
    // followed.
    if (!scratch.empty()) nftw(scratch.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz set-up: %s\n", what);
    std::abort();
}

void setUp() {
    if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) fail("the virtual file system does not start");

    // TMPDIR when set (fuzz/run.sh points it at a folder it removes afterwards), else memory
    // when the machine has a tmpfs: saving syncs every file it writes, which on a disk costs
    // milliseconds per input.
    struct stat shm;
    const char* tmp = std::getenv("TMPDIR");
    const char* base = tmp && *tmp                                             ? tmp
                       : ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm"
                                                                               : "/tmp";
    std::string pattern = std::string(base) + "/zvfuzzXXXXXX";
    // Replaces the six X's in place, hence the writable buffer.
    if (!mkdtemp(&pattern[0])) fail("no scratch folder");
    scratch = pattern;
    std::atexit(removeScratch);
    // With no mount point the folder's top is the virtual root: "input.png" there is the scratch
    // folder's own "input.png".
    if (!PHYSFS_mount(scratch.c_str(), nullptr, 1)) fail("the scratch folder does not mount");

    if (!std::getenv("ZV_FUZZ_LOG")) {
        // Kept open for the whole run; the logger holds it.
        FILE* null = std::fopen("/dev/null", "w");
        if (!null || !std::freopen("/dev/null", "w", stdout)) fail("no /dev/null");
        Zivuvuri::Logger::setSink(null);
    }
}

} // namespace

// Weak, so a target's own definition wins at link time.
__attribute__((weak)) void prepareTarget() {}

void makeFolder(const std::string& name) {
    if (::mkdir((scratch + "/" + name).c_str(), 0700) != 0) fail("no folder in the scratch folder");
}

void writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = scratch + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("the input cannot be written");
    // Written as one item, so anything but 1 means a short write; an empty input skips this and
    // leaves an empty file.
    if (size > 0 && std::fwrite(data, size, 1, f) != 1) fail("the input cannot be written");
    // Buffered bytes may reach the disk only here.
    if (std::fclose(f) != 0) fail("the input cannot be written");
}

Zivuvuri::String vfsPath(const std::string& name) { return Zivuvuri::String(name.c_str()); }

Zivuvuri::String diskPath(const std::string& name) {
    return Zivuvuri::String((scratch + "/" + name).c_str());
}

WorkingFolder::WorkingFolder(const std::string& name)
    : previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // The starting folder is already open by now, so the destructor can return to it without
    // knowing its path.
    if (previous < 0 || ::chdir((scratch + "/" + name).c_str()) != 0)
        fail("the working folder cannot be entered");
}

WorkingFolder::~WorkingFolder() {
    if (::fchdir(previous) != 0) fail("the starting folder cannot be entered again");
    ::close(previous);
}

} // namespace zvfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zvfuzz::setUp();
    // Comes second because targets write their fixtures into the scratch folder.
    zvfuzz::prepareTarget();
    return 0;
}
