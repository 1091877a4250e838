// Borrowed bytes against a model: random runs of objects made and freed through
// freeBorrowedBytes and of borrowers borrowing ranges in them and going, each free checked for
// the borrowers it tells, in the order promised (by first byte, then as borrowed). Objects span
// several pages and ranges straddle page ends and object ends, so that a range is found from
// whichever page it begins on.
#include "foundation/ZvBorrowedBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <tuple>
#include <vector>

using namespace Zivuvuri;

namespace {

using Heard = std::vector<std::pair<int, std::uintptr_t>>; // borrower id, range begin

class Borrower : public BytesBorrower {
public:
    Borrower(int id, Heard* heard) : id(id), heard(heard) {}
    void borrow(const void* at, std::size_t bytes) { borrowBytes(at, bytes); }
    const int id;

private:
    void bytesFreed(const void* at) override {
        heard->push_back({id, reinterpret_cast<std::uintptr_t>(at)});
    }
    Heard* heard;
};

struct Range {
    int borrower;
    std::uintptr_t begin, end;
    long order;
};

struct Object {
    char* bytes;
    std::size_t size;
};

TEST(BorrowedBytes, FreesTellEveryOverlappingBorrowerOnceInOrderAsAModelDoes) {
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto below = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        Heard heard;
        std::vector<std::unique_ptr<Borrower>> borrowers;
        std::vector<Object> objects;
        std::vector<Range> model;
        long order = 0;
        int nextId = 0;
        for (int step = 0; step < 600; step++) {
            const std::size_t what = below(10);
            if (what < 3 || objects.empty()) {
                // Small objects, and some of several pages.
                const std::size_t size =
                    below(4) == 0 ? 4096 * (1 + below(3)) + below(64) : 8 + below(200);
                objects.push_back({static_cast<char*>(::operator new(size)), size});
            } else if (what < 6 || borrowers.empty()) {
                if (borrowers.empty() || below(3) == 0) {
                    borrowers.push_back(std::make_unique<Borrower>(nextId++, &heard));
                }
                const std::size_t b = below(borrowers.size());
                const Object& o = objects[below(objects.size())];
                // Up to 32 bytes, mostly inside the object, sometimes across either of its ends
                // or just beside it (the table holds addresses: none is read).
                const std::uintptr_t begin =
                    reinterpret_cast<std::uintptr_t>(o.bytes) + below(o.size + 64) - 32;
                const std::size_t bytes = 1 + below(32);
                borrowers[b]->borrow(reinterpret_cast<const void*>(begin), bytes);
                model.push_back({borrowers[b]->id, begin, begin + bytes, order++});
            } else if (what < 8) {
                const std::size_t i = below(objects.size());
                const Object o = objects[i];
                objects.erase(objects.begin() + static_cast<long>(i));
                const auto begin = reinterpret_cast<std::uintptr_t>(o.bytes);
                const auto end = begin + o.size;
                const auto overlaps = [&](const Range& r) {
                    return r.begin < end && r.end > begin;
                };
                std::vector<Range> told;
                for (const Range& r : model)
                    if (overlaps(r)) told.push_back(r);
                std::sort(told.begin(), told.end(), [](const Range& a, const Range& b) {
                    return std::tie(a.begin, a.order) < std::tie(b.begin, b.order);
                });
                model.erase(std::remove_if(model.begin(), model.end(), overlaps), model.end());
                Heard expected;
                for (const Range& r : told) expected.push_back({r.borrower, r.begin});
                heard.clear();
                freeBorrowedBytes(o.bytes, o.size);
                ASSERT_EQ(heard, expected) << "step " << step;
            } else {
                // A borrower goes: nobody tells it of its ranges again.
                const std::size_t b = below(borrowers.size());
                const int id = borrowers[b]->id;
                borrowers.erase(borrowers.begin() + static_cast<long>(b));
                model.erase(std::remove_if(model.begin(), model.end(),
                                           [id](const Range& r) { return r.borrower == id; }),
                            model.end());
            }
        }
        heard.clear();
        borrowers.clear();
        for (const Object& o : objects) freeBorrowedBytes(o.bytes, o.size);
        EXPECT_TRUE(heard.empty());
    }
}

// A range that begins on the page before the object's first byte and reaches into it is told;
// one that ends where the object begins is not.
TEST(BorrowedBytes, ARangeFromThePageBeforeTheObjectIsFound) {
    std::vector<char*> others;
    char* object = nullptr;
    // Near a page's start (how near depends on the allocator: a sanitizer's puts a header
    // before every block).
    for (int i = 0; i < 100000 && !object; i++) {
        char* made = static_cast<char*>(::operator new(40));
        if ((reinterpret_cast<std::uintptr_t>(made) & 4095) < 64) object = made;
        else others.push_back(made);
    }
    for (char* other : others) freeBorrowedBytes(other, 40);
    ASSERT_NE(object, nullptr) << "no object began on a page's first 64 bytes";
    const std::size_t intoPage = reinterpret_cast<std::uintptr_t>(object) & 4095;
    char* pageStart = object - intoPage;
    Heard heard;
    Borrower across(1, &heard), before(2, &heard);
    across.borrow(pageStart - 8, intoPage + 16);
    before.borrow(pageStart - 16, intoPage + 16);
    freeBorrowedBytes(object, 40);
    EXPECT_EQ(heard, (Heard{{1, reinterpret_cast<std::uintptr_t>(pageStart - 8)}}));
}

} // namespace
