// zvtest::EngineLog: collects what the engine logs through Logger::log while the object
// lives (the sink goes to a temporary file and back), for tests that assert exact log lines.
// Header-only; needs zivuvuri_core.
#pragma once

#include "foundation/ZvLogger.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace zvtest {

class EngineLog {
public:
    EngineLog() : file_(std::tmpfile()) { previous_ = Zivuvuri::Logger::setSink(file_); }
    ~EngineLog() {
        Zivuvuri::Logger::setSink(previous_);
        std::fclose(file_);
    }
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    // Everything logged so far.
    std::string text() const {
        std::fflush(file_);
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
        std::fseek(file_, 0, SEEK_END);
        return out;
    }
    // Forgets what was logged so far.
    void clear() {
        std::fflush(file_);
        if (ftruncate(fileno(file_), 0) == 0) std::rewind(file_);
    }

private:
    FILE* file_;
    FILE* previous_;
};

} // namespace zvtest
