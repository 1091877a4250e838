// The table of borrowed bytes, ordered by address, and the freeing that looks objects up in it.
#include "foundation/ZvBorrowedBytes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace Zivuvuri {

// One borrowed range. It lives in the table's node for it, so its address stays put until the
// table erases it, and it links its borrower's ranges together.
struct BorrowedRange {
    std::uintptr_t begin;
    std::uintptr_t end;
    BytesBorrower* borrower;
    BorrowedRange* next;  // the borrower's next range, or null
    BorrowedRange** link; // the pointer to this one: the borrower's `ranges` or the previous `next`
};

namespace {

// The table's nodes, handed out from blocks of its own rather than one heap block each: a
// tween borrows one range and its target's entity is freed through the table, so with a
// hundred thousand tweens every borrow and free walks a tree of that many nodes, and nodes
// taken in the order borrowed lie together as the ranges do. The blocks stay while any node
// is in use, and all but the first go when none is. Never destroyed, as the table.
template <class T> class PooledNodes {
public:
    using value_type = T;
    PooledNodes() = default;
    template <class U> PooledNodes(const PooledNodes<U>&) {}

    T* allocate(std::size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        Pool& p = pool();
        if (!p.free) p.refill();
        Slot* slot = p.free;
        p.free = slot->next;
        p.used++;
        return reinterpret_cast<T*>(slot);
    }
    void deallocate(T* node, std::size_t n) {
        if (n != 1) {
            ::operator delete(node);
            return;
        }
        Pool& p = pool();
        Slot* slot = reinterpret_cast<Slot*>(node);
        slot->next = p.free;
        p.free = slot;
        if (--p.used == 0) p.shrink();
    }
    template <class U> bool operator==(const PooledNodes<U>&) const { return true; }
    template <class U> bool operator!=(const PooledNodes<U>&) const { return false; }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    static constexpr std::size_t SlotsPerBlock = 256;
    struct Pool {
        std::vector<Slot*> blocks; // owned, SlotsPerBlock slots each
        Slot* free = nullptr;      // the free slots, the last freed first
        std::size_t used = 0;
        void refill() {
            Slot* block = new Slot[SlotsPerBlock];
            blocks.push_back(block);
            for (std::size_t i = SlotsPerBlock; i-- > 0;) {
                block[i].next = free;
                free = &block[i];
            }
        }
        void shrink() {
            if (blocks.size() <= 1) return;
            for (std::size_t b = 1; b < blocks.size(); b++) delete[] blocks[b];
            blocks.resize(1);
            free = nullptr;
            for (std::size_t i = SlotsPerBlock; i-- > 0;) {
                blocks[0][i].next = free;
                free = &blocks[0][i];
            }
        }
    };
    static Pool& pool() {
        static auto* p = new Pool();
        return *p;
    }
};

// Every object freed through freeBorrowedBytes looks its own bytes up here (a mesh's vertices
// go one by one), so the lookup is a search by address, not a walk over the borrowers. Ranges
// with the same first byte keep the order they were borrowed in.
using RangeTable = std::multimap<std::uintptr_t, BorrowedRange, std::less<std::uintptr_t>,
                                 PooledNodes<std::pair<const std::uintptr_t, BorrowedRange>>>;

struct Borrowed {
    RangeTable ranges;      // by `begin`
    std::size_t widest = 0; // the largest end - begin among all ranges so far
};

// Never destroyed: a borrower may outlive the static objects of the program.
Borrowed& borrowed() {
    static auto* all = new Borrowed();
    return *all;
}

// Takes the range out of its borrower's list.
void unlink(BorrowedRange& r) {
    *r.link = r.next;
    if (r.next) r.next->link = r.link;
}

} // namespace

BytesBorrower::~BytesBorrower() {
    if (!ranges) return;
    RangeTable& table = borrowed().ranges;
    while (BorrowedRange* r = ranges) {
        ranges = r->next;
        // The node holding this record, among those of the same first byte (few).
        auto it = table.lower_bound(r->begin);
        while (&it->second != r) ++it;
        table.erase(it);
    }
}

void BytesBorrower::borrowBytes(const void* at, std::size_t bytes) {
    Borrowed& b = borrowed();
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(at);
    auto it = b.ranges.emplace(begin, BorrowedRange{begin, begin + bytes, this, ranges, &ranges});
    BorrowedRange& r = it->second;
    if (r.next) r.next->link = &r.next;
    ranges = &r;
    b.widest = std::max(b.widest, bytes);
}

void freeBorrowedBytes(void* object, std::size_t bytes) {
    Borrowed& b = borrowed();
    if (!b.ranges.empty()) {
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(object);
        const std::uintptr_t end = begin + bytes;
        // A range overlapping the object starts less than `widest` bytes before it.
        const std::uintptr_t from = begin > b.widest ? begin - b.widest : 0;
        auto it = b.ranges.upper_bound(from);
        while (it != b.ranges.end() && it->first < end) {
            if (it->second.end <= begin) {
                ++it;
                continue;
            }
            const BorrowedRange r = it->second;
            unlink(it->second);
            it = b.ranges.erase(it);
            r.borrower->bytesFreed(reinterpret_cast<const void*>(r.begin));
        }
    }
    // The unsized form: clang builds without sized deallocation by default, and the global
    // sized one only forwards to it.
    ::operator delete(object);
}

} // namespace Zivuvuri
