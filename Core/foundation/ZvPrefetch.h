// prefetchBlock: asks the processor to start loading a block of memory into its caches and
// goes on without waiting. Code that walks many separate heap blocks, one after another,
// asks for the next ones while it works on the current one, so their cache misses overlap
// that work instead of stalling it. Never faults, whatever the address. Header-only.
#pragma once

#include <cstddef>

namespace Zivuvuri {

// Every 64-byte line of the `bytes` from `block` (nothing for null), towards the second-level
// cache: what is asked for one draw ahead has to outlive the driver's own memory traffic
// in between, which the first-level cache does not.
inline void prefetchBlock(const void* block, std::size_t bytes) {
    if (!block) return;
    const char* start = static_cast<const char*>(block);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(start + offset, 0, 2);
}

} // namespace Zivuvuri
