// ZIndex: a screen entity's place in its screen's drawing order, an int to whoever reads or
// writes it (scripts through the member's rows, the engine and its tests by name), and where
// the screens listing the entity have it (its listing in their lists, ZvSlotList.h).
// Reading a place is only a read: one the screen owes (ScreenOrder) is reckoned from the
// screen's order as it stands. Writing one first has the entity's own screen write what it
// owes, and every write from outside the screens is counted in one count for all entities,
// so that a screen that last found its list in order and numbered when the count stood where
// it stands now knows the list still is, and puts an entity on top without reading every
// other entity's place. On the thread that runs the screens and scripts.
#pragma once

#include "foundation/ZvSlotList.h"

namespace Zivuvuri {

class ZIndex {
public:
    // Scripts read and write it as an int (the binding runtime's member rows).
    using ScriptInt = int;

    ZIndex(int value = 0) : value(value) {}
    // A copy holds the place, not the listing: that is the list's.
    ZIndex(const ZIndex& other) : value(static_cast<int>(other)) {}
    ZIndex& operator=(const ZIndex& other) { return *this = static_cast<int>(other); }
    ZIndex& operator=(int v);
    operator int() const;

    // The counted writes of every entity's place so far.
    static unsigned long writeCount() { return writes; }

private:
    friend class ScreenOrder;
    friend struct ScreenListing;
    // A screen's own numbering of an entity only it lists: no other screen's order can depend
    // on it, so it is not counted against them.
    void placeQuietly(int v) { value = v; }

    int value;
    mutable SlotListing listing; // where the screens listing the entity have it
    // Plain: places are read and written on the thread that runs the screens and scripts.
    static inline unsigned long writes = 0;
};

} // namespace Zivuvuri
