// Runs some tests of this same test executable again in a fresh child process with extra
// environment variables: for libraries that read their settings once per process (OpenAL
// Soft picks its backend at its first call). Header-only; the child's output is kept.
#pragma once

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace zvtest {

// True inside a child started by runTestsInChild: the tests meant only for it check this
// and skip themselves in the normal run.
inline bool inTestChild() { return std::getenv("ZVTEST_CHILD") != nullptr; }

struct ChildTests {
    int status = -1;    // as waitpid gives it
    std::string output; // the child's stdout and stderr

    // Exited 0 after running at least one test, none of them failing or skipped.
    ::testing::AssertionResult passed() const {
        bool ran = output.find("[       OK ]") != std::string::npos;
        bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ran &&
                  output.find("[  FAILED  ]") == std::string::npos &&
                  output.find("[  SKIPPED ]") == std::string::npos;
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "child tests did not pass:\n" << output;
    }
};

// Runs the tests matching the gtest `filter` in a child with `env` set (overriding the same
// names) and ZVTEST_CHILD=1.
inline ChildTests runTestsInChild(const std::string& filter,
                                  const std::vector<std::pair<std::string, std::string>>& env) {
    ChildTests result;
    TempDir dir;
    const std::string outPath = dir.file("child.out");

    // Everything the child needs is built before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        bool overridden = false;
        for (const auto& kv : env)
            if (std::strncmp(*e, (kv.first + "=").c_str(), kv.first.size() + 1) == 0)
                overridden = true;
        if (!overridden) vars.push_back(*e);
    }
    for (const auto& kv : env) vars.push_back(kv.first + "=" + kv.second);
    vars.push_back("ZVTEST_CHILD=1");
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(&v[0]);
    envp.push_back(nullptr);

    std::string self = "/proc/self/exe";
    std::string filterArg = "--gtest_filter=" + filter;
    std::vector<char*> argv = {&self[0], &filterArg[0], nullptr};

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) _exit(127);
        dup2(fd, 1);
        dup2(fd, 2);
        execve(self.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    waitpid(pid, &result.status, 0);
    result.output = dir.read("child.out");
    return result;
}

} // namespace zvtest
