// appendUtf8: one code point's UTF-8 bytes, the one encoder of the engine's text (strings,
// window titles). Plain code with no system call: the layers above may use it. What to do with
// a surrogate is the caller's rule, so it is encoded here like any other value.
#pragma once

#include <cstdint>
#include <string>

namespace zvwin {

// Appends the bytes of `codePoint`: one to four for values below 0x110000 (a lone surrogate
// becomes its own three-byte sequence), the bytes of U+FFFD for anything larger.
void appendUtf8(std::string& out, std::uint32_t codePoint);

} // namespace zvwin
