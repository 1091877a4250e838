// Watched<T>: a pointer to an object that someone else may delete first (a script can delete
// almost anything), kept together with the object's shared alive flag (T::getAliveFlag, false
// once the object goes). It reads as null from then on, however the freed memory is used
// again: a new object born at the same address is never taken for the old one. The one way
// the engine's borrowers learn that what they borrow is gone. Header-only.
#pragma once

#include <memory>

namespace Zivuvuri {

template <class T>
class Watched {
public:
    Watched() = default;
    // `object` is alive, or null.
    explicit Watched(T* object) : object(object), alive(object ? object->getAliveFlag() : nullptr) {}

    // The object; null when none was given and once it is gone.
    T* get() const { return alive && *alive ? object : nullptr; }
    // True once the object given is gone (false when none was given).
    bool lost() const { return alive && !*alive; }

private:
    T* object = nullptr;
    std::shared_ptr<const bool> alive;
};

} // namespace Zivuvuri
