// foldUpChain: a value reckoned over a chain of links (an entity and its parents, a bone and
// its parents) as value(n) = combine(n, value(next(n))), with value(top) = leaf(top), but
// without a call-stack frame per link: the chain is read first and folded from its top, so
// the result is the recursion's to the bit however long the chain is. Header-only.
#pragma once

#include <cstddef>
#include <vector>

namespace Zivuvuri {

// `from` is not null; next(n) is the link above n, null at the top.
template <class Node, class Next, class Leaf, class Combine>
auto foldUpChain(const Node* from, Next next, Leaf leaf, Combine combine) {
    // Most chains are one link long (an entity with no parent, or one whose parent's value
    // does not pass down): nothing to fold.
    if (!next(from)) return leaf(from);
    // Most others are a few links long: those are kept in place, the rest in a vector.
    constexpr std::size_t InPlace = 16;
    const Node* near[InPlace];
    std::vector<const Node*> far;
    std::size_t n = 0;
    for (const Node* e = from; e; e = next(e)) {
        if (n < InPlace) near[n] = e;
        else far.push_back(e);
        ++n;
    }
    const auto at = [&](std::size_t i) { return i < InPlace ? near[i] : far[i - InPlace]; };
    auto value = leaf(at(n - 1));
    for (std::size_t i = n - 1; i-- > 0;) value = combine(at(i), value);
    return value;
}

} // namespace Zivuvuri
