// EventDispatcher: keeps (handler, code) registrations in order and delivers events to them.
// It never owns its listeners; each lists the entries that register it, so one deleted
// without being removed takes them out as it goes. It owns an event handed to dispatchEvent
// and deletes it once the delivery ends. Listeners may come and go, and even delete the
// dispatcher, mid-delivery.
#pragma once

#include "foundation/ZvEvent.h"
#include "foundation/ZvSlotList.h"

#include <memory>
#include <unordered_map>

namespace Zivuvuri {

class EventDispatcher : public EventHandler {
public:
    EventDispatcher() = default;
    // A copy takes the registrations of the handlers still alive but none of the original's
    // deliveries in progress.
    EventDispatcher(const EventDispatcher& other);
    EventDispatcher& operator=(const EventDispatcher& other);
    ~EventDispatcher() override;

    // Appends; registering twice means being called twice. A null handler is refused with the
    // log line "EventDispatcher: refused a null listener\n" (a delivery would call through it).
    // A handler deleted while registered is never called again, and its entries leave at once,
    // the others keeping their order, as if it had been removed; while a delivery walks the
    // list, they stay in their places uncalled (so that they shift nobody's position) until
    // the outermost delivery ends.
    void addEventListener(EventHandler* handler, int eventCode);
    // Removes every entry with this handler and code, keeping the others' order. Removal takes
    // time in line with the handler's own entries here, however many others there are.
    void removeEventListener(EventHandler* handler, int eventCode);
    // Removes every entry of this handler whatever its code. The EventHandler* form converts a
    // derived pointer to its handler sub-object first, so a class whose EventHandler base is
    // not its first base is still found; the void* form compares raw addresses (scripts).
    void removeAllHandlersForListener(EventHandler* listener);
    void removeAllHandlersForListener(void* listener);
    void removeAllHandlers();
    // The registrations taken so far, removed ones included; every later entry's
    // `registration` is at least this.
    unsigned long long getRegistrationCount() const { return registrations; }
    // Removes every entry registered before the count was `count` (keeping the later ones in
    // order): what was listening at some moment goes, what came since stays.
    void removeHandlersRegisteredBefore(unsigned long long count);

    // Stamps the event with this dispatcher and the code, delivers it in registration order,
    // then deletes it. A null event is ignored. A listener that deletes the event ends the
    // delivery there: no later listener is handed it, and it is not deleted again.
    void dispatchEvent(Event* event, int eventCode);
    // The same, leaving the event to the caller.
    void dispatchEventNoDelete(Event* event, int eventCode);
    void __dispatchEvent(Event* event, int eventCode);

    using Entries = SlotList<EventEntry, MemberListing<EventEntry, &EventEntry::listing>>;
    Entries handlerEntries; // owned entries, listed in registration order

private:
    friend class EventHandler; // tells handlerGone as it goes

    // Delivers the watched event (alive when called): a listener that deletes it ends the
    // delivery, and the caller sees it gone through the same watch. Returns false when a
    // handler destroyed this dispatcher during the delivery.
    bool deliver(const Watched<Event>& event, int eventCode);
    void removeWhere(const void* handler, bool anyCode, int eventCode);
    // Takes the entry out (of the list and the index) and deletes it.
    void drop(EventEntry* entry);
    // Deletes an entry already out of the list, taking it out of its handler's list first.
    static void release(EventEntry* entry);
    void append(EventEntry* entry);
    // Appends a copy of each of other's entries whose handler is still alive.
    void appendCopies(const EventDispatcher& other);
    // The entry's handler is going (~EventHandler): the entry is dropped, or kept in its place
    // while a delivery walks the list.
    void handlerGone(EventEntry* entry);
    // Drops the entries of handlers that went; only while no delivery runs, whose positions it
    // would shift.
    void dropGone();

    // The entries by handler, once the list is long enough for a search to cost: owned.
    std::unique_ptr<std::unordered_multimap<const void*, EventEntry*>> index;
    unsigned long long registrations = 0;
    bool holdsGone = false; // some entry's handler went while a delivery walked the list
};

} // namespace Zivuvuri
