// ZIndex: a screen entity's place in its screen's drawing order, an int to whoever reads or
// writes it (scripts through the member's rows, the engine and its tests by name). Every
// write from outside the screens is counted in one count for all entities, so a screen that
// last found its list in order and numbered when the count stood where it stands now knows
// the list still is, and puts an entity on top without reading every other entity's place.
// A screen may also put off writing a renumbering it owes (Screen::addChild): every read and
// write of any place has it written first, so nobody sees a place before it is due.
// Header-only.
#pragma once

namespace Zivuvuri {

class ZIndex {
public:
    ZIndex(int value = 0) : value(value) {}
    ZIndex(const ZIndex& other) : value(static_cast<int>(other)) {}
    ZIndex& operator=(const ZIndex& other) { return *this = static_cast<int>(other); }
    ZIndex& operator=(int v) {
        settleOwed();
        value = v;
        writes++;
        return *this;
    }
    operator int() const {
        settleOwed();
        return value;
    }

    // The counted writes of every entity's place so far.
    static unsigned long writeCount() { return writes; }

private:
    friend class Screen;
    // A screen's own numbering of an entity only it lists: no other screen's order can
    // depend on it, so it is not counted against them.
    void placeQuietly(int v) { value = v; }
    // Writes the numbering the screens owe, once: set while any does.
    static void settleOwed() {
        if (!owedSettle) return;
        void (*settle)() = owedSettle;
        owedSettle = nullptr;
        settle();
    }

    int value;
    // Plain: places are read and written on the thread that runs the screens and scripts.
    static inline unsigned long writes = 0;
    static inline void (*owedSettle)() = nullptr;
};

} // namespace Zivuvuri
