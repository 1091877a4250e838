// zvtest::CallHandler: a listener that runs a function for every event it is handed, for tests
// that need to act at a moment of a delivery (stop the core, note the frame's order); and
// zvtest::EventCounter, which counts its events and notes the last code as well.
// Header-only; needs zivuvuri_core.
#pragma once

#include "foundation/ZvEvent.h"

#include <functional>
#include <utility>

namespace zvtest {

struct CallHandler : Zivuvuri::EventHandler {
    explicit CallHandler(std::function<void()> f) : f(std::move(f)) {}
    void handleEvent(Zivuvuri::Event*) override { f(); }
    std::function<void()> f;
};

// Counts the events it is handed and notes the last one's code; `onEvent`, when set, runs
// inside each delivery (after the count), e.g. to delete the dispatcher.
struct EventCounter : Zivuvuri::EventHandler {
    void handleEvent(Zivuvuri::Event* event) override {
        ++count;
        lastCode = event->getEventCode();
        if (onEvent) onEvent();
    }
    int count = 0;
    int lastCode = -1;
    std::function<void()> onEvent;
};

} // namespace zvtest
