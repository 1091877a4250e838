// ScreenOrder: adding on top, taking out, placing and sorting a screen's entities, the
// numbering they end with, the numbering put off and how a place is read meanwhile; and the
// reads and writes of a ZIndex.
#include "screens/ZvScreenOrder.h"

#include "screens/ZvScreenEntity.h"
#include "screens/ZvZIndex.h"

#include <algorithm>
#include <climits>

namespace Zivuvuri {

// --- ZIndex ---

ZIndex::operator int() const {
    // Only an entity listed once says where: a place owed to it is its rank there.
    if (listing.count != 1 || listing.several || !listing.list) return value;
    return ScreenOrder::of(listing.list)->placeOf(*this);
}

ZIndex& ZIndex::operator=(int v) {
    if (listing.count == 1 && !listing.several && listing.list)
        const_cast<ScreenOrder*>(ScreenOrder::of(listing.list))->settle();
    value = v;
    writes++;
    return *this;
}

SlotListing& ScreenListing::of(const ScreenEntity* entity) { return entity->zindex.listing; }

void ScreenListing::beforeMove(const void* list) {
    const_cast<ScreenOrder*>(ScreenOrder::of(list))->slotsMove();
}

// --- ScreenOrder ---

ScreenOrder::~ScreenOrder() {
    while (!empty()) takeOut(front());
    settle();
}

void ScreenOrder::addOnTop(ScreenEntity* entity) {
    const SlotListing& listing = ScreenListing::of(entity);
    const bool unlisted = listing.count == 0;
    const bool onTop = inOrder && inOrderAt == ZIndex::writeCount() && unlisted;
    // A second listing: from now on no screen puts a numbering off, and none owes one.
    if (!unlisted && !listing.several && severalListed++ == 0) settleAll();
    // The slot it takes may have been a hole held from the last numbering, dropped since.
    heldHoles.unmark(slotCount());
    push_back(entity);
    if (onTop) {
        // With gaps, the numbering closes them: every other entity's place becomes its rank,
        // which is put off (see owed).
        if (gapped) {
            if (severalListed > 0) renumber();
            else owe();
        }
        number(entity, static_cast<int>(size()));
        return;
    }
    placeAt(entity, static_cast<long long>(highest()) + 1);
}

std::size_t ScreenOrder::takeOut(const ScreenEntity* entity) {
    const SlotListing& listing = ScreenListing::of(entity);
    if (listing.count == 0) return 0;
    // Its slots here, found at once for an entity listed once; searched for otherwise.
    std::uint32_t last = 0;
    std::size_t found = 0;
    const auto note = [&](std::uint32_t s) {
        found++;
        last = s;
        leftSince.push_back(s);
    };
    if (!listing.several) {
        if (listing.list != static_cast<const List*>(this)) return 0;
        note(listing.slot);
    } else {
        for (std::uint32_t s = 0; s < slotCount(); s++)
            if (slot(s) == entity) note(s);
    }
    if (found == 0) return 0;
    // An entity leaving takes the place it is owed: its last listing's, which the numbering
    // wrote last.
    if (owed) number(const_cast<ScreenEntity*>(entity), rankAt(last));
    const bool wasSeveral = listing.several;
    const std::size_t removed = removeAll(entity);
    gapped = true;
    if (wasSeveral && listing.count == 0) severalListed--;
    return removed;
}

void ScreenOrder::placeAt(ScreenEntity* entity, long long wanted) {
    // The place is written quietly below: whatever numbering is owed comes first.
    settle();
    // Past the int range the entity goes to the end (or the front) first, the others keeping
    // their order, so that the sort leaves it where exact arithmetic would.
    if (wanted > INT_MAX) {
        stableSort([entity](const ScreenEntity* a, const ScreenEntity* b) {
            return a != entity && b == entity;
        });
        wanted = INT_MAX;
    } else if (wanted < INT_MIN) {
        stableSort([entity](const ScreenEntity* a, const ScreenEntity* b) {
            return a == entity && b != entity;
        });
        wanted = INT_MIN;
    }
    number(entity, static_cast<int>(wanted));
    sort();
}

void ScreenOrder::sort() {
    // Stable: entities of equal place keep their order, so a tie never swaps two entities.
    // A list already in order (the usual case: an entity added on top) is left as it is
    // without the sort's buffer and passes, so filling a screen stays linear per entity.
    settle();
    stableSort([](const ScreenEntity* a, const ScreenEntity* b) { return a->zindex < b->zindex; });
    renumber();
}

// Slot by slot: a read by position would close the holes up.
int ScreenOrder::highest() const {
    int h = 1;
    for (std::uint32_t s = 0; s < slotCount(); s++)
        if (const ScreenEntity* e = slot(s)) h = std::max(h, static_cast<int>(e->zindex));
    return h;
}

int ScreenOrder::placeOf(const ZIndex& z) const { return owed ? rankAt(z.listing.slot) : z.value; }

void ScreenOrder::numbered() {
    for (std::uint32_t s : leftSince)
        if (s < slotCount() && !slot(s)) heldHoles.mark(s);
    leftSince.clear();
    gapped = false;
}

void ScreenOrder::owe() {
    numbered();
    if (owed) return;
    owed = true;
    owingAt = owing.size();
    owing.push_back(this);
}

void ScreenOrder::settleAll() {
    while (!owing.empty()) owing.back()->settle();
}

void ScreenOrder::settle() {
    if (!owed) return;
    owed = false;
    ScreenOrder* moved = owing.back();
    owing[owingAt] = moved;
    moved->owingAt = owingAt;
    owing.pop_back();
    int rank = 0;
    for (std::uint32_t s = 0; s < slotCount(); s++) {
        if (ScreenEntity* e = slot(s)) number(e, ++rank);
        else if (!heldHoles.marked(s)) ++rank;
    }
}

void ScreenOrder::slotsMove() {
    settle();
    // No hole is left once they have moved.
    heldHoles.clear();
    leftSince.clear();
}

int ScreenOrder::rankAt(std::uint32_t s) const {
    return static_cast<int>(s + 1 - heldHoles.below(s));
}

void ScreenOrder::number(ScreenEntity* entity, int place) {
    const SlotListing& listing = ScreenListing::of(entity);
    if (listing.count == 1 && !listing.several && listing.list == static_cast<const List*>(this))
        entity->zindex.placeQuietly(place);
    else entity->zindex = place;
}

void ScreenOrder::renumber() {
    for (size_t i = 0; i < size(); i++) number((*this)[i], static_cast<int>(i) + 1);
    numbered();
    inOrder = true;
    inOrderAt = ZIndex::writeCount();
}

} // namespace Zivuvuri
