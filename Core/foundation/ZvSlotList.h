// SlotList<T, Listing>: the engine's one list of borrowed members that leave it in constant
// time, and SlotList::Walk, its one walk guard. Header-only.
//
// Four words name how an engine object copes with another that may be deleted first (a
// script deletes its objects in any order), one device each; a pointer member's comment says
// which word it is, or owned:
//   watched         a borrow that may outlive its object: Watched<T> over the object's
//                   AliveFlag reads null once the object goes (ZvWatched.h).
//   listed          a member of lists that leaves every one of them in constant time, as it
//                   is taken out or deleted: SlotList, here.
//   borrowed bytes  an address inside another object (a tween's target, a shader's local
//                   value), let go of before the object's memory is freed (ZvBorrowedBytes.h).
//   walk            a pass over a list that outlives a change made during it (a callback adds,
//                   removes, deletes or re-orders members, or deletes the list's owner):
//                   SlotList::Walk, here.
//
// The rule of every walk (Walk::Listed): the members listed when the walk began are visited
// once each, in list order (or the reverse); a member that left meanwhile (taken out or
// deleted) is passed over; a member added meanwhile is not visited. A newcomer born at the
// address of one that left is never taken for it. A few walks are laid down otherwise by
// what they serve and keep it (Walk::ByPosition): they go as a walk by index over a vector
// whose length is read again at every step, so members added meanwhile are visited, and
// taking out a member at or before the one visited passes over the member after it (the one
// that would move into its place).
//
// The list reads as the std::vector<T*> it replaces (size, position, iteration, comparison).
// A member taken out leaves a hole (null) in its slot; the holes close up, keeping the order,
// once they outnumber the members or when a read by position or by iterator needs the list
// without them (holes only in front never need it). Each member keeps a SlotListing
// (Listing::of(member)) saying where its one listing is, so its list finds it at once; a
// member listed more than once (twice in one list, or in two lists of the kind) is searched
// for instead. Listing::beforeMove(list) hears when the slots are about to move.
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

// What every walk under way on a thread shares, whatever it walks: the walks stand on one
// stack, innermost first, and each knows the member it gave last, whether that member is still
// listed where the walk found it, and whether it was deleted since. A member's own pass asks
// the walk that has just given it whether a callback since deleted it (its turn ends there) or
// only took it out (its turn goes on), and needs no walk of its own for that.
class WalkLink {
public:
    // The walk that gave `member` last, while it is still listed there; null unless that is
    // the innermost walk under way.
    static const WalkLink* giving(const void* member) {
        const WalkLink* w = innermost;
        return w && w->given == member && w->lastSlot != None ? w : nullptr;
    }
    // After a next() that gave a member: it was deleted since, whether it was still listed or
    // not; false while it lives. Told by the member as it goes (deleting), so a newcomer born
    // at its address is never taken for it.
    bool givenDeleted() const { return given == nullptr; }
    // Called by each member of a kind whose passes ask givenDeleted (Entity) as it is
    // destroyed, before its memory is freed: the walks under way that gave it last forget it.
    static void deleting(const void* member) {
        for (WalkLink* w = innermost; w; w = w->outer)
            if (w->given == member) w->given = nullptr;
    }
    // True while a walk is under way on this thread: none is once every pass has ended, also
    // one that an error or an exception left early.
    static bool anyUnderWay() { return innermost != nullptr; }

protected:
    template <class, class> friend class SlotList;
    static constexpr std::uint32_t None = UINT32_MAX;

    explicit WalkLink(void* list) : walked(list), outer(innermost) {}
    ~WalkLink() = default;

    static inline thread_local WalkLink* innermost = nullptr;

    void* walked;          // the list walked; null once it is destroyed
    WalkLink* outer;       // walk: the walk under way when this one began, on the same stack
    void* given = nullptr; // the member given last; null once it was deleted
    // Where that member stands: its slot (its place in the copy once the slots moved); None
    // before the first, at the end, and once it left.
    std::uint32_t lastSlot = None;
};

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
        forEachWalk([](Walk* w) {
            w->walked = nullptr;
            w->plainEnd = 0;
        });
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
    bool walked() const {
        for (const WalkLink* w = WalkLink::innermost; w; w = w->outer)
            if (w->walked == this) return true;
        return false;
    }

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

    // Listing::beforeMove(list) hears of it just before the slots move (their holes closed
    // up, a sort, a clear), and the walks under way by the rule copy what they began with.
    void aboutToMove() const {
        Listing::beforeMove(this);
        forEachWalk([](Walk* w) { w->beforeMove(); });
    }
    // The walks under way over this list, innermost first. They are few (one per pass nested
    // in the calls now running), so a list learns its own from them rather than keeping them:
    // beginning and ending a walk then writes nothing into the list. Only a walk over this
    // list names it, and that walk is one of this kind.
    template <class F> void forEachWalk(F f) const {
        for (WalkLink* w = WalkLink::innermost; w; w = w->outer)
            if (w->walked == this) f(static_cast<Walk*>(w));
    }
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
    void grow() {
        const std::uint32_t more = capacity() ? 2 * capacity() : 4;
        T** bigger = newBlock(more);
        std::copy(slots, slots + count, bigger);
        header(bigger)->head = headSlot();
        freeBlock(slots);
        slots = bigger;
        forEachWalk([this](Walk* w) { w->seen = slots; });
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
    // Leading holes are skipped by head (unless `all` asks for them to go too); others are
    // closed up, keeping the order.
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

// A walk over a SlotList, on the walker's stack, under the rule above (or by position): it
// reads the slots as they are while they stay where they were, which costs nothing per
// member, and copies what it has still to visit only if they are about to move (a sort, or
// holes closing up under it). It also tells the walker when its list was destroyed meanwhile,
// with the object that held it: a pass over an entity's children, a screen's or a manager's
// list stops there without touching the object again.
template <class T, class Listing> class SlotList<T, Listing>::Walk : public WalkLink {
public:
    enum Rule {
        Listed,     // the members listed at the start, each once: the rule above
        ByPosition, // as by index over a vector, its length read at every step
    };
    enum Order { Forwards, Backwards }; // Backwards: Listed only, last member first

// A walk stands innermost on its thread's walks for its lifetime and steps off as it ends,
// which GCC's dangling-pointer analysis does not follow into the destructor.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    explicit Walk(const SlotList& list, Rule rule = Listed, Order order = Forwards)
        : WalkLink(const_cast<SlotList*>(&list)),
          seen(list.slots),
          rule(rule),
          backwards(order == Backwards) {
        innermost = this;
        end = list.count;
        at = backwards ? end : 0;
        plainEnd = rule == Listed && !backwards ? end : 0;
    }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
    ~Walk() {
        // Walks live on the stack, so the one ending is the innermost.
        innermost = outer;
        if (SlotList* l = list(); l && l->holes && !l->walked()) l->trimBack();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Begins again from the list as it stands now, by the rule, in the order given: for a
    // pass that opens its walk early, to learn whether the list goes meanwhile, and walks it
    // only later.
    void restart(Order order = Forwards) {
        rule = Listed;
        backwards = order == Backwards;
        copy.reset();
        skip = 0;
        lastSlot = None;
        if (!walked) return;
        seen = list()->slots;
        end = list()->count;
        at = backwards ? end : 0;
        plainEnd = backwards ? 0 : end;
    }
    // The next member to visit, or null once there is none (or the list is gone).
    T* next() {
        while (at < plainEnd)
            if (T* m = seen[at++]) return visiting(at - 1, m);
        if (plainEnd) {
            lastSlot = None;
            return nullptr;
        }
        lastSlot = None;
        if (!walked) return nullptr;
        if (copy) return nextCopied();
        if (backwards) {
            while (at > 0) {
                if (T* m = list()->slots[--at]) return visiting(at, m);
            }
            return nullptr;
        }
        const std::uint32_t limit = rule == Listed ? end : list()->count;
        while (at < limit) {
            T* m = list()->slots[at++];
            if (!m) continue;
            if (skip > 0) {
                skip--;
                continue;
            }
            return visiting(at - 1, m);
        }
        return nullptr;
    }
    // The member next() gave last, while it is still listed where the walk found it; null once
    // it left (or was deleted), and before the first next().
    T* current() const { return lastSlot == None ? nullptr : static_cast<T*>(given); }
    // True once the list was destroyed during the walk.
    bool listGone() const { return walked == nullptr; }
    // The slot the member `k` places after the last one given stands in, as the walk reads it
    // now (null for a hole or past the end), for prefetching: nothing is visited.
    T* peek(std::size_t k) const {
        const std::size_t s = at + k;
        if (plainEnd) return s < plainEnd ? seen[s] : nullptr;
        if (!walked || backwards) return nullptr;
        if (copy) return s < copy->arrival.size() ? copy->arrival[s] : nullptr;
        return s < list()->count ? list()->slots[s] : nullptr;
    }

private:
    friend class SlotList;

    SlotList* list() const { return static_cast<SlotList*>(walked); }
    T* visiting(std::uint32_t s, T* m) {
        lastSlot = s;
        given = m;
        return m;
    }
    T* nextCopied() {
        std::vector<T*>& arrival = copy->arrival;
        if (backwards) {
            while (at > 0)
                if (T* m = arrival[--at]) return visiting(at, m);
            return nullptr;
        }
        while (at < arrival.size())
            if (T* m = arrival[at++]) return visiting(at - 1, m);
        return nullptr;
    }

    // --- Told by the list ---

    // The member in slot s left.
    void left(std::uint32_t s) {
        if (!copy) {
            if (s == lastSlot) lastSlot = None;
            if (rule == ByPosition && s < at) skip++;
            return;
        }
        if (s >= copy->from.size()) return;
        if (copy->from[s] != None) {
            if (copy->from[s] == lastSlot) lastSlot = None;
            copy->arrival[copy->from[s]] = nullptr;
        }
        copy->from[s] = None;
    }
    // Every member left.
    void cleared(const SlotList& l) {
        if (rule == ByPosition) {
            for (std::uint32_t s = 0; s < at && s < l.count; s++)
                if (l.slots[s]) skip++;
            at = 0;
            lastSlot = None;
            return;
        }
        // Nothing is left to visit.
        copy.reset();
        at = end = plainEnd = 0;
        lastSlot = None;
    }
    // The slots are about to move: a walk by the rule copies the members it began with, as
    // they stand.
    void beforeMove() {
        if (rule == ByPosition || copy) return;
        plainEnd = 0;
        copy = std::make_unique<Copy>();
        copy->arrival.assign(list()->slots, list()->slots + end);
        copy->from.resize(end);
        for (std::uint32_t s = 0; s < end; s++) copy->from[s] = s;
    }
    // The holes closed up: the member of slot s now stands in kept[s] (kept[s + 1] is the
    // same for a hole).
    void closedUp(const std::vector<std::uint32_t>& kept) {
        if (rule == ByPosition) {
            const bool stays = lastSlot != None && kept[lastSlot + 1] != kept[lastSlot];
            lastSlot = stays ? kept[lastSlot] : None;
            at = kept[at];
            return;
        }
        std::vector<std::uint32_t>& from = copy->from;
        std::uint32_t k = 0;
        for (std::uint32_t s = 0; s < from.size(); s++) {
            if (kept[s + 1] == kept[s]) continue; // a hole: nothing stays
            from[k++] = from[s];
        }
        // Members added after the copy and kept are beyond `from`: not the walk's.
        from.resize(k);
    }
    // The members were sorted, with no holes: the one in slot s came from oldSlot[s].
    void sorted(const std::vector<std::uint32_t>& oldSlot) {
        if (rule == ByPosition) {
            // The walk goes on from its position; the member it visited last is followed.
            std::uint32_t now = None;
            for (std::uint32_t s = 0; s < oldSlot.size() && lastSlot != None; s++)
                if (oldSlot[s] == lastSlot) now = s;
            lastSlot = now;
            return;
        }
        std::vector<std::uint32_t> from(oldSlot.size(), None);
        for (std::uint32_t s = 0; s < oldSlot.size(); s++)
            if (oldSlot[s] < copy->from.size()) from[s] = copy->from[oldSlot[s]];
        copy->from = std::move(from);
    }

    struct Copy {
        std::vector<T*> arrival;         // the slots when they moved, the walk's first `end`
        std::vector<std::uint32_t> from; // for each slot of the list now: its place in arrival
    };

    T* const* seen; // borrowed bytes: the list's slots, told when they are reallocated
    Rule rule;
    bool backwards;
    std::uint32_t at = 0;  // the next slot (or place in arrival) to read; backwards, one past it
    std::uint32_t end = 0; // Listed: the slots at the start; those past it came since
    // By the rule, forwards, over the slots themselves, next() reads only `seen` up to here:
    // `end` while they stay where they were, 0 otherwise.
    std::uint32_t plainEnd = 0;
    std::uint32_t skip = 0;     // ByPosition: members still to pass over
    std::unique_ptr<Copy> copy; // owned; made only once the slots moved under the walk
};

} // namespace Zivuvuri
