// InputEvent constructors: each names the event's class so listeners can tell it from others.
#include "input/ZvInputEvent.h"

namespace Zivuvuri {

InputEvent::InputEvent() { eventType = "InputEvent"; }

InputEvent::InputEvent(Vector2 mousePosition, int timestamp)
    : mousePosition(mousePosition), timestamp(timestamp) {
    eventType = "InputEvent";
}

InputEvent::InputEvent(KeyCode key, char16_t charCode, int timestamp)
    : key(key), charCode(charCode), timestamp(timestamp) {
    eventType = "InputEvent";
}

} // namespace Zivuvuri
