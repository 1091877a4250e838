// The table of borrowed bytes, sorted by address, and the freeing that looks objects up in it.
#include "foundation/ZvBorrowedBytes.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace Zivuvuri {

namespace {

// One record per borrowed range, in the order of their first byte. Every object freed
// through freeBorrowedBytes looks its own bytes up here (a mesh's vertices go one by one), so
// the lookup is a binary search, not a walk over the borrowers.
struct BorrowedRange {
    std::uintptr_t begin;
    std::uintptr_t end;
    BytesBorrower* borrower;
};

struct Borrowed {
    std::vector<BorrowedRange> ranges; // by `begin`
    std::size_t widest = 0;            // the largest end - begin among all ranges so far
};

// Never destroyed: a borrower may outlive the static objects of the program.
Borrowed& borrowed() {
    static auto* all = new Borrowed();
    return *all;
}

} // namespace

BytesBorrower::~BytesBorrower() {
    if (!borrowing) return;
    std::vector<BorrowedRange>& ranges = borrowed().ranges;
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                                [this](const BorrowedRange& r) { return r.borrower == this; }),
                 ranges.end());
}

void BytesBorrower::borrowBytes(const void* at, std::size_t bytes) {
    Borrowed& b = borrowed();
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(at);
    auto it = std::upper_bound(
        b.ranges.begin(), b.ranges.end(), begin,
        [](std::uintptr_t value, const BorrowedRange& r) { return value < r.begin; });
    b.ranges.insert(it, BorrowedRange{begin, begin + bytes, this});
    b.widest = std::max(b.widest, bytes);
    borrowing = true;
}

void freeBorrowedBytes(void* object, std::size_t bytes) {
    Borrowed& b = borrowed();
    if (!b.ranges.empty()) {
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(object);
        const std::uintptr_t end = begin + bytes;
        // A range overlapping the object starts less than `widest` bytes before it.
        const std::uintptr_t from = begin > b.widest ? begin - b.widest : 0;
        auto it = std::lower_bound(
            b.ranges.begin(), b.ranges.end(), from,
            [](const BorrowedRange& r, std::uintptr_t at) { return r.begin <= at; });
        while (it != b.ranges.end() && it->begin < end) {
            if (it->end <= begin) {
                ++it;
                continue;
            }
            const BorrowedRange r = *it;
            it = b.ranges.erase(it);
            r.borrower->bytesFreed(reinterpret_cast<const void*>(r.begin));
        }
    }
    // The unsized form: clang builds without sized deallocation by default, and the global
    // sized one only forwards to it.
    ::operator delete(object);
}

} // namespace Zivuvuri
