// Rectangle: an axis-aligned rectangle of four Numbers, a corner (x, y) and a size (w, h).
// A plain value: no base, no virtuals; it allocates nothing and checks nothing.
#pragma once

#include "foundation/ZvBorrowedBytes.h"
#include "foundation/ZvGlobals.h"

#include <cstddef>
#include <type_traits>

namespace Zivuvuri {

class Rectangle {
public:
    // Whoever borrows bytes of one that is deleted lets go of them first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Number x;
    Number y;
    Number w;
    Number h;

    Rectangle() : x(0), y(0), w(0), h(0) {}

    void setRect(Number x, Number y, Number w, Number h) {
        this->x = x;
        this->y = y;
        this->w = w;
        this->h = h;
    }
};

static_assert(std::is_standard_layout_v<Rectangle>, "Rectangle stays a plain value");
static_assert(std::is_trivially_copyable_v<Rectangle>, "Rectangle is copied member by member");
static_assert(!std::is_polymorphic_v<Rectangle>, "Rectangle has no virtual table");

} // namespace Zivuvuri
