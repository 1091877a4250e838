// zvtest::PlatformLog: collects what the platform layer (zvwin) logs while the object lives,
// for tests that assert a layer log line. Header-only; needs zivuvuri_platform linked.
#pragma once

#include "ZvWinLog.h"

#include <string>

namespace zvtest {

class PlatformLog {
public:
    PlatformLog() {
        previous_ = zvwin::SetLogHandler(&PlatformLog::collect);
        text().clear();
    }
    ~PlatformLog() { zvwin::SetLogHandler(previous_); }
    static std::string& text() {
        static std::string t;
        return t;
    }

private:
    static void collect(const char* line) { text() += line; }
    zvwin::LogHandler previous_;
};

} // namespace zvtest
