// ScreenOrder: a screen's top-level entities in drawing order and their places (zindex) in
// it: the list, the numbering 1 ... n every change ends with, and the numbering the screen
// puts off (see owed). One per screen, which owns it as its `children`; the entities are
// listed, not owned. It reads as the list of entities; only these operations change it, so no
// place is written but by them. No graphics-library call here.
#pragma once

#include "foundation/ZvSlotList.h"
#include "screens/ZvSlotMarks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zivuvuri {

class ScreenEntity;
class ZIndex;

// Where a screen entity stands on the screens that list it (its ZIndex holds it).
struct ScreenListing {
    static SlotListing& of(const ScreenEntity* entity);
    // The slots of a screen's list are about to move: the screen writes what it owes first.
    static void beforeMove(const void* list);
};

class ScreenOrder : private SlotList<ScreenEntity, ScreenListing> {
    using List = SlotList<ScreenEntity, ScreenListing>;

public:
    // Read as a vector of the entities, in drawing order.
    using List::back;
    using List::begin;
    using List::const_iterator;
    using List::data;
    using List::empty;
    using List::end;
    using List::front;
    using List::iterator;
    using List::size;
    using List::slot;
    using List::slotCount;
    using List::value_type;
    using List::walked;
    using List::operator[];
    using List::operator==;
    using List::operator!=;
    using List::operator std::vector<ScreenEntity*>;

    // A walk over the entities (ZvSlotWalk.h).
    class Walk : public List::Walk {
    public:
        explicit Walk(const ScreenOrder& order, Rule rule = AsBegun, Order o = Forwards)
            : List::Walk(order, rule, o) {}
    };

    ScreenOrder() = default;
    // What is still owed is written, so the entities listed keep the places numbered.
    ~ScreenOrder();
    ScreenOrder(const ScreenOrder&) = delete;
    ScreenOrder& operator=(const ScreenOrder&) = delete;

    // Appends the entity and puts it on top: zindex = highest + 1, counted with it already in
    // the list, then sorted and numbered 1 ... n. An entity on no screen put on top of a list
    // in order and numbered takes n + 1 and no other entity changes, which is done without
    // reading the others, so that filling a screen costs the same for each entity.
    void addOnTop(ScreenEntity* entity);
    // Takes every occurrence of the entity out; it takes the place it is owed. Returns how
    // many there were.
    std::size_t takeOut(const ScreenEntity* entity);
    // Gives a listed entity the place `wanted`, then sorts. A place a script stored may sit at
    // either end of the int range, so one more or one less is reckoned in 64 bits; past the
    // range the entity takes the end value and first moves to that end of the list, where it
    // would have sorted, so ties with entities already at that value keep it outermost.
    void placeAt(ScreenEntity* entity, long long wanted);
    // Stable sort by ascending place, then numbered 1 ... n in list order.
    void sort();
    // The largest place in the list, at least 1.
    int highest() const;

private:
    friend class ZIndex;
    friend struct ScreenListing;

    static const ScreenOrder* of(const void* list) {
        return static_cast<const ScreenOrder*>(static_cast<const List*>(list));
    }
    // The place the entity of `z`, listed once here, holds now (what the owed numbering gives
    // it); a read, changing nothing.
    int placeOf(const ZIndex& z) const;
    // Writes what this screen owes, now.
    void settle();
    // Writes what every screen owes (before an entity takes a second listing).
    static void settleAll();
    // The numbering just made (an entity added on top of a list with gaps) is owed.
    void owe();
    // A numbering was made: the holes since the last one are held from now on.
    void numbered();
    // The slots are about to move, closing every hole: what was owed is written first.
    void slotsMove();
    // The rank at the last numbering of the entity in slot `slot`.
    int rankAt(std::uint32_t slot) const;
    // Numbers the list 1 ... n in its order, now.
    void renumber();
    // Writes an entity's place: quietly when only this screen lists it, once; counted
    // otherwise, since another screen's order may rest on it.
    void number(ScreenEntity* entity, int place);

    // Set while the list is known to be in order, each entity's place its rank at the last
    // numbering (1 ... n then; an entity leaving changes no other's place): since the last
    // sort and numbering no entity's place has been written from outside the screens
    // (ZIndex::writeCount still stands at inOrderAt).
    bool inOrder = false;
    unsigned long inOrderAt = 0;
    // An entity has left since the last numbering, so the places have gaps the next one
    // closes.
    bool gapped = false;
    // A numbering put off: adding an entity on top of a list with gaps renumbers every entity
    // by its rank, and the screen writes that only once a place is written, the slots move or
    // the screen goes, so that a game deleting and adding entities one by one does not
    // renumber the whole list each time. Until then a place is read from the order: an
    // entity's rank is its slot less the holes the slots had at the numbering (heldHoles)
    // below it, and one that leaves takes its rank with it.
    bool owed = false;
    // The holes the slots had at the last numbering, and the slots emptied since.
    SlotMarks heldHoles;
    std::vector<std::uint32_t> leftSince;
    // Where this screen stands among those owing a numbering, while it owes one.
    std::size_t owingAt = 0;

    // The entities listed more than once (on one screen or several) since they were last on
    // no screen, whose listing does not say where they are. While there are any, no numbering
    // is put off: a screen's owed numbering could write a place another screen's order rests
    // on, after that screen has read it.
    static inline std::size_t severalListed = 0;
    // The screens owing a numbering; each leaves as it settles, and settles before it goes.
    // Their numberings touch no entity in common (see severalListed).
    static inline std::vector<ScreenOrder*> owing;
};

} // namespace Zivuvuri
