/*
 * Checks that narrow log calls go to stderr or to a replacement sink exactly as formatted, and
 * that wide output leaves stdout usable for narrow text.
 */
#include "foundation/ZvLogger.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using Zivuvuri::Logger;

TEST(Logger, LogWritesExactlyTheFormattedTextToStderr) {
    zvtest::CapturedFd err(2);
    Logger::log("x=%d\n", 5);
    Logger::log("%s|%.2f", "a", 1.0);
    EXPECT_EQ(err.text(), "x=5\na|1.00");
}

TEST(Logger, SinkCanBeSwapped) {
    zvtest::TempDir dir;
    FILE* f = std::fopen(dir.file("log").c_str(), "w");
    FILE* old = Logger::setSink(f);
    Logger::log("to the file\n");
    // The old sink goes back before the file is closed, or later log calls would write to a closed
    // stream.
    Logger::setSink(old);
    std::fclose(f);
    EXPECT_EQ(dir.read("log"), "to the file\n");
}

TEST(Logger, LogwDoesNotSilenceLaterNarrowOutput) {
    // In a child, so the stream state of this process stays untouched.
    zvtest::TempDir dir;
    std::string out = dir.file("out");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (!f) _exit(2);
        Logger::logw("wide line");
        std::printf("narrow after\n");
        std::fflush(stdout);
        // _exit skips the test runner's exit handlers in the child and does not flush stdio, hence
        // the fflush before it.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(dir.read("out"), "wide line\nnarrow after\n");
}
