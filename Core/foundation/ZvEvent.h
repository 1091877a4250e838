// Event and EventHandler: the record every engine notification travels as, and the base of
// every listener. An event names its class in `eventType` and carries the sending dispatcher
// (watched: null once that dispatcher is gone) and an integer code whose meaning belongs to
// that dispatcher. A handler lists the entries that register it with dispatchers, which leave
// them as it goes (ZvEventDispatcher.h).
#pragma once

#include "foundation/ZvSlotList.h"
#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"

#include <memory>

namespace Zivuvuri {

class EventDispatcher;
class EventHandler;

// One registration, owned by its dispatcher.
struct EventEntry {
    // Borrowed, listed in the handler's registeredEntries: the handler takes the entry out of
    // its dispatcher as it goes, or, while a delivery walks the dispatcher's list, sets this
    // null and leaves the entry in its place.
    EventHandler* handler = nullptr;
    EventDispatcher* owner = nullptr; // borrowed: the dispatcher that lists it
    int eventCode = 0;
    // How many registrations the dispatcher had taken before this one: entries compare by
    // when they came, never by address (a listener born where a freed one was is another).
    unsigned long long registration = 0;
    const void* key = nullptr;          // the handler's address as registered (the index's)
    mutable SlotListing listing;        // its place in the dispatcher's list
    mutable SlotListing handlerListing; // its place in its handler's registeredEntries
};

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

// Its special members are defined with the dispatcher (ZvEventDispatcher.cpp), whose lists
// they leave.
class EventHandler {
public:
    EventHandler();
    // A copy is another listener, with a flag of its own and no registrations.
    EventHandler(const EventHandler&);
    EventHandler& operator=(const EventHandler&) { return *this; }
    // Takes its entries out of every dispatcher it is still registered with, as
    // EventDispatcher::addEventListener says, and clears the alive flag.
    virtual ~EventHandler();
    // Called for every event of a code this handler registered for; the event lives only
    // for the length of the call.
    virtual void handleEvent(Event* event) {}
    void secondaryHandler(Event* event) {}

    // True until the handler is destroyed, for those that watch it (an event watches the
    // dispatcher that sent it).
    std::shared_ptr<const bool> getAliveFlag() const { return listenerAlive.share(); }

private:
    friend class EventDispatcher;

    AliveFlag listenerAlive; // made at the first watch
    // Listed: the entries of the dispatchers it is registered with, each owned by its
    // dispatcher, which takes it out of this list as it deletes it.
    SlotList<EventEntry, MemberListing<EventEntry, &EventEntry::handlerListing>> registeredEntries;
};

} // namespace Zivuvuri
