// Logger over the C standard streams.
#include "foundation/ZvLogger.h"

#include <cstdarg>

namespace Zivuvuri {

namespace {
FILE* sink = nullptr; // null means stderr, resolved at each call so a redirected fd 2 is honoured
}

FILE* Logger::setSink(FILE* newSink) {
    FILE* old = sink ? sink : stderr;
    sink = newSink;
    return old;
}

void Logger::log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(sink ? sink : stderr, format, args);
    va_end(args);
}

// A glibc stream has one orientation: writing through the wide stdout once would silently
// swallow every later narrow printf (the file layer and the XML code print there). The bytes
// go out through the narrow stream instead, which shows the same text.
void Logger::logw(const char* text) {
    if (text) std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace Zivuvuri
