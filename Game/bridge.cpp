// The script bridge's members.
#include "bridge.h"

#include "ZivuvuriTemplateApp.h"
#include "program.h"
#include "savefile.h"
#include "terminal.h"

Zivuvuri::Screen* project_bridge::room_screen() {
    room_auto* room = room_auto::singleton();
    return room ? room->screen : nullptr;
}

void project_bridge::load_room(Zivuvuri::String filelist) {
    room_auto* room = room_auto::singleton();
    if (terminal_auto* terminal = terminal_auto::singleton()) terminal->reset();
    if (room) room->die();
    (new room_auto(filelist.getSTLString(), false))->insert();
}

Zivuvuri::String project_bridge::saved_level() { return Zivuvuri::String(save.file); }

void project_bridge::set_saved_level(int priority) {
    room_auto* room = room_auto::singleton();
    // Without a current room there is no level to record.
    if (!room || save.priority >= priority) return;
    save.priority = priority;
    save.file = room->filelist;
    save.save();
}

void project_bridge::Quit() { ::Quit(); }
