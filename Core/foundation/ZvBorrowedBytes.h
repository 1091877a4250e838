// BytesBorrower and freeBorrowedBytes: how whoever keeps the address of bytes inside an object
// it does not own (a tween its target, a shader binding a script's value) learns that those
// bytes go back to the heap. A class whose members a script can reach by address, or whose
// objects a script makes and deletes, frees them through freeBorrowedBytes from a
// class-specific sized operator delete, which is given the most derived object's size.
#pragma once

#include <cstddef>

namespace Zivuvuri {

struct BorrowedRange;

class BytesBorrower {
public:
    BytesBorrower() = default;
    // A copy borrows nothing: what the original borrowed stays the original's.
    BytesBorrower(const BytesBorrower&) {}
    BytesBorrower& operator=(const BytesBorrower&) { return *this; }

protected:
    // Forgets every range it still borrows, each in time that does not grow with the ranges
    // borrowed in all.
    ~BytesBorrower();

    // Lists the `bytes` at `at` as borrowed until this borrower goes, or until an object
    // holding any of them is freed through freeBorrowedBytes, which then calls bytesFreed(at)
    // once for that range (already forgotten by then; ranges in the order of their first byte,
    // those of one first byte in the order borrowed). Takes time that does not grow with the
    // ranges borrowed in all.
    void borrowBytes(const void* at, std::size_t bytes);
    // The range borrowed at `at` is being freed: let go of it. Borrows and lets go of
    // nothing else meanwhile.
    virtual void bytesFreed(const void* at) = 0;

private:
    friend void freeBorrowedBytes(void* object, std::size_t bytes);

    // This borrower's own ranges, linked through BorrowedRange::next, so that it forgets them
    // without a search of everyone's. Owned by the table of all borrowed ranges; null for most
    // borrowers, which borrow nothing.
    BorrowedRange* ranges = nullptr;
};

// Tells every borrower of bytes within the `bytes` at `object` that they go, then frees them
// through the global operator delete. In time that grows with the object's size and the ranges
// found, not with the ranges borrowed in all.
void freeBorrowedBytes(void* object, std::size_t bytes);

} // namespace Zivuvuri
