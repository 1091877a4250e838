// ZIndex: a screen entity's place in its screen's drawing order, an int to whoever reads or
// writes it (scripts through the member's rows, the engine and its tests by name). Every
// write is counted in one count for all entities, so a screen that last found its list in
// order and numbered 1 ... n when the count stood where it stands now knows the list still
// is, and puts an entity on top without reading every other entity's place. Header-only.
#pragma once

namespace Zivuvuri {

class ZIndex {
public:
    ZIndex(int value = 0) : value(value) {}
    ZIndex(const ZIndex& other) : value(other.value) {}
    ZIndex& operator=(const ZIndex& other) { return *this = other.value; }
    ZIndex& operator=(int v) {
        value = v;
        writes++;
        return *this;
    }
    operator int() const { return value; }

    // The writes of every entity's place so far.
    static unsigned long writeCount() { return writes; }

private:
    int value;
    // Plain: places are written on the thread that runs the screens and scripts.
    static inline unsigned long writes = 0;
};

} // namespace Zivuvuri
