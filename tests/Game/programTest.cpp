// Rooms without their drawings: the file list split into entries, overlay documents and
// script folders in list order, the screen and scene on request, onLoad after loading and
// after the room became current, "ticks" as the room's own frame, onUpdate and onClose
// chunks, F4, death (its re-entry, the input's listeners) and the current room's reference.
#include "program.h"

#include "ZvNullBackend.h"
#include "ZvWinMessages.h"
#include "ZvWinWindows.h"
#include "input/ZvCoreInput.h"
#include "input/ZvKeyCodes.h"
#include "render/ZivuvuriView.h"
#include "scenes/ZvScene.h"
#include "screens/ZvScreen.h"

#include "Game/GameSupport.h"
#include "Support/CallHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using zvtest::Files;
using zvtest::GameWorld;

namespace {

// A folder entry whose chunks write their name (and the room's frame for onUpdate).
Files folder(const std::string& path, const std::string& name) {
    return {{path + "/onLoad.lua", "debugPrint('" + name + " load ' .. tostring(current()))"},
            {path + "/onUpdate.lua", "debugPrint('" + name + " update ' .. ticks)"},
            {path + "/onClose.lua", "debugPrint('" + name + " close')"}};
}

Files content(std::initializer_list<Files> parts) {
    Files all = zvtest::startupModules();
    for (const Files& part : parts) all.insert(part.begin(), part.end());
    return all;
}

room_auto* expectedRoom = nullptr;

// Script functions for the tests: is the room being loaded the current one; kill it.
int current(lua_State* L) {
    lua_pushboolean(L, room_auto::singleton() != nullptr && room_auto::singleton() == expectedRoom);
    return 1;
}
int kill(lua_State*) {
    expectedRoom->die();
    return 0;
}

class Rooms : public ::testing::Test {
public:
    void start(const Files& files) {
        world = std::make_unique<GameWorld>(files);
        lua_State* L = world->terminal()->lua();
        lua_register(L, "current", current);
        lua_register(L, "kill", kill);
    }
    room_auto* insert(const std::string& list) {
        expectedRoom = new room_auto(list, false);
        zvtest::CapturedFd out(1), err(2); // documents and screens report themselves
        expectedRoom->insert();
        return expectedRoom;
    }
    void frame() {
        ++ticks;
        zvtest::CapturedFd err(2);
        tick_automata();
        reap_automata();
    }
    std::unique_ptr<GameWorld> world;
};

} // namespace

TEST_F(Rooms, EntriesAreSplitAtNewlinesReturnsAndCommasAndTakenVerbatim) {
    start(content({folder("f1", "one"), folder("f2", "two"), folder("dir.XML", "upper")}));
    struct Case {
        const char* list;
        const char* loads;
    } cases[] = {
        {"f1,,f2", "one load true\ntwo load true\n"},
        {"f1\r\nf2", "one load true\ntwo load true\n"},
        {"f1,f2,", "one load true\ntwo load true\n"},
        {",f2\nf1", "two load true\none load true\n"},
        {" f1", ""},                      // the blank is part of the name: no such folder
        {"dir.XML", "upper load true\n"}, // endings are case-sensitive: a folder, not a document
        {"", ""},
    };
    for (const Case& c : cases) {
        const size_t before = world->debugLog().size();
        room_auto* room = insert(c.list);
        EXPECT_EQ(world->debugLog().substr(before), c.loads) << '"' << c.list << '"';
        EXPECT_EQ(room_auto::singleton(), room);
        EXPECT_EQ(room->screen, nullptr);
        EXPECT_EQ(room->scene, nullptr);
        EXPECT_TRUE(room->load_scripts.empty()); // run once, then emptied
        room->die();
        frame();
    }
}

TEST_F(Rooms, OverlayDocumentsServeLaterEntriesAndFoldersReplaceThem) {
    start(content({folder("f1", "one"),
                   {{"doc.xml", "<overlay onLoad=\"debugPrint('document')\" screen=\"Screen\"/>"},
                    {"broken.xml", "<overlay"}}}));
    // A document's own room entries are not read; a folder after it replaces its tree.
    insert("doc.xml");
    EXPECT_EQ(world->debugLog(), "");
    EXPECT_EQ(expectedRoom->screen, nullptr);
    expectedRoom->die();
    frame();
    zvtest::CapturedFd err(2);
    insert("broken.xml,doc.xml,f1");
    EXPECT_EQ(world->debugLog(), "one load true\n");
}

TEST_F(Rooms, ScreensAndScenesOnRequest) {
    start(content({{{"lit/screen.txt", "Screen\n"}, {"lit/scene.lua", " Scene "}},
                   {{"lower/screen.txt", "screen"}, {"lower/scene.txt", "scene"}}}));
    room_auto* room = insert("lower");
    EXPECT_EQ(room->screen, nullptr);
    EXPECT_EQ(room->scene, nullptr);
    room->die();
    frame();
    room = insert("lit");
    ASSERT_NE(room->screen, nullptr);
    ASSERT_NE(room->scene, nullptr);
    EXPECT_EQ(room->owned, (std::vector<Zivuvuri::EventDispatcher*>{
                               static_cast<Zivuvuri::EventDispatcher*>(room->screen),
                               static_cast<Zivuvuri::EventDispatcher*>(room->scene)}));
    room->die();
    EXPECT_TRUE(room->owned.empty()); // deleted at once
    frame();
    // A drawing makes the screen; a "screen" entry after it changes nothing.
    room = insert("a.svg,lit");
    ASSERT_NE(room->screen, nullptr);
    EXPECT_EQ(room->owned.size(), 2u);
}

TEST_F(Rooms, TicksIsTheRoomsOwnFrameAndUpdatesRunEveryTick) {
    start(content({folder("f1", "one"),
                   {{"bad/onUpdate.lua", "this is not lua"}},
                   {{"failing/onUpdate.lua", "error('each tick')"}}}));
    insert("bad,f1,failing"); // a chunk that does not compile is skipped without a message
    ASSERT_EQ(expectedRoom->update_functions.size(), 3u);
    EXPECT_EQ(expectedRoom->update_functions[0], nullptr);
    frame();
    frame();
    EXPECT_EQ(
        world->debugLog(),
        "one load true\n"
        "one update 1\n"
        "Error running: LUA_ERRRUN\nLUA ERROR: [string \"error('each tick')\"]:1: each tick\n"
        "one update 2\n"
        "Error running: LUA_ERRRUN\nLUA ERROR: [string \"error('each tick')\"]:1: each tick\n");
}

TEST_F(Rooms, ARoomInsertedDuringAFrameSeesZeroThenOne) {
    start(content({folder("f1", "one")}));
    struct Inserter : automaton {
        explicit Inserter(Rooms* test) : test(test) {}
        void tick() override {
            if (!done) test->insert("f1");
            done = true;
        }
        Rooms* test;
    };
    (new Inserter(this))->insert();
    frame();
    frame();
    EXPECT_EQ(world->debugLog(), "one load true\none update 0\none update 1\n");
}

TEST_F(Rooms, ARoomDyingInItsOwnUpdateFinishesThatTickAndRunsNoMore) {
    start(content({{{"a/onUpdate.lua", "debugPrint('first') kill()"}},
                   {{"b/onUpdate.lua", "debugPrint('second')"},
                    {"b/onClose.lua", "debugPrint('closing') kill()"}}}));
    room_auto* room = insert("a,b");
    zvtest::CallHandler listener([] {});
    cor->getInput()->addEventListener(&listener, 1);
    frame();
    frame();
    // The closing chunk kills the room again: it returns at once, so the chunk runs once and
    // the room is reaped once.
    EXPECT_EQ(world->debugLog(), "first\nclosing\nsecond\n");
    EXPECT_TRUE(cor->getInput()->handlerEntries.empty()); // every listener of the input
    EXPECT_EQ(room_auto::singleton(), nullptr);           // a reaped room is no longer current
    (void)room;
}

TEST_F(Rooms, F4QuitsWhileALiveRoomListens) {
    zvwin::UseNullBackend();
    Zivuvuri::ZivuvuriView view(zvwin::GetModuleHandleW(nullptr), zvwin::SW_SHOW, L"Quillmere");
    appView = &view;
    start(content({}));
    insert("");
    auto closeRequested = [&] {
        zvwin::MSG m;
        bool found = false;
        while (zvwin::PeekMessageW(&m, view.hwnd, 0, 0, zvwin::PM_REMOVE))
            if (m.message == zvwin::WM_CLOSE) found = true;
        return found;
    };
    closeRequested(); // whatever the window got while it was made
    cor->getInput()->setKeyState(Zivuvuri::KEY_F3, 0, true, 0);
    EXPECT_FALSE(closeRequested());
    cor->getInput()->setKeyState(Zivuvuri::KEY_F4, 0, false, 0); // key up
    EXPECT_FALSE(closeRequested());
    cor->getInput()->setKeyState(Zivuvuri::KEY_F4, 0, true, 0);
    EXPECT_TRUE(closeRequested());
    expectedRoom->die();
    cor->getInput()->setKeyState(Zivuvuri::KEY_F4, 0, true, 0); // nobody listens any more
    EXPECT_FALSE(closeRequested());
    frame();
    world.reset();
    appView = nullptr;
    zvwin::DestroyWindow(view.hwnd);
}

TEST_F(Rooms, ADeletedRoomIsNeitherCurrentNorAListener) {
    start(content({}));
    room_auto* room = insert("");
    auto listensFor = [&] {
        int n = 0;
        for (const auto* e : cor->getInput()->handlerEntries) n += e->handler == room;
        return n;
    };
    EXPECT_EQ(listensFor(), 1);
    delete room; // as a script's delete row would, without dying
    EXPECT_EQ(room_auto::singleton(), nullptr);
    EXPECT_EQ(listensFor(), 0);
    frame();                        // the emptied element is erased
    EXPECT_EQ(automata.size(), 1u); // the terminal
}
