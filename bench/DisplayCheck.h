// Whether a drawing benchmark has what its figures need: a GL context current on a window that
// an X display shows. Without a display SDL still makes a context, drawing off screen with no
// buffer swap to wait for, and every figure would be plausible and wrong.
#pragma once

#include <cstdio>

namespace zvbench {

// True when the current GL context is on an X window; otherwise false, with the reason and
// what to do on `err`, headed by `program`.
bool drawsOnDisplay(const char* program, std::FILE* err);

} // namespace zvbench
