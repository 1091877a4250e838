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

// For a pass over the members of a walk (ZvSlotWalk.h), while it visits the one it gave
// last: the fields of the member four places on (their prefetchDrawData stage 0), and the
// blocks those point to of the member two places on (stage 1), whose fields asked for two
// turns earlier have arrived by now. Asking deeper (the blocks those blocks point to) or
// farther ahead gains nothing: the requests then outnumber what memory answers at once, and
// the walk pays for asking. Holes are passed over.
template <typename Walk> inline void prefetchAheadOf(const Walk& walk) {
    if (auto* fields = walk.peek(3)) fields->prefetchDrawData(0);
    if (auto* blocks = walk.peek(1)) blocks->prefetchDrawData(1);
}

// Stage 0 alone, for a walk that reads only the members' own fields: its turns are shorter,
// so it asks farther ahead.
template <typename Walk> inline void prefetchFieldsAheadOf(const Walk& walk) {
    if (auto* fields = walk.peek(7)) fields->prefetchDrawData(0);
}

} // namespace Zivuvuri
