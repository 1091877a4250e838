// Screen's numbering of its top-level entities (zindex): taking an entity out, numbering the
// list in its order, and the numbering a screen puts off after an entity left (see Screen::owed)
// and writes once any place is read or written, its slots move or it goes.
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include <algorithm>

namespace Zivuvuri {

std::size_t Screen::takeOut(const ScreenEntity* entity) {
    const SlotListing& listing = ScreenListing::of(entity);
    if (listing.count == 0) return 0;
    // Its slots here, found at once for an entity listed once; searched for otherwise.
    std::uint32_t last = 0;
    std::size_t found = 0;
    const auto note = [&](std::uint32_t slot) {
        found++;
        last = slot;
        leftSince.push_back(slot);
    };
    if (!listing.several) {
        if (listing.list != &children) return 0;
        note(listing.slot);
    } else {
        const auto slots = children.allSlots();
        for (std::uint32_t s = 0; s < slots.size(); s++)
            if (slots[s] == entity) note(s);
    }
    if (found == 0) return 0;
    // An entity leaving takes the place it is owed: its last listing's, which the numbering
    // wrote last.
    if (owed) number(const_cast<ScreenEntity*>(entity), rankAt(last));
    const std::uint32_t listings = listing.count;
    const std::size_t removed = children.removeAll(entity);
    gapped = true;
    // Of the listings taken out, those beyond the entity's first were extra.
    const auto extra = [](std::uint32_t n) { return n > 0 ? n - 1 : 0; };
    extraListings -= extra(listings) - extra(listing.count);
    return removed;
}

void Screen::numbered() {
    for (std::uint32_t s : leftSince)
        if (s < children.slotCount() && !children.slot(s)) heldHoles.mark(s);
    leftSince.clear();
    gapped = false;
}

void Screen::owe() {
    numbered();
    if (owed) return;
    owed = true;
    owing.push_back(this);
    ZIndex::owedSettle = &Screen::settleAll;
}

void Screen::settleAll() {
    ZIndex::owedSettle = nullptr;
    while (!owing.empty()) {
        Screen* screen = owing.back();
        owing.pop_back();
        screen->settle();
    }
}

void Screen::settle() {
    owed = false;
    int rank = 0;
    for (std::uint32_t s = 0; s < children.slotCount(); s++) {
        if (ScreenEntity* e = children.slot(s)) number(e, ++rank);
        else if (!heldHoles.marked(s)) ++rank;
    }
}

void Screen::slotsMove() {
    if (owed) settleAll();
    // No hole is left once they have moved.
    heldHoles.clear();
    leftSince.clear();
}

int Screen::rankAt(std::uint32_t slot) const {
    return static_cast<int>(slot + 1 - heldHoles.below(slot));
}

void Screen::number(ScreenEntity* entity, int place) {
    const SlotListing& listing = ScreenListing::of(entity);
    if (listing.count == 1 && listing.list == &children) entity->zindex.placeQuietly(place);
    else entity->zindex = place;
}

void Screen::renumber() {
    for (size_t i = 0; i < children.size(); i++) number(children[i], static_cast<int>(i) + 1);
    numbered();
    inOrder = true;
    inOrderAt = ZIndex::writeCount();
}

} // namespace Zivuvuri
