// Watched<T>: a pointer to an object that someone else may delete first (a script can delete
// almost anything), kept together with the object's shared alive flag (T::getAliveFlag, false
// once the object goes). It reads as null from then on, however the freed memory is used
// again: a new object born at the same address is never taken for the old one. The one way
// the engine's borrowers learn that what they borrow is gone. WatchedList<T> keeps several.
// Header-only.
#pragma once

#include "foundation/ZvPrefetch.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Zivuvuri {

// AliveFlag: the flag an object hands its watchers, made at the first request (most objects
// are never watched) and cleared as the object goes.
class AliveFlag {
public:
    AliveFlag() = default;
    // A copy belongs to another object, which lives and goes on its own: it starts with no
    // flag, and assigning leaves this one's flag as it is.
    AliveFlag(const AliveFlag&) {}
    AliveFlag& operator=(const AliveFlag&) { return *this; }

    std::shared_ptr<const bool> share() const {
        if (!flag) flag = std::make_shared<bool>(true);
        return flag;
    }
    void clear() {
        if (flag) *flag = false;
    }
    // Clears the flag for those who hold it, and starts afresh: for an object that lives on
    // as another (a sound manager's next context), whose next watchers get a new flag.
    void renew() {
        clear();
        flag.reset();
    }

private:
    mutable std::shared_ptr<bool> flag; // null until shared
};

template <class T> class Watched {
public:
    Watched() = default;
    // `object` is alive, or null.
    explicit Watched(T* object)
        : object(object), alive(object ? object->getAliveFlag() : nullptr) {}

    // The object; null when none was given and once it is gone.
    T* get() const { return alive && *alive ? object : nullptr; }
    // True once the object given is gone (false when none was given).
    bool lost() const { return alive && !*alive; }
    // Starts loading, without waiting, the flag get() reads (ZvPrefetch.h): for a loop over
    // many watched objects, each asked for a few turns ahead.
    void prefetchFlag() const { prefetchBlock(alive.get(), sizeof(bool)); }

private:
    T* object = nullptr;
    std::shared_ptr<const bool> alive;
};

// WatchedList<T>: objects someone else owns and may delete, in the order added, each one
// forgotten as it goes: every read sees only those still alive, and a newcomer born where a
// listed one was is not in the list for it.
template <class T> class WatchedList {
public:
    // Null is not listed.
    void push_back(T* object) {
        prune();
        if (object) items.emplace_back(object);
    }
    // Lists the object unless it is listed already, in time that does not grow with the list
    // (a mask is named by every child given it): the gone are dropped, and those listed twice
    // kept once, only when the list has doubled since it was last tidied.
    void insert(T* object) {
        if (!object) return;
        if (!items.empty() && items.back().get() == object) return;
        items.emplace_back(object);
        if (items.size() >= 2 * tidied + 16) tidy();
    }
    bool contains(const T* object) const {
        if (!object) return false;
        for (const Watched<T>& item : items) {
            if (item.get() == object) return true;
        }
        return false;
    }
    std::size_t size() const {
        prune();
        return items.size();
    }
    bool empty() const { return size() == 0; }
    // The i-th of those alive; i below size().
    T* operator[](std::size_t i) const {
        prune();
        return items[i].get();
    }
    // Calls f on each of those alive, in order, without a copy: f must not add to the list
    // or delete what it lists.
    template <class F> void forEachLive(F f) const {
        for (const Watched<T>& item : items)
            if (T* object = item.get()) f(object);
    }
    // Those alive, in order: a copy, so the loop may delete or add.
    std::vector<T*> live() const {
        std::vector<T*> out;
        for (const Watched<T>& item : items) {
            if (T* object = item.get()) out.push_back(object);
        }
        return out;
    }
    void clear() { items.clear(); }

private:
    void prune() const {
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const Watched<T>& item) { return item.lost(); }),
                    items.end());
    }

    // Those alive, each once, in the order of their first listing. The duplicates are found
    // by sorting the positions by address (no two living objects share one), in one block.
    void tidy() {
        std::vector<std::pair<const T*, std::size_t>> order;
        order.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); i++)
            if (const T* object = items[i].get()) order.emplace_back(object, i);
        std::sort(order.begin(), order.end());
        std::vector<bool> keep(items.size(), false);
        for (std::size_t k = 0; k < order.size(); k++)
            if (k == 0 || order[k].first != order[k - 1].first) keep[order[k].second] = true;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items.size(); i++)
            if (keep[i]) items[kept++] = std::move(items[i]);
        items.resize(kept);
        tidied = kept;
    }

    mutable std::vector<Watched<T>> items;
    std::size_t tidied = 0; // the length after the last tidy
};

} // namespace Zivuvuri
