// Waiting for what a test was promised: poll until it holds, on the steady clock, for long
// enough that a loaded machine still gets there. The patience is only ever spent when
// something is wrong; a test never takes the length of a sleep for the time that passed.
// Header-only.
#pragma once

#include <chrono>
#include <thread>

namespace zvtest {

// How long a test waits for something that should happen on its own before calling it a
// failure: far beyond what it takes even with every core busy.
inline constexpr std::chrono::seconds kPatience{30};

// Polls `done` every `step` until it returns true or `patience` of steady clock has gone by;
// returns whether it held. `done` is asked once more at the end, so a late success counts.
template <class Done>
bool waitUntil(Done done, std::chrono::milliseconds step = std::chrono::milliseconds(5),
               std::chrono::steady_clock::duration patience = kPatience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(step);
    }
    return done();
}

} // namespace zvtest
