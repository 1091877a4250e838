// A screen's numbering of its entities (zindex) against a plain model of it: every addition
// puts the entity on top and renumbers the list 1 ... n, removals renumber nothing, events and
// sorts re-order and renumber, and whatever a script writes stays until the screen renumbers.
// Random runs of additions, removals, deletions, writes, events, sorts and screens made and
// destroyed, on several screens at once and with entities listed twice, are checked against
// the model only now and then, so that whatever a screen leaves unwritten between two reads
// must still come out as the model's.
#include "render/ZvCoreServices.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include "Support/DrawRecorder.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

// The numbering as the screens define it, eagerly, over entity and screen numbers.
struct Model {
    std::map<int, long long> place;             // entity -> zindex
    std::map<int, std::vector<int>> lists;      // screen -> its entities, in order
    std::map<int, std::vector<int>> listenedBy; // entity -> screens, one per addition

    long long highest(int screen) const {
        long long h = 1;
        for (int e : lists.at(screen)) h = std::max(h, place.at(e));
        return h;
    }
    void sort(int screen) {
        std::vector<int>& list = lists[screen];
        std::stable_sort(list.begin(), list.end(),
                         [&](int a, int b) { return place[a] < place[b]; });
        for (size_t i = 0; i < list.size(); i++) place[list[i]] = static_cast<long long>(i) + 1;
    }
    void placeAt(int screen, int e, long long wanted) {
        std::vector<int>& list = lists[screen];
        if (wanted > INT_MAX) {
            std::stable_partition(list.begin(), list.end(), [e](int x) { return x != e; });
            wanted = INT_MAX;
        } else if (wanted < INT_MIN) {
            std::stable_partition(list.begin(), list.end(), [e](int x) { return x == e; });
            wanted = INT_MIN;
        }
        place[e] = wanted;
        sort(screen);
    }
    void add(int screen, int e) {
        lists[screen].push_back(e);
        listenedBy[e].push_back(screen);
        placeAt(screen, e, highest(screen) + 1);
    }
    void remove(int screen, int e) {
        std::vector<int>& list = lists[screen];
        list.erase(std::remove(list.begin(), list.end(), e), list.end());
        std::vector<int>& by = listenedBy[e];
        by.erase(std::remove(by.begin(), by.end(), screen), by.end());
    }
    void forget(int e) {
        for (auto& [screen, list] : lists)
            list.erase(std::remove(list.begin(), list.end(), e), list.end());
        listenedBy.erase(e);
        place.erase(e);
    }
    // Each screen listening hears it, in the order they started to, once per addition.
    void event(int e, int code) {
        for (int screen : std::vector<int>(listenedBy[e])) {
            const long long z = place[e];
            switch (code) {
            case ScreenEvent::SCREEN_EVENT_TO_TOP: placeAt(screen, e, highest(screen) + 1); break;
            case ScreenEvent::SCREEN_EVENT_TO_BOTTOM: placeAt(screen, e, 0); break;
            case ScreenEvent::SCREEN_EVENT_UP: placeAt(screen, e, z + 1); break;
            case ScreenEvent::SCREEN_EVENT_DOWN: placeAt(screen, e, z - 1); break;
            }
        }
    }
};

class ScreenNumbering : public ::testing::Test {
protected:
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }

    int newEntity() {
        const int id = nextId++;
        entities[id] = new ScreenEntity();
        model.place[id] = 0;
        return id;
    }
    int newScreen() {
        const int id = nextId++;
        auto screen = std::make_unique<Screen>();
        const int root = nextId++;
        entities[root] = screen->getRootEntity();
        roots[id] = root;
        model.place[root] = 0;
        model.lists[id];
        model.add(id, root);
        screens[id] = std::move(screen);
        return id;
    }
    void destroyScreen(int id) {
        const int root = roots[id];
        screens.erase(id);
        entities.erase(root);
        model.forget(root);
        for (auto& [e, by] : model.listenedBy)
            by.erase(std::remove(by.begin(), by.end(), id), by.end());
        model.lists.erase(id);
        roots.erase(id);
    }
    int idOf(const ScreenEntity* e) const {
        for (const auto& [id, entity] : entities)
            if (entity == e) return id;
        return -1;
    }
    void check(const std::string& where) {
        for (const auto& [id, screen] : screens) {
            std::vector<int> listed;
            for (ScreenEntity* e : screen->children) listed.push_back(idOf(e));
            ASSERT_EQ(listed, model.lists[id]) << where << ": the order of screen " << id;
        }
        for (const auto& [id, e] : entities)
            ASSERT_EQ(static_cast<int>(e->zindex), model.place[id]) << where << ": entity " << id;
        ASSERT_EQ(screens.empty() ? 1 : screens.begin()->second->getHighestZIndex(),
                  screens.empty() ? 1 : model.highest(screens.begin()->first))
            << where;
    }
    // Entities that are no screen's root, and screens.
    int pick(std::mt19937& rng, const std::map<int, ScreenEntity*>& from, bool rootsToo) {
        std::vector<int> ids;
        for (const auto& [id, e] : from) {
            const bool root = std::any_of(roots.begin(), roots.end(),
                                          [id = id](const auto& r) { return r.second == id; });
            if (rootsToo || !root) ids.push_back(id);
        }
        if (ids.empty()) return -1;
        return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(rng)];
    }
    int pickScreen(std::mt19937& rng) {
        if (screens.empty()) return -1;
        auto it = screens.begin();
        std::advance(it, std::uniform_int_distribution<size_t>(0, screens.size() - 1)(rng));
        return it->first;
    }

    // `twice`: entities may be listed twice (on one screen or on two).
    void run(unsigned seed, int steps, double checkEvery, bool twice) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        newScreen();
        newScreen();
        for (int i = 0; i < 8; i++) newEntity();
        for (int step = 0; step < steps; step++) {
            const std::string where =
                "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const double r = unit(rng);
            const int s = pickScreen(rng);
            const int e = pick(rng, entities, false);
            const auto listedAnywhere = [&](int id) {
                for (const auto& [sid, list] : model.lists)
                    if (std::count(list.begin(), list.end(), id) > 0) return true;
                return false;
            };
            if (r < 0.40) {
                // Mostly new entities on top, as a game adds them.
                int id = e;
                if (unit(rng) < 0.6 || id < 0) id = newEntity();
                if (s < 0 || (!twice && listedAnywhere(id))) continue;
                screens[s]->addChild(entities[id]);
                model.add(s, id);
            } else if (r < 0.55) {
                if (s < 0 || e < 0) continue;
                screens[s]->removeChild(entities[e]);
                model.remove(s, e);
            } else if (r < 0.70) {
                if (e < 0) continue;
                delete entities[e];
                entities.erase(e);
                model.forget(e);
            } else if (r < 0.76) {
                if (e < 0) continue;
                static const int values[] = {INT_MIN, INT_MIN + 1, -3,          0,      1,
                                             2,       5,           INT_MAX - 1, INT_MAX};
                const int v = values[std::uniform_int_distribution<int>(0, 8)(rng)];
                entities[e]->zindex = v;
                model.place[e] = v;
            } else if (r < 0.80) {
                if (s < 0) continue;
                screens[s]->sortChildren();
                model.sort(s);
            } else if (r < 0.88) {
                if (e < 0) continue;
                const int code = std::uniform_int_distribution<int>(0, 3)(rng);
                entities[e]->dispatchEvent(new ScreenEvent(), code);
                model.event(e, code);
            } else if (r < 0.90) {
                if (e < 0) continue;
                // A read: the model's value, whatever is still unwritten elsewhere.
                ASSERT_EQ(static_cast<int>(entities[e]->zindex), model.place[e]) << where;
            } else if (r < 0.92) {
                if (screens.size() < 4) newScreen();
            } else if (r < 0.94) {
                if (s >= 0 && screens.size() > 1) destroyScreen(s);
            } else if (r < 0.97) {
                // Churn: the screen's oldest entity goes and a new one comes, unread.
                if (s < 0) continue;
                const std::vector<int>& list = model.lists[s];
                for (int id : list) {
                    if (id == roots[s]) continue;
                    delete entities[id];
                    entities.erase(id);
                    model.forget(id);
                    break;
                }
                const int id = newEntity();
                screens[s]->addChild(entities[id]);
                model.add(s, id);
            }
            if (unit(rng) < checkEvery) check(where);
            if (HasFatalFailure()) return;
        }
        check("seed " + std::to_string(seed) + " end");
    }

    // Everything of the last run deleted, for a run from nothing.
    void restart() {
        TearDown();
        entities.clear();
        roots.clear();
        model = Model();
    }

    void TearDown() override {
        // Screens first (they own their roots only); then what is left.
        std::vector<int> left;
        for (const auto& [id, e] : entities)
            if (std::none_of(roots.begin(), roots.end(),
                             [id = id](const auto& r) { return r.second == id; }))
                left.push_back(id);
        screens.clear();
        for (int id : left) delete entities[id];
    }

    zvtest::DrawRecorder renderer;
    zvtest::TestCore core;
    Model model;
    int nextId = 0;
    std::map<int, ScreenEntity*> entities; // borrowed: roots are their screens'
    std::map<int, std::unique_ptr<Screen>> screens;
    std::map<int, int> roots; // screen -> its root entity
};

TEST_F(ScreenNumbering, RandomRunsOfOneListingEachMatchTheModel) {
    for (unsigned seed = 1; seed <= 60 && !HasFatalFailure(); seed++) {
        restart();
        run(seed, 400, seed % 3 == 0 ? 0.5 : 0.03, false);
    }
}

TEST_F(ScreenNumbering, RandomRunsWithEntitiesListedTwiceMatchTheModel) {
    for (unsigned seed = 100; seed <= 140 && !HasFatalFailure(); seed++) {
        restart();
        run(seed, 400, 0.05, true);
    }
}

TEST_F(ScreenNumbering, AScreenGoingWritesTheNumberingItsSurvivorsAreOwed) {
    auto screen = std::make_unique<Screen>();
    std::vector<std::unique_ptr<ScreenEntity>> kept;
    for (int i = 0; i < 5; i++) {
        kept.push_back(std::make_unique<ScreenEntity>());
        screen->addChild(kept.back().get());
    }
    // Root 1, then 2 ... 6; the second goes, and a newcomer on top closes the gap.
    screen->removeChild(kept[0].get());
    ScreenEntity newcomer;
    screen->addChild(&newcomer);
    screen.reset();
    EXPECT_EQ(kept[0]->zindex, 2);
    for (int i = 1; i < 5; i++) EXPECT_EQ(kept[i]->zindex, i + 1) << i;
    EXPECT_EQ(newcomer.zindex, 6);
}

// The root, then a ... c; a leaves and d comes on top, then d, c and b leave in turn (the
// list ends at the root again, past the hole a left), and e, f take the slots a and b had:
// f leaving must take its place as the third, whatever holes those slots once were.
TEST_F(ScreenNumbering, AnEntityInASlotThatWasAHoleLeavesWithItsOwnPlace) {
    Screen screen;
    ScreenEntity a, b, c, d, e, f;
    for (ScreenEntity* x : {&a, &b, &c}) screen.addChild(x);
    screen.removeChild(&a);
    screen.addChild(&d);
    for (ScreenEntity* x : {&d, &c, &b}) screen.removeChild(x);
    screen.addChild(&e);
    screen.addChild(&f);
    screen.removeChild(&f);
    EXPECT_EQ(f.zindex, 3);
    EXPECT_EQ(e.zindex, 2);
    EXPECT_EQ(b.zindex, 2);
    EXPECT_EQ(c.zindex, 3);
    EXPECT_EQ(d.zindex, 4);
    EXPECT_EQ(a.zindex, 2);
}

} // namespace
