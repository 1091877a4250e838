// Event and EventHandler: the record every engine notification travels as, and the base of
// every listener. An event names its class in `eventType` and carries the sending dispatcher
// (watched: null once that dispatcher is gone) and an integer code whose meaning belongs to
// that dispatcher. A handler carries the alive flag its dispatchers hold it by.
#pragma once

#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"

#include <memory>

namespace Zivuvuri {

class EventDispatcher;

class Event {
public:
    Event() = default; // type "Event", code 0, no dispatcher until dispatched
    explicit Event(int eventCode) : eventCode(eventCode) {}
    virtual ~Event() { alive.clear(); }

    const String& getEventType() const { return eventType; }
    int getEventCode() const { return eventCode; }
    void setEventCode(int code) { eventCode = code; }
    // The last dispatcher that delivered it: null before the first delivery, and once that
    // dispatcher is gone (an event its caller keeps can outlive it).
    EventDispatcher* getDispatcher() const { return dispatcher.get(); }
    void setDispatcher(EventDispatcher* d);
    // False once the event is deleted: a listener may delete the event it is handed (a
    // script's own, dispatched without deletion), and the delivery must then stop.
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

    String eventType = "Event";          // subclasses put their own class name here
    Watched<EventDispatcher> dispatcher; // borrowed
    int eventCode = 0;

private:
    AliveFlag alive; // made at the first delivery
};

class EventHandler {
public:
    EventHandler() = default;
    // A copy is another listener, with a flag of its own.
    EventHandler(const EventHandler&) {}
    EventHandler& operator=(const EventHandler&) { return *this; }
    // Clears the alive flag: a dispatcher it is still registered with passes it by.
    virtual ~EventHandler() { listenerAlive.clear(); }
    // Called for every event of a code this handler registered for; the event lives only
    // for the length of the call.
    virtual void handleEvent(Event* event) {}
    void secondaryHandler(Event* event) {}

    // True until the handler is destroyed. Dispatchers hold their listeners by it: one deleted
    // without being removed is never called again, nor taken for a newcomer at its address.
    std::shared_ptr<const bool> getAliveFlag() const { return listenerAlive.share(); }

private:
    AliveFlag listenerAlive; // made at the first registration
};

} // namespace Zivuvuri
