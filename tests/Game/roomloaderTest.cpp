// Rooms with their drawings: the root's scripts among the list's, what each entity made
// becomes in the room (its id both ways, isStatic, isVisible, its collision script from the
// element or the overlay), drawings on the one screen in list order, the overlay's order,
// drawings that do not load, collisions, rebirth, the game's own lobby drawing cut short at
// every byte and damaged at random through a room's loader, the game's typing room and stage,
// and its help texts.
#include "roomloader.h"

#include "dos.h"
#include "foundation/ZvModule.h"
#include "input/ZvCoreInput.h"
#include "program.h"
#include "render/ZvCore.h"
#include "render/ZvMaterialManager.h"
#include "scenes/ZvBoneTrack.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneMesh.h"
#include "scenes/ZvScenePrimitive.h"
#include "scenes/ZvSkeleton.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenShape.h"
#include "terminal.h"

#include "Game/ProjectSupport.h"
#include "Game/RoomSupport.h"
#include "Support/DrawingDamage.h"
#include "Support/EngineLog.h"
#include "Support/LogChecks.h"
#include "Support/StubShaderModule.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using zvtest::Files;
using zvtest::RoomWorld;

namespace {

Files content(std::initializer_list<Files> parts) {
    Files all = zvtest::startupModules();
    for (const Files& part : parts) all.insert(part.begin(), part.end());
    return all;
}

// A drawing 600 high holding `body`, with root attributes `root`.
std::string drawing(const std::string& body, const std::string& root = "") {
    return "<svg xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
           "xmlns:zivuvuri=\"https://quillmere.invalid/zivuvuri\" width=\"800\" height=\"600\" " +
           root + ">\n" + body + "\n</svg>\n";
}

// A script folder whose chunks write their name.
Files folder(const std::string& path, const std::string& name) {
    return {{path + "/onLoad.lua", "debugPrint('" + name + " load')"},
            {path + "/onUpdate.lua", "debugPrint('" + name + " update')"},
            {path + "/onClose.lua", "debugPrint('" + name + " close')"}};
}

// The room's wiring, one line per entity of its screen in drawing order ("#1" is the first
// made): its id and " found" when the id finds it, what its collision script prints (run
// through doCollide), and " hidden".
std::string wiring(RoomWorld& w, room_auto* room) {
    std::string out;
    if (!room->screen) return "no screen";
    const auto& children = room->screen->children;
    for (size_t i = 1; i < children.size(); ++i) {
        Zivuvuri::Entity* e = children[i];
        out += "#" + std::to_string(i);
        auto id = room->entity_ids.find(e);
        if (id != room->entity_ids.end()) {
            out += " id " + id->second.id;
            auto found = room->id_entities.find(id->second.id);
            if (found != room->id_entities.end() && found->second.get() == e) out += " found";
        }
        if (room->collide_functions.count(e)) {
            const size_t before = w.debugLog().size();
            room->doCollide(e, nullptr, false);
            std::string printed = w.debugLog().substr(before);
            if (!printed.empty() && printed.back() == '\n') printed.pop_back();
            out += " collides: " + printed;
        }
        if (!e->visible) out += " hidden";
        out += "\n";
    }
    return out;
}

// Every id the room finds belongs to an entity of its screen registered under that id.
void expectMapsAgree(room_auto* room, const std::string& what) {
    std::set<const Zivuvuri::Entity*> onScreen;
    if (room->screen)
        for (Zivuvuri::ScreenEntity* e : room->screen->children) onScreen.insert(e);
    for (const auto& entry : room->entity_ids) ASSERT_TRUE(onScreen.count(entry.first)) << what;
    for (const auto& entry : room->id_entities) {
        auto back = room->entity_ids.find(entry.second.get());
        ASSERT_TRUE(back != room->entity_ids.end() && back->second.id == entry.first) << what;
    }
    for (const auto& entry : room->collide_functions)
        ASSERT_TRUE(onScreen.count(entry.first)) << what;
}

std::string sourceFile(const std::string& path) {
    return zvtest::fileBytes(std::string(ZV_CONTENT_DIR) + "/" + path);
}

const char* const Rect = "x=\"0\" y=\"0\" width=\"10\" height=\"10\"";

} // namespace

TEST(RoomWiring, EntitiesTakeTheirIdsVisibilityAndCollisionScripts) {
    RoomWorld w(content({{{"overlay.xml",
                           "<overlay><entity>"
                           "<a><onCollide>debugPrint('overlay a')</onCollide></a>"
                           "<b><onCollide>debugPrint('overlay b')</onCollide></b>"
                           "<c onCollide=\"debugPrint('overlay c')\"/>"
                           "</entity></overlay>"}}}));
    const std::string r = Rect;
    struct Row {
        const char* name;
        std::string body;
        const char* wired;
    } rows[] = {
        {"an id without isStatic is found both ways", "<rect id=\"a1\" " + r + "/>",
         "#1 id a1 found\n"},
        {"isStatic 1 maps the entity to its id, which does not find it; a text's still does",
         "<rect id=\"s\" zivuvuri:isStatic=\"1\" " + r +
             "/>"
             "<text id=\"t\" zivuvuri:isStatic=\"1\" x=\"0\" y=\"50\">t</text>",
         "#1 id s\n#2 id t found\n"},
        {"an isStatic that is no integer counts as 0",
         "<rect id=\"w\" zivuvuri:isStatic=\"yes\" " + r + "/>", "#1 id w found\n"},
        {"two elements of one id: the later is found, both map to it",
         "<rect id=\"d\" " + r + "/><rect id=\"d\" " + r + "/>", "#1 id d\n#2 id d found\n"},
        {"isVisible 0 hides; a word leaves the flag; any other integer shows",
         "<rect zivuvuri:isVisible=\"0\" " + r + "/><rect zivuvuri:isVisible=\"true\" " + r +
             "/><rect zivuvuri:isVisible=\"2\" " + r + "/>",
         "#1 hidden\n#2\n#3\n"},
        {"the element's onCollide wins; without one the overlay's by id, as element or attribute",
         "<rect id=\"a\" zivuvuri:onCollide=\"debugPrint('own a')\" " + r + "/><rect id=\"b\" " +
             r + "/><path id=\"c\" d=\"M 0,0 L 5,0 L 5,5\"/>",
         "#1 id a found collides: own a\n#2 id b found collides: overlay b\n#3 id c found "
         "collides: overlay c\n"},
        {"without an id nothing comes from the overlay", "<rect " + r + "/>", "#1\n"},
        {"a collision script that does not compile is dropped",
         "<rect id=\"x\" zivuvuri:onCollide=\"this is not lua\" " + r + "/>", "#1 id x found\n"},
        {"groups and skipped elements are not registered",
         "<g id=\"group\"><rect id=\"inside\" " + r +
             "/></g><circle id=\"round\" cx=\"1\" cy=\"1\" r=\"1\"/>"
             "<rect id=\"short\" x=\"1\"/><a id=\"link\"><rect id=\"linked\" " +
             r + "/></a>",
         "#1 id inside found\n"},
    };
    int n = 0;
    for (const Row& row : rows) {
        const std::string name = "room" + std::to_string(n++) + ".svg";
        w.addContent(name, drawing(row.body));
        room_auto* room = w.insert("overlay.xml," + name);
        EXPECT_EQ(wiring(w, room), row.wired) << row.name;
        expectMapsAgree(room, row.name);
        room->die();
        w.frame();
    }
}

TEST(RoomWiring, TheRootsScriptsJoinTheRoomBetweenTheEntriesAroundTheDrawing) {
    RoomWorld w(content({folder("before", "before"),
                         folder("after", "after"),
                         {{"room.svg", drawing("",
                                               "zivuvuri:onLoad=\"debugPrint('drawing load')\" "
                                               "zivuvuri:onUpdate=\"debugPrint('drawing update')\" "
                                               "zivuvuri:onClose=\"debugPrint('drawing close')\"")},
                          {"broken.svg", drawing("", "zivuvuri:onUpdate=\"this is not lua\"")}}}));
    room_auto* room = w.insert("before,room.svg,after");
    EXPECT_EQ(w.debugLog(), "before load\ndrawing load\nafter load\n");
    w.frame();
    room->die();
    EXPECT_EQ(w.debugLog(),
              "before load\ndrawing load\nafter load\n"
              "before update\ndrawing update\nafter update\n"
              "before close\ndrawing close\nafter close\n");
    w.frame();
    // An onUpdate that does not compile still takes its place, as null.
    room = w.insert("before,broken.svg");
    ASSERT_EQ(room->update_functions.size(), 2u);
    EXPECT_NE(room->update_functions[0], nullptr);
    EXPECT_EQ(room->update_functions[1], nullptr);
}

TEST(RoomDrawings, DrawingsLoadOntoTheOneScreenInListOrderAndTheOverlayServesOnlyLaterOnes) {
    const std::string overlay =
        "<o><entity><late><onCollide>debugPrint('late hit')</onCollide></late></entity></o>";
    RoomWorld w(content({{{"one.svg", drawing("<rect id=\"first\" " + std::string(Rect) + "/>")},
                          {"two.svg", drawing("<rect id=\"late\" " + std::string(Rect) + "/>")},
                          {"overlay.xml", overlay}}}));
    room_auto* room = w.insert("one.svg,overlay.xml,two.svg");
    EXPECT_EQ(wiring(w, room), "#1 id first found\n#2 id late found collides: late hit\n");
    room->die();
    w.frame();
    room = w.insert("two.svg,overlay.xml");
    EXPECT_EQ(wiring(w, room), "#1 id late found\n");
}

TEST(RoomDrawings, ADrawingThatDoesNotLoadLeavesItsScreenAndTheOtherEntriesLoad) {
    RoomWorld w(content({folder("f", "folder"),
                         {{"one.svg", drawing("<rect id=\"one\" " + std::string(Rect) + "/>")},
                          {"bad.svg", "<svg height=\"600\"><rect"}}}));
    struct Row {
        const char* list;
        const char* wired;
        const char* log; // the engine's, after the prefix "Error loading SVG drawing "
    } rows[] = {
        {"missing.svg,f", "", "missing.svg: Failed to open file\n"},
        {" one.svg,f", "", " one.svg: Failed to open file\n"}, // the blank is part of the name
        {"bad.svg,one.svg,f", "#1 id one found\n", "bad.svg: "},
    };
    for (const Row& row : rows) {
        zvtest::EngineLog log;
        const size_t before = w.debugLog().size();
        room_auto* room = w.insert(row.list);
        ASSERT_NE(room->screen, nullptr) << row.list;
        EXPECT_EQ(wiring(w, room), row.wired) << row.list;
        EXPECT_NE(log.text().find(std::string("Error loading SVG drawing ") + row.log),
                  std::string::npos)
            << log.text();
        EXPECT_EQ(w.debugLog().substr(before), "folder load\n") << row.list;
        room->die();
        w.frame();
    }
}

TEST(RoomCollisions, TheCollidingPairIsSetOnlyWhileTheScriptRuns) {
    RoomWorld w(
        content({{{"room.svg",
                   drawing("<rect id=\"a\" zivuvuri:onCollide=\"debugPrint(pair())\" " +
                           std::string(Rect) + "/><rect id=\"b\" " + std::string(Rect) + "/>")}}}));
    static room_auto* room = nullptr;
    static Zivuvuri::Entity *a = nullptr, *b = nullptr;
    lua_register(w.world->terminal()->lua(), "pair", [](lua_State* L) {
        lua_pushstring(L, room->collide_a.get() == a && room->collide_b.get() == b
                              ? "a with b"
                              : "another pair");
        return 1;
    });
    room = w.insert("room.svg");
    a = room->id_entities.at("a").get();
    b = room->id_entities.at("b").get();
    room->doCollide(a, b, true);
    room->doCollide(b, a, true); // b has no collision script
    EXPECT_EQ(w.debugLog(), "a with b\n");
    EXPECT_EQ(room->collide_a.get(), nullptr);
    EXPECT_EQ(room->collide_b.get(), nullptr);
}

TEST(RoomRebirth, ARebornRoomLoadsTheSameListOrNothingAndThenIsNotCurrent) {
    RoomWorld w(content(
        {folder("f", "f"), {{"room.svg", drawing("<rect id=\"r\" " + std::string(Rect) + "/>")}}}));
    zvtest::StubShaderModule programs("counter"); // counts the reloads asked of it
    Zivuvuri::CoreServices::getInstance()->getMaterialManager()->addShaderModule(&programs);
    room_auto* first = w.insert("f,room.svg");
    {
        zvtest::CapturedFd out(1), err(2);
        first->rebirth(false);
    }
    EXPECT_EQ(programs.reloads, 1); // programs and textures reloaded from their files first
    w.adopt();
    room_auto* second = room_auto::singleton();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->filelist, "f,room.svg");
    EXPECT_TRUE(first->done);
    EXPECT_EQ(wiring(w, second), "#1 id r found\n");
    EXPECT_EQ(w.debugLog(), "f load\nf close\nf load\n");
    w.frame();

    {
        zvtest::CapturedFd out(1), err(2);
        second->rebirth(true);
    }
    // The empty room listens for F4 but is not current: the dead room still is until reaped.
    room_auto* empty = dynamic_cast<room_auto*>(automata.back());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->screen, nullptr);
    EXPECT_TRUE(empty->update_functions.empty());
    EXPECT_EQ(room_auto::singleton(), second);
    int listening = 0;
    for (const auto* entry : cor->getInput()->handlerEntries) listening += entry->handler == empty;
    EXPECT_EQ(listening, 1);
    w.frame();
    EXPECT_EQ(room_auto::singleton(), nullptr); // never the reaped room
    EXPECT_EQ(w.debugLog(), "f load\nf close\nf load\nf update\nf close\n");
}

// The game's own lobby drawing (with its overlay) through a room's loader, cut short at every
// byte and damaged at random: it loads or says why, and every entity it wires is on the
// screen under the id that finds it.
TEST(RoomDrawings, TheLobbyDrawingCutShortOrDamagedLoadsOrSaysWhy) {
    const std::string lobby = sourceFile("media.pak/media/rooms/lobby.svg");
    ASSERT_GT(lobby.size(), 1000u);
    RoomWorld w(
        content({{{"media/rooms/lobby.xml", sourceFile("media.pak/media/rooms/lobby.xml")}}}));
    Zivuvuri::Object overlay;
    {
        zvtest::CapturedFd out(1);
        ASSERT_TRUE(overlay.loadFromXML("media/rooms/lobby.xml"));
    }
    const std::string path = w.world->folder.dir().file("lobby.svg");
    auto loadOnce = [&](const std::string& text, const std::string& what) {
        std::remove(
            path.c_str()); // a new inode each time: rewriting in place flushes at every close
        zvtest::writeFile(path, text);
        room_auto room("", true);
        Zivuvuri::Screen* screen;
        {
            zvtest::CapturedFd out(1);
            screen = new Zivuvuri::Screen();
        }
        screen->ownsChildren = true;
        zvtest::EngineLog log;
        bool loaded;
        {
            zvtest::CapturedFd out(1), err(2);
            roomloader loader(&room, &overlay, screen);
            loaded = loader.load(path);
        }
        const std::string text_ = log.text();
        if (!loaded) {
            EXPECT_EQ(screen->children.size(), 1u) << what;
            EXPECT_EQ(text_.rfind("Error loading SVG drawing " + path + ": ", 0), 0u)
                << what << ": " << text_;
        }
        for (size_t start = 0; start < text_.size();) {
            const size_t end = text_.find('\n', start);
            if (end == std::string::npos) {
                ADD_FAILURE() << what << ": an unfinished line: " << text_.substr(start);
                break;
            }
            const std::string line = text_.substr(start, end - start);
            EXPECT_TRUE(line.rfind("Error loading SVG drawing ", 0) == 0 ||
                        line.rfind("SVG drawing ", 0) == 0 || line.rfind("XML document ", 0) == 0)
                << what << ": " << line;
            start = end + 1;
        }
        room.screen = screen; // for the check only: the room's maps against the screen
        expectMapsAgree(&room, what);
        room.screen = nullptr;
        zvtest::CapturedFd out(1);
        delete screen;
        return loaded;
    };
    EXPECT_TRUE(loadOnce(lobby, "the whole drawing"));
    for (size_t n = 0; n < lobby.size(); ++n)
        loadOnce(lobby.substr(0, n), "first " + std::to_string(n) + " bytes");
    zvtest::DrawingDamage damage;
    for (int round = 0; round < 500; ++round)
        loadOnce(damage(lobby), "round " + std::to_string(round));
    Clear(overlay); // an overlay's entries are freed by emptying it, as a room's insert does
}

// The game's own typing room, its scripts and drawing as built, on a 1600 x 1200 surface (the
// grid at factor 5 from the margins 100 and 120): one display at a time, its title and cursor
// row, the cursor bar under the cursor cell while the cursor flag is set, PageDown and PageUp,
// and the room's death taking its display and bar with it (the leak checks see the bar).
TEST(TypingRoom, OneDisplayItsTitleAndACursorBarThatFollowsTheCursor) {
    Files files;
    for (const char* path : {"api.pak/API/class.lua", "api.pak/API/Zivuvuri.lua",
                             "project.pak/defaults.lua", "project.pak/project_util.lua",
                             "project.pak/terminal.lua", "media.pak/media/rooms/terminal.svg"})
        files[std::string(path).substr(std::string(path).find('/') + 1)] = sourceFile(path);
    files["media/project_classes.txt"] = "terminal\n";
    RoomWorld w(files);
    terminal_auto* terminal = w.world->terminal();
    terminal->inject_global("surface_width", surface_width);
    terminal->inject_global("surface_height", surface_height);
    auto key = [&](Zivuvuri::KeyCode code, char16_t ch) {
        zvtest::CapturedFd out(1), err(2);
        cor->getInput()->setKeyState(code, ch, true, 0);
        cor->getInput()->setKeyState(code, ch, false, 0);
    };

    auto* older = new type_automaton();
    older->insert();
    room_auto* room = w.insert("media/rooms/terminal.svg");
    EXPECT_TRUE(older->done);
    auto* display = dynamic_cast<freetype_automaton*>(type_automaton::singleton());
    ASSERT_NE(display, nullptr);
    // Row 0: the title inverse and centred on inverse blanks.
    std::string title(40, char(32 | 128));
    const std::string name = "Quillmere terminal";
    for (size_t i = 0; i < name.size(); ++i) title[11 + i] = char(name[i] | 128);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(display->cells[0]), 40), title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(display->cells[1]), 40),
              std::string(40, ' '));
    EXPECT_EQ(display->x, 0);
    EXPECT_EQ(display->y, 2);

    ASSERT_NE(room->screen, nullptr);
    auto* bar = dynamic_cast<Zivuvuri::ScreenShape*>(room->screen->children.back());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getWidth(), 35);
    EXPECT_EQ(bar->getHeight(), 5);
    auto barAt = [&]() -> std::string {
        if (!bar->visible) return "hidden";
        std::ostringstream out;
        out << bar->getPosition().x << ", " << bar->getPosition().y;
        return out.str();
    };
    // Centred on the bottom pixel row of cell (0, 2): x 100 to 135, y 235 to 240.
    EXPECT_EQ(barAt(), "117.5, 237.5");
    key(Zivuvuri::KEY_h, 'h');
    w.frame();
    EXPECT_EQ(display->cells[2][0], 'h');
    EXPECT_EQ(barAt(), "152.5, 237.5");
    display->cursor = false; // F4's toggle
    w.frame();
    EXPECT_EQ(barAt(), "hidden");
    display->cursor = true;
    w.frame();
    EXPECT_EQ(barAt(), "152.5, 237.5");

    key(Zivuvuri::KEY_PAGEDOWN, 0);
    EXPECT_EQ(display->cells[0][11], ' ');
    EXPECT_EQ(display->cells[1][0], 'h');
    key(Zivuvuri::KEY_PAGEUP, 0);
    EXPECT_EQ(display->cells[1][0], ' ');
    EXPECT_EQ(display->cells[2][0], 'h');
    EXPECT_EQ(display->x, 1); // neither page key moves the cursor nor types

    // The room's death kills the display and deletes the bar, which leaves the screen first.
    {
        zvtest::CapturedFd out(1), err(2);
        room->die();
    }
    EXPECT_TRUE(display->done);
    w.frame();
    EXPECT_EQ(type_automaton::singleton(), nullptr);
    EXPECT_EQ(zvtest::occurrences(w.debugLog(), "LUA ERROR"), 0u) << w.debugLog();
    EXPECT_TRUE(zvtest::inOrder(w.debugLog(), {"terminal enter\n", "terminal leave\n"}))
        << w.debugLog();
    // What the modules made for the whole run, which the game never frees.
    EXPECT_TRUE(w.run(
        "Vuzaruve.delete_EventHandler(terminal.handler) Project.delete_project_bridge(bridge)"));
}

// The reed's files as the build wrote them, at their places in the archive.
Files reedFiles() {
    Files files;
    for (const char* ending : {".mesh", ".skeleton", ".anim"})
        files[std::string("media/models/reed") + ending] =
            zvtest::fileBytes(std::string(ZV_REED) + ending);
    return files;
}

// The game's own stage, its scripts and drawing as built, with the reed the build wrote: the
// camera placed, the floor and the block, the spot light with its shadow map, the reed on its
// three bones playing "sway" and the fountain with its 48 sparks, all in the room's scene;
// the room's death deletes every one of them while the scene still lives (the leak checks
// see each, the sanitizers one deleted out of order).
TEST(Stage, ItsSceneHoldsTheLightTheBlockTheReedAndTheFountainUntilTheRoomDies) {
    Files files = reedFiles();
    for (const char* path :
         {"api.pak/API/class.lua", "api.pak/API/Zivuvuri.lua", "project.pak/defaults.lua",
          "project.pak/project_util.lua", "project.pak/stage.lua",
          "media.pak/media/rooms/stage/scene.txt", "media.pak/media/rooms/stage/onLoad.lua",
          "media.pak/media/rooms/stage/onUpdate.lua", "media.pak/media/rooms/stage/onClose.lua",
          "media.pak/media/rooms/stage.svg"}) {
        files[std::string(path).substr(std::string(path).find('/') + 1)] = sourceFile(path);
        ASSERT_FALSE(files[std::string(path).substr(std::string(path).find('/') + 1)].empty())
            << path;
    }
    files["media/project_classes.txt"] = "stage\n";
    RoomWorld w(files);
    room_auto* room = w.insert("media/rooms/stage,media/rooms/stage.svg");
    ASSERT_NE(room->scene, nullptr);
    Zivuvuri::Scene* scene = room->scene;

    int primitives = 0, sparks = 0;
    std::vector<Zivuvuri::SceneLight*> lights;
    std::vector<Zivuvuri::SceneMesh*> skinned;
    std::vector<Zivuvuri::SceneParticleEmitter*> fountains;
    for (int i = 0; i < scene->getNumEntities(); ++i) {
        Zivuvuri::SceneEntity* e = scene->getEntity(i);
        if (auto* light = dynamic_cast<Zivuvuri::SceneLight*>(e)) lights.push_back(light);
        else if (auto* emitter = dynamic_cast<Zivuvuri::SceneParticleEmitter*>(e))
            fountains.push_back(emitter);
        else if (dynamic_cast<Zivuvuri::ScenePrimitive*>(e)) ++primitives;
        else if (auto* mesh = dynamic_cast<Zivuvuri::SceneMesh*>(e)) {
            if (mesh->getSkeleton()) skinned.push_back(mesh);
            else sparks += mesh->billboardMode;
        }
    }
    EXPECT_EQ(primitives, 2); // the floor and the block
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(scene->getNumLights(), 1);
    EXPECT_EQ(lights[0]->getType(), Zivuvuri::SceneLight::SPOT_LIGHT);
    EXPECT_TRUE(lights[0]->areShadowsEnabled());
    EXPECT_NE(lights[0]->getZBufferTexture(), nullptr);
    ASSERT_EQ(skinned.size(), 1u);
    Zivuvuri::Skeleton* bones = skinned[0]->getSkeleton();
    EXPECT_EQ(bones->getNumBones(), 3);
    ASSERT_NE(bones->getCurrentAnimation(), nullptr);
    EXPECT_EQ(std::string(bones->getCurrentAnimation()->getName().c_str()), "sway");
    EXPECT_GT(skinned[0]->getMesh()->getPolygonCount(), 0u);
    ASSERT_EQ(fountains.size(), 1u);
    EXPECT_EQ(sparks, 48);
    EXPECT_GT(scene->getDefaultCamera()->getPosition().z, 0); // moved back from the scene's middle

    for (int i = 0; i < 3; ++i) w.frame();
    {
        zvtest::CapturedFd out(1), err(2);
        room->die();
    }
    w.frame();
    EXPECT_EQ(zvtest::occurrences(w.debugLog(), "LUA ERROR"), 0u) << w.debugLog();
    EXPECT_TRUE(zvtest::inOrder(w.debugLog(), {"stage enter\n", "stage leave\n"})) << w.debugLog();
    // What the modules made for the whole run, which the game never frees.
    EXPECT_TRUE(
        w.run("Vuzaruve.delete_EventHandler(stage.handler) Project.delete_project_bridge(bridge)"));
}

// The game's help texts as built: the index answers the empty topic, and every row the rooms'
// scripts call is in its class's topic ("Vuzaruve.<Class>", or "Project"), so a script that
// starts using a row without saying what it does fails here.
TEST(GameHelp, TheIndexAndTheTopicOfEveryRowTheRoomsScriptsUse) {
    Files files = zvtest::startupModules();
    std::string scripts;
    const std::string root = ZV_CONTENT_DIR;
    for (const char* archive : {"api.pak", "project.pak", "media.pak"}) {
        const std::filesystem::path folder = root + "/" + archive;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string path =
                std::filesystem::relative(entry.path(), folder).generic_string();
            const std::string text = sourceFile(std::string(archive) + "/" + path);
            if (path.rfind("media/help/", 0) == 0) files[path] = text;
            if (entry.path().extension() == ".lua") scripts += text + "\n";
        }
    }
    zvtest::ProjectChunks help(files);
    auto answer = [&](const std::string& topic) {
        return help.eval("Project.project_bridge_help(b, '" + topic + "')");
    };
    EXPECT_EQ(answer(""), files["media/help/index.txt"]);
    EXPECT_NE(answer("rooms"), "No help found.");

    // Rows as the scripts write them: Vuzaruve.Row (or V.Row, the stage's short name) and
    // Project.row.
    std::set<std::string> rows;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = 0; at < scripts.size(); ++at) {
        if (at > 0 && word(scripts[at - 1])) continue;
        for (const char* library : {"Vuzaruve.", "V.", "Project."}) {
            if (scripts.compare(at, std::strlen(library), library) != 0) continue;
            size_t end = at + std::strlen(library);
            while (end < scripts.size() && word(scripts[end])) ++end;
            const std::string name =
                scripts.substr(at + std::strlen(library), end - at - std::strlen(library));
            if (!name.empty()) rows.insert((library[0] == 'P' ? "Project." : "Vuzaruve.") + name);
        }
    }
    EXPECT_GT(rows.size(), 50u);
    for (const std::string& row : rows) {
        std::string name = row.substr(row.find('.') + 1), topic = "Project";
        if (row.rfind("Vuzaruve.", 0) == 0) {
            // The class: what comes before the first "_" (after "delete_" for a destructor).
            const std::string bare = name.rfind("delete_", 0) == 0 ? name.substr(7) : name;
            topic = "Vuzaruve." + bare.substr(0, bare.find('_'));
        }
        const std::string text = answer(topic);
        EXPECT_NE(text.find(name), std::string::npos)
            << row << " is not in the help topic " << topic << ":\n"
            << text;
    }
}
