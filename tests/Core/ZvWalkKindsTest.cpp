// Every walk the engine makes over a list its callbacks can change, through the engine, against
// one plain model: a vector of the members listed, each listing with a token of its own. A walk
// by the rule visits the tokens it began with that are still listed, once each, in order (or
// in reverse); a walk by position visits the vector by index, its length read again each time,
// where the engine's order says so (event delivery, timers, child draws, a screen's pass, the
// screen and scene managers' passes). Inside each visit the model makes random changes through the
// engine's own calls: members added, taken out, listed again, deleted (a new one is made at
// once, and usually takes the freed block), sorted where the list has an order of its own, and
// nested walks where a callback can start one. Each visit must be the model's next one, and
// between walks the engine's list must read as the model's.
#include "foundation/ZvEvent.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvTimer.h"
#include "foundation/ZvTimerManager.h"
#include "foundation/ZvTween.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneManager.h"
#include "screens/ZvEntity.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenManager.h"

#include "Support/LogCapture.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Zivuvuri;

namespace {

enum class Rule { AsBegun, ByPosition };

// How a kind's walk visits.
struct Visits {
    Rule rule = Rule::AsBegun;
    bool backwards = false;
    // Timers: a timer's first update only starts it, so a member reached for the first time
    // is passed over without a visit; and one that fired in a pass does not fire again at the
    // same tick.
    bool timed = false;
};

// One kind of walk, through the engine. Its members are objects the host makes (unlisted),
// lists at the end, takes out and deletes; `walk` runs one pass, in which each member the
// engine reaches calls `visited` with its id.
class Host {
public:
    virtual ~Host() = default;
    virtual void* make(int id) = 0;
    virtual void list(void* member) = 0;
    virtual void unlist(void* member) = 0;
    virtual void destroy(void* member) = 0;
    // Whether a member can be taken out and listed again (a tween cannot).
    virtual bool unlists() const { return true; }
    // Gives the members the keys and sorts by them, where the list has an order of its own.
    virtual bool sorts() const { return false; }
    virtual void sort(const std::vector<std::pair<void*, int>>&) {}
    // Whether a visit may start the same walk again.
    virtual bool nests() const { return false; }
    virtual void walk() = 0;
    // The ids listed, in order, read off the engine's list; none where it cannot be read.
    virtual std::optional<std::vector<int>> listed() const { return std::nullopt; }

    std::function<void(int)> visited;
};

class KindModel {
public:
    KindModel(Host& host, Visits visits, unsigned seed) : host(host), visits(visits), rng(seed) {
        host.visited = [this](int id) { onVisit(id); };
    }
    ~KindModel() {
        host.visited = nullptr;
        for (auto& [id, m] : members) host.destroy(m.handle);
    }

    void run(int passes) {
        for (int p = 0; p < passes && !::testing::Test::HasFailure(); p++) {
            while (order.size() < 4) add();
            ++pass;
            walk(0);
            if (::testing::Test::HasFailure()) return;
            if (const auto ids = host.listed()) {
                std::vector<int> expected;
                for (const Ref& r : order) expected.push_back(r.id);
                ASSERT_EQ(*ids, expected) << "the list after pass " << pass << ", " << where;
            }
        }
    }

private:
    struct Ref {
        int id;
        std::uint64_t token;
    };
    struct Member {
        void* handle;
        bool listed = false;
        bool started = false; // timers: reached once
        int firedIn = 0;      // timers: the pass it last fired in
    };
    struct ModelWalk {
        std::vector<std::uint64_t> began; // by the rule: the tokens, in visiting order
        size_t at = 0;
        int depth = 0;
    };

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    bool listedNow(std::uint64_t token) const {
        return std::any_of(order.begin(), order.end(),
                           [&](const Ref& r) { return r.token == token; });
    }
    int idOf(std::uint64_t token) const {
        for (const Ref& r : order)
            if (r.token == token) return r.id;
        return -1;
    }

    // Whether the engine's walk, reaching this member, visits it.
    bool fires(int id) {
        if (!visits.timed) return true;
        Member& m = members.at(id);
        if (!m.started) {
            m.started = true;
            m.firedIn = pass; // started at this tick: it fires at a later one
            return false;
        }
        if (m.firedIn == pass) return false;
        m.firedIn = pass;
        return true;
    }

    // The member the model visits next, -1 at the end.
    int next(ModelWalk& w) {
        if (visits.rule == Rule::ByPosition) {
            while (w.at < order.size()) {
                const int id = order[w.at++].id;
                if (fires(id)) return id;
            }
            return -1;
        }
        while (w.at < w.began.size()) {
            const std::uint64_t t = w.began[w.at++];
            if (!listedNow(t)) continue;
            const int id = idOf(t);
            if (fires(id)) return id;
        }
        return -1;
    }

    void walk(int depth) {
        ModelWalk w;
        w.depth = depth;
        for (const Ref& r : order) w.began.push_back(r.token);
        if (visits.backwards) std::reverse(w.began.begin(), w.began.end());
        stack.push_back(&w);
        host.walk();
        stack.pop_back();
        if (::testing::Test::HasFailure()) return;
        ASSERT_EQ(next(w), -1) << "a member owed a visit was not visited, after " << where
                               << " (depth " << depth << ", pass " << pass << ")";
    }

    void onVisit(int id) {
        if (::testing::Test::HasFailure()) return;
        ASSERT_FALSE(stack.empty()) << "member " << id << " visited outside a walk";
        ModelWalk& w = *stack.back();
        const int expected = next(w);
        ASSERT_EQ(id, expected) << "after " << where << " (depth " << w.depth << ", pass " << pass
                                << ")";
        const int changes = pick(4);
        for (int c = 0; c < changes && !::testing::Test::HasFailure(); c++) change(w.depth);
    }

    int add() {
        const int id = nextId++;
        members[id] = Member{host.make(id)};
        list(id);
        return id;
    }
    void list(int id) {
        Member& m = members.at(id);
        host.list(m.handle);
        m.listed = true;
        order.push_back({id, nextToken++});
    }
    void takeOut(int id) {
        order.erase(
            std::find_if(order.begin(), order.end(), [&](const Ref& r) { return r.id == id; }));
        members.at(id).listed = false;
    }
    // A member picked at random among those that `want`; -1 when none does.
    template <typename Want> int anyMember(Want want) {
        std::vector<int> ids;
        for (auto& [id, m] : members)
            if (want(m)) ids.push_back(id);
        return ids.empty() ? -1 : ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
    }

    void change(int depth) {
        switch (pick(8)) {
        case 0:
        case 1:
            // Kept to a dozen: a walk by position visits what comes, and would go on.
            if (order.size() >= 12) break;
            where = "a new member added";
            add();
            break;
        case 2: {
            if (!host.unlists()) break;
            where = "a member taken out";
            const int id = anyMember([](const Member& m) { return m.listed; });
            if (id < 0) break;
            host.unlist(members.at(id).handle);
            takeOut(id);
            break;
        }
        case 3: {
            where = "a member listed again";
            const int id = anyMember([](const Member& m) { return !m.listed; });
            if (id >= 0 && order.size() < 12) list(id);
            break;
        }
        case 4:
        case 5: {
            // A new member is made at once, usually in the freed block.
            where = "a member deleted";
            const int id = anyMember([](const Member&) { return true; });
            if (id < 0) break;
            if (members.at(id).listed) takeOut(id);
            host.destroy(members.at(id).handle);
            members.erase(id);
            const int reborn = nextId++;
            members[reborn] = Member{host.make(reborn)};
            if (!host.unlists() || (pick(2) && order.size() < 12))
                list(reborn); // a tween is listed as it is made
            break;
        }
        case 6: {
            if (!host.sorts()) break;
            where = "sorted";
            std::vector<std::pair<void*, int>> keys;
            std::map<int, int> keyOf;
            for (const Ref& r : order) {
                keyOf[r.id] = pick(5);
                keys.emplace_back(members.at(r.id).handle, keyOf[r.id]);
            }
            host.sort(keys);
            std::stable_sort(order.begin(), order.end(),
                             [&](const Ref& a, const Ref& b) { return keyOf[a.id] < keyOf[b.id]; });
            break;
        }
        case 7:
            if (!host.nests() || depth >= 2) break;
            where = "a nested walk";
            walk(depth + 1);
            where = "a nested walk's end";
            break;
        }
    }

    Host& host;
    Visits visits;
    std::mt19937 rng;
    std::map<int, Member> members; // made by the host and not deleted
    std::vector<Ref> order;        // listed, in list order
    std::vector<ModelWalk*> stack; // the walks under way, innermost last
    int nextId = 0;
    std::uint64_t nextToken = 1;
    int pass = 0;
    std::string where = "the start";
};

// ---- The kinds ------------------------------------------------------------------------------

// The hub with a recording renderer, shared by every kind.
struct Engine {
    Engine() { CoreServices::getInstance()->setRenderer(&renderer); }
    zvtest::LogCapture logged;
    zvtest::SceneRecordingRenderer renderer; // outlives the hub, which the core deletes
    zvtest::TestCore core;
};

template <typename T> T* as(void* member) { return static_cast<T*>(member); }

// Event delivery: handlers of one code on one dispatcher; a handler may dispatch again.
class DeliveryHost : public Host {
public:
    struct Handler : EventHandler {
        Handler(DeliveryHost* host, int id) : host(host), id(id) {}
        void handleEvent(Event*) override { host->visited(id); }
        DeliveryHost* host;
        int id;
    };
    void* make(int id) override { return new Handler(this, id); }
    void list(void* m) override { dispatcher.addEventListener(as<Handler>(m), Code); }
    void unlist(void* m) override { dispatcher.removeEventListener(as<Handler>(m), Code); }
    void destroy(void* m) override {
        dispatcher.removeAllHandlersForListener(as<Handler>(m));
        delete as<Handler>(m);
    }
    bool nests() const override { return true; }
    void walk() override { dispatcher.dispatchEvent(new Event(), Code); }
    std::optional<std::vector<int>> listed() const override {
        std::vector<int> ids;
        for (const EventEntry* e : dispatcher.handlerEntries)
            if (EventHandler* h = e->handler) ids.push_back(static_cast<Handler*>(h)->id);
        return ids;
    }

    static constexpr int Code = 7;
    EventDispatcher dispatcher;
};

// Timers: the hub's timer manager's pass, each timer firing every frame.
class TimerHost : public Host {
public:
    struct Probe : Timer {
        Probe(TimerHost* host, int id) : Timer(true, 0), host(host), id(id) {}
        void fire() override { host->visited(id); }
        TimerHost* host;
        int id;
    };
    explicit TimerHost(zvtest::TestCore& core) : core(core) {}
    void* make(int id) override {
        Probe* timer = new Probe(this, id);
        manager()->removeTimer(timer);
        return timer;
    }
    void list(void* m) override { manager()->addTimer(as<Probe>(m)); }
    void unlist(void* m) override { manager()->removeTimer(as<Probe>(m)); }
    void destroy(void* m) override { delete as<Probe>(m); }
    void walk() override {
        core.advanceTicks(10);
        manager()->Update();
    }
    static TimerManager* manager() { return CoreServices::getInstance()->getTimerManager(); }
    zvtest::TestCore& core;
};

// Tweens: their private timers in the same pass, each step a visit.
class TweenHost : public Host {
public:
    struct Probe : Tween {
        Probe(TweenHost* host, int id)
            : Tween(nullptr, Tween::EASE_NONE, 0, 1, 1000, true), host(host), id(id) {}
        void updateCustomTween() override { host->visited(id); }
        TweenHost* host;
        int id;
    };
    explicit TweenHost(zvtest::TestCore& core) : core(core) {}
    void* make(int id) override { return new Probe(this, id); }
    void list(void*) override {}
    void unlist(void*) override {}
    void destroy(void* m) override { delete as<Probe>(m); }
    bool unlists() const override { return false; }
    void walk() override {
        core.advanceTicks(10);
        CoreServices::getInstance()->getTimerManager()->Update();
    }
    zvtest::TestCore& core;
};

// A screen entity that reports its update, its draw or any input hook, as its host asks.
struct ScreenProbe : ScreenEntity {
    enum Hook { OnUpdate, OnDraw, OnInput };
    ScreenProbe(Host* host, int id, Hook hook) : host(host), id(id), hook(hook) {
        setWidth(1000);
        setHeight(1000);
        processInputEvents = true;
        blockMouseInput = false;
    }
    void report(Hook h) {
        if (h == hook) host->visited(id);
    }
    void Update() override { report(OnUpdate); }
    void Render() override { report(OnDraw); }
    void onMouseDown(Number, Number) override { report(OnInput); }
    void onMouseUp(Number, Number) override { report(OnInput); }
    void onMouseMove(Number, Number) override { report(OnInput); }
    void onMouseWheelUp(Number, Number) override { report(OnInput); }
    void onMouseWheelDown(Number, Number) override { report(OnInput); }
    void onKeyDown(KeyCode, char16_t) override { report(OnInput); }
    void onKeyUp(KeyCode, char16_t) override { report(OnInput); }
    Host* host;
    int id;
    Hook hook;
};

// The input codes a screen and an entity route, with the direction an entity's children hear
// each in (a screen offers every code top-most first).
struct InputCase {
    const char* name;
    int code;
    bool childrenBackwards;
};
const InputCase InputCases[] = {
    {"press", InputEvent::INPUT_EVENT_MOUSE_DOWN, true},
    {"release", InputEvent::INPUT_EVENT_MOUSE_UP, false},
    {"move", InputEvent::INPUT_EVENT_MOUSE_MOVE, false},
    {"wheel up", InputEvent::INPUT_EVENT_WHEEL_UP, true},
    {"wheel down", InputEvent::INPUT_EVENT_WHEEL_DOWN, true},
    {"key down", InputEvent::INPUT_EVENT_KEY_DOWN, false},
    {"key up", InputEvent::INPUT_EVENT_KEY_UP, false},
};

// A screen's top-level entities: its pass (updates or draws) and its input routing.
class ScreenHost : public Host {
public:
    ScreenHost(ScreenProbe::Hook hook, int code = 0) : hook(hook), code(code) {}
    void* make(int id) override { return new ScreenProbe(this, id, hook); }
    void list(void* m) override { screen.addChild(as<ScreenProbe>(m)); }
    void unlist(void* m) override { screen.removeChild(as<ScreenProbe>(m)); }
    void destroy(void* m) override { delete as<ScreenProbe>(m); }
    bool sorts() const override { return true; }
    void sort(const std::vector<std::pair<void*, int>>& keys) override {
        screen.getRootEntity()->zindex = -1; // the root stays below, unreported
        for (const auto& [m, key] : keys) as<ScreenProbe>(m)->zindex = key;
        screen.sortChildren();
    }
    void walk() override {
        if (hook != ScreenProbe::OnInput) return screen.Render();
        InputEvent event(Vector2(1, 1), 0);
        event.setEventCode(code);
        screen.handleInputEvent(&event);
    }
    std::optional<std::vector<int>> listed() const override {
        std::vector<int> ids;
        for (ScreenEntity* e : screen.children)
            if (e != screen.getRootEntity()) ids.push_back(static_cast<ScreenProbe*>(e)->id);
        return ids;
    }

    ScreenProbe::Hook hook;
    int code;
    Screen screen;
};

// An entity's children: its updates, its draws and (a screen entity's) input routing.
class ChildrenHost : public Host {
public:
    ChildrenHost(ScreenProbe::Hook hook, int code = 0) : hook(hook), code(code) {
        parent.setRenderer(CoreServices::getInstance()->getRenderer());
        parent.setWidth(1000);
        parent.setHeight(1000);
    }
    void* make(int id) override { return new ScreenProbe(this, id, hook); }
    void list(void* m) override { parent.addChild(as<ScreenProbe>(m)); }
    void unlist(void* m) override { parent.removeChild(as<ScreenProbe>(m)); }
    void destroy(void* m) override { delete as<ScreenProbe>(m); }
    bool nests() const override { return hook != ScreenProbe::OnInput; }
    void walk() override {
        switch (hook) {
        case ScreenProbe::OnUpdate: parent.doUpdates(); return;
        case ScreenProbe::OnDraw: parent.transformAndRender(); return;
        case ScreenProbe::OnInput: break;
        }
        switch (code) {
        // A point inside every child once the parent's top-left shift is counted.
        case InputEvent::INPUT_EVENT_MOUSE_DOWN:
            parent._onMouseDown(-400, -400, 0, 0, Vector2(0, 0));
            return;
        case InputEvent::INPUT_EVENT_MOUSE_UP: parent._onMouseUp(-400, -400, 0, 0); return;
        case InputEvent::INPUT_EVENT_MOUSE_MOVE: parent._onMouseMove(-400, -400, 0); return;
        case InputEvent::INPUT_EVENT_WHEEL_UP: parent._onMouseWheelUp(-400, -400, 0); return;
        case InputEvent::INPUT_EVENT_WHEEL_DOWN: parent._onMouseWheelDown(-400, -400, 0); return;
        case InputEvent::INPUT_EVENT_KEY_DOWN: parent._onKeyDown(KEY_a, u'a'); return;
        case InputEvent::INPUT_EVENT_KEY_UP: parent._onKeyUp(KEY_a, u'a'); return;
        }
    }
    std::optional<std::vector<int>> listed() const override {
        std::vector<int> ids;
        for (unsigned i = 0; i < parent.getNumChildren(); i++)
            ids.push_back(static_cast<ScreenProbe*>(parent.getChildAtIndex(i))->id);
        return ids;
    }

    ScreenProbe::Hook hook;
    int code;
    ScreenEntity parent;
};

// A scene's entities: the update pass and the draw pass of its Render.
class SceneHost : public Host {
public:
    struct Probe : SceneEntity {
        Probe(SceneHost* host, int id) : host(host), id(id) {}
        void Update() override {
            if (!host->draws) host->visited(id);
        }
        void Render() override {
            if (host->draws) host->visited(id);
        }
        SceneHost* host;
        int id;
    };
    explicit SceneHost(bool draws) : draws(draws) {}
    void* make(int id) override { return new Probe(this, id); }
    void list(void* m) override { scene.addEntity(as<Probe>(m)); }
    void unlist(void* m) override { scene.removeEntity(as<Probe>(m)); }
    void destroy(void* m) override { delete as<Probe>(m); }
    void walk() override { scene.Render(nullptr); }
    std::optional<std::vector<int>> listed() const override {
        std::vector<int> ids;
        for (int i = 0; i < scene.getNumEntities(); i++)
            ids.push_back(static_cast<Probe*>(scene.getEntity(i))->id);
        return ids;
    }

    bool draws;
    Scene scene{true};
};

// A scene's lights: each spot light's shadow pass, seen by an entity it draws (the renderer
// says whose map is bound).
class LightsHost : public Host {
public:
    struct Renderer : zvtest::SceneRecordingRenderer {
        void bindFrameBufferTexture(Texture* texture) override {
            if (!host) return;
            const auto owner = host->mapOwner.find(texture);
            host->inPass = owner == host->mapOwner.end() ? -1 : owner->second;
        }
        void unbindFramebuffers() override {
            if (host) host->inPass = -1;
        }
        LightsHost* host = nullptr;
    };
    struct Shadowed : SceneEntity {
        explicit Shadowed(LightsHost* host) : host(host) {}
        void Render() override {
            const int light = host->inPass;
            host->inPass = -1;
            if (light >= 0) host->visited(light);
        }
        LightsHost* host;
    };
    explicit LightsHost(Renderer& renderer) {
        renderer.host = this;
        scene.addEntity(&shadowed);
    }
    ~LightsHost() override { scene.removeEntity(&shadowed); }
    void* make(int id) override {
        SceneLight* light = new SceneLight(SceneLight::SPOT_LIGHT, &scene, 1, 1, 0, 0);
        light->enableShadows(true, 8);
        mapOwner[light->getZBufferTexture()] = id;
        return light;
    }
    void list(void* m) override { scene.addLight(as<SceneLight>(m)); }
    void unlist(void* m) override { scene.removeLight(as<SceneLight>(m)); }
    void destroy(void* m) override {
        mapOwner.erase(as<SceneLight>(m)->getZBufferTexture());
        delete as<SceneLight>(m);
    }
    void walk() override { scene.Render(nullptr); }
    std::optional<std::vector<int>> listed() const override {
        std::vector<int> ids;
        for (int i = 0; i < scene.getNumLights(); i++)
            ids.push_back(mapOwner.at(scene.getLight(i)->getZBufferTexture()));
        return ids;
    }

    std::map<Texture*, int> mapOwner; // each light's shadow map, to its id
    int inPass = -1;                  // the light whose map is bound
    Scene scene{true};
    Shadowed shadowed{this};
};

// The hub's screen manager: its pass over the screens, and its input routing to them.
class ScreenManagerHost : public Host {
public:
    struct Probe : Screen {
        Probe(ScreenManagerHost* host, int id) : host(host), id(id) {
            ownsChildren = true;
            addChild(new ScreenProbe(host, id, ScreenProbe::OnInput));
        }
        void Update() override {
            if (!host->routes) host->visited(id);
        }
        ScreenManagerHost* host;
        int id;
    };
    explicit ScreenManagerHost(bool routes) : routes(routes) {}
    void* make(int id) override {
        Probe* screen = new Probe(this, id);
        manager()->removeScreen(screen);
        screen->setRenderer(CoreServices::getInstance()->getRenderer());
        return screen;
    }
    void list(void* m) override { manager()->addScreen(as<Probe>(m)); }
    void unlist(void* m) override { manager()->removeScreen(as<Probe>(m)); }
    void destroy(void* m) override { delete as<Probe>(m); }
    void walk() override {
        if (!routes) return manager()->Update();
        InputEvent* event = new InputEvent(Vector2(1, 1), 0);
        event->setEventCode(InputEvent::INPUT_EVENT_MOUSE_DOWN);
        manager()->handleEvent(event);
        delete event;
    }
    std::optional<std::vector<int>> listed() const override {
        std::vector<int> ids;
        for (Screen* s : manager()->screens) ids.push_back(static_cast<Probe*>(s)->id);
        return ids;
    }
    static ScreenManager* manager() { return CoreServices::getInstance()->getScreenManager(); }

    bool routes;
};

// The hub's scene manager: its pass over the scenes.
class SceneManagerHost : public Host {
public:
    struct Probe : Scene {
        Probe(SceneManagerHost* host, int id) : host(host), id(id) {}
        void Update() override { host->visited(id); }
        SceneManagerHost* host;
        int id;
    };
    void* make(int id) override {
        Probe* scene = new Probe(this, id);
        manager()->removeScene(scene);
        return scene;
    }
    void list(void* m) override { manager()->addScene(as<Probe>(m)); }
    void unlist(void* m) override { manager()->removeScene(as<Probe>(m)); }
    void destroy(void* m) override { delete as<Probe>(m); }
    void walk() override { manager()->Update(); }
    std::optional<std::vector<int>> listed() const override {
        std::vector<int> ids;
        for (Scene* s : manager()->getScenes()) ids.push_back(static_cast<Probe*>(s)->id);
        return ids;
    }
    static SceneManager* manager() { return CoreServices::getInstance()->getSceneManager(); }
};

// Runs the model over one kind for many seeds, each with a host of its own, in one hub.
template <typename Make> void runKind(Visits visits, Make makeHost, unsigned seeds = 60) {
    Engine engine;
    for (unsigned seed = 1; seed <= seeds && !::testing::Test::HasFailure(); seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::unique_ptr<Host> host = makeHost(engine);
        KindModel model(*host, visits, seed);
        model.run(12);
    }
}

const Visits ByRule{Rule::AsBegun, false};
const Visits ByRuleBackwards{Rule::AsBegun, true};
const Visits ByPosition{Rule::ByPosition, false};

TEST(WalkKinds, EventDelivery) {
    runKind(ByPosition, [](Engine&) { return std::make_unique<DeliveryHost>(); });
}

TEST(WalkKinds, TimersAndTweens) {
    const Visits timed{Rule::ByPosition, false, true};
    runKind(timed, [](Engine& e) { return std::make_unique<TimerHost>(e.core); });
    runKind(timed, [](Engine& e) { return std::make_unique<TweenHost>(e.core); });
}

TEST(WalkKinds, AScreensPassAndItsInput) {
    runKind(ByPosition,
            [](Engine&) { return std::make_unique<ScreenHost>(ScreenProbe::OnUpdate); });
    runKind(ByPosition, [](Engine&) { return std::make_unique<ScreenHost>(ScreenProbe::OnDraw); });
    for (const InputCase& c : InputCases) {
        SCOPED_TRACE(c.name);
        runKind(ByRuleBackwards, [&](Engine&) {
            return std::make_unique<ScreenHost>(ScreenProbe::OnInput, c.code);
        });
    }
}

TEST(WalkKinds, AnEntitysChildren) {
    runKind(ByRule, [](Engine&) { return std::make_unique<ChildrenHost>(ScreenProbe::OnUpdate); });
    runKind(ByPosition,
            [](Engine&) { return std::make_unique<ChildrenHost>(ScreenProbe::OnDraw); });
    for (const InputCase& c : InputCases) {
        SCOPED_TRACE(c.name);
        runKind(c.childrenBackwards ? ByRuleBackwards : ByRule, [&](Engine&) {
            return std::make_unique<ChildrenHost>(ScreenProbe::OnInput, c.code);
        });
    }
}

TEST(WalkKinds, AScenesEntitiesAndLights) {
    runKind(ByRule, [](Engine&) { return std::make_unique<SceneHost>(false); });
    runKind(ByRule, [](Engine&) { return std::make_unique<SceneHost>(true); });
    zvtest::LogCapture logged;
    LightsHost::Renderer renderer;
    zvtest::TestCore core;
    CoreServices::getInstance()->setRenderer(&renderer);
    for (unsigned seed = 1; seed <= 60 && !::testing::Test::HasFailure(); seed++) {
        SCOPED_TRACE("lights, seed " + std::to_string(seed));
        LightsHost host(renderer);
        KindModel model(host, ByRule, seed);
        model.run(12);
    }
}

TEST(WalkKinds, TheManagersOfScreensAndScenes) {
    runKind(ByPosition, [](Engine&) { return std::make_unique<ScreenManagerHost>(false); });
    runKind(ByRule, [](Engine&) { return std::make_unique<ScreenManagerHost>(true); });
    runKind(ByPosition, [](Engine&) { return std::make_unique<SceneManagerHost>(); });
}

} // namespace
