// Helpers shared by the tests: a file's bytes, capture what a file descriptor receives, and a
// private temporary folder that is removed afterwards. Header-only so every test group can use it.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace zvtest {

// The whole file's bytes; empty when it cannot be read.
inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Everything written to `fd` (1 or 2) between construction and text() lands in a temp file.
class CapturedFd {
public:
    explicit CapturedFd(int fd) : fd_(fd) {
        std::fflush(nullptr);
        char name[] = "/tmp/zvcapXXXXXX";
        tmp_ = mkstemp(name);
        path_ = name;
        saved_ = dup(fd_);
        dup2(tmp_, fd_);
    }
    ~CapturedFd() {
        restore();
        unlink(path_.c_str());
    }

    // Stops capturing (once) and returns what was written.
    std::string text() {
        restore();
        return fileBytes(path_);
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
        close(tmp_);
        saved_ = -1;
    }
    int fd_;
    int tmp_ = -1;
    int saved_ = -1;
    std::string path_;
};

// A fresh folder under /tmp; removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/zvtestXXXXXX";
        path_ = mkdtemp(name);
    }
    ~TempDir() {
        nftw(
            path_.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const { return fileBytes(file(name)); }

private:
    std::string path_;
};

// While it lives, writes past `bytes` in any file fail (EFBIG) as they would on a full disk;
// SIGXFSZ is ignored so the failing write returns instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = saved_;
        tiny.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    struct rlimit saved_;
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

} // namespace zvtest
