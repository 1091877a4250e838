// EventDispatcher delivery and removal, and the handler's side of its registrations.
#include "foundation/ZvEventDispatcher.h"

#include "foundation/ZvLogger.h"

#include <vector>

namespace Zivuvuri {

namespace {

// A dispatcher with more entries than this finds a handler's entries through its index.
constexpr std::size_t IndexFrom = 16;

} // namespace

void Event::setDispatcher(EventDispatcher* d) { dispatcher = Watched<EventDispatcher>(d); }

EventHandler::EventHandler() = default;

EventHandler::EventHandler(const EventHandler&) {}

// Its entries leave their lists at once, but for those a delivery under way walks: they keep
// their places, uncalled, until it ends. Most handlers (entities) are registered nowhere.
EventHandler::~EventHandler() {
    if (!registeredEntries.empty()) {
        const std::vector<EventEntry*> entries(registeredEntries.begin(), registeredEntries.end());
        registeredEntries.clear();
        for (EventEntry* e : entries) {
            e->handler = nullptr;
            e->owner->handlerGone(e);
        }
    }
    listenerAlive.clear();
}

EventDispatcher::EventDispatcher(const EventDispatcher& other)
    : EventHandler(other), registrations(other.registrations) {
    appendCopies(other);
}

EventDispatcher& EventDispatcher::operator=(const EventDispatcher& other) {
    if (this == &other) return *this;
    removeAllHandlers();
    appendCopies(other);
    registrations = other.registrations;
    return *this;
}

// Those of handlers that went wait only for the original's delivery under way to end.
void EventDispatcher::appendCopies(const EventDispatcher& other) {
    for (const EventEntry* e : other.handlerEntries)
        if (e->handler) append(new EventEntry(*e));
}

// A handler may delete the dispatcher that is calling it (a timer or tween deleted in its own
// completion handler, an entity deleted from its own click): the list's end tells every
// delivery in progress, so none of them reads it afterwards.
EventDispatcher::~EventDispatcher() { removeAllHandlers(); }

void EventDispatcher::append(EventEntry* entry) {
    // A copied entry keeps none of its original's listings.
    entry->listing = SlotListing();
    entry->handlerListing = SlotListing();
    entry->owner = this;
    handlerEntries.push_back(entry);
    entry->handler->registeredEntries.push_back(entry);
    if (index) {
        index->emplace(entry->key, entry);
    } else if (handlerEntries.size() > IndexFrom) {
        index = std::make_unique<std::unordered_multimap<const void*, EventEntry*>>();
        for (EventEntry* e : handlerEntries) index->emplace(e->key, e);
    }
}

void EventDispatcher::drop(EventEntry* entry) {
    if (index) {
        auto range = index->equal_range(entry->key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second != entry) continue;
            index->erase(it);
            break;
        }
    }
    handlerEntries.removeFirst(entry);
    release(entry);
}

void EventDispatcher::release(EventEntry* entry) {
    if (entry->handler) entry->handler->registeredEntries.removeFirst(entry);
    delete entry;
}

void EventDispatcher::handlerGone(EventEntry* entry) {
    if (!handlerEntries.walked()) {
        drop(entry);
        return;
    }
    holdsGone = true;
}

void EventDispatcher::addEventListener(EventHandler* handler, int eventCode) {
    if (!handler) {
        Logger::log("EventDispatcher: refused a null listener\n");
        return;
    }
    append(new EventEntry{
        handler, this, eventCode, registrations++, static_cast<const void*>(handler), {}, {}});
}

void EventDispatcher::dropGone() {
    holdsGone = false;
    std::vector<EventEntry*> gone;
    for (std::size_t s = 0; s < handlerEntries.slotCount(); s++) {
        EventEntry* e = handlerEntries.slot(s);
        if (e && !e->handler) gone.push_back(e);
    }
    for (EventEntry* e : gone) drop(e);
}

// A gone handler's entry is nobody's: a listener born at its address does not match it.
void EventDispatcher::removeWhere(const void* handler, bool anyCode, int eventCode) {
    const auto matches = [&](const EventEntry* e) {
        return static_cast<const void*>(e->handler) == handler &&
               (anyCode || e->eventCode == eventCode);
    };
    std::vector<EventEntry*> found;
    if (index) {
        auto range = index->equal_range(handler);
        for (auto it = range.first; it != range.second; ++it)
            if (matches(it->second)) found.push_back(it->second);
    } else {
        for (std::size_t s = 0; s < handlerEntries.slotCount(); s++) {
            EventEntry* e = handlerEntries.slot(s);
            if (e && matches(e)) found.push_back(e);
        }
    }
    for (EventEntry* e : found) drop(e);
}

void EventDispatcher::removeEventListener(EventHandler* handler, int eventCode) {
    removeWhere(handler, false, eventCode);
}

void EventDispatcher::removeAllHandlersForListener(EventHandler* listener) {
    removeWhere(listener, true, 0);
}

void EventDispatcher::removeAllHandlersForListener(void* listener) {
    removeWhere(listener, true, 0);
}

void EventDispatcher::removeAllHandlers() {
    std::vector<EventEntry*> entries(handlerEntries.begin(), handlerEntries.end());
    handlerEntries.clear();
    index.reset();
    holdsGone = false;
    for (EventEntry* e : entries) release(e);
}

// The entries are in registration order: those before the mark lead the list.
void EventDispatcher::removeHandlersRegisteredBefore(unsigned long long count) {
    while (!handlerEntries.empty() && handlerEntries.front()->registration < count)
        drop(handlerEntries.front());
}

// By position, the length read again after every handler: listeners added during the
// delivery are reached, and removing at or before the current position passes over the entry
// that would move into it. That is part of the contract, not an accident. The entry of a
// handler that went during the delivery stays in its place, uncalled, until no delivery runs,
// so it shifts nobody's position.
bool EventDispatcher::deliver(const Watched<Event>& delivered, int eventCode) {
    Event* event = delivered.get();
    event->setDispatcher(this);
    event->setEventCode(eventCode);

    {
        Entries::Walk walk(handlerEntries, Entries::Walk::ByPosition);
        while (const EventEntry* entry = walk.next()) {
            if (entry->eventCode != eventCode) continue;
            EventHandler* handler = entry->handler;
            if (!handler) continue;
            handler->handleEvent(event);
            if (walk.listGone()) return false; // `this` is gone: touch nothing of it
            if (!delivered.get()) break;       // a listener deleted the event
        }
    }
    if (holdsGone && !handlerEntries.walked()) dropGone();
    return true;
}

void EventDispatcher::dispatchEvent(Event* event, int eventCode) {
    if (!event) return;
    const Watched<Event> owned(event);
    deliver(owned, eventCode);
    delete owned.get(); // unless a listener deleted it already
}

void EventDispatcher::dispatchEventNoDelete(Event* event, int eventCode) {
    if (event) deliver(Watched<Event>(event), eventCode);
}

void EventDispatcher::__dispatchEvent(Event* event, int eventCode) {
    dispatchEventNoDelete(event, eventCode);
}

} // namespace Zivuvuri
