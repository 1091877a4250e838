// QuillmereRun: the real program (ZV_QUILLMERE, the test's compile definition) run as a child
// in the test's folder "run", its standard output and error appended to "game-output.txt",
// and the waits on what it leaves there (its debug log, its files, its exit), each with a
// patience of a minute. A run still going when the object goes is killed. Header-only.
#pragma once

#include "Support/LogChecks.h"
#include "Support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zvtest {

class QuillmereRun {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto Patience = std::chrono::seconds(60);

    // The folder is borrowed; "run" in it is where the program runs, made by the caller.
    explicit QuillmereRun(const TempDir& dir) : dir_(dir) {}
    ~QuillmereRun() { stop(); }
    QuillmereRun(const QuillmereRun&) = delete;
    QuillmereRun& operator=(const QuillmereRun&) = delete;

    // Starts the program in "run", with more environment variables when given.
    bool start(const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        const std::string run = dir_.file("run");
        const std::string out = dir_.file("game-output.txt");
        // The game empties its debug log as it starts; the last run's must not answer first.
        std::remove(dir_.file("run/debug_log.txt").c_str());
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(run.c_str()) != 0) _exit(126);
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execl(ZV_QUILLMERE, ZV_QUILLMERE, static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid_ > 0;
    }
    // Waits until the debug log holds `text` `count` times; false on time-out or exit.
    bool waitForLog(const std::string& text, size_t count = 1) {
        for (auto end = Clock::now() + Patience; Clock::now() < end;) {
            if (occurrences(log(), text) >= count) return true;
            if (exited()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits until the run folder's file holds exactly `bytes`.
    bool waitForFile(const std::string& name, const std::string& bytes) {
        for (auto end = Clock::now() + Patience; Clock::now() < end;) {
            if (dir_.read("run/" + name) == bytes) return true;
            if (exited()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The exit status once the program has ended by itself (-1 on time-out or a signal).
    int waitForExit() {
        for (auto end = Clock::now() + Patience; Clock::now() < end;) {
            if (exited()) return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    void stop() {
        if (pid_ <= 0 || exited()) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
    }
    std::string log() const { return dir_.read("run/debug_log.txt"); }
    std::string output() const { return dir_.read("game-output.txt"); }

protected:
    const TempDir& dir_;

private:
    bool exited() {
        if (pid_ <= 0) return true;
        if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    pid_t pid_ = -1;
    int status_ = -1;
};

} // namespace zvtest
