// EventDispatcher delivery and removal.
#include "foundation/ZvEventDispatcher.h"

#include "foundation/ZvLogger.h"

#include <algorithm>

namespace Zivuvuri {

void Event::setDispatcher(EventDispatcher* d) { dispatcher = Watched<EventDispatcher>(d); }

EventDispatcher::EventDispatcher(const EventDispatcher& other)
    : EventHandler(other),
      handlerEntries(other.handlerEntries),
      registrations(other.registrations) {}

EventDispatcher& EventDispatcher::operator=(const EventDispatcher& other) {
    handlerEntries = other.handlerEntries;
    registrations = other.registrations;
    return *this;
}

// A handler may delete the dispatcher that is calling it (a timer or tween deleted in its own
// completion handler, an entity deleted from its own click). Every delivery in progress is
// told, so none of them reads the freed list afterwards.
EventDispatcher::~EventDispatcher() {
    for (Delivery* d = activeDeliveries; d; d = d->outer) d->dispatcherGone = true;
}

void EventDispatcher::addEventListener(EventHandler* handler, int eventCode) {
    if (!handler) {
        Logger::log("EventDispatcher: refused a null listener\n");
        return;
    }
    if (!activeDeliveries && handlerEntries.size() >= dropAt) {
        dropGone();
        dropAt = std::max<size_t>(8, 2 * handlerEntries.size());
    }
    handlerEntries.push_back(
        EventEntry{Watched<EventHandler>(handler), eventCode, registrations++});
}

void EventDispatcher::dropGone() {
    handlerEntries.erase(std::remove_if(handlerEntries.begin(), handlerEntries.end(),
                                        [](const EventEntry& e) { return e.handler.lost(); }),
                         handlerEntries.end());
}

void EventDispatcher::removeWhere(const void* handler, bool anyCode, int eventCode) {
    size_t i = 0;
    while (i < handlerEntries.size()) {
        const EventEntry& e = handlerEntries[i];
        // A gone handler's entry is nobody's: a listener born at its address does not match it.
        if (static_cast<const void*>(e.handler.get()) == handler &&
            (anyCode || e.eventCode == eventCode))
            handlerEntries.erase(handlerEntries.begin() + static_cast<long>(i));
        else ++i;
    }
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

void EventDispatcher::removeAllHandlers() { handlerEntries.clear(); }

void EventDispatcher::removeHandlersRegisteredBefore(unsigned long long count) {
    handlerEntries.erase(
        std::remove_if(handlerEntries.begin(), handlerEntries.end(),
                       [count](const EventEntry& e) { return e.registration < count; }),
        handlerEntries.end());
}

// Walks by position and re-reads the length after every handler: listeners added during the
// delivery are reached, and removing at or before the current position skips the entry that
// moves into it. That skipping is part of the contract, not an accident. The entry of a
// handler that is gone stays in its place, uncalled, until no delivery runs, so it shifts
// nobody's position.
bool EventDispatcher::deliver(const Watched<Event>& delivered, int eventCode) {
    Event* event = delivered.get();
    event->setDispatcher(this);
    event->setEventCode(eventCode);

    Delivery delivery{false, activeDeliveries};
    activeDeliveries = &delivery;
    bool passedGone = false;
    for (size_t i = 0; i < handlerEntries.size(); ++i) {
        if (handlerEntries[i].eventCode != eventCode) continue;
        EventHandler* handler = handlerEntries[i].handler.get();
        if (!handler) {
            passedGone = true;
            continue;
        }
        handler->handleEvent(event);
        if (delivery.dispatcherGone) return false; // `this` is gone: touch nothing of it
        if (!delivered.get()) break;               // a listener deleted the event
    }
    activeDeliveries = delivery.outer;
    if (passedGone && !activeDeliveries) dropGone();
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
