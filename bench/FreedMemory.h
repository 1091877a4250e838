// The C library setting the game's program makes at its start (Game/winmain.cpp): freed
// memory kept for reuse instead of handed back to the kernel at once. The engine's drawing
// benchmarks make it once their renderer has started, and the bare-GL floors on request:
// without it the software driver's per-frame state can cost page faults the game does not pay,
// and whether it does depends on what the program happened to free before (glibc raises its
// thresholds as it goes), so the figure would not be the game's. Header-only.
#pragma once

// Any C library header defines __GLIBC__; tested before one is included, the setting below
// would be compiled out wherever this header comes first.
#include <cstdlib>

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

// Freed memory kept whatever its size: for measurements that make and delete more than the
// game's 64 MB again and again, where the game's setting would hand it back to the kernel at
// every round and take it back page fault by page fault at the next.
inline void keepAllFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

} // namespace zvbench
