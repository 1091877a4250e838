// Turns SDL events into the layer's messages through ZvWinInput.h. Internal to Platform/sdl.
// A key-down waits for the event after it: when that is its text, the text's first UTF-16 unit
// becomes the key's character; otherwise the translated-character table decides.
#pragma once

#include "ZvWinInput.h"

union SDL_Event;

namespace zvwin {
namespace sdl {

class EventTranslator {
public:
    void feed(const SDL_Event& event);
    // Delivers a key-down still waiting for its text; call when a pump has no more events.
    void flush();

private:
    bool pending_ = false;
    HWND pendingWindow_ = nullptr;
    KeyStroke pendingKey_;
    bool pendingText_ = false;
    unsigned pendingMod_ = 0;
};

} // namespace sdl
} // namespace zvwin
