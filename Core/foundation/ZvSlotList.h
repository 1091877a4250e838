// SlotList<T, Listing>: a list of borrowed members, read as the std::vector<T*> it replaces,
// that a member leaves in constant time as it is taken out or deleted: the device the house
// calls "listed". Each member keeps a SlotListing saying where it stands, which
// Listing::of(member) finds (MemberListing, below, for the usual case). Passes over a list go
// through its walk, SlotList::Walk (ZvSlotWalk.h, included at the end). Header-only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Zivuvuri {

// Kept in each member, for every kind of list it may be in.
struct SlotListing {
    const void* list = nullptr; // the list of its one listing
    std::uint32_t slot = 0;     // where in that list
    std::uint32_t count : 31;   // its listings in all lists of the kind
    std::uint32_t several : 1;  // listed more than once since count was last 0: search
    SlotListing() : count(0), several(0) {}
};

// The Listing of a list whose members keep their SlotListing in the field `Field`, and that
// need not hear when the slots move: SlotList<Timer, MemberListing<Timer, &Timer::listing>>.
// A list with more to do as its slots move writes its own (ScreenListing).
template <class T, SlotListing T::*Field> struct MemberListing {
    static SlotListing& of(const T* member) { return const_cast<T*>(member)->*Field; }
    static void beforeMove(const void*) {}
};

// The slots and their holes. A member taken out leaves a hole (null) in its slot; the holes
// close up, keeping the order, once they outnumber the members or when a read by position or
// by iterator needs the list without them (holes only in front never need it: `head` skips
// them). A member listed once finds its slot through its listing at once; one listed more
// than once (twice in a list, or in two lists of the kind) is searched for instead.
//
// Two kinds of change touch the slots, and only the second is a move. A grow copies them
// into a bigger block and keeps every member at its slot number: a walk under way only reads
// the new block from then on. A close-up of the holes, a sort or a clear gives members other
// slot numbers: Listing::beforeMove(list) hears it first, and each walk under way keeps a copy
// of what it has still to visit.
template <class T, class Listing> class SlotList {
public:
    class Walk;
    using value_type = T*;
    using const_iterator = T* const*;
    using iterator = const_iterator;

    SlotList() = default;
    // The members still listed are alive (one that goes takes itself out first); they are no
    // longer listed here. A walk under way learns that its list is gone.
    ~SlotList() {
        clear();
        forEachWalk([](Walk* w) { w->listDestroyed(); });
        freeBlock(slots);
    }
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;

    // Appends; null is not listed.
    void push_back(T* member) {
        if (!member) return;
        SlotListing& l = Listing::of(member);
        if (l.count++ == 0) {
            l.list = this;
            l.slot = count;
        } else {
            l.several = 1;
        }
        if (count == capacity()) grow();
        slots[count++] = member;
    }
    // Takes out every occurrence; returns how many there were.
    std::size_t removeAll(const T* member) { return remove(member, false); }
    // Takes out the first occurrence; false when there was none.
    bool removeFirst(const T* member) { return remove(member, true) > 0; }
    void clear() {
        if (count > holes) {
            Listing::beforeMove(this);
            for (std::uint32_t s = headSlot(); s < count; s++)
                if (slots[s]) release(slots[s]);
        }
        forEachWalk([this](Walk* w) { w->cleared(*this); });
        count = holes = 0;
        setHead(0);
    }

    // --- Read as a vector: no holes ---

    std::size_t size() const { return count - holes; }
    bool empty() const { return count == holes; }
    T* operator[](std::size_t i) const {
        closeUp();
        return slots[headSlot() + i];
    }
    T* front() const { return (*this)[0]; }
    T* back() const { return (*this)[size() - 1]; }
    const_iterator begin() const {
        closeUp();
        return slots + headSlot();
    }
    const_iterator end() const { return begin() + size(); }
    T* const* data() const { return begin(); }
    operator std::vector<T*>() const { return std::vector<T*>(begin(), end()); }
    bool operator==(const std::vector<T*>& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }
    bool operator!=(const std::vector<T*>& other) const { return !(*this == other); }

    // Stable sort of the members (holes closed first); a list already in order is left as it
    // is.
    template <class Less> void stableSort(Less less) {
        closeUp(true);
        if (std::is_sorted(slots, slots + count, less)) return;
        aboutToMove();
        if (!walked()) {
            std::stable_sort(slots, slots + count, less);
        } else {
            // The walks under way follow each member to its new slot.
            std::vector<std::pair<T*, std::uint32_t>> order(count);
            for (std::uint32_t s = 0; s < count; s++) order[s] = {slots[s], s};
            std::stable_sort(order.begin(), order.end(),
                             [&](const auto& a, const auto& b) { return less(a.first, b.first); });
            std::vector<std::uint32_t> oldSlot(count);
            for (std::uint32_t s = 0; s < count; s++) {
                slots[s] = order[s].first;
                oldSlot[s] = order[s].second;
            }
            forEachWalk([&](Walk* w) { w->sorted(oldSlot); });
        }
        for (std::uint32_t s = 0; s < count; s++) place(slots[s], s);
    }

    // --- Slot by slot: holes are null ---

    std::size_t slotCount() const { return count; }
    T* slot(std::size_t s) const { return slots[s]; }
    // True while a walk over this list is under way.
    bool walked() const { return Walk::anyOver(this); }

private:
    // Before the slots: how many there are room for, and the holes leading them. Kept in the
    // block, so that the list itself takes 16 bytes (the vector took 24): an entity's child
    // list sits among the fields every frame's pass reads.
    struct Header {
        std::uint32_t capacity;
        std::uint32_t head; // the slots before it are all holes
    };
    static Header* header(T* const* block) {
        return reinterpret_cast<Header*>(const_cast<T**>(block)) - 1;
    }
    std::uint32_t capacity() const { return slots ? header(slots)->capacity : 0; }
    std::uint32_t headSlot() const { return slots ? header(slots)->head : 0; }
    void setHead(std::uint32_t h) const {
        if (slots) header(slots)->head = h;
    }
    static T** newBlock(std::uint32_t capacity) {
        void* raw = ::operator new(sizeof(Header) + capacity * sizeof(T*));
        Header* h = static_cast<Header*>(raw);
        h->capacity = capacity;
        h->head = 0;
        return reinterpret_cast<T**>(h + 1);
    }
    static void freeBlock(T** block) {
        if (block) ::operator delete(header(block));
    }

    // Just before a move (a close-up, a sort, a clear; not a grow).
    void aboutToMove() const {
        Listing::beforeMove(this);
        forEachWalk([](Walk* w) { w->beforeMove(); });
    }
    // The walks under way over this list, innermost first. The list keeps no record of them:
    // beginning and ending a walk then writes nothing into it (ZvSlotWalk.h).
    template <class F> void forEachWalk(F f) const { Walk::eachOver(this, f); }
    // After the last walk under way: the holes at the back it kept are dropped.
    void trimBack() {
        while (count > 0 && !slots[count - 1]) {
            count--;
            holes--;
        }
        if (count == holes) {
            count = holes = 0;
            setHead(0);
        } else if (holes > count - holes) {
            closeUp();
        }
    }
    static void release(const T* member) {
        SlotListing& l = Listing::of(member);
        if (--l.count == 0) {
            l.list = nullptr;
            l.several = 0;
        }
    }
    void place(const T* member, std::uint32_t s) const {
        SlotListing& l = Listing::of(member);
        if (!l.several && l.list == this) l.slot = s;
    }
    // Not a move: every member keeps its slot number.
    void grow() {
        const std::uint32_t more = capacity() ? 2 * capacity() : 4;
        T** bigger = newBlock(more);
        std::copy(slots, slots + count, bigger);
        header(bigger)->head = headSlot();
        freeBlock(slots);
        slots = bigger;
        forEachWalk([this](Walk* w) { w->regrown(slots); });
    }
    void punch(std::uint32_t s) {
        release(slots[s]);
        slots[s] = nullptr;
        holes++;
        bool walks = false;
        forEachWalk([&](Walk* w) {
            w->left(s);
            walks = true;
        });
        // Holes at either end cost nothing to read past: the back ones are dropped (unless a
        // walk under way reads these slots), the front ones counted in head.
        while (!walks && count > 0 && !slots[count - 1]) {
            count--;
            holes--;
        }
        if (count == holes) {
            if (!walks) count = holes = 0;
            setHead(count);
            return;
        }
        std::uint32_t h = headSlot();
        while (!slots[h]) h++;
        setHead(h);
    }
    std::size_t remove(const T* member, bool firstOnly) {
        if (!member) return 0;
        const SlotListing& l = Listing::of(member);
        if (l.count == 0) return 0;
        std::size_t removed = 0;
        if (!l.several) {
            if (l.list != this) return 0;
            punch(l.slot);
            removed = 1;
        } else {
            for (std::uint32_t s = headSlot(); s < count; s++) {
                if (slots[s] != member) continue;
                punch(s);
                removed++;
                if (firstOnly) break;
            }
        }
        if (holes > count - holes) closeUp();
        return removed;
    }
    // A move. Leading holes are skipped by head (unless `all` asks for them to go too); others
    // are closed up, keeping the order.
    void closeUp(bool all = false) const {
        if (holes == (all ? 0 : headSlot())) return;
        aboutToMove();
        // kept[s]: the members before slot s that stay, so the new slot of the one at s.
        std::vector<std::uint32_t> kept;
        const bool walks = walked();
        if (walks) kept.resize(count + 1);
        std::uint32_t k = 0;
        for (std::uint32_t s = 0; s < count; s++) {
            if (walks) kept[s] = k;
            T* member = slots[s];
            if (!member) continue;
            slots[k] = member;
            place(member, k);
            k++;
        }
        if (walks) kept[count] = k;
        if (walks) forEachWalk([&](Walk* w) { w->closedUp(kept); });
        count = k;
        holes = 0;
        setHead(0);
    }

    // Mutable: a read by position closes the holes up, which changes no member's place in the
    // order.
    T** slots = nullptr;             // owned, after its Header
    mutable std::uint32_t count = 0; // slots in use
    mutable std::uint32_t holes = 0; // null slots among them, those before head included
};

} // namespace Zivuvuri

#include "foundation/ZvSlotWalk.h"
