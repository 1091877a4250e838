// The platform layer's one log line: printf-style, to the standard error stream unless the
// program routes it elsewhere (the engine hands it to Logger::log). The layer sits below the
// engine library, so it cannot call Logger itself. Messages carry their own "\n".
#pragma once

namespace zvwin {

using LogHandler = void (*)(const char* text);

// Formats and hands the text to the handler (stderr by default).
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the handler; null restores stderr. Returns the previous one (null for stderr).
LogHandler SetLogHandler(LogHandler handler);

} // namespace zvwin
