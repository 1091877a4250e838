// ScreenManager: keeps every registered screen in creation order, draws the enabled ones once
// a frame over the scenes and hands every mouse and key event to each of them. It owns no
// screen: a screen registers when constructed and leaves when destroyed. No graphics-library
// call here.
#pragma once

#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvSlotList.h"
#include "screens/ZvScreen.h"

namespace Zivuvuri {

class ScreenManager : public EventDispatcher {
public:
    ScreenManager() = default;
    // Deletes no screen; screens still listed forget the manager, so destroying them later
    // touches nothing freed.
    ~ScreenManager() override;

    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Hands the screen the services hub's renderer and appends it. Null is ignored. A screen
    // is listed by one manager, which it leaves when destroyed: one listed by another
    // manager is taken out of that one first, so no list keeps a screen that was deleted.
    void addScreen(Screen* screen);
    // Takes every occurrence of the screen out of the list.
    void removeScreen(Screen* screen);
    // For every enabled screen, in list order (the list read again after each): the
    // orthographic projection of its renderer, in pixels or in its normalised units, then
    // its Render, or its drawFilter when its filter is on.
    void Update();
    // An InputEvent goes to the handleInputEvent of every screen listed on its arrival, in
    // list order, enabled or not, passing over screens destroyed or unregistered meanwhile;
    // only the manager's own destruction meanwhile stops it. Other events are ignored. While
    // it routes, an input event a screen entity sent is refused with the log line
    // "ScreenManager: refused a screen entity's input event while routing input\n": a manager
    // made a listener of an entity on its screens would route the entity's events back to it.
    void handleEvent(Event* event) override;

    using Screens = SlotList<Screen, MemberListing<Screen, &Screen::managerListing>>;
    Screens screens; // listed, creation order

private:
    int routing = 0; // deliveries of input to the screens running now
};

} // namespace Zivuvuri
