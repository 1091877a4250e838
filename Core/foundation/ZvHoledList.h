// HoledList: an ordered list of borrowed pointers whose members know their place in it, so
// that taking one out leaves a hole in constant time instead of moving everything after it.
// The holes close when they make up more than half the list, in time amortised over the
// removals, keeping the order. The timer and tween managers list with it: a game makes and
// deletes their members by the thousand. Header-only.
#pragma once

#include <cstddef>
#include <vector>

namespace Zivuvuri {

template <class T> class HoledList {
public:
    // Places run from 0 up to size(); a hole reads as null.
    std::size_t size() const { return items.size(); }
    T* operator[](std::size_t at) const { return items[at]; }

    // Appends `item`; returns its place, which holds until the next close.
    std::size_t append(T* item) {
        items.push_back(item);
        return items.size() - 1;
    }
    // The member at `at` leaves a hole.
    void remove(std::size_t at) {
        items[at] = nullptr;
        ++holes;
    }
    // When holes make up more than half the list, closes them, keeping the members' order,
    // and tells each member its new place through placed(member, place).
    template <class Placed> void closeSparseHoles(Placed placed) {
        if (holes * 2 <= items.size()) return;
        std::size_t kept = 0;
        for (T* item : items) {
            if (!item) continue;
            placed(item, kept);
            items[kept++] = item;
        }
        items.resize(kept);
        holes = 0;
    }

private:
    std::vector<T*> items; // borrowed; null where a member left
    std::size_t holes = 0; // the nulls in items
};

} // namespace Zivuvuri
