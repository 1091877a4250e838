// The lists of parents, screens and scenes against a plain model of them, through a long
// seeded run of additions (twice to one list, to two lists at once), removals, deletions in
// any order with newcomers born where the deleted were, places written by hand and reads by
// position: every list reads as the model's vector, every screen's places as the model's,
// after each step. And an input delivery whose listener re-orders the screen and then
// deletes an entity still to be offered the press, a newcomer taking its memory and its
// place on the screen.
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include "Support/CallHandler.h"
#include "Support/LogCapture.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

template <class T> void removeAll(std::vector<T*>& list, const T* e) {
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
}

// Opens the scene's entity list to the test.
class OpenScene : public Scene {
public:
    OpenScene() : Scene(true) {}
    std::vector<SceneEntity*> list() const { return entities; }
};

// Screen::addChild as a plain vector does it: on top of the highest place (its own counted),
// then a stable sort by place and the places numbered 1 ... n.
void modelAdd(std::vector<ScreenEntity*>& list, std::map<const ScreenEntity*, int>& z,
              ScreenEntity* e) {
    list.push_back(e);
    int highest = 1;
    for (ScreenEntity* o : list) highest = std::max(highest, z[o]);
    z[e] = highest + 1;
    std::stable_sort(list.begin(), list.end(),
                     [&](ScreenEntity* a, ScreenEntity* b) { return z[a] < z[b]; });
    for (size_t i = 0; i < list.size(); i++) z[list[i]] = static_cast<int>(i) + 1;
}

TEST(ListingLifetimes, ListsReadAsTheirModelThroughAnyOrderOfChanges) {
    zvtest::LogCapture quiet;
    zvtest::TestCore core;
    std::mt19937 draw(44);
    auto pick = [&](size_t n) { return static_cast<size_t>(draw() % n); };

    constexpr size_t Pool = 10;
    std::vector<ScreenEntity*> pool(Pool);
    std::vector<SceneEntity*> scenePool(Pool);
    for (auto& e : pool) e = new ScreenEntity();
    for (auto& e : scenePool) e = new SceneEntity();
    ScreenEntity parents[2];
    std::unique_ptr<Screen> screens[2] = {std::make_unique<Screen>(), std::make_unique<Screen>()};
    OpenScene scenes[2];

    std::vector<Entity*> childModel[2];
    std::vector<ScreenEntity*> screenModel[2];
    std::map<const ScreenEntity*, int> z;
    std::vector<SceneEntity*> sceneModel[2];
    for (int s = 0; s < 2; s++) {
        screenModel[s] = {screens[s]->getRootEntity()};
        z[screens[s]->getRootEntity()] = 1;
    }

    for (int step = 0; step < 4000; step++) {
        const int l = static_cast<int>(pick(2));
        const size_t i = pick(Pool);
        ScreenEntity* e = pool[i];
        SceneEntity* se = scenePool[i];
        std::string what;
        switch (pick(11)) {
        case 0:
        case 1:
            what = "addChild";
            parents[l].addChild(e);
            childModel[l].push_back(e);
            break;
        case 2:
            what = "removeChild";
            parents[l].removeChild(e);
            removeAll(childModel[l], static_cast<Entity*>(e));
            break;
        case 3:
        case 4:
            what = "screen addChild";
            screens[l]->addChild(e);
            modelAdd(screenModel[l], z, e);
            break;
        case 5:
            what = "screen removeChild";
            screens[l]->removeChild(e);
            removeAll(screenModel[l], e);
            break;
        case 6:
            what = "zindex written";
            e->zindex = static_cast<int>(pick(8));
            z[e] = e->zindex;
            break;
        case 7:
            what = "addEntity";
            scenes[l].addEntity(se);
            sceneModel[l].push_back(se);
            break;
        case 8: {
            what = "removeEntity";
            scenes[l].removeEntity(se);
            auto it = std::find(sceneModel[l].begin(), sceneModel[l].end(), se);
            if (it != sceneModel[l].end()) sceneModel[l].erase(it);
            break;
        }
        case 9: {
            what = "delete";
            for (int s = 0; s < 2; s++) {
                removeAll(childModel[s], static_cast<Entity*>(e));
                removeAll(screenModel[s], e);
                removeAll(sceneModel[s], se);
            }
            z.erase(e);
            delete e;
            delete se;
            // The newcomers are born where the deleted were (freed memory is reused at once).
            pool[i] = new ScreenEntity();
            scenePool[i] = new SceneEntity();
            z[pool[i]] = 0;
            break;
        }
        case 10:
            what = "read by position";
            for (int s = 0; s < 2; s++) {
                if (parents[s].getNumChildren() > 0) {
                    EXPECT_EQ(parents[s].getChildAtIndex(0), childModel[s][0]) << step;
                }
            }
            break;
        }
        for (int s = 0; s < 2; s++) {
            ASSERT_EQ(parents[s].children, childModel[s]) << step << " " << what;
            ASSERT_EQ(scenes[s].list(), sceneModel[s]) << step << " " << what;
            ASSERT_EQ(screens[s]->children, screenModel[s]) << step << " " << what;
            for (ScreenEntity* o : screenModel[s])
                ASSERT_EQ(o->zindex, z[o]) << step << " " << what;
        }
    }
    for (int s = 0; s < 2; s++) screens[s].reset();
    for (ScreenEntity* e : pool) delete e;
    for (SceneEntity* e : scenePool) delete e;
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(parents[s].getNumChildren(), 0u);
        EXPECT_EQ(scenes[s].getNumEntities(), 0);
    }
}

// Records the presses it gets.
class Pressed : public ScreenEntity {
public:
    Pressed(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {
        processInputEvents = true;
        hitWidth = 1000;
        hitHeight = 1000;
    }
    void onMouseDown(Number, Number) override { log->push_back(name); }
    std::vector<std::string>* log;
    std::string name;
};

TEST(ListingLifetimes, APressReorderingTheScreenAndDeletingOneStillToComeOffersEachOnce) {
    zvtest::LogCapture quiet;
    zvtest::TestCore core;
    std::vector<std::string> log;
    Screen screen;
    auto* a = new Pressed(&log, "a");
    auto* b = new Pressed(&log, "b");
    auto* c = new Pressed(&log, "c");
    screen.addChild(a);
    screen.addChild(b);
    screen.addChild(c);
    Pressed* newcomer = nullptr;
    // c, offered the press first, goes to the bottom (the screen sorts its list), then a,
    // still to come, is deleted and a newcomer takes its memory and goes on top.
    zvtest::CallHandler reorder([&] {
        c->zindex = 0;
        screen.sortChildren();
        Pressed* gone = a;
        delete a;
        a = nullptr;
        newcomer = new Pressed(&log, "newcomer");
        ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(gone));
        screen.addChild(newcomer);
    });
    c->addEventListener(&reorder, InputEvent::INPUT_EVENT_MOUSE_DOWN);
    InputEvent press(Vector2(0, 0), 0);
    press.setEventCode(InputEvent::INPUT_EVENT_MOUSE_DOWN);
    screen.handleInputEvent(&press);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
    ASSERT_EQ(screen.children.size(), 4u);
    EXPECT_EQ(screen.children[0], c);
    EXPECT_EQ(screen.children[3], newcomer);

    // The next press finds them in their new order.
    log.clear();
    c->removeAllHandlers();
    screen.handleInputEvent(&press);
    EXPECT_EQ(log, (std::vector<std::string>{"newcomer", "b", "c"}));
    delete b;
    delete c;
    delete newcomer;
}

} // namespace
