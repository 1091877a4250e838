// Keeps the engine's and the driver's own lines (start-up messages, log lines, the sound
// library's notes) out of a benchmark's output: while one exists, standard output and
// standard error go to /dev/null, and the results are printed on `out`, the standard output
// as it was, and errors on `err`, the standard error as it was. Header-only.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zvbench {

class QuietOutput {
public:
    QuietOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut = dup(1);
        savedErr = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
        out = savedOut >= 0 ? fdopen(dup(savedOut), "w") : stdout;
        err = savedErr >= 0 ? fdopen(dup(savedErr), "w") : stderr;
        if (err != stderr) setvbuf(err, nullptr, _IONBF, 0);
    }
    ~QuietOutput() {
        if (out && out != stdout) std::fclose(out);
        if (err && err != stderr) std::fclose(err);
        std::fflush(stdout);
        std::fflush(stderr);
        if (savedOut >= 0) {
            dup2(savedOut, 1);
            close(savedOut);
        }
        if (savedErr >= 0) {
            dup2(savedErr, 2);
            close(savedErr);
        }
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

    std::FILE* out; // the results go here
    std::FILE* err; // and the benchmark's own errors

private:
    int savedOut, savedErr;
};

} // namespace zvbench
