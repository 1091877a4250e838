// SlotList::Walk: the engine's one pass over a SlotList that outlives what its callbacks do
// meanwhile (add, take out, delete or re-order members, delete the list's owner): the device
// the house calls "walk". It stands on its walker's stack; the walks under way on a thread
// are linked through WalkLink, innermost first. Included by ZvSlotList.h.
//
// The rule (AsBegun): the members listed when the walk began are visited once each, in list
// order or the reverse; one that left meanwhile (taken out or deleted) is passed over; one
// added meanwhile is not visited; a newcomer born at a freed member's address is never taken
// for it. A few passes keep the order of a walk by index over a vector whose length is read
// again at every step (ByPosition): members added meanwhile are visited, and taking out one
// at or before the one visited passes over the member after it.
#pragma once

#include "foundation/ZvSlotList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zivuvuri {

// What every walk under way on a thread shares, whatever it walks: the member it gave last,
// whether that member still stands where the walk found it, and whether it was deleted since.
// A member's own pass asks the walk that has just given it whether a callback since deleted it
// (its turn ends there) or only took it out (its turn goes on), and needs no walk of its own.
class WalkLink {
public:
    // For a member at the start of its own pass: the walk that has just handed it out, when
    // that is the innermost walk under way and the member still stands where the walk found
    // it. Null otherwise (the pass was called some other way), and the pass then opens a walk
    // of its own to learn what it needs.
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
    template <class, class> friend class SlotList; // its walks find each other through here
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

// It reads the slots as they are while they stay where they were, which costs nothing per
// member, and copies what it has still to visit only if they are about to move (a close-up, a
// sort or a clear: ZvSlotList.h). It also tells the walker when its list was destroyed
// meanwhile, with the object that held it: a pass over an entity's children, a screen's or a
// manager's list stops there without touching the object again.
template <class T, class Listing> class SlotList<T, Listing>::Walk : public WalkLink {
public:
    enum Rule {
        AsBegun,    // the members listed at the start, each once: the rule above
        ByPosition, // as by index over a vector, its length read at every step
    };
    enum Order { Forwards, Backwards }; // Backwards: AsBegun only, last member first

// A walk stands innermost on its thread's walks for its lifetime and steps off as it ends,
// which GCC's dangling-pointer analysis does not follow into the destructor.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    explicit Walk(const SlotList& list, Rule rule = AsBegun, Order order = Forwards)
        : WalkLink(const_cast<SlotList*>(&list)),
          slots(list.slots),
          rule(rule),
          backwards(order == Backwards) {
        innermost = this;
        end = list.count;
        at = backwards ? end : 0;
        directEnd = rule == AsBegun && !backwards ? end : 0;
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
        rule = AsBegun;
        backwards = order == Backwards;
        copy.reset();
        skip = 0;
        lastSlot = None;
        if (!walked) return;
        slots = list()->slots;
        end = list()->count;
        at = backwards ? end : 0;
        directEnd = backwards ? 0 : end;
    }
    // The next member to visit, or null once there is none (or the list is gone).
    T* next() {
        while (at < directEnd)
            if (T* m = slots[at++]) return visiting(at - 1, m);
        lastSlot = None;
        if (directEnd || !walked) return nullptr;
        if (copy) return nextCopied();
        if (backwards) {
            while (at > 0) {
                if (T* m = list()->slots[--at]) return visiting(at, m);
            }
            return nullptr;
        }
        const std::uint32_t limit = rule == AsBegun ? end : list()->count;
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
        if (directEnd) return s < directEnd ? slots[s] : nullptr;
        if (!walked || backwards) return nullptr;
        if (copy) return s < copy->arrival.size() ? copy->arrival[s] : nullptr;
        return s < list()->count ? list()->slots[s] : nullptr;
    }

private:
    friend class SlotList;

    // The walks under way over `l`, innermost first. They are few (one per pass nested in the
    // calls now running), so a list finds its own among them rather than keeping them. Only a
    // walk over a list of this kind names that list.
    template <class F> static void eachOver(const SlotList* l, F f) {
        for (WalkLink* w = innermost; w; w = w->outer)
            if (w->walked == l) f(static_cast<Walk*>(w));
    }
    static bool anyOver(const SlotList* l) {
        for (const WalkLink* w = innermost; w; w = w->outer)
            if (w->walked == l) return true;
        return false;
    }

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

    // The list is being destroyed.
    void listDestroyed() {
        walked = nullptr;
        directEnd = 0;
    }
    // The slots grew into a new block, each member at its slot number still.
    void regrown(T* const* block) { slots = block; }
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
        at = end = directEnd = 0;
        lastSlot = None;
    }
    // The slots are about to move: a walk by the rule copies the members it began with, as
    // they stand, and reads the copy from then on.
    void beforeMove() {
        if (rule == ByPosition || copy) return;
        directEnd = 0;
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

    // The list's block of slots, as the list last gave it (it tells the walk when it grows
    // into a new one); read directly, not through the list, on the fast path.
    T* const* slots;
    Rule rule;
    bool backwards;
    std::uint32_t at = 0;  // the next slot (or place in arrival) to read; backwards, one past it
    std::uint32_t end = 0; // AsBegun: the slots at the start; those past it came since
    // The fast path: forwards by the rule over slots that have not moved, next() reads `slots`
    // up to here and nothing else. `end` until the slots move; 0 from then on, backwards and
    // by position, where next() takes the full path.
    std::uint32_t directEnd = 0;
    std::uint32_t skip = 0;     // ByPosition: members still to pass over
    std::unique_ptr<Copy> copy; // owned; made only once the slots moved under the walk
};

} // namespace Zivuvuri
