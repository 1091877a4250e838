// TimerManager: the ordered list of live timers, each handed the core's tick count once per
// frame. It owns none of them: whoever creates a timer deletes it, and a timer adds and removes
// itself.
#pragma once

#include <vector>

namespace Zivuvuri {

class Timer;

class TimerManager {
public:
    TimerManager() = default;
    virtual ~TimerManager() = default;

    // Appends (a timer is added once, by its constructor).
    void addTimer(Timer* timer);
    // Takes it out, keeping the order of the rest; nothing for a timer not listed.
    void removeTimer(Timer* timer);
    // Reads the tick count once from the hub's core and updates every timer in list order,
    // timers added during the pass included. Nothing while the hub has no core.
    void Update();

private:
    std::vector<Timer*> timers; // borrowed
};

} // namespace Zivuvuri
