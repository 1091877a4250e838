// zvtest::Reusable<T>: memory the test owns for one object at a time, so that the next object
// made in it is born at the very address of the one destroyed before, whatever the allocator
// would do: a borrower that kept the old address is then fooled unless it learnt the object
// went. Header-only.
#pragma once

#include <new>
#include <utility>

namespace zvtest {

template <class T> struct Reusable {
    template <class... Args> T* make(Args&&... args) {
        return new (storage) T(std::forward<Args>(args)...);
    }
    void destroy() { reinterpret_cast<T*>(storage)->~T(); }
    alignas(T) unsigned char storage[sizeof(T)];
};

} // namespace zvtest
