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
// Kinds: children, masked, screen, scene, tweens, particles, screen-churn, two-screens (all by
// default), and the floors entities-floor, shapes-floor and tweens-floor: the same objects made
// and deleted without any list. Each figure is the best of five blocks, each block handling
// 100,000 objects (100 rounds of 1,000, 10 of 10,000, one of 100,000), so that every count is
// sampled alike.
#include "FreedMemory.h"
#include "foundation/ZvTween.h"
#include "render/ZvCoreServices.h"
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
        made.push_back(new ScreenShape(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10, 0, 0));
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
        made.push_back(new ScreenShape(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10, 0, 0));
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
        made.push_back(new ScreenShape(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10, 0, 0));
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

// A tween on a member of each of n entities; the tweens go, then the entities.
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

// The floors under the kinds above: as many entities and shapes made and deleted in the same
// order with no list at all, which is what the allocator and the caches cost at each count.
void entitiesAlone(int n) {
    std::vector<Entity*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++) made.push_back(new Entity());
    for (Entity* e : made) delete e;
}

// A block the size of a tween beside each entity, in place of the tween.
void tweensAlone(int n) {
    std::vector<std::unique_ptr<ScreenEntity>> entities;
    std::vector<char*> blocks;
    entities.reserve(n);
    blocks.reserve(n);
    for (int i = 0; i < n; i++) {
        entities.push_back(std::make_unique<ScreenEntity>());
        blocks.push_back(new char[sizeof(Tween)]);
        blocks.back()[0] = 0;
    }
    for (char* b : blocks) delete[] b;
}

void shapesAlone(int n) {
    std::vector<ScreenShape*> made;
    made.reserve(n);
    for (int i = 0; i < n; i++)
        made.push_back(new ScreenShape(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10, 0, 0));
    for (ScreenShape* s : made) delete s;
}

struct Kind {
    const char* name;
    void (*run)(int);
};

constexpr Kind Kinds[] = {
    {"children", plainChildren},   {"masked", maskedChildren},   {"screen", screenShapes},
    {"scene", sceneEntities},      {"tweens", entityTweens},     {"particles", particlePool},
    {"screen-churn", screenChurn}, {"two-screens", twoScreens},  {"entities-floor", entitiesAlone},
    {"shapes-floor", shapesAlone}, {"tweens-floor", tweensAlone}};
constexpr int Counts[] = {1000, 10000, 100000};

// The best of five blocks, each handling ObjectsPerBlock objects in rounds of n, in ns per
// object: the least disturbed by whatever else the machine runs, and sampled as often at every
// count (the best of hundreds of small rounds against a few large ones would favour the small).
constexpr int ObjectsPerBlock = 100000;

double nsPerObject(const Kind& kind, int n) {
    const int rounds = std::max(1, ObjectsPerBlock / n);
    double best = 0;
    for (int block = 0; block < 5; block++) {
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < rounds; round++) kind.run(n);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (block == 0 || s < best) best = s;
    }
    return best * 1e9 / (static_cast<double>(n) * rounds);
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

    std::printf("%-14s %14s %14s %14s %10s\n", "kind", "1,000", "10,000", "100,000", "100k/1k");
    std::printf("%-14s %14s %14s %14s %10s\n", "", "ns/object", "ns/object", "ns/object", "");
    for (const Kind& kind : Kinds) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; i++) wanted = wanted || std::strcmp(argv[i], kind.name) == 0;
        if (!wanted) continue;
        double cost[3];
        for (int c = 0; c < 3; c++) cost[c] = nsPerObject(kind, Counts[c]);
        std::printf("%-14s %14.0f %14.0f %14.0f %10.2f\n", kind.name, cost[0], cost[1], cost[2],
                    cost[2] / cost[0]);
        std::fflush(stdout);
    }
    CoreServices::getInstance()->setRenderer(nullptr);
    return 0;
}
