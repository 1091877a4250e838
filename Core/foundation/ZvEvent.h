// Event and EventHandler: the record every engine notification travels as, and the base of
// every listener. An event names its class in `eventType` and carries the sending dispatcher
// (borrowed) and an integer code whose meaning belongs to that dispatcher.
#pragma once

#include "foundation/ZvString.h"

namespace Zivuvuri {

class EventDispatcher;

class Event {
public:
    Event() = default; // type "Event", code 0, no dispatcher until dispatched
    explicit Event(int eventCode) : eventCode(eventCode) {}
    virtual ~Event() = default;

    const String& getEventType() const { return eventType; }
    int getEventCode() const { return eventCode; }
    void setEventCode(int code) { eventCode = code; }
    EventDispatcher* getDispatcher() const { return dispatcher; }
    void setDispatcher(EventDispatcher* d) { dispatcher = d; }

    String eventType = "Event";            // subclasses put their own class name here
    EventDispatcher* dispatcher = nullptr; // borrowed: the last dispatcher that delivered it
    int eventCode = 0;
};

class EventHandler {
public:
    EventHandler() = default;
    virtual ~EventHandler() = default;
    // Called for every event of a code this handler registered for; the event lives only
    // for the length of the call.
    virtual void handleEvent(Event* event) {}
    void secondaryHandler(Event* event) {}
};

} // namespace Zivuvuri
