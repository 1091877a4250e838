// zvtest::CallHandler: a listener that runs a function for every event it is handed, for tests
// that need to act at a moment of a delivery (stop the core, note the frame's order).
// Header-only; needs zivuvuri_core.
#pragma once

#include "ZvEvent.h"

#include <functional>
#include <utility>

namespace zvtest {

struct CallHandler : Zivuvuri::EventHandler {
    explicit CallHandler(std::function<void()> f) : f(std::move(f)) {}
    void handleEvent(Zivuvuri::Event*) override { f(); }
    std::function<void()> f;
};

} // namespace zvtest
