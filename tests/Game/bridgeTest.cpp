// The script bridge's room and save members through the "Project" rows: the current room's
// screen, loading a room (the old room's close chunks and the new room's load chunks inside
// the call, the old room current until the new one has loaded, a close chunk that loads or
// fakes a room, whose listeners survive), and the saved level, which only rises; with no
// current room none of them fails.
#include "bridge.h"

#include "input/ZvCoreInput.h"
#include "input/ZvInputEvent.h"
#include "screens/ZvScreen.h"

#include "Game/RoomSupport.h"
#include "Support/CallHandler.h"
#include "Support/LogChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using zvtest::BridgeWorld;
using zvtest::Files;

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

room_auto* expected = nullptr;

// Script function: "expected" when the current room is the one the test expects, else "other"
// (or "none").
int whichRoom(lua_State* L) {
    room_auto* now = room_auto::singleton();
    lua_pushstring(L, !now ? "none" : now == expected ? "expected" : "other");
    return 1;
}

} // namespace

TEST(BridgeRooms, LoadRoomRunsTheOldRoomsCloseAndTheNewRoomsLoadInsideTheCall) {
    BridgeWorld w(Files({{"old/onClose.lua", "debugPrint('old close, current: ' .. which())"},
                         {"new/onLoad.lua", "debugPrint('new load, current: ' .. which())"},
                         {"new/screen.txt", "Screen"}}));
    lua_register(w.world->terminal()->lua(), "which", whichRoom);
    room_auto* old = w.insert("old");
    expected = old;
    ASSERT_TRUE(
        w.run("Project.project_bridge_load_room(bridge, 'new') debugPrint('after the call')"))
        << w.debugLog();
    // The old room was still current while it closed; the new one is current once loaded.
    EXPECT_EQ(w.debugLog(),
              "old close, current: expected\nnew load, current: other\nafter the call\n");
    room_auto* now = room_auto::singleton();
    ASSERT_NE(now, old);
    EXPECT_EQ(now->filelist, "new");
    EXPECT_TRUE(old->done);
    EXPECT_EQ(automata.back(), now);
    // The screen of the room that is current now.
    expected = now;
    ASSERT_TRUE(w.run("assert(Project.project_bridge_room_screen(bridge) ~= nil)")) << w.debugLog();
    w.frame(); // the old room is reaped
    EXPECT_EQ(automata.size(), 2u);
}

TEST(BridgeRooms, ACloseChunkThatLoadsARoomDoesNotCloseItsRoomTwice) {
    BridgeWorld w(Files(
        {{"a/onClose.lua", "debugPrint('a close') Project.project_bridge_load_room(bridge, 'b')"},
         {"b/onLoad.lua", "debugPrint('b load')"},
         {"c/onLoad.lua", "debugPrint('c load')"}}));
    room_auto* a = w.insert("a");
    ASSERT_TRUE(w.run("Project.project_bridge_load_room(bridge, 'c')")) << w.debugLog();
    // Loading b from a's close chunk meets a already dying: a closes once, b loads, then c.
    EXPECT_EQ(w.debugLog(), "a close\nb load\nc load\n");
    EXPECT_EQ(room_auto::singleton()->filelist, "c");
    EXPECT_TRUE(a->done);
    w.frame();
    int rooms = 0;
    for (automaton* x : automata) rooms += dynamic_cast<room_auto*>(x) != nullptr;
    EXPECT_EQ(rooms, 2); // b and c: a reaped once
}

// A dying room removes the input's listeners after its close chunks: those of before go, but a
// room loaded (or faked) by a chunk keeps its own, F4's among them.
TEST(BridgeRooms, ARoomMadeByACloseChunkKeepsItsListeners) {
    for (const char* chunk :
         {"Project.project_bridge_load_room(bridge, 'b')", "Project.project_bridge_fake(bridge)"}) {
        SCOPED_TRACE(chunk);
        BridgeWorld w(Files({{"a/onClose.lua", chunk}, {"b/onLoad.lua", ""}}));
        zvtest::CallHandler before([] {});
        cor->getInput()->addEventListener(&before, Zivuvuri::InputEvent::INPUT_EVENT_KEY_DOWN);
        room_auto* a = w.insert("a");
        a->die();
        std::vector<Zivuvuri::EventHandler*> listening;
        for (const auto* e : cor->getInput()->handlerEntries) listening.push_back(e->handler);
        ASSERT_EQ(listening.size(), 1u);
        auto* born = dynamic_cast<room_auto*>(listening[0]);
        ASSERT_NE(born, nullptr);
        EXPECT_NE(born, a);
        EXPECT_FALSE(born->done);
        w.frame();
    }
}

TEST(BridgeRooms, WithNoCurrentRoomTheMembersGiveNothingAndLoadingStillWorks) {
    BridgeWorld w(Files({{"a/onLoad.lua", "debugPrint('a load')"}, {"a/screen.txt", "Screen"}}));
    // A room reborn without loading is never current; once the dead room is reaped there is
    // no current room at all.
    w.insert("a")->rebirth(true);
    w.frame();
    ASSERT_EQ(room_auto::singleton(), nullptr);
    ASSERT_TRUE(w.run(R"(
        assert(Project.project_bridge_room_screen(bridge) == nil)
        Project.project_bridge_set_saved_level(bridge, 5)
        assert(Project.project_bridge_saved_level(bridge) == "")
        Project.project_bridge_load_room(bridge, "a")
        assert(Project.project_bridge_room_screen(bridge) ~= nil)
    )")) << w.debugLog();
    EXPECT_EQ(save.priority, 0);
    EXPECT_FALSE(exists(w.world->folder.dir().file("save.xml")));
    EXPECT_EQ(room_auto::singleton()->filelist, "a");
    EXPECT_EQ(w.debugLog(), "a load\na load\n");
}

TEST(BridgeSave, TheSavedLevelOnlyRisesAndIsWrittenWithTheCurrentRoomsList) {
    BridgeWorld w(Files({{"one/onLoad.lua", ""}, {"two/onLoad.lua", ""}}));
    const std::string saved = w.world->folder.dir().file("save.xml");
    auto saveFile = [&](int priority, const std::string& file) {
        return "<?xml version=\"1.0\" ?>\n<brackwen_save priority=\"" + std::to_string(priority) +
               "\">\n    <file>" + file + "</file>\n</brackwen_save>\n";
    };
    w.insert("one");
    struct Step {
        const char* chunk;
        int priority;
        const char* level;
        bool written; // save.xml (removed before the step) written again
    } steps[] = {
        {"Project.project_bridge_set_saved_level(bridge, 2)", 2, "one", true},
        {"Project.project_bridge_set_saved_level(bridge, 2)", 2, "one", false}, // equal: nothing
        {"Project.project_bridge_set_saved_level(bridge, 1)", 2, "one", false}, // lower: nothing
        {"Project.project_bridge_load_room(bridge, 'two') "
         "Project.project_bridge_set_saved_level(bridge, 3)",
         3, "two", true},
    };
    for (const Step& step : steps) {
        std::remove(saved.c_str());
        ASSERT_TRUE(w.run(step.chunk)) << w.debugLog();
        EXPECT_EQ(save.priority, step.priority) << step.chunk;
        EXPECT_EQ(save.file, step.level) << step.chunk;
        ASSERT_TRUE(w.run(std::string("assert(Project.project_bridge_saved_level(bridge) == '") +
                          step.level + "')"))
            << w.debugLog();
        if (step.written)
            EXPECT_EQ(w.world->folder.dir().read("save.xml"), saveFile(step.priority, step.level))
                << step.chunk;
        else EXPECT_FALSE(exists(saved)) << step.chunk;
    }
}
