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

// For a pass drawing the blocks of `list` one after another, while it draws the one at `i`:
// the first `bytes` of the one two ahead, and what the next one draws from (its
// prefetchDrawData), whose own fields have arrived by now. Null elements (a list's holes)
// are passed over.
template <typename List>
inline void prefetchAhead(const List& list, std::size_t i, std::size_t bytes) {
    if (i + 2 < list.size()) prefetchBlock(list[i + 2], bytes);
    if (i + 1 < list.size() && list[i + 1]) list[i + 1]->prefetchDrawData();
}

// The same for a walk over a list (ZvSlotWalk.h), while it visits the member it gave last.
template <typename Walk> inline void prefetchAheadOf(const Walk& walk, std::size_t bytes) {
    prefetchBlock(walk.peek(1), bytes);
    if (auto* next = walk.peek(0)) next->prefetchDrawData();
}

} // namespace Zivuvuri
