// RouteWatch: whether an entity has been destroyed since the watch began, for the input
// routings, which visit every entity of a tree on every event and must stop at one that a
// listener deleted. A Watched would take a share of the entity's alive flag (made at the first
// request, then counted up and down on every visit); this notes only the length of a log that
// the entities destroyed while any watch is open write their address to, and lost() reads what
// was logged since. A newcomer born at a logged address counts as lost too, as its watcher
// needs: it is not the entity watched. On the thread that runs the screens, as the routings.
#pragma once

#include <cstddef>
#include <vector>

namespace Zivuvuri {

class Entity;

class RouteWatch {
public:
    explicit RouteWatch(const Entity* entity) : entity(entity), mark(gone.size()) { open++; }
    ~RouteWatch() {
        if (--open == 0) gone.clear();
    }
    RouteWatch(const RouteWatch&) = delete;
    RouteWatch& operator=(const RouteWatch&) = delete;

    bool lost() const {
        for (std::size_t i = mark; i < gone.size(); i++)
            if (gone[i] == entity) return true;
        return false;
    }

    // Called by every entity as it goes.
    static void destroyed(const Entity* entity) {
        if (open > 0) gone.push_back(entity);
    }

private:
    const Entity* entity;
    std::size_t mark; // the log's length when the watch began

    static inline std::vector<const Entity*> gone; // destroyed while a watch was open
    static inline int open = 0;                    // watches open
};

} // namespace Zivuvuri
