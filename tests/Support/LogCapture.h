// zvtest::LogCapture: while it lives, Logger::log writes into a temporary file instead of the
// standard error stream, so tests stay quiet and can read what the engine logged; sanitizer
// and test-framework reports still reach the terminal. take() returns the text logged since
// the previous take. Declare it before what logs while it is destroyed. Header-only; needs
// zivuvuri_core.
#pragma once

#include "foundation/ZvLogger.h"

#include <cstdio>
#include <string>

namespace zvtest {

class LogCapture {
public:
    LogCapture() : file(std::tmpfile()) {
        if (file) previous = Zivuvuri::Logger::setSink(file);
    }
    ~LogCapture() {
        if (!file) return;
        Zivuvuri::Logger::setSink(previous);
        std::fclose(file);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string take() {
        std::string text;
        if (!file) return text;
        std::fflush(file);
        std::fseek(file, static_cast<long>(taken), SEEK_SET);
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        taken += text.size();
        std::fseek(file, 0, SEEK_END);
        return text;
    }

private:
    std::FILE* file;
    std::FILE* previous = nullptr;
    size_t taken = 0;
};

} // namespace zvtest
