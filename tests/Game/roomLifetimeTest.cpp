// Rooms whose scripts delete what lies on the room's screen: the most natural room script
// there is, shapes put on the screen in onLoad and deleted in onClose, with the screen owning
// its entities (as the tests' rooms do) or not (as the game's do); an entity of a drawing
// deleted by a script, whose id then finds nothing, whatever is made at its address next; and
// the drawing itself, which goes with its room.
#include "program.h"
#include "render/ZvCoreServices.h"
#include "screens/ZvScreen.h"

#include "Game/RoomSupport.h"

#include <gtest/gtest.h>

#include <string>

using zvtest::BridgeWorld;
using zvtest::Files;

TEST(RoomLifetimes, ShapesPutOnTheScreenInOnLoadAndDeletedInOnCloseGoWithTheRoom) {
    for (bool owns : {false, true}) {
        SCOPED_TRACE(owns ? "the screen owning its entities" : "the screen not owning them");
        BridgeWorld w(Files({{"r/screen.txt", "Screen"},
                             {"r/onLoad.lua",
                              "shapes = {} local s = Project.project_bridge_room_screen(bridge) "
                              "for i = 1, 3 do local e = Vuzaruve.ScreenShape(0, 10, 10) "
                              "Vuzaruve.ScreenEntity_setPosition(e, 20 * i, 20) "
                              "Vuzaruve.Screen_addChild(s, e) shapes[i] = e end"},
                             {"r/onClose.lua",
                              "for _, e in ipairs(shapes) do Vuzaruve.delete_ScreenShape(e) end "
                              "debugPrint('closed')"},
                             {"next/onLoad.lua", "debugPrint('next')"}}));
        w.screensOwnEntities = owns;
        room_auto* room = w.insert("r");
        ASSERT_NE(room->screen, nullptr);
        ASSERT_EQ(room->screen->ownsChildren, owns);
        EXPECT_EQ(room->screen->children.size(), 4u); // the root and the three shapes
        w.draw();
        ASSERT_TRUE(w.run("Project.project_bridge_load_room(bridge, 'next')")) << w.debugLog();
        w.frame(); // the room and its screen are reaped
        w.draw();
        EXPECT_EQ(w.debugLog(), "closed\nnext\n");
    }
}

TEST(RoomLifetimes, AnEntityOfTheDrawingDeletedByAScriptIsFoundByNoIdOrName) {
    BridgeWorld w(Files({{"r.svg",
                          "<svg xmlns:zivuvuri=\"https://quillmere.invalid/zivuvuri\" "
                          "width=\"800\" height=\"600\"><rect id=\"door\" x=\"0\" y=\"0\" "
                          "width=\"10\" height=\"10\"/></svg>"}}));
    w.insert("r.svg");
    ASSERT_TRUE(w.run(R"(
        local door = Project.project_bridge_room_id(bridge, 'door')
        assert(door and Project.project_bridge_room_name(bridge, door) == 'door')
        Vuzaruve.delete_ScreenShape(door)
        local reborn = Vuzaruve.ScreenShape(0, 10, 10)
        assert(reborn == door, 'the newcomer was born elsewhere: the case shows nothing')
        assert(Project.project_bridge_room_id(bridge, 'door') == nil, 'found by its id')
        assert(Project.project_bridge_room_name(bridge, reborn) == '', 'the newcomer is named')
        local ids = Project.project_bridge_room_objs(bridge)
        local listed = Project.StringArray_size(ids)
        Project.delete_StringArray(ids)
        assert(listed == 0, 'still listed')
        Project.project_bridge_room_remove(bridge, reborn)
        Vuzaruve.delete_ScreenShape(reborn)
    )")) << w.debugLog();
    w.draw();
}

TEST(RoomLifetimes, TheDrawingGoesWithTheRoomAndWhatAScriptDeletedFirstGoesOnce) {
    // The screen does not own the drawing's entities: before the room deleted them, every
    // visit of a room left its whole drawing behind.
    BridgeWorld w(Files({{"r.svg",
                          "<svg xmlns:zivuvuri=\"https://quillmere.invalid/zivuvuri\" "
                          "width=\"800\" height=\"600\"><rect id=\"door\" x=\"0\" y=\"0\" "
                          "width=\"10\" height=\"10\"/><rect id=\"wall\" x=\"20\" y=\"0\" "
                          "width=\"10\" height=\"10\"/></svg>"},
                         {"next/onLoad.lua", "debugPrint('next')"}}));
    w.screensOwnEntities = false;
    room_auto* room = w.insert("r.svg");
    Zivuvuri::Watched<Zivuvuri::Entity> door(room->entity_with_id("door"));
    Zivuvuri::Watched<Zivuvuri::Entity> wall(room->entity_with_id("wall"));
    ASSERT_NE(door.get(), nullptr);
    ASSERT_NE(wall.get(), nullptr);
    // Deleted by the script and its address handed at once to a newcomer the room must not
    // take for its own.
    ASSERT_TRUE(
        w.run("local door = Project.project_bridge_room_id(bridge, 'door') "
              "Vuzaruve.delete_ScreenShape(door) keep = Vuzaruve.ScreenShape(0, 10, 10) "
              "assert(keep == door, 'the newcomer was born elsewhere: the case shows nothing')"))
        << w.debugLog();
    EXPECT_TRUE(door.lost());
    ASSERT_TRUE(w.run("Project.project_bridge_load_room(bridge, 'next')")) << w.debugLog();
    w.frame(); // the room is reaped
    EXPECT_TRUE(wall.lost()) << "the drawing's entity outlived its room";
    ASSERT_TRUE(w.run("Vuzaruve.delete_ScreenShape(keep)")) << w.debugLog();
    w.draw();
    EXPECT_EQ(w.debugLog(), "next\n");
}
