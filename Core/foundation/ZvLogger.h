// Logger: the engine's only logging facility, two static functions over the standard streams.
// No prefix, level, time stamp or line end is added: every message carries its own "\n".
#pragma once

#include <cstdio>

namespace Zivuvuri {

class Logger {
public:
    // printf-style, to the standard error stream.
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The text and a line end to standard output, flushed.
    static void logw(const char* text);

    // Where log() writes; the standard error stream unless a test swaps it. Returns the old sink.
    static FILE* setSink(FILE* sink);
};

} // namespace Zivuvuri
