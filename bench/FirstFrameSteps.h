// The start-up's steps, timed by the first-frame library (FirstFrameSteps.cpp).
#pragma once

#include <cstdio>

namespace zvbench {

// With ZV_FIRST_FRAME_STEPS set, one line a step that ran: when it was first called (ms from
// ZV_START_NS), how often, and the ms spent inside it. Nothing without the variable.
void reportSteps(std::FILE* out);

} // namespace zvbench
