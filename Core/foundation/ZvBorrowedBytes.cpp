// The table of borrowed bytes, by the page each range begins on, and the freeing that looks
// objects up in it.
#include "foundation/ZvBorrowedBytes.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zivuvuri {

// One borrowed range, in its own pooled record so that its address stays put until it is
// forgotten. It links its borrower's ranges together, and the ranges that begin on one page.
struct BorrowedPage;
struct BorrowedRange {
    std::uintptr_t begin;
    std::uintptr_t end;
    BytesBorrower* borrower;
    BorrowedRange* next;  // the borrower's next range, or null
    BorrowedRange** link; // the pointer to this one: the borrower's `ranges` or the previous `next`
    BorrowedPage* page;   // the page `begin` lies on
    BorrowedRange* pageNext;  // the next range beginning on that page, or null
    BorrowedRange** pageLink; // the pointer to this one: the page's `first` or the previous one's
    std::uint64_t order;      // when it was borrowed: ranges of one first byte go in this order
};

// The ranges that begin on one page of memory; a page is in the table while it has any.
struct BorrowedPage {
    BorrowedRange* first = nullptr;
};

namespace {

// The table's nodes and range records, handed out from blocks of their own rather than one
// heap block each: a tween borrows one range, so a hundred thousand tweens make as many
// records, and those taken in the order borrowed lie together as their ranges do. The blocks
// stay while any node is in use, and all but the first go when none is. Never destroyed, as
// the table.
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
// go one by one), so the ranges are found by the pages they begin on, in time that does not
// grow with the ranges borrowed in all: a hundred thousand tweens borrow as many.
constexpr unsigned PageBits = 12;

std::uintptr_t pageOf(std::uintptr_t address) { return address >> PageBits; }

using PageTable = std::unordered_map<std::uintptr_t, BorrowedPage, std::hash<std::uintptr_t>,
                                     std::equal_to<std::uintptr_t>,
                                     PooledNodes<std::pair<const std::uintptr_t, BorrowedPage>>>;

struct Borrowed {
    PageTable pages;            // empty while nothing is borrowed
    std::size_t widest = 0;     // the largest end - begin among all ranges so far
    std::uint64_t borrowed = 0; // ranges borrowed so far, for their order
};

// Never destroyed: a borrower may outlive the static objects of the program.
Borrowed& borrowed() {
    static auto* all = new Borrowed();
    return *all;
}

PooledNodes<BorrowedRange> rangeRecords;

// Takes the range out of its borrower's list and its page's, and frees its record (and the
// page's, when it was the page's last).
void forget(BorrowedRange* r) {
    *r->link = r->next;
    if (r->next) r->next->link = r->link;
    *r->pageLink = r->pageNext;
    if (r->pageNext) r->pageNext->pageLink = r->pageLink;
    if (!r->page->first) borrowed().pages.erase(pageOf(r->begin));
    rangeRecords.deallocate(r, 1);
}

bool before(const BorrowedRange* a, const BorrowedRange* b) {
    return a->begin != b->begin ? a->begin < b->begin : a->order < b->order;
}

} // namespace

BytesBorrower::~BytesBorrower() {
    while (BorrowedRange* r = ranges) forget(r);
}

void BytesBorrower::borrowBytes(const void* at, std::size_t bytes) {
    Borrowed& b = borrowed();
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(at);
    BorrowedPage& page = b.pages[pageOf(begin)];
    BorrowedRange* r = rangeRecords.allocate(1);
    *r = BorrowedRange{begin, begin + bytes, this,        ranges,      &ranges,
                       &page, page.first,    &page.first, b.borrowed++};
    if (r->next) r->next->link = &r->next;
    ranges = r;
    if (r->pageNext) r->pageNext->pageLink = &r->pageNext;
    page.first = r;
    b.widest = std::max(b.widest, bytes);
}

void freeBorrowedBytes(void* object, std::size_t bytes) {
    Borrowed& b = borrowed();
    if (!b.pages.empty()) {
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(object);
        const std::uintptr_t end = begin + bytes;
        // A range overlapping the object begins less than `widest` bytes before it.
        const std::uintptr_t from = begin > b.widest ? begin - b.widest : 0;
        std::vector<BorrowedRange*> going;
        BorrowedRange* only = nullptr;
        for (std::uintptr_t p = pageOf(from); p <= pageOf(end - 1); p++) {
            auto it = b.pages.find(p);
            if (it == b.pages.end()) continue;
            for (BorrowedRange* r = it->second.first; r; r = r->pageNext) {
                if (r->begin >= end || r->end <= begin) continue;
                if (!only) {
                    only = r;
                    continue;
                }
                if (going.empty()) going.push_back(only);
                going.push_back(r);
            }
        }
        // Each is forgotten before its borrower hears of it.
        const auto letGo = [](BorrowedRange* r) {
            BytesBorrower* borrower = r->borrower;
            const void* at = reinterpret_cast<const void*>(r->begin);
            forget(r);
            borrower->bytesFreed(at);
        };
        if (going.empty()) {
            if (only) letGo(only);
        } else {
            std::sort(going.begin(), going.end(), before);
            for (BorrowedRange* r : going) letGo(r);
        }
    }
    // The unsized form: clang builds without sized deallocation by default, and the global
    // sized one only forwards to it.
    ::operator delete(object);
}

} // namespace Zivuvuri
