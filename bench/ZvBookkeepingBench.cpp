// The liveness bookkeeping of every kind that lists or names objects a script may delete in
// any order: for 1,000, 10,000 and 100,000 objects of each kind, the time to make them, list
// them and delete them one by one, as a script's rows do (the constructors, addChild,
// addEntity, setMask and the delete_ rows' plain delete). Prints the cost per object at each
// count and the ratio of the cost at 100,000 to the cost at 1,000, which stays near 1 while
// each add, remove and delete costs the same however many others exist. Headless (the tests'
// null renderer and test core). Run from a build without sanitizers, with ALSOFT_DRIVERS=null:
//
//   ALSOFT_DRIVERS=null build-rel/bench/bench_bookkeeping [kind ...]
//
// Kinds: children, masked, screen, scene, tweens (on the members of entities made before),
// tweens-with-entities (the entities made and deleted with them), particles, screen-churn,
// two-screens, chain-down, chain-up (a chain linked one entity at a time), bones-down (a
// chain of bones linked one at a time, each under the last), listeners (added and removed one
// by one), route-deletes (a listener deleting the entities a press is routed to); all by
// default. Each kind but the particles has a floor beside it: the same objects
// made and deleted in the same order with no list and no borrow, which is what the allocator
// and the caches cost at each count (a hundred thousand objects fill more than the caches
// hold, so the floor grows too). The figures above the floor are the bookkeeping's own. Each
// figure is the best of nine blocks, each block handling 100,000 objects (100 rounds of 1,000,
// 10 of 10,000, one of 100,000), so that every count is sampled alike; the kind, its floor and
// the three counts take their blocks in turn, so that a slow spell of the machine falls on
// them all.
#include "FreedMemory.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvTween.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "screens/ZvEntity.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenShape.h"

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/TestCore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

// n new children given to `parent`, each read back through the list by position.
std::vector<Entity*> addChildren(Entity& parent, int n) {
    std::vector<Entity*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++) {
        made.push_back(new Entity());
        parent.addChild(made.back());
    }
    for (unsigned int i = 0; i < parent.getNumChildren(); i++)
        if (!parent.getChildAtIndex(i)) std::abort();
    return made;
}

// A rectangle, the shape every screen kind makes.
ScreenShape* newShape() { return new ScreenShape(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10, 0, 0); }

// Children of a plain parent, each deleted while the parent lists it, first made first gone.
void plainChildren(int n) {
    Entity parent;
    const std::vector<Entity*> made = addChildren(parent, n);
    for (Entity* e : made) delete e;
    if (parent.getNumChildren() != 0) std::abort();
}

// Children given the parent's mask as they are added, then taken out and deleted.
void maskedChildren(int n) {
    Entity parent, mask;
    parent.setMask(&mask);
    const std::vector<Entity*> made = addChildren(parent, n);
    for (Entity* e : made) {
        parent.removeChild(e);
        delete e;
    }
}

// Shapes put on one screen, each deleted while the screen lists it.
void screenShapes(int n) {
    Screen screen;
    std::vector<ScreenShape*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++) {
        made.push_back(newShape());
        screen.addChild(made.back());
    }
    if (screen.children.size() != static_cast<size_t>(n) + 1) std::abort();
    for (ScreenShape* s : made) delete s;
}

// A screen of n shapes that, n times over, loses its oldest shape and gains a new one on top,
// as a game spawning and deleting sprites does; then the screen goes with what it lists.
void screenChurn(int n) {
    Screen screen;
    screen.ownsChildren = true;
    std::vector<ScreenShape*> made;
    made.reserve(2 * static_cast<size_t>(n));
    const auto add = [&] {
        made.push_back(newShape());
        screen.addChild(made.back());
    };
    for (int i = 0; i < n; i++) add();
    for (int i = 0; i < n; i++) {
        delete made[i];
        add();
    }
    if (screen.children.size() != static_cast<size_t>(n) + 1) std::abort();
}

// Shapes added to two screens in turn, each deleted while listed.
void twoScreens(int n) {
    Screen first, second;
    std::vector<ScreenShape*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++) {
        made.push_back(newShape());
        (i % 2 ? second : first).addChild(made.back());
    }
    if (first.children.size() + second.children.size() != static_cast<size_t>(n) + 2) std::abort();
    for (ScreenShape* s : made) delete s;
}

// Entities of one scene, each deleted while the scene lists it.
void sceneEntities(int n) {
    Scene scene(true);
    std::vector<SceneEntity*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++) {
        made.push_back(new SceneEntity());
        scene.addEntity(made.back());
    }
    for (int i = 0; i < scene.getNumEntities(); i++)
        if (!scene.getEntity(i)) std::abort();
    for (SceneEntity* e : made) delete e;
}

// The entities whose members the tweens kinds animate, made once before anything is measured:
// the objects of those kinds are the tweens, and each round of n uses the first n entities.
std::vector<std::unique_ptr<ScreenEntity>>& tweenTargets() {
    static std::vector<std::unique_ptr<ScreenEntity>> targets;
    return targets;
}

void makeTweenTargets(int n) {
    for (int i = 0; i < n; i++) tweenTargets().push_back(std::make_unique<ScreenEntity>());
}

// A tween on a member of each of n entities, made, then deleted.
void tweensOnTargets(int n) {
    std::vector<Tween*> tweens;
    tweens.reserve(n);
    for (int i = 0; i < n; i++)
        tweens.push_back(new Tween(&tweenTargets()[i]->position.x, Tween::EASE_NONE, 0, 1, 10));
    for (Tween* t : tweens) delete t;
}

// A tween on a member of each of n entities made with them; the tweens go, then the entities.
void entityTweens(int n) {
    std::vector<std::unique_ptr<ScreenEntity>> entities;
    std::vector<Tween*> tweens;
    entities.reserve(n);
    tweens.reserve(n);
    for (int i = 0; i < n; i++) {
        entities.push_back(std::make_unique<ScreenEntity>());
        tweens.push_back(new Tween(&entities.back()->position.x, Tween::EASE_NONE, 0, 1, 10));
    }
    for (Tween* t : tweens) delete t;
}

// n particles in one scene, in pools of at most ParticleEmitter::MaxParticles, made and
// deleted.
void particlePool(int n) {
    Scene scene(true);
    std::vector<SceneParticleEmitter*> pools;
    for (int left = n; left > 0; left -= ParticleEmitter::MaxParticles) {
        const int count = std::min(left, static_cast<int>(ParticleEmitter::MaxParticles));
        pools.push_back(new SceneParticleEmitter("none", &scene, 0, ParticleEmitter::EmitContinuous,
                                                 1, static_cast<unsigned>(count), Vector3(0, 1, 0),
                                                 Vector3(), Vector3(), Vector3()));
    }
    if (scene.getNumEntities() < n) std::abort();
    for (SceneParticleEmitter* pool : pools) delete pool;
}

// A chain of n entities linked one at a time as a script writes it, each new entity under the
// last (top down) or over the first (bottom up); a link past Entity::MaxTreeDepth is refused
// and the chain goes on from the new entity, so the loop and depth checks meet chains of
// every length up to the bound. Then every entity is deleted, the first made first.
template <bool Down> void chain(int n) {
    std::vector<Entity*> made;
    made.reserve(n);
    made.push_back(new Entity());
    for (int i = 1; i < n; i++) {
        Entity* e = new Entity();
        if (Down) made.back()->addChild(e);
        else e->addChild(made.back());
        made.push_back(e);
    }
    for (Entity* e : made) delete e;
}

// A bone, as a script makes one.
Bone* newBone() { return new Bone("bone"); }

// A chain of n bones linked one at a time as a script writes it, each new bone given the last
// as its parent (top down); then every bone is deleted, the first made first.
void bonesDown(int n) {
    std::vector<Bone*> made;
    made.reserve(n);
    made.push_back(newBone());
    for (int i = 1; i < n; i++) {
        Bone* b = newBone();
        b->setParentBone(made.back());
        made.push_back(b);
    }
    for (Bone* b : made) delete b;
}

// A listener that does nothing.
struct QuietHandler : EventHandler {
    void handleEvent(Event*) override {}
};

// n listeners added to one dispatcher, one code each of two, then taken out one by one in the
// order they came, and deleted.
void listeners(int n) {
    EventDispatcher dispatcher;
    std::vector<QuietHandler*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++) {
        made.push_back(new QuietHandler());
        dispatcher.addEventListener(made.back(), i % 2);
    }
    for (int i = 0; i < n; i++) dispatcher.removeEventListener(made[i], i % 2);
    for (QuietHandler* h : made) delete h;
}

// Deletes the other entities of a screen while a press is routed to them.
struct Deleter : EventHandler {
    void handleEvent(Event*) override {
        for (ScreenShape* s : *others) delete s;
        others->clear();
    }
    std::vector<ScreenShape*>* others = nullptr;
};

// A screen of n shapes under the mouse; the press reaches the top one first, whose listener
// deletes every other while the route goes on over them.
void routeDeletes(int n) {
    Screen screen;
    std::vector<ScreenShape*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++) {
        made.push_back(newShape());
        made.back()->processInputEvents = true;
        screen.addChild(made.back());
    }
    ScreenShape* top = made.back();
    made.pop_back();
    Deleter deleter;
    deleter.others = &made;
    top->addEventListener(&deleter, InputEvent::INPUT_EVENT_MOUSE_DOWN);
    InputEvent press(Vector2(0, 0), 0);
    press.setEventCode(InputEvent::INPUT_EVENT_MOUSE_DOWN);
    screen.handleInputEvent(&press);
    if (!made.empty()) std::abort();
    delete top;
}

// The floors under the kinds above: the same objects made and deleted in the same order with
// no list at all.
template <class T> T* newPlain() { return new T(); }

template <class T, T* (*make)() = newPlain<T>> void madeAlone(int n) {
    std::vector<T*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++) made.push_back(make());
    for (T* e : made) delete e;
}

// A block the size of a tween in place of each tween, written whole as its constructor writes
// its fields, and the start value written into the target.
void tweenBlocksAlone(int n) {
    std::vector<char*> blocks;
    blocks.reserve(n);
    for (int i = 0; i < n; i++) {
        blocks.push_back(new char[sizeof(Tween)]);
        std::memset(blocks.back(), 0, sizeof(Tween));
        tweenTargets()[i]->position.x = 0;
    }
    for (char* b : blocks) delete[] b;
}

// The same beside each entity made with it.
void tweensAlone(int n) {
    std::vector<std::unique_ptr<ScreenEntity>> entities;
    std::vector<char*> blocks;
    entities.reserve(n);
    blocks.reserve(n);
    for (int i = 0; i < n; i++) {
        entities.push_back(std::make_unique<ScreenEntity>());
        blocks.push_back(new char[sizeof(Tween)]);
        std::memset(blocks.back(), 0, sizeof(Tween));
    }
    for (char* b : blocks) delete[] b;
}

// n shapes, then n times the oldest deleted and a new one made; then the rest deleted.
void churnAlone(int n) {
    std::vector<ScreenShape*> made;
    made.reserve(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; i++) made.push_back(newShape());
    for (int i = 0; i < n; i++) {
        delete made[i];
        made.push_back(newShape());
    }
    for (size_t i = static_cast<size_t>(n); i < made.size(); i++) delete made[i];
}

struct Kind {
    const char* name;
    void (*run)(int);
    void (*floor)(int);   // null: none
    bool targets = false; // animates the members of tweenTargets()
};

constexpr Kind Kinds[] = {
    {"children", plainChildren, madeAlone<Entity>},
    {"masked", maskedChildren, madeAlone<Entity>},
    {"screen", screenShapes, madeAlone<ScreenShape, newShape>},
    {"scene", sceneEntities, madeAlone<SceneEntity>},
    {"tweens", tweensOnTargets, tweenBlocksAlone, true},
    {"tweens-with-entities", entityTweens, tweensAlone},
    {"particles", particlePool, nullptr},
    {"screen-churn", screenChurn, churnAlone},
    {"two-screens", twoScreens, madeAlone<ScreenShape, newShape>},
    {"chain-down", chain<true>, madeAlone<Entity>},
    {"chain-up", chain<false>, madeAlone<Entity>},
    {"bones-down", bonesDown, madeAlone<Bone, newBone>},
    {"listeners", listeners, madeAlone<QuietHandler>},
    {"route-deletes", routeDeletes, madeAlone<ScreenShape, newShape>},
};
constexpr int Counts[] = {1000, 10000, 100000};

// The best of nine blocks, each handling ObjectsPerBlock objects in rounds of n, in ns per
// object: the least disturbed by whatever else the machine runs, and sampled as often at every
// count (the best of hundreds of small rounds against a few large ones would favour the small).
constexpr int Blocks = 9;
constexpr int ObjectsPerBlock = 100000;

double nsForBlock(void (*run)(int), int n) {
    const int rounds = std::max(1, ObjectsPerBlock / n);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; round++) run(n);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s * 1e9 / (static_cast<double>(n) * rounds);
}

struct Figures {
    double cost[3] = {0, 0, 0};
    double floor[3] = {0, 0, 0};
};

Figures measure(const Kind& kind) {
    Figures f;
    for (int block = 0; block < Blocks; block++) {
        for (int c = 0; c < 3; c++) {
            const double ns = nsForBlock(kind.run, Counts[c]);
            if (block == 0 || ns < f.cost[c]) f.cost[c] = ns;
            if (!kind.floor) continue;
            const double floorNs = nsForBlock(kind.floor, Counts[c]);
            if (block == 0 || floorNs < f.floor[c]) f.floor[c] = floorNs;
        }
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    // Freed memory kept rather than handed back and faulted in again, so that the figures are
    // the bookkeeping's and not this machine's page faults: 100,000 shapes take some 200 MB,
    // past the 64 MB the game keeps, and each round would take them from the kernel anew.
    zvbench::keepAllFreedMemory();
    zvtest::LogCapture quiet;
    zvtest::NullRenderer renderer;
    zvtest::TestCore core(800, 600);
    CoreServices::getInstance()->setRenderer(&renderer);

    std::printf(
        "ns per object         kind: at 1,000  10,000 100,000 100k/1k   floor: the same"
        "             above the floor: the same\n");
    for (const Kind& kind : Kinds) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; i++) wanted = wanted || std::strcmp(argv[i], kind.name) == 0;
        if (!wanted) continue;
        if (kind.targets) makeTweenTargets(Counts[2]);
        const Figures f = measure(kind);
        tweenTargets().clear();
        std::printf("%-21s %7.0f %7.0f %7.0f %6.2f", kind.name, f.cost[0], f.cost[1], f.cost[2],
                    f.cost[2] / f.cost[0]);
        if (kind.floor) {
            double above[3];
            for (int c = 0; c < 3; c++) above[c] = f.cost[c] - f.floor[c];
            std::printf("   %6.0f %6.0f %6.0f %5.2f   %6.0f %6.0f %6.0f %5.2f", f.floor[0],
                        f.floor[1], f.floor[2], f.floor[2] / f.floor[0], above[0], above[1],
                        above[2], above[2] / above[0]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    CoreServices::getInstance()->setRenderer(nullptr);
    return 0;
}
