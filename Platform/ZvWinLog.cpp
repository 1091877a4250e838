// The platform layer's log line over a replaceable handler.
#include "ZvWinLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace zvwin {

namespace {
std::atomic<LogHandler> handler{nullptr};
}

void Log(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (LogHandler h = handler.load()) {
        h(text);
    } else {
        std::fputs(text, stderr);
    }
}

LogHandler SetLogHandler(LogHandler newHandler) { return handler.exchange(newHandler); }

} // namespace zvwin
