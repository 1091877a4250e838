// The C library setting the engine's renderer makes (OpenGLRenderer::initOSSpecific), for the
// bare-GL floors: freed memory kept for reuse instead of handed back to the kernel at once.
// Without it the software driver's per-frame state can cost page faults the engine does not
// pay, and whether it does depends on what the program happened to free before (glibc raises
// its thresholds as it goes), so the floor would not be the same work. Header-only.
#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zvbench {

inline void keepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

} // namespace zvbench
