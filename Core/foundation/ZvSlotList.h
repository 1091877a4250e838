// SlotList<T, Listing>: the ordered list of borrowed pointers a parent, a screen or a scene
// keeps of what it draws. It reads as the std::vector<T*> it replaces (size, position,
// iteration, comparison), but taking an element out costs the same however long the list
// is, so that a script deleting the members of a large list one by one pays in line with
// their count. An element taken out leaves a hole (null) in its slot; the holes are closed
// up, keeping the order, once they outnumber the elements, or when a read by position or by
// iterator needs the list without them (holes only at the front or the back never need
// it). The per-frame walks go over the slots and pass the holes over (slotCount, slot).
// Each element keeps a SlotListing (Listing::of(element)) saying where its one listing is,
// so its list finds it at once; an element listed more than once (twice in one list, or in
// two lists of the kind) is searched for instead, as before. Listing::beforeMove(list) hears
// when the slots are about to move. Header-only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zivuvuri {

// Kept in each element, for every kind of list it may be in.
struct SlotListing {
    const void* list = nullptr; // the list of its one listing
    std::uint32_t slot = 0;     // where in that list
    std::uint32_t count : 31;   // its listings in all lists of the kind
    std::uint32_t several : 1;  // listed more than once since count was last 0: search
    SlotListing() : count(0), several(0) {}
};

template <class T, class Listing> class SlotList {
public:
    using value_type = T*;
    using const_iterator = T* const*;
    using iterator = const_iterator;

    SlotList() = default;
    // The elements still listed are alive (one that goes takes itself out first); they are
    // no longer listed here.
    ~SlotList() {
        clear();
        delete[] slots;
    }
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;

    // Appends; null is not listed.
    void push_back(T* element) {
        if (!element) return;
        SlotListing& l = Listing::of(element);
        if (l.count++ == 0) {
            l.list = this;
            l.slot = count;
        } else {
            l.several = 1;
        }
        if (count == capacity) grow();
        slots[count++] = element;
    }
    // Takes out every occurrence; returns how many there were.
    std::size_t removeAll(const T* element) { return remove(element, false); }
    // Takes out the first occurrence; false when there was none.
    bool removeFirst(const T* element) { return remove(element, true) > 0; }
    void clear() {
        aboutToMove();
        for (std::uint32_t s = head; s < count; s++)
            if (slots[s]) release(slots[s]);
        count = 0;
        holes = 0;
        head = 0;
    }

    // --- Read as a vector: no holes ---

    std::size_t size() const { return count - holes; }
    bool empty() const { return count == holes; }
    T* operator[](std::size_t i) const {
        closeUp();
        return slots[head + i];
    }
    T* front() const { return (*this)[0]; }
    T* back() const { return (*this)[size() - 1]; }
    const_iterator begin() const {
        closeUp();
        return slots + head;
    }
    const_iterator end() const { return begin() + size(); }
    T* const* data() const { return begin(); }
    operator std::vector<T*>() const { return std::vector<T*>(begin(), end()); }
    bool operator==(const std::vector<T*>& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }
    bool operator!=(const std::vector<T*>& other) const { return !(*this == other); }

    // Stable sort of the elements (holes closed first); a list already in order is left as
    // it is.
    template <class Less> void stableSort(Less less) {
        closeUp(true);
        if (std::is_sorted(slots, slots + count, less)) return;
        aboutToMove();
        std::stable_sort(slots, slots + count, less);
        for (std::uint32_t s = 0; s < count; s++) place(slots[s], s);
    }

    // --- Walked slot by slot: holes are null ---

    std::size_t slotCount() const { return count; }
    T* slot(std::size_t s) const { return slots[s]; }
    // The slots as one block, for prefetchAhead and copies.
    struct Slots {
        T* const* first;
        std::size_t n;
        std::size_t size() const { return n; }
        T* operator[](std::size_t i) const { return first[i]; }
    };
    Slots allSlots() const { return {slots, count}; }

private:
    // Listing::beforeMove(list) hears of it just before the slots move (their holes closed
    // up, a sort, a clear): a walk over the slots that must go on seeing them as they were
    // copies them then, and copies nothing while they stay where they are.
    void aboutToMove() const { Listing::beforeMove(this); }
    static void release(const T* element) {
        SlotListing& l = Listing::of(element);
        if (--l.count == 0) {
            l.list = nullptr;
            l.several = 0;
        }
    }
    void place(const T* element, std::uint32_t s) const {
        SlotListing& l = Listing::of(element);
        if (!l.several && l.list == this) l.slot = s;
    }
    void grow() {
        const std::uint32_t more = capacity ? 2 * capacity : 4;
        T** bigger = new T*[more];
        std::copy(slots, slots + count, bigger);
        delete[] slots;
        slots = bigger;
        capacity = more;
    }
    void punch(std::size_t s) {
        release(slots[s]);
        slots[s] = nullptr;
        holes++;
        // Holes at either end cost nothing to read past: the back ones are dropped, the
        // front ones counted in head.
        while (count > 0 && !slots[count - 1]) {
            count--;
            holes--;
        }
        if (count == 0) {
            head = 0;
            return;
        }
        while (!slots[head]) head++;
    }
    std::size_t remove(const T* element, bool firstOnly) {
        if (!element) return 0;
        const SlotListing& l = Listing::of(element);
        if (l.count == 0) return 0;
        std::size_t removed = 0;
        if (!l.several) {
            if (l.list != this) return 0;
            punch(l.slot);
            removed = 1;
        } else {
            for (std::size_t s = head; s < count; s++) {
                if (slots[s] != element) continue;
                punch(s);
                removed++;
                if (firstOnly) break;
            }
        }
        if (holes > count - holes) closeUp();
        return removed;
    }
    // Leading holes are skipped by head (unless `all` asks for them to go too); others are
    // closed up, keeping the order.
    void closeUp(bool all = false) const {
        if (holes == (all ? 0 : head)) return;
        aboutToMove();
        std::uint32_t kept = 0;
        for (std::uint32_t s = head; s < count; s++) {
            T* element = slots[s];
            if (!element) continue;
            slots[kept] = element;
            place(element, kept);
            kept++;
        }
        count = kept;
        holes = 0;
        head = 0;
    }

    // Mutable: a read by position closes the holes up, which changes no element's place in
    // the order. A block of its own rather than a std::vector, so that the whole list takes
    // the 24 bytes the vector did: an entity's list sits among the fields every frame reads.
    T** slots = nullptr;             // owned, `capacity` long
    mutable std::uint32_t count = 0; // slots in use
    std::uint32_t capacity = 0;
    mutable std::uint32_t holes = 0; // null slots among them, those before head included
    mutable std::uint32_t head = 0;  // the slots before it are all holes
};

} // namespace Zivuvuri
