// SlotMarks: marks on slot numbers 0, 1, 2 ... with the count of marks below any slot, each
// in time logarithmic in the slots (a Fenwick tree over the marks). A screen marks the holes
// its list of slots had when it last numbered the list, so that an entity's rank then is its
// slot less the marks below it, found without reading the other entities. Header-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zivuvuri {

class SlotMarks {
public:
    bool marked(std::size_t slot) const { return slot < bits.size() && bits[slot]; }
    bool empty() const { return marks == 0; }

    void mark(std::size_t slot) {
        if (marked(slot)) return;
        reach(slot + 1);
        bits[slot] = true;
        marks++;
        for (std::size_t i = slot + 1; i <= bits.size(); i += i & (~i + 1)) tree[i]++;
    }
    void unmark(std::size_t slot) {
        if (!marked(slot)) return;
        bits[slot] = false;
        marks--;
        for (std::size_t i = slot + 1; i <= bits.size(); i += i & (~i + 1)) tree[i]--;
    }
    // The marks on the slots before `slot`.
    std::size_t below(std::size_t slot) const {
        if (slot > bits.size()) slot = bits.size();
        std::size_t n = 0;
        for (std::size_t i = slot; i > 0; i -= i & (~i + 1)) n += tree[i];
        return n;
    }
    void clear() {
        if (marks == 0) return;
        bits.assign(bits.size(), false);
        tree.assign(tree.size(), 0);
        marks = 0;
    }

private:
    // Room for `slots` slots, doubling, the tree built again from the marks in linear time.
    void reach(std::size_t slots) {
        if (slots <= bits.size()) return;
        std::size_t size = bits.empty() ? 64 : bits.size();
        while (size < slots) size *= 2;
        bits.resize(size, false);
        tree.assign(size + 1, 0);
        for (std::size_t i = 1; i <= size; i++) {
            tree[i] += bits[i - 1] ? 1 : 0;
            const std::size_t up = i + (i & (~i + 1));
            if (up <= size) tree[up] += tree[i];
        }
    }

    std::vector<bool> bits;          // one a slot
    std::vector<std::uint32_t> tree; // 1-based: tree[i] counts the marks of a run ending at i - 1
    std::size_t marks = 0;
};

} // namespace Zivuvuri
