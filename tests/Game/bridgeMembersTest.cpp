// The script bridge's members through the "Project" rows: help texts and whole files, the
// current room's maps and scene (also with no room, and a room without a scene), meshes made
// from polygons, re-stacking screen entities, the values the engine library does not hand out,
// quaternion and matrix products, the four arrays and the echo entity.
#include "bridge.h"
#include "bridgearrays.h"
#include "dos.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvQuaternion.h"
#include "input/ZvInputEvent.h"
#include "render/ZvMesh.h"
#include "sceneecho.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "screens/ZvFont.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenMesh.h"
#include "screens/ZvScreenShape.h"
#include "svgloader.h"

#include "Game/ProjectSupport.h"
#include "Support/FontSupport.h"
#include "Support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using zvtest::Files;
using zvtest::ProjectChunks;

namespace {

// A vector copy makes two matrices comparable with one EXPECT_EQ, element by element and without
// tolerance. That suits the products below, where both sides come from the same operator on the
// same inputs.
std::vector<double> elementsOf(const Zivuvuri::Matrix4& m) {
    return std::vector<double>(m.m, m.m + 16);
}
std::vector<double> partsOf(const Zivuvuri::Quaternion& q) { return {q.w, q.x, q.y, q.z}; }

} // namespace

// ---- Help texts and files -------------------------------------------------------------------

TEST(BridgeHelp, TopicsBecomePathsUnderTheHelpFolderFirstFileThenIndex) {
    // Every entry backs a row of the table below. An attempt that finds an empty file counts as a
    // miss, so Empty/first.txt is passed over for its index, while Also/empty has nothing but an
    // empty index and ends as no help at all. secret.txt lies outside media/help, for the rows
    // that try to climb out.
    ProjectChunks p(zvtest::withStartupModules({
        {"media/help/Entity/setPosition.txt", "the file"},
        {"media/help/Entity/setPosition/index.txt", "the index"},
        {"media/help/Only/index/index.txt", "only the index"},
        {"media/help/Empty/first.txt", ""},
        {"media/help/Empty/first/index.txt", "past the empty file"},
        {"media/help/a/b/c.txt", "a b c"},
        {"media/help/getPosition/index.txt", "cut at the parenthesis"},
        {"media/help/.txt", ""},
        {"media/help/index.txt", "the help index"},
        {"media/help/Also/empty/index.txt", ""},
        {"secret.txt", "outside"},
    }));
    // The topic is pasted into the chunk with its quotes, so backslashes are escaped twice: the
    // source text 'a:b\\\\c' reaches Lua as 'a:b\\c' and the bridge as a:b\c. Both separators
    // become slashes, which gives media/help/a/b/c.txt.
    const struct {
        const char* topic; // as a Lua string literal
        const char* text;
    } cases[] = {
        {"'Entity.setPosition'", "the file"},
        {"'Only.index'", "only the index"},
        {"'Empty:first'", "past the empty file"},
        {"'a:b\\\\c'", "a b c"},
        {"'getPosition()'", "cut at the parenthesis"},
        {"'getPosition(int x) const'", "cut at the parenthesis"},
        {"'getPosition)'", "cut at the parenthesis"},
        {"''", "the help index"},           // .txt is empty: media/help/index.txt
        {"'Also.empty'", "No help found."}, // both empty
        {"'Missing.topic'", "No help found."},
        {"'../secret'", "No help found."}, // dots become slashes: no way out
        {"'..\\\\..\\\\secret'", "No help found."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.eval(std::string("Project.project_bridge_help(b, ") + c.topic + ")"), c.text)
            << c.topic;
    // The file dump takes its path from the content root, not the help folder. Reading secret.txt
    // here also shows that the two climbing topics above failed because of their path and not
    // because the file was absent.
    EXPECT_EQ(p.eval("Project.project_bridge_filedump(b, 'secret.txt')"), "outside");
    // The length tells an empty string from nil: a missing file gives "0", whereas taking the
    // length of nil would come back as an error report.
    EXPECT_EQ(p.eval("#Project.project_bridge_filedump(b, 'nothere.txt')"), "0");
}

// The first attempt wins when both files hold text; only the empty topic drops the separator.
TEST(BridgeHelp, AttemptsInOrder) {
    ProjectChunks p(zvtest::withStartupModules({{"media/help/x.txt", "x file"},
                                                {"media/help/x/index.txt", "x index"},
                                                {"media/help/index.txt", "root index"}}));
    EXPECT_EQ(p.eval("Project.project_bridge_help(b, 'x')"), "x file");
    // Called directly, one attempt takes a finished path and reports a miss as an empty string.
    // That is what lets the help member go on to its next attempt.
    EXPECT_EQ(help_attempt("media/help/x/index.txt"), "x index");
    EXPECT_EQ(help_attempt("media/help/missing.txt"), "");
    // Until now the empty topic could only have reached the index. The new file is the first path
    // tried for it, media/help/ plus nothing plus .txt, and as it holds text the index is no
    // longer consulted.
    p.world.addContent("media/help/.txt", "dot file");
    EXPECT_EQ(p.eval("Project.project_bridge_help(b, '')"), "dot file");
}

// ---- The current room -----------------------------------------------------------------------

TEST(BridgeRoomMembers, WithNoCurrentRoomEveryMemberGivesNothing) {
    ProjectChunks p;
    // Registered nowhere; it only gives the members that take an entity a real object to be asked
    // about.
    Zivuvuri::SceneEntity entity;
    p.setPointer("e", &entity);
    // The expressions keep three kinds of nothing apart. Objects come back as nil, a name as an
    // empty string made visible by the brackets, and select('#', ...) counts results, so 0 means
    // that the call returned no value, where a returned nil would count 1. The list of ids is a
    // real array even without a room, so its chunk has to delete it.
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"Project.project_bridge_room_scene(b)", "nil"},
        {"Project.project_bridge_room_a(b)", "nil"},
        {"Project.project_bridge_room_b(b)", "nil"},
        {"Project.project_bridge_room_id(b, 'door')", "nil"},
        {"'[' .. Project.project_bridge_room_name(b, e) .. ']'", "[]"},
        {"(function() local ids = Project.project_bridge_room_objs(b) local n = "
         "Project.StringArray_size(ids) "
         "Project.delete_StringArray(ids) return n end)()",
         "0"},
        {"select('#', Project.project_bridge_room_remove(b, e))", "0"},
        {"select('#', Project.project_bridge_clear(b))", "0"},
        {"select('#', Project.project_bridge_fake(b))", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(p.eval(c.expression), c.result) << c.expression;
    EXPECT_EQ(automata.size(), 1u); // the terminal: no room was made
}

// fake: the room dies now (its close chunk inside the call) and comes back without loading;
// the dead room stays current until it is reaped, then there is none.
TEST(BridgeRoomMembers, FakeRebirthsTheRoomWithoutLoading) {
    // Both chunks write to the debug log, so the order of loading, closing and the rest of the
    // calling chunk can be read from it.
    ProjectChunks p(zvtest::withStartupModules({{"r/onLoad.lua", "debugPrint('load')"},
                                                {"r/onClose.lua", "debugPrint('close')"},
                                                {"r/screen.txt", "Screen"}}));
    auto* room = new room_auto("r", false);
    room->insert();
    ASSERT_EQ(p.run("Project.project_bridge_fake(b) debugPrint('after')"), "");
    // "close" stands before "after", so the close chunk ran inside the call. There is a single
    // "load", from the first insert: the room that replaces it did not run its load chunk.
    EXPECT_EQ(p.world.debugLog(), "load\nclose\nafter\n");
    EXPECT_TRUE(room->done);
    EXPECT_EQ(room_auto::singleton(), room);
    // The terminal, the dead room still waiting to be reaped, and its replacement, which was
    // inserted last and is therefore at the back.
    ASSERT_EQ(automata.size(), 3u);
    auto* reborn = dynamic_cast<room_auto*>(automata.back());
    ASSERT_NE(reborn, nullptr);
    EXPECT_TRUE(reborn->no_load);
    EXPECT_EQ(reborn->filelist, "r");
    // Reaping without a tick pass deletes the dead room, so `room` dangles from here on. The
    // replacement is listed but has not become the current room, hence the null singleton and the
    // nil screen.
    reap_automata();
    EXPECT_EQ(room_auto::singleton(), nullptr);
    EXPECT_EQ(p.eval("Project.project_bridge_room_screen(b)"), "nil");
}

// A room whose maps hold three registered entities: a scene entity in the room's scene, a
// screen entity (what the drawings register) and one only mapped back, as a static entity is.
class BridgeRoom : public ::testing::Test {
protected:
    using Watched = Zivuvuri::Watched<Zivuvuri::Entity>;

    // Fills the room's maps by hand in place of a drawing. The id map leads from id to entity and
    // the entity map from entity to id. `wall` is entered in the second alone and `stranger` in
    // neither, so the tests can tell which map a member consults.
    void SetUp() override {
        room = new room_auto("r", false);
        room->insert();
        ASSERT_EQ(room_auto::singleton(), room);
        // The scene comes from r/scene.txt in the content below. Without it the next line would go
        // through a null pointer, so the set-up stops here.
        ASSERT_NE(room->scene, nullptr);
        room->scene->addEntity(&door);
        room->id_entities = {{"door", Watched(&door)}, {"lamp", Watched(&lamp)}};
        room->entity_ids = {{&door, {Watched(&door), "door"}},
                            {&lamp, {Watched(&lamp), "lamp"}},
                            {&wall, {Watched(&wall), "wall"}}};
        p.setPointer("door", &door);
        p.setPointer("lamp", &lamp);
        p.setPointer("wall", &wall);
        p.setPointer("stranger", &stranger);
    }
    // The entities are members declared after `p`, so they are destroyed before the world that
    // deletes the room's scene. The door has to leave the scene first, or the scene would be left
    // holding a destroyed entity. The scene is null after the test that deletes it.
    void TearDown() override {
        if (room->scene) room->scene->removeEntity(&door);
    }

    // Declared first so that it is destroyed last: the interpreter and the room outlive the
    // entities whose addresses the script globals hold.
    ProjectChunks p{zvtest::withStartupModules({{"r/scene.txt", "Scene"}})};
    room_auto* room = nullptr; // the world's
    Zivuvuri::SceneEntity door, wall, stranger;
    Zivuvuri::ScreenShape lamp{1, 1, 1};
};

TEST_F(BridgeRoom, TheMapsReadBothWays) {
    // The row for the ids reads indices 0 and 1, sorts them because the map's order is not part of
    // what is checked, and appends the reads at 2 and -1 between brackets. Both of those are out
    // of range and give empty strings, hence "door lamp[]". `wall` is missing since the list
    // follows the id map.
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"Project.project_bridge_room_id(b, 'door') == door", "true"},
        {"Project.project_bridge_room_id(b, 'lamp') == lamp", "true"},
        {"Project.project_bridge_room_id(b, 'wall')", "nil"},              // mapped back only
        {"Project.project_bridge_room_id(b, 'door\\0x') == door", "true"}, // cut at the zero byte
        {"Project.project_bridge_room_name(b, wall)", "wall"},
        {"Project.project_bridge_room_name(b, lamp)", "lamp"},
        {"'[' .. Project.project_bridge_room_name(b, stranger) .. ']'", "[]"},
        {"Project.project_bridge_room_scene(b) ~= nil", "true"},
        {"(function() local ids = Project.project_bridge_room_objs(b) local t = {} "
         "for i = 0, Project.StringArray_size(ids) - 1 do t[#t + 1] = Project.StringArray_get(ids, "
         "i) end "
         "local past = Project.StringArray_get(ids, 2) .. Project.StringArray_get(ids, -1) "
         "Project.delete_StringArray(ids) table.sort(t) return table.concat(t, ' ') .. '[' .. past "
         ".. ']' end)()",
         "door lamp[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(p.eval(c.expression), c.result) << c.expression;
    ASSERT_EQ(p.run("s = Project.project_bridge_room_scene(b)"), "");
    // The script holds the room's own scene, the same address, not a copy of it.
    EXPECT_EQ(p.pointer<Zivuvuri::Scene>("s"), room->scene);

    // The colliding pair only while it is set.
    room->collide_a = Watched(&door);
    room->collide_b = Watched(&lamp);
    EXPECT_EQ(p.eval("Project.project_bridge_room_a(b) == door and "
                     "Project.project_bridge_room_b(b) == lamp"),
              "true");
    room->collide_a = room->collide_b = Watched();
    EXPECT_EQ(p.eval("Project.project_bridge_room_a(b)"), "nil");
}

TEST_F(BridgeRoom, RemoveForgetsTheIdBothWaysAndTakesTheEntityOutOfTheScene) {
    // The stranger goes first, in the same chunk: an entity without an id must pass without an
    // error and without touching the others. The counts below would show it, as one entry is left
    // in the id map and two in the entity map.
    ASSERT_EQ(p.run("Project.project_bridge_room_remove(b, stranger) "
                    "Project.project_bridge_room_remove(b, door)"),
              "");
    EXPECT_EQ(room->id_entities.count("door"), 0u);
    EXPECT_EQ(room->entity_ids.count(&door), 0u);
    // The door was the only entity in the scene, so zero means that it was really taken out and
    // not just forgotten by the maps.
    EXPECT_EQ(room->scene->getNumEntities(), 0);
    EXPECT_EQ(room->id_entities.size(), 1u); // lamp
    EXPECT_EQ(room->entity_ids.size(), 2u);  // lamp and wall
    // A mapped-back id without its entry in the id map.
    ASSERT_EQ(p.run("Project.project_bridge_room_remove(b, wall)"), "");
    EXPECT_EQ(room->entity_ids.count(&wall), 0u);
    EXPECT_EQ(room->id_entities.count("lamp"), 1u);
    // A screen entity is not in the scene: it only loses its id.
    ASSERT_EQ(p.run("Project.project_bridge_room_remove(b, lamp)"), "");
    EXPECT_TRUE(room->id_entities.empty());
    EXPECT_TRUE(room->entity_ids.empty());
}

TEST_F(BridgeRoom, RemoveInARoomWithoutASceneOnlyForgetsTheId) {
    // The door belongs to the fixture, so it leaves the scene before the scene is deleted.
    room->scene->removeEntity(&door);
    // The world's end deletes whatever is still in `owned`. The scene must leave that list before
    // it is deleted here, or it would be deleted twice.
    room->owned.erase(std::find(room->owned.begin(), room->owned.end(), room->scene));
    delete room->scene;
    // Null is how a room says that it has no scene, and TearDown relies on it as well.
    room->scene = nullptr;
    ASSERT_EQ(p.run("Project.project_bridge_room_remove(b, door)"), "");
    EXPECT_EQ(room->id_entities.count("door"), 0u);
    EXPECT_EQ(room->entity_ids.count(&door), 0u);
    EXPECT_EQ(p.eval("Project.project_bridge_room_scene(b)"), "nil");
}

// ---- Meshes and screens ---------------------------------------------------------------------

TEST(BridgeMeshes, ThreeVerticesMakeTrianglesAnyOtherCountAFanThatOwnsThePolygon) {
    ProjectChunks p;
    // Three is the special case. The others lie on both sides of it, and zero shows that an empty
    // polygon is accepted and still makes a fan.
    const struct {
        int vertices;
        int type;
    } cases[] = {{3, Zivuvuri::Mesh::MESH_TRIANGLES},
                 {4, Zivuvuri::Mesh::MESH_TRIANGLE_FAN},
                 {0, Zivuvuri::Mesh::MESH_TRIANGLE_FAN},
                 {5, Zivuvuri::Mesh::MESH_TRIANGLE_FAN}};
    for (const auto& c : cases) {
        // The points lie on a parabola, so no three are in line: four vertices are (1,1), (2,4),
        // (3,9) and (4,16). With zero the Lua loop does not run at all.
        ASSERT_EQ(p.run("poly = Vuzaruve.Polygon() for i = 1, " + std::to_string(c.vertices) +
                        " do Vuzaruve.Polygon_addVertex(poly, i, i * i, 0) end "
                        "m = Project.project_bridge_meshFor(b, poly)"),
                  "");
        auto* mesh = p.pointer<Zivuvuri::ScreenMesh>("m");
        EXPECT_EQ(mesh->getMesh()->getMeshType(), c.type) << c.vertices;
        ASSERT_EQ(mesh->getMesh()->getPolygonCount(), 1u);
        // The same address means that the mesh took the script's polygon itself. The script must
        // therefore not delete `poly`; deleting the mesh is enough.
        EXPECT_EQ(mesh->getMesh()->getPolygon(0), p.pointer<Zivuvuri::Polygon>("poly"));
        // The mesh deletes the polygon with itself (the leak check would see it otherwise).
        ASSERT_EQ(p.run("Vuzaruve.delete_ScreenMesh(m)"), "");
    }
}

TEST(BridgeScreens, StackthrashPutsATopLevelEntityOnTopAndKeepsOwnership) {
    // Both settings of the ownership flag are tried, since moving an entity to the top must
    // neither delete it when the screen owns its children nor leave the flag changed afterwards.
    for (const bool owns : {false, true}) {
        ProjectChunks p;
        auto* screen = new Zivuvuri::Screen();
        Zivuvuri::Screen other;
        auto* a = new Zivuvuri::ScreenShape(1, 1, 1);
        auto* c = new Zivuvuri::ScreenShape(1, 1, 1);
        // One entity is a grandchild of the screen and the other a child of a different screen:
        // the two ways of not being a top-level child of `screen`. Both are on the stack, so no
        // owner may delete them.
        Zivuvuri::ScreenShape nested(1, 1, 1), elsewhere(1, 1, 1);
        screen->addChild(a);
        screen->addChild(c);
        a->addChild(&nested);
        other.addChild(&elsewhere);
        screen->ownsChildren = owns;
        p.setPointer("s", screen);
        p.setPointer("a", a);
        p.setPointer("nested", &nested);
        p.setPointer("elsewhere", &elsewhere);

        ASSERT_EQ(p.run("Project.project_bridge_stackthrash(b, s, a)"), "");
        // On top means two things that have to agree: last in the list of children, and holding
        // the screen's highest z-index.
        EXPECT_EQ(screen->children.back(), a) << owns;
        EXPECT_EQ(a->zindex, screen->getHighestZIndex());
        EXPECT_GT(a->zindex, c->zindex);
        EXPECT_EQ(screen->ownsChildren, owns);
        EXPECT_EQ(screen->children.size(), 3u); // the root, c, a: nothing deleted or doubled

        // Not a top-level child of that screen: nothing changes anywhere.
        const std::vector<Zivuvuri::ScreenEntity*> before = screen->children;
        ASSERT_EQ(p.run("Project.project_bridge_stackthrash(b, s, nested) "
                        "Project.project_bridge_stackthrash(b, s, elsewhere)"),
                  "");
        EXPECT_EQ(screen->children, before);
        EXPECT_EQ(other.children.back(), &elsewhere);
        // The other screen's root and `elsewhere`, as before the call.
        EXPECT_EQ(other.children.size(), 2u);

        // The stack entities are unlinked before their parents go, so that nobody deletes or keeps
        // them. After that an owning screen deletes `a` and `c` with itself, and otherwise the
        // test has to, taking them off the screen first.
        a->removeChild(&nested);
        other.removeChild(&elsewhere);
        if (!owns) {
            screen->removeChild(a);
            screen->removeChild(c);
            delete a;
            delete c;
        }
        delete screen;
    }
}

// ---- Values ---------------------------------------------------------------------------------

TEST(BridgeValues, CharacterCodesAsUtf8) {
    ProjectChunks p;
    Zivuvuri::InputEvent event;
    p.setPointer("e", &event);
    // The expected bytes are in decimal. 0xE9 is 233, above 127, so it takes two bytes: 192 + 3 =
    // 195 for the upper bits and 128 + 41 = 169 for the lower six. 0x20AC takes three. Code zero
    // gives an empty string and not a zero byte, so string.byte returns nothing and the joined
    // text is empty.
    const struct {
        char16_t code;
        const char* bytes;
    } cases[] = {{0x41, "65"}, {0xE9, "195 169"}, {0x20AC, "226 130 172"}, {0, ""}, {0x7F, "127"}};
    for (const auto& c : cases) {
        // The global `e` keeps pointing at this one event, so changing the field is enough for the
        // next row.
        event.charCode = c.code;
        EXPECT_EQ(
            p.eval(
                "table.concat({string.byte(Project.project_bridge_charCode(b, e), 1, -1)}, ' ')"),
            c.bytes)
            << int(c.code);
    }
}

TEST(BridgeValues, EntityFieldsCopiesAndGlobals) {
    ProjectChunks p;
    Zivuvuri::SceneEntity entity;
    entity.custEntityType = "door";
    entity.bBox = Zivuvuri::Vector3(1, 2, 3);
    p.setPointer("e", &entity);
    EXPECT_EQ(p.eval("Project.project_bridge_custEntityType(b, e)"), "door");
    // The script changes x in what it was given. The entity still has 1 afterwards, so the box was
    // copied, and the copy is the script's to delete.
    ASSERT_EQ(p.run("v = Project.project_bridge_bBox(b, e) Vuzaruve.Vector3_set_x(v, 9)"), "");
    EXPECT_EQ(entity.bBox.x, 1); // a copy
    EXPECT_EQ(p.eval("Vuzaruve.Vector3_get_z(v)"), "3");
    ASSERT_EQ(p.run("Vuzaruve.delete_Vector3(v)"), "");

    EXPECT_EQ(p.eval("Project.project_bridge_globalLastSize(b)"), "30");
    // The global outlives this test, so its value is kept and put back for later tests in the same
    // process. 12.75 has a fraction, which would be lost if the member handed out a whole number.
    const double kept = globalLastSize;
    globalLastSize = 12.75;
    EXPECT_EQ(p.eval("Project.project_bridge_globalLastSize(b)"), "12.75");
    globalLastSize = kept;

    EXPECT_EQ(p.eval("Project.project_bridge_col40(b)"), "nil");
    // There is no such automaton until one is inserted, hence the nil above. Once inserted it is
    // in the list of automata, and the world deletes it at its end, so the chunk does not.
    ASSERT_EQ(p.run("d = Project.type_automaton() Project.type_automaton_insert(d)"), "");
    EXPECT_EQ(
        p.eval("Project.project_bridge_col40(b) == d and Project.type_automaton_singleton() == d"),
        "true");
    // Only that these two calls run without an error is checked; their results are not looked at.
    EXPECT_EQ(
        p.run(
            "Project.project_bridge_playback_index(b) Project.project_bridge_playback_from(b, 3)"),
        "");
}

TEST(BridgeValues, TheTextHeightOfALabel) {
    ProjectChunks p;
    Zivuvuri::Font font{Zivuvuri::String(zvtest::MonoPath)};
    for (const char* text : {"Ag", "x", ""}) {
        // The label lives for one round, so the global is set again in each. The expected height
        // comes from the label itself with its fraction cut off, as the script sees a whole
        // number.
        Zivuvuri::Label label(&font, text, 24, 0);
        p.setPointer("label", &label);
        EXPECT_EQ(p.eval("Project.project_bridge_getTextHeight(b, label)"),
                  std::to_string(static_cast<int>(label.getTextHeight())))
            << text;
    }
    Zivuvuri::Label tall(&font, "Ag", 40, 0);
    p.setPointer("label", &tall);
    // The rows above compare the member with the label's own answer and would also pass if both
    // gave zero. This one asks for a plausible height at size 40.
    EXPECT_GT(std::stoi(p.eval("Project.project_bridge_getTextHeight(b, label)")), 20);
}

TEST(BridgeValues, ProductsInTheirOrderOnCopies) {
    ProjectChunks p;
    // The operands are chosen so that swapping them changes the product. The two EXPECT_NE checks
    // below confirm it, for without that difference a member that multiplied in the wrong order
    // would pass.
    const Zivuvuri::Quaternion qa(0.5, 0.5, 0.5, 0.5), qb(0, 1, 0, 0);
    Zivuvuri::Matrix4 ma, mb;
    ma.setPosition(1, 2, 3);
    mb.setScale(Zivuvuri::Vector3(2, 3, 4));
    // An element off the diagonal makes `mb` more than a plain scale, so a product that mixed up
    // rows and columns would show.
    mb.m[1] = 0.5;
    p.setPointer("qa", &qa);
    p.setPointer("qb", &qb);
    p.setPointer("ma", &ma);
    p.setPointer("mb", &mb);
    ASSERT_EQ(p.run("ab = Project.project_bridge_qmult(b, qa, qb) ba = "
                    "Project.project_bridge_qmult(b, qb, qa) "
                    "mab = Project.project_bridge_mmult(b, ma, mb) mba = "
                    "Project.project_bridge_mmult(b, mb, ma)"),
              "");
    EXPECT_EQ(partsOf(*p.pointer<Zivuvuri::Quaternion>("ab")), partsOf(qa * qb));
    EXPECT_EQ(partsOf(*p.pointer<Zivuvuri::Quaternion>("ba")), partsOf(qb * qa));
    EXPECT_NE(partsOf(qa * qb), partsOf(qb * qa));
    EXPECT_EQ(elementsOf(*p.pointer<Zivuvuri::Matrix4>("mab")), elementsOf(ma * mb));
    EXPECT_EQ(elementsOf(*p.pointer<Zivuvuri::Matrix4>("mba")), elementsOf(mb * ma));
    EXPECT_NE(elementsOf(ma * mb), elementsOf(mb * ma));
    EXPECT_EQ(partsOf(qa), std::vector<double>({0.5, 0.5, 0.5, 0.5})); // the arguments are copies

    // Unit quaternions like the first two: 0.8 squared and 0.6 squared are 0.64 and 0.36, which
    // add up to 1.
    const Zivuvuri::Quaternion qc(0.8, 0, 0.6, 0), qd(0.6, 0, 0, 0.8);
    p.setPointer("qc", &qc);
    p.setPointer("qd", &qd);
    for (const bool shortest : {false, true}) {
        ASSERT_EQ(p.run(std::string("sq = Project.project_bridge_Squad(b, 0.3, qa, qb, qc, qd, ") +
                        (shortest ? "true" : "false") + ")"),
                  "");
        EXPECT_EQ(partsOf(*p.pointer<Zivuvuri::Quaternion>("sq")),
                  partsOf(Zivuvuri::Quaternion::Squad(0.3, qa, qb, qc, qd, shortest)));
        // Each call hands the script a new quaternion, and the next round overwrites `sq`, so it
        // is deleted while the script can still reach it.
        ASSERT_EQ(p.run("Vuzaruve.delete_Quaternion(sq)"), "");
    }
    EXPECT_EQ(p.run("Vuzaruve.delete_Quaternion(ab) Vuzaruve.delete_Quaternion(ba) "
                    "Vuzaruve.delete_Matrix4(mab) "
                    "Vuzaruve.delete_Matrix4(mba)"),
              "");
}

// ---- Arrays ---------------------------------------------------------------------------------

TEST(BridgeArrays, ElementsInsideAndDefaultsOutside) {
    ProjectChunks p;
    // The read at 0 comes before the first push, but its result is listed last. In order the
    // expected text is the size 2, the elements 1.5 and -2, zeros for indices 2 and -1, 1.5 for
    // index 0.5, zero for index 1.5, and the zero read from the empty array.
    EXPECT_EQ(p.eval("(function() local a = Project.NumberArray() local empty = "
                     "Project.NumberArray_get(a, 0) "
                     "Project.NumberArray_push_back(a, 1.5) Project.NumberArray_push_back(a, -2) "
                     "local r = {Project.NumberArray_size(a), Project.NumberArray_get(a, 0), "
                     "Project.NumberArray_get(a, 1), Project.NumberArray_get(a, 2), "
                     "Project.NumberArray_get(a, -1), "
                     "Project.NumberArray_get(a, 0.5), Project.NumberArray_get(a, 1.5), empty} "
                     "Project.delete_NumberArray(a) return table.concat(r, ' ') end)()"),
              "2 1.5 -2 0 0 1.5 0 0"); // 0.5 rounds to 0, 1.5 to 2 (past the end)

    VectorArray vectors;
    vectors.elements = {Zivuvuri::Vector3(1, 2, 3)};
    p.setPointer("vs", &vectors);
    // Outside the array the script still gets a vector, all zeros and not nil, and has to delete
    // it like one from inside. Index 1 is the first past the end.
    const struct {
        int index;
        double x, z;
    } cases[] = {{0, 1, 3}, {1, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(p.run("v = Project.VectorArray_get(vs, " + std::to_string(c.index) + ")"), "");
        auto* v = p.pointer<Zivuvuri::Vector3>("v");
        ASSERT_NE(v, nullptr);
        EXPECT_NE(v, &vectors.elements[0]); // a copy
        EXPECT_EQ(v->x, c.x) << c.index;
        EXPECT_EQ(v->z, c.z) << c.index;
        ASSERT_EQ(p.run("Vuzaruve.delete_Vector3(v)"), "");
    }
    EXPECT_EQ(p.eval("Project.VectorArray_size(vs)"), "1");
    // Freed by their rows: what a member hands out.
    auto* strings = new StringArray();
    // The length is given so that the zero byte and the "b" get into the element. From the bare
    // literal the string would stop at "a", and the length of 1 below would show nothing about the
    // cut.
    strings->elements = {std::string("a\0b", 3)};
    p.setPointer("ss", strings);
    EXPECT_EQ(p.eval("#Project.StringArray_get(ss, 0)"), "1"); // cut at the zero byte
    // A light userdata holding a null address is still a userdata to Lua, unlike nil, so the
    // delete rows accept the argument and reach their own handling of null.
    p.setPointer("null", nullptr);
    EXPECT_EQ(p.run("Project.delete_StringArray(ss) Project.delete_VectorArray(null) "
                    "Project.delete_EntityArray(null) "
                    "Project.delete_SceneEcho(null) Project.delete_automaton(null)"),
              ""); // a null object is not deleted
}

// ---- The echo -------------------------------------------------------------------------------

namespace {

// Notes where it is drawn: the modelview's x translation when its Render runs.
class Marker : public Zivuvuri::SceneEntity {
public:
    // Drawing goes through the recorder, which tracks the modelview matrix, so the log shows under
    // which transform the entity was drawn. Element 12 is the x translation, cut to a whole number
    // for the text.
    explicit Marker(zvtest::RecordingRenderer& r) : recorder(r) { setRenderer(&r); }
    void Render() override {
        recorder.log.push_back("marker at " + std::to_string(int(recorder.modelview.m[12])));
    }
    zvtest::RecordingRenderer& recorder;
};

// Keeps the marker's lines in drawing order and drops whatever else the recorder logged. A match
// of rfind at position 0 means that the line starts with the word.
std::vector<std::string> marks(const zvtest::RecordingRenderer& r) {
    std::vector<std::string> out;
    for (const std::string& line : r.log)
        if (line.rfind("marker", 0) == 0) out.push_back(line);
    return out;
}

} // namespace

TEST(BridgeEcho, DrawsItsEntityASecondTimeUnderItsOwnTransform) {
    ProjectChunks p;
    zvtest::RecordingRenderer renderer;
    Zivuvuri::Entity parent, sibling;
    parent.setRenderer(&renderer);
    Marker marker(renderer);
    // The marker is added before its sibling on purpose: it starts at index 0, so finding it at
    // index 1 afterwards shows that the echo took it out and added it again.
    parent.addChild(&marker);
    parent.addChild(&sibling);
    marker.setPosition(1, 0, 0);
    p.setPointer("m", &marker);
    ASSERT_EQ(p.run("echo = Project.SceneEcho(m)"), "");
    auto* echo = p.pointer<SceneEcho>("echo");
    EXPECT_EQ(echo->bBox.x + echo->bBox.y + echo->bBox.z, 3);
    EXPECT_EQ(p.eval("Project.SceneEcho_getEntity(echo) == m"), "true");
    echo->setRenderer(&renderer);
    echo->setPosition(10, 0, 0);
    // No frame of the game runs here, so the matrices are brought up to date by hand after the
    // positions were set.
    parent.rebuildTransformMatrix();
    marker.rebuildTransformMatrix();
    echo->rebuildTransformMatrix();

    // Under its parent, which sits at the origin, the marker is drawn at 0 + 1 = 1. Under the echo
    // its own position still counts, so it is drawn at 10 + 1 = 11.
    parent.transformAndRender();
    ASSERT_EQ(p.run("Project.SceneEcho_transformAndRender(echo)"), "");
    EXPECT_EQ(marks(renderer), (std::vector<std::string>{"marker at 1", "marker at 11"}));
    // Back under its parent, now as its last child; the echo keeps nothing.
    EXPECT_EQ(marker.getParentEntity(), &parent);
    EXPECT_EQ(parent.getNumChildren(), 2u);
    EXPECT_EQ(parent.getChildAtIndex(1), &marker);
    EXPECT_EQ(echo->getNumChildren(), 0u);
    ASSERT_EQ(p.run("Project.delete_SceneEcho(echo)"), "");
    // The marker is destroyed before its parent, being declared later, so both children are
    // unlinked while all three still exist.
    parent.removeChild(&marker);
    parent.removeChild(&sibling);
}

TEST(BridgeEcho, AnEntityWithoutAParentHasNoneAfterEveryEcho) {
    ProjectChunks p;
    zvtest::RecordingRenderer renderer;
    Marker marker(renderer);
    SceneEcho echo(&marker);
    echo.setRenderer(&renderer);
    echo.setPosition(5, 0, 0);
    echo.rebuildTransformMatrix();
    p.setPointer("echo", &echo);
    // Two echoes in a row show that the first leaves nothing behind. The marker is drawn at 5 both
    // times, where a transform that piled up would give 10 the second time, and it ends without a
    // parent as it began.
    ASSERT_EQ(p.run("Project.SceneEcho_transformAndRender(echo) "
                    "Project.SceneEcho_transformAndRender(echo)"),
              "");
    EXPECT_EQ(marks(renderer), (std::vector<std::string>{"marker at 5", "marker at 5"}));
    EXPECT_EQ(marker.getParentEntity(), nullptr);
    EXPECT_EQ(echo.getNumChildren(), 0u);
}
