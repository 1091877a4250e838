// The file layer over PhysicsFS and the C library. Both kinds of handle answer alike (counts
// of whole items, 0/-1 seeks); disk listings come from opendir and are sorted like the
// virtual ones. No PhysicsFS call is made before PHYSFS_init or after PHYSFS_deinit, since
// PhysicsFS 3.0 crashes on those.
#include "foundation/OSBasics.h"

#include "foundation/ZvLogger.h"

#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Zivuvuri::Logger;
using Zivuvuri::String;

namespace {

enum class VfsKind { None, File, Folder };

VfsKind vfsKind(const String& path) {
    if (!PHYSFS_isInit()) return VfsKind::None;
    PHYSFS_Stat st;
    // A path PhysicsFS refuses (backslashes, "..", "./x") simply is not held.
    if (!PHYSFS_stat(path.c_str(), &st)) return VfsKind::None;
    return st.filetype == PHYSFS_FILETYPE_DIRECTORY ? VfsKind::Folder : VfsKind::File;
}

bool usableDisk(const OSFILE* f) { return f && f->fileType == 0 && f->diskFile; }

// An archive handle is only touched while PhysicsFS runs: its deinit frees every handle.
bool usableArchive(const OSFILE* f) {
    return f && f->fileType == 1 && f->archiveFile && PHYSFS_isInit();
}

// Makes the seek an archive file has put off; false when PhysicsFS refuses it.
bool settleSeek(OSFILE* f) {
    if (f->deferredSeek < 0) return true;
    const PHYSFS_uint64 target = static_cast<PHYSFS_uint64>(f->deferredSeek);
    f->deferredSeek = -1;
    return PHYSFS_seek(f->archiveFile, target) != 0;
}

bool sortByName(const OSFileEntry& a, const OSFileEntry& b) { return a.name < b.name; }

bool skipped(const char* name, bool showHidden) {
    if (std::strcmp(name, "..") == 0) return true;
    return name[0] == '.' && !showHidden;
}

} // namespace

void OSFILE::debugDump() {
    long position = OSBasics::tell(this);
    OSBasics::seek(this, 0, SEEK_SET);
    unsigned char byte;
    while (OSBasics::read(&byte, 1, 1, this) == 1) std::fputc(byte, stdout);
    std::fflush(stdout);
    if (position >= 0) OSBasics::seek(this, position, SEEK_SET);
}

OSFileEntry::OSFileEntry(const String& base, const String& entryName, int entryType)
    : name(entryName), basePath(base), type(entryType) {
    size_t dot = name.rfind(".");
    if (name.size() == 0 || dot == String::npos) {
        nameWithoutExtension = name;
    } else {
        extension = name.substr(dot + 1);
        nameWithoutExtension = name.substr(0, dot);
    }
    fullPath = basePath + "/" + name;
}

OSFILE* OSBasics::open(const String& path, const String& mode) {
    if (vfsKind(path) != VfsKind::File) {
        FILE* f = std::fopen(path.c_str(), mode.c_str());
        if (!f) return nullptr;
        // Linux opens a folder for reading, and its length then reads as 2^63-1: refuse it,
        // as the platforms the content was made on do.
        struct stat st;
        if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(f);
            return nullptr;
        }
        OSFILE* file = new OSFILE;
        file->fileType = 0;
        file->diskFile = f;
        return file;
    }

    PHYSFS_File* handle;
    if (mode.find("a") != String::npos) handle = PHYSFS_openAppend(path.c_str());
    else if (mode.find("w") != String::npos) handle = PHYSFS_openWrite(path.c_str());
    else handle = PHYSFS_openRead(path.c_str());
    if (!handle) {
        std::printf("Error opening file from archive (%s)\n", path.c_str());
        return nullptr;
    }
    OSFILE* file = new OSFILE;
    file->fileType = 1;
    file->archiveFile = handle;
    return file;
}

int OSBasics::close(OSFILE* file) {
    if (!file) return 0;
    int result = 0;
    if (usableDisk(file)) result = std::fclose(file->diskFile);
    else if (usableArchive(file)) result = PHYSFS_close(file->archiveFile);
    delete file;
    return result;
}

size_t OSBasics::read(void* buffer, size_t itemSize, size_t itemCount, OSFILE* file) {
    if (itemSize == 0 || itemCount == 0 || !buffer) return 0;
    if (usableDisk(file)) return std::fread(buffer, itemSize, itemCount, file->diskFile);
    if (!usableArchive(file)) return 0;
    if (itemCount > static_cast<size_t>(INT64_MAX) / itemSize) return 0;
    if (!settleSeek(file)) return 0;
    PHYSFS_sint64 got = PHYSFS_readBytes(file->archiveFile, buffer, itemSize * itemCount);
    // -1 is an error; as an unsigned count it would read as a huge success.
    return got > 0 ? static_cast<size_t>(got) / itemSize : 0;
}

size_t OSBasics::write(const void* buffer, size_t itemSize, size_t itemCount, OSFILE* file) {
    if (itemSize == 0 || itemCount == 0 || !buffer) return 0;
    if (usableDisk(file)) return std::fwrite(buffer, itemSize, itemCount, file->diskFile);
    if (!usableArchive(file)) return 0;
    if (itemCount > static_cast<size_t>(INT64_MAX) / itemSize) return 0;
    if (!settleSeek(file)) return 0;
    PHYSFS_sint64 put = PHYSFS_writeBytes(file->archiveFile, buffer, itemSize * itemCount);
    return put > 0 ? static_cast<size_t>(put) / itemSize : 0;
}

int OSBasics::seek(OSFILE* file, long offset, int origin) {
    if (usableDisk(file)) return std::fseek(file->diskFile, offset, origin) == 0 ? 0 : -1;
    if (!usableArchive(file)) return -1;
    const PHYSFS_sint64 length = PHYSFS_fileLength(file->archiveFile);
    PHYSFS_sint64 base;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = tell(file); break;
    case SEEK_END: base = length; break;
    default: return -1;
    }
    if (base < 0) return -1;
    // Overflow-free: base and offset are both within 64 bits of sign.
    if (offset < 0 && base < -static_cast<PHYSFS_sint64>(offset)) return -1;
    PHYSFS_sint64 target = base + offset;
    // Within the file a seek cannot fail, so it waits for the next read or write; past the
    // end PhysicsFS is asked now, to refuse it (the position then stays where it was).
    if (length >= 0 && target <= length) {
        file->deferredSeek = target;
        return 0;
    }
    if (!PHYSFS_seek(file->archiveFile, static_cast<PHYSFS_uint64>(target))) return -1;
    file->deferredSeek = -1;
    return 0;
}

long OSBasics::tell(OSFILE* file) {
    if (usableDisk(file)) return std::ftell(file->diskFile);
    if (!usableArchive(file)) return -1;
    if (file->deferredSeek >= 0) return static_cast<long>(file->deferredSeek);
    return static_cast<long>(PHYSFS_tell(file->archiveFile));
}

std::vector<OSFileEntry> OSBasics::parseFolder(const String& path, bool showHidden) {
    // The 128-byte bound is kept: content relies on long paths meaning the disk.
    if (path.size() < 128 && vfsKind(path) == VfsKind::Folder)
        return parsePhysFSFolder(path, showHidden);

    std::vector<OSFileEntry> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
    if (!dir) return entries;
    while (dirent* d = readdir(dir.get())) {
        if (skipped(d->d_name, showHidden)) continue;
        bool folder;
        if (d->d_type == DT_DIR) {
            folder = true;
        } else if (d->d_type == DT_UNKNOWN) {
            struct stat st;
            String full = path + "/" + d->d_name;
            folder = lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        } else {
            folder = false; // files, and symbolic links of any target
        }
        entries.emplace_back(path, String(d->d_name), folder ? FOLDER_ENTRY : FILE_ENTRY);
    }
    // readdir gives the file system's hash order; loads must not depend on it.
    std::sort(entries.begin(), entries.end(), sortByName);
    return entries;
}

std::vector<OSFileEntry> OSBasics::parsePhysFSFolder(const String& path, bool showHidden) {
    std::vector<OSFileEntry> entries;
    if (!PHYSFS_isInit()) return entries;
    char** names = PHYSFS_enumerateFiles(path.c_str());
    if (!names) return entries;
    std::unique_ptr<char*, void (*)(void*)> guard(names, PHYSFS_freeList);
    for (char** n = names; *n; ++n) {
        if (skipped(*n, showHidden)) continue;
        String name(*n);
        int type = vfsKind(path + "/" + name) == VfsKind::Folder ? FOLDER_ENTRY : FILE_ENTRY;
        entries.emplace_back(path, name, type);
    }
    // PhysicsFS merges and sorts already; this keeps the guarantee whatever its version does.
    std::sort(entries.begin(), entries.end(), sortByName);
    return entries;
}

bool OSBasics::isFolder(const String& path) {
    if (vfsKind(path) == VfsKind::Folder) return true;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void OSBasics::createFolder(const String&) {}

void OSBasics::removeItem(const String&) {}

bool OSBasics::inVirtualFileSystem(const String& path) { return vfsKind(path) == VfsKind::File; }

bool OSBasics::replaceFile(const String& path, const std::function<bool(FILE*)>& writer) {
    if (inVirtualFileSystem(path)) {
        std::printf("Error opening file from archive (%s)\n", path.c_str());
        return false;
    }

    // The temporary file lives beside the target so the final rename stays on one file
    // system and is atomic; O_EXCL keeps two savers from sharing one.
    static unsigned counter = 0;
    String temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp" + String::IntToString(static_cast<int>(getpid())) + "_" +
               String::IntToString(static_cast<int>(counter++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        Logger::log("Error saving file %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }

    // Keep the permissions of the file being replaced.
    struct stat old;
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);

    FILE* f = fdopen(fd, "w");
    if (!f) {
        int err = errno;
        ::close(fd);
        unlink(temp.c_str());
        Logger::log("Error saving file %s: %s\n", path.c_str(), std::strerror(err));
        return false;
    }

    errno = 0;
    bool ok = writer(f);
    int err = ok ? 0 : errno;
    if (ok && (std::fflush(f) != 0 || std::ferror(f))) {
        ok = false;
        err = errno;
    }
    // A save must reach the disk before it replaces the old one; file systems without
    // fsync say so with EINVAL or ENOTSUP, and are written as well as they allow.
    if (ok && fsync(fileno(f)) != 0 && errno != EINVAL && errno != ENOTSUP) {
        ok = false;
        err = errno;
    }
    // A deferred write error can surface only here.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        Logger::log("Error saving file %s: %s\n", path.c_str(),
                    err ? std::strerror(err) : "write failed");
    }
    return ok;
}
