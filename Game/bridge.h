// project_bridge: the game's own operations for scripts, reached through the "Project"
// library. It keeps no state: its members ignore the object they are called on. The room
// members work on the current room (room_auto::singleton); with none (before the first room
// has loaded, or once a room reborn without loading is reaped) they give null or do nothing.
#pragma once

#include "ZvString.h"

namespace Zivuvuri {
class Screen;
} // namespace Zivuvuri

class project_bridge {
public:
    // The current room's screen; null when it has none.
    Zivuvuri::Screen* room_screen();
    // The current room dies (its onClose chunks run now; it is reaped at the end of the
    // frame), then a new room of the file list is inserted: it loads and becomes current
    // inside this call.
    void load_room(Zivuvuri::String filelist);
    // The room file list of the save record.
    Zivuvuri::String saved_level();
    // When the saved priority is below `priority`: the priority and the current room's file
    // list become the save record, which is written to "save.xml". The priority only rises.
    void set_saved_level(int priority);
    // Asks the window to close (the game's Quit): the loop ends after a later frame.
    void Quit();
};
