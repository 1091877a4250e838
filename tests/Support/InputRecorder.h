// zvtest::InputRecorder: a listener that keeps a copy of every InputEvent it is handed, for
// tests of input and of whatever routes input (the core, the services hub, screens).
// Header-only; needs zivuvuri_core.
#pragma once

#include "foundation/ZvEventDispatcher.h"
#include "input/ZvInputEvent.h"

#include <functional>
#include <vector>

namespace zvtest {

class InputRecorder : public Zivuvuri::EventHandler {
public:
    struct Seen {
        int code;
        Zivuvuri::InputEvent event; // a copy: the dispatcher deletes the original
        Zivuvuri::EventDispatcher* dispatcher;
    };

    // Registers for every input event code, 0 ... 19.
    void listenTo(Zivuvuri::EventDispatcher* dispatcher) {
        for (int code = 0; code <= 19; ++code) dispatcher->addEventListener(this, code);
    }

    void handleEvent(Zivuvuri::Event* event) override {
        auto* input = static_cast<Zivuvuri::InputEvent*>(event);
        seen.push_back({event->getEventCode(), *input, event->getDispatcher()});
        if (onEvent) onEvent(*input);
    }

    std::vector<int> codes() const {
        std::vector<int> out;
        for (const Seen& s : seen) out.push_back(s.code);
        return out;
    }

    std::vector<Seen> seen;
    // Run inside the delivery, after the copy is kept.
    std::function<void(Zivuvuri::InputEvent&)> onEvent;
};

} // namespace zvtest
