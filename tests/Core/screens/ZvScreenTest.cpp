// Screens and the screen manager: the z-order and its ScreenEvents, input offered top-most
// first on overlapping screens, drawing in pixels and normalised units, focus promotion, the
// filter's passes, and destruction that leaves no listener or focus pointing at freed memory
// (headless: recorded draws, CPU-only textures; run under ASan).
#include "screens/ZvScreen.h"

#include "foundation/ZvResourceManager.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenManager.h"

#include "Support/DrawRecorder.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::DrawRecorder;

namespace {

using Log = std::vector<std::string>;

// A top-level entity of `w` x `h` at (x, y) that takes input and writes what reaches it.
class Probe : public ScreenEntity {
public:
    Probe(std::string name, Log* log, Number x = 0, Number y = 0, Number w = 10, Number h = 10)
        : name(std::move(name)), log(log) {
        setPosition(x, y);
        setWidth(w);
        setHeight(h);
        processInputEvents = true;
        rebuildTransformMatrix();
    }
    ~Probe() override {
        if (destroyed) ++*destroyed;
    }
    void onMouseDown(Number x, Number y) override { note("down", x, y); }
    void onMouseUp(Number x, Number y) override { note("up", x, y); }
    void onMouseMove(Number x, Number y) override { note("move", x, y); }
    void onMouseWheelUp(Number x, Number y) override { note("wheelup", x, y); }
    void onKeyDown(KeyCode, char16_t c) override { log->push_back(name + " key " + char(c)); }
    void onGainFocus() override { log->push_back(name + " gain"); }
    void onLoseFocus() override { log->push_back(name + " lose"); }
    void Update() override {
        if (logUpdates) log->push_back(name + " update");
    }

    void note(const char* what, Number x, Number y) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %s %g,%g", what, x, y);
        log->push_back(name + buf);
    }

    std::string name;
    Log* log;
    int* destroyed = nullptr;
    bool logUpdates = false;
};

// Runs a function for every event of the codes it listens to on a dispatcher.
class Hook : public EventHandler {
public:
    explicit Hook(std::function<void(Event*)> f) : f(std::move(f)) {}
    void handleEvent(Event* e) override { f(e); }
    std::function<void(Event*)> f;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        services = CoreServices::getInstance();
        services->setRenderer(&renderer);
        manager = services->getScreenManager();
    }

    static InputEvent* mouse(Number x, Number y, int timestamp = 5000, int button = 0) {
        InputEvent* e = new InputEvent(Vector2(x, y), timestamp);
        e->mouseButton = button;
        return e;
    }
    // Dispatched the way window input arrives: from the hub to its listeners.
    void send(InputEvent* e, int code) { services->dispatchEvent(e, code); }
    static std::vector<int> zindexes(const Screen& s) {
        std::vector<int> z;
        for (ScreenEntity* e : s.children) z.push_back(e->zindex);
        return z;
    }

    DrawRecorder renderer; // outlives the hub, which the core deletes
    zvtest::TestCore core;
    CoreServices* services = nullptr;
    ScreenManager* manager = nullptr;
    Log log;
};

TEST_F(ScreenTest, NewEntitiesGoOnTopAndScreenEventsReorder) {
    // Entities the screen does not own outlive it (or leave it before they go).
    Probe a("a", &log), b("b", &log), c("c", &log), stranger("x", &log);
    std::vector<std::unique_ptr<Probe>> many;
    Screen s;
    ASSERT_EQ(s.children.size(), 1u);
    EXPECT_EQ(s.children[0], s.getRootEntity());
    EXPECT_EQ(s.getRootEntity()->zindex, 1);
    EXPECT_EQ(s.renderer, &renderer);
    EXPECT_EQ(s.getRootEntity()->renderer, &renderer);
    EXPECT_EQ(manager->screens, std::vector<Screen*>{&s});

    EXPECT_EQ(s.addChild(&a), &a);
    s.addChild(&b);
    s.addChild(&c);
    EXPECT_EQ(s.addChild(nullptr), nullptr);
    EXPECT_EQ(zindexes(s), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(c.renderer, &renderer);
    EXPECT_EQ(s.getHighestZIndex(), 4);

    auto order = [&] {
        std::string o;
        for (ScreenEntity* e : s.children)
            o += e == s.getRootEntity() ? "R" : static_cast<Probe*>(e)->name;
        return o;
    };
    c.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_TO_BOTTOM);
    EXPECT_EQ(order(), "cRab");
    EXPECT_EQ(zindexes(s), (std::vector<int>{1, 2, 3, 4}));
    c.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_TO_TOP);
    EXPECT_EQ(order(), "Rabc");
    // Up or down into a tie keeps the order; the renumbering gives back the old values, so
    // between neighbours numbered one apart neither moves anything.
    a.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_UP);
    EXPECT_EQ(order(), "Rabc");
    EXPECT_EQ(zindexes(s), (std::vector<int>{1, 2, 3, 4}));
    c.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_DOWN);
    EXPECT_EQ(order(), "Rabc");
    // With room between the numbers they step past their neighbour.
    b.zindex = 5;
    c.zindex = 6;
    a.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_UP);
    EXPECT_EQ(order(), "Rabc");
    b.zindex = 10;
    c.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_DOWN);
    EXPECT_EQ(order(), "Racb");
    EXPECT_EQ(zindexes(s), (std::vector<int>{1, 2, 3, 4}));

    // An entity's own press travels on code 0 too: it must not move the entity to the top.
    b.dispatchEvent(new InputEvent(Vector2(0, 0), 0), ScreenEvent::SCREEN_EVENT_TO_TOP);
    EXPECT_EQ(order(), "Racb");
    // A ScreenEvent from an entity of no screen, or of no listened code, changes nothing.
    ScreenEvent loose;
    s.handleEvent(&loose); // no dispatcher
    stranger.addEventListener(&s, ScreenEvent::SCREEN_EVENT_TO_TOP);
    stranger.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_TO_TOP);
    b.addEventListener(&s, 9);
    b.dispatchEvent(new ScreenEvent(), 9);
    EXPECT_EQ(order(), "Racb");
    stranger.removeAllHandlers();

    // The sort is stable over many ties.
    for (int i = 0; i < 40; i++) {
        many.push_back(std::make_unique<Probe>(std::to_string(i), &log));
        s.addChild(many.back().get());
    }
    for (ScreenEntity* e : s.children) e->zindex = 7;
    std::vector<ScreenEntity*> before = s.children;
    s.sortChildren();
    EXPECT_EQ(s.children, before);
}

TEST_F(ScreenTest, RemovedEntitiesAreNoLongerListenedToNorFocused) {
    Probe a("a", &log), next("next", &log);
    Screen s;
    s.addChild(&a);
    s.addChild(&a); // no duplicate test: listed twice
    EXPECT_EQ(s.children.size(), 3u);
    a.focusable = true;
    a.hasFocus = true;
    s.Render();
    EXPECT_EQ(s.focusEntity, &a);
    EXPECT_EQ(s.removeChild(&a), &a);
    EXPECT_EQ(s.children.size(), 1u);
    EXPECT_EQ(s.focusEntity, nullptr);
    EXPECT_TRUE(a.handlerEntries.empty());
    EXPECT_EQ(s.removeChild(nullptr), nullptr);

    // A removed and deleted focus holder is not told it lost the focus later.
    auto* gone = new Probe("gone", &log);
    gone->focusable = gone->hasFocus = true;
    s.addChild(gone);
    s.Render();
    s.removeChild(gone);
    delete gone;
    next.focusable = next.hasFocus = true;
    s.addChild(&next);
    log.clear();
    s.Render();
    EXPECT_EQ(log, Log{"next gain"});
}

TEST_F(ScreenTest, DestroyingAScreenDeletesItsRootAndLeavesSurvivorsUnlistened) {
    int destroyed = 0;
    Probe kept("kept", &log);
    auto* owned = new Probe("owned", &log);
    owned->destroyed = &destroyed;
    {
        Screen s;
        s.addChild(&kept);
        EXPECT_EQ(kept.handlerEntries.size(), 4u);
    }
    EXPECT_TRUE(manager->screens.empty());
    EXPECT_TRUE(kept.handlerEntries.empty());
    // Its ScreenEvents would otherwise reach the freed screen.
    kept.dispatchEvent(new ScreenEvent(), ScreenEvent::SCREEN_EVENT_TO_TOP);

    {
        Screen s;
        s.ownsChildren = true;
        s.addChild(owned);
        s.addChild(owned);                // listed twice, deleted once
        s.removeChild(s.getRootEntity()); // the root goes with the screen all the same
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ScreenTest, UnregisteredScreensLeaveTheManagerAlone) {
    Probe p("p", &log);
    auto* orphan = new Screen();
    orphan->addChild(&p);
    manager->removeScreen(orphan); // unregistered by hand, then destroyed
    EXPECT_EQ(orphan->manager, nullptr);
    EXPECT_TRUE(manager->screens.empty());
    delete orphan;
    manager->addScreen(nullptr);
    EXPECT_TRUE(manager->screens.empty());
}

// The hub (and its screen manager) can go before the screens: tests drop hubs, and nothing
// says in which order an application tears down.
TEST(ScreenLifetime, ScreensOutlivingTheHubTouchNothingOfIt) {
    DrawRecorder renderer;
    auto core = std::make_unique<zvtest::TestCore>();
    CoreServices::getInstance()->setRenderer(&renderer);
    auto* screen = new Screen();
    EXPECT_NE(screen->manager, nullptr);
    core.reset();
    EXPECT_EQ(screen->manager, nullptr);
    delete screen;
}

TEST_F(ScreenTest, InputGoesTopMostFirstAndBlockingStopsOnlyWithinAScreen) {
    Probe a("a", &log, 0, 0, 50, 50), b("b", &log, 10, 10, 50, 50);
    Probe c("c", &log, 0, 0, 100, 100);
    Screen lower, upper;
    lower.addChild(&a);
    lower.addChild(&b);
    upper.addChild(&c);

    send(mouse(20, 20), InputEvent::INPUT_EVENT_MOUSE_DOWN);
    EXPECT_EQ(log, (Log{"b down 10,10", "a down 20,20", "c down 20,20"}));

    // b takes the press and blocks: a below it on its screen gets nothing, c on the other
    // screen still does.
    log.clear();
    b.blockMouseInput = true;
    send(mouse(20, 20, 9000), InputEvent::INPUT_EVENT_MOUSE_DOWN);
    send(mouse(20, 20, 9100), InputEvent::INPUT_EVENT_MOUSE_UP);
    EXPECT_EQ(log, (Log{"b down 10,10", "c down 20,20", "b up 10,10", "c up 20,20"}));

    // A press that misses the blocking entity passes it by.
    log.clear();
    send(mouse(5, 5, 12000), InputEvent::INPUT_EVENT_MOUSE_DOWN);
    EXPECT_EQ(log, (Log{"a down 5,5", "c down 5,5"}));

    // Moves, wheel turns and keys reach everything, blocking or not (their hooks get the
    // screen's point); a disabled screen still receives input.
    log.clear();
    upper.enabled = false;
    send(mouse(20, 20), InputEvent::INPUT_EVENT_MOUSE_MOVE);
    send(mouse(20, 20), InputEvent::INPUT_EVENT_WHEEL_UP);
    send(new InputEvent(KEY_a, u'q', 0), InputEvent::INPUT_EVENT_KEY_DOWN);
    EXPECT_EQ(log, (Log{"b move 20,20", "a move 20,20", "c move 20,20", "b wheelup 20,20",
                        "a wheelup 20,20", "c wheelup 20,20", "b key q", "a key q", "c key q"}));

    // The offset is taken off window points: (110, 60) is (10, 10) on a screen at (100, 50).
    log.clear();
    b.blockMouseInput = false;
    upper.setScreenOffset(100, 50);
    send(mouse(110, 60, 20000), InputEvent::INPUT_EVENT_MOUSE_DOWN);
    EXPECT_EQ(log, (Log{"c down 10,10"}));
    // getEntityAt takes the point as it is, without the offset.
    EXPECT_EQ(upper.getEntityAt(10, 10), &c);
    EXPECT_EQ(upper.getEntityAt(110, 60), nullptr);
    EXPECT_EQ(upper.getEntityAt(0.2, 0.2), upper.getRootEntity()); // bottom first
    EXPECT_EQ(lower.getEntityAt(15, 15), &a);
    EXPECT_EQ(lower.getEntityAt(500, 500), nullptr);

    // A double click (code 5) or any unknown code given to the screen is ignored.
    log.clear();
    lower.handleInputEvent(nullptr);
    std::unique_ptr<InputEvent> odd(mouse(20, 20));
    odd->setEventCode(InputEvent::INPUT_EVENT_DOUBLE_CLICK);
    lower.handleInputEvent(odd.get());
    EXPECT_TRUE(log.empty());
}

TEST_F(ScreenTest, ListenersMayRemoveEntitiesOrDeleteTheScreenMidDelivery) {
    Probe a("a", &log, 0, 0, 50, 50), b("b", &log, 0, 0, 50, 50), c("c", &log, 0, 0, 50, 50);
    Probe d("d", &log, 0, 0, 50, 50);
    auto* s = new Screen();
    s->addChild(&a);
    s->addChild(&b);
    s->addChild(&c);
    Screen other;
    other.addChild(&d);

    // c's press removes b and a: they are passed over, and c is not offered the press again
    // from the place it moved to.
    Hook removeBoth([&](Event*) {
        s->removeChild(&b);
        s->removeChild(&a);
    });
    c.addEventListener(&removeBoth, InputEvent::INPUT_EVENT_MOUSE_DOWN);
    send(mouse(5, 5), InputEvent::INPUT_EVENT_MOUSE_DOWN);
    EXPECT_EQ(log, (Log{"c down 5,5", "d down 5,5"}));
    c.removeAllHandlers();

    // c's press deletes its screen (a room changing): nothing more is read from it, and the
    // other screen still gets the press.
    s->addChild(&a);
    s->addChild(&b);
    log.clear();
    Screen* doomed = s;
    Hook deleteScreen([&](Event*) {
        delete doomed;
        s = nullptr;
    });
    b.addEventListener(&deleteScreen, InputEvent::INPUT_EVENT_MOUSE_DOWN);
    b.blockMouseInput = true;
    send(mouse(5, 5, 8000), InputEvent::INPUT_EVENT_MOUSE_DOWN);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(log, (Log{"b down 5,5", "d down 5,5"}));
    EXPECT_EQ(manager->screens, std::vector<Screen*>{&other});
    b.removeAllHandlers();

    // An entity deleted by its own press listener (after leaving the screen) does not leave
    // the screen reading its blocking flag from freed memory.
    auto* victim = new Probe("v", &log, 0, 0, 50, 50);
    victim->blockMouseInput = true;
    other.addChild(victim);
    Hook deleteVictim([&](Event*) {
        other.removeChild(victim);
        delete victim;
    });
    victim->addEventListener(&deleteVictim, InputEvent::INPUT_EVENT_MOUSE_DOWN);
    log.clear();
    send(mouse(5, 5, 16000), InputEvent::INPUT_EVENT_MOUSE_DOWN);
    EXPECT_EQ(log, (Log{"v down 5,5"})); // it blocked d, as it would have staying alive
}

// A menu page whose top entry, when it hears the input, takes both entries off the screen and
// puts a new one on, under the mouse and listening as they did: only the top entry hears that
// input. The new entry came during the delivery, so the delivery does not reach it, and the
// bottom entry left the screen before the delivery came to it.
TEST_F(ScreenTest, AnEntityPutOnTheScreenByAnInputListenerDoesNotHearThatInput) {
    const struct {
        const char* what;
        int listened; // the event the top entry rebuilds the page on
        int sent;
    } cases[] = {
        {"press", InputEvent::INPUT_EVENT_MOUSE_DOWN, InputEvent::INPUT_EVENT_MOUSE_DOWN},
        {"release", InputEvent::INPUT_EVENT_MOUSE_UP, InputEvent::INPUT_EVENT_MOUSE_UP},
        {"move", InputEvent::INPUT_EVENT_MOUSE_MOVE, InputEvent::INPUT_EVENT_MOUSE_MOVE},
        {"wheel", InputEvent::INPUT_EVENT_WHEEL_UP, InputEvent::INPUT_EVENT_WHEEL_UP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        Screen s;
        std::vector<std::unique_ptr<Probe>> page;
        page.push_back(std::make_unique<Probe>("bottom", &log, 0, 0, 50, 50));
        page.push_back(std::make_unique<Probe>("top", &log, 0, 0, 50, 50));
        std::function<void(Event*)> rebuild;
        std::vector<std::unique_ptr<Hook>> hooks;
        const auto listen = [&](Probe* entry) {
            hooks.push_back(std::make_unique<Hook>([&](Event* e) { rebuild(e); }));
            entry->addEventListener(hooks.back().get(), c.listened);
        };
        int built = 0;
        rebuild = [&](Event*) {
            if (built++ > 0) return;
            for (auto& entry : page) s.removeChild(entry.get());
            page.push_back(std::make_unique<Probe>("new", &log, 0, 0, 50, 50));
            s.addChild(page.back().get());
            listen(page.back().get());
        };
        for (int i = 0; i < 2; i++) {
            s.addChild(page[i].get());
            listen(page[i].get());
        }
        send(mouse(5, 5), c.sent);
        ASSERT_EQ(built, 1);
        ASSERT_EQ(log.size(), 1u) << (log.empty() ? std::string("nothing heard") : log.back());
        EXPECT_EQ(log[0].rfind("top ", 0), 0u) << log[0];
        for (auto& entry : page) entry->removeAllHandlers();
    }
}

TEST_F(ScreenTest, ManagerDrawsEnabledScreensInPixelsOrNormalisedUnits) {
    renderer.Resize(640, 480);
    Probe a("a", &log), b("b", &log);
    Screen pixels, units, off;
    units.setNormalizedCoordinates(true, 3);
    off.enabled = false;
    a.logUpdates = true;
    pixels.addChild(&a);
    units.addChild(&b);
    pixels.setScreenOffset(7, 9);
    a.setPosition(20, 30);

    manager->Update();
    std::vector<std::string> orthos;
    for (const std::string& l : renderer.log)
        if (l.rfind("setOrthoMode", 0) == 0) orthos.push_back(l);
    EXPECT_EQ(orthos, (std::vector<std::string>{"setOrthoMode(640,480)", "setOrthoMode(4,3)"}));
    // The screen's transform comes first, then each entity's update and matrix.
    ASSERT_GE(renderer.log.size(), 4u);
    EXPECT_EQ(renderer.log[1], "loadIdentity");
    EXPECT_EQ(renderer.log[2], "translate2D(7,9)");
    EXPECT_EQ(renderer.log[3], "multModelviewMatrix");
    EXPECT_EQ(log, Log{"a update"});
    EXPECT_FALSE(a.matrixDirty);
    EXPECT_EQ(a.getTransformMatrix().getPosition().x, 25);

    // Default size 1 while normalised coordinates were never asked for.
    Screen fresh;
    EXPECT_FALSE(fresh.usesNormalizedCoordinates());
    EXPECT_EQ(fresh.getYCoordinateSize(), 1);
    fresh.setNormalizedCoordinates(true);
    renderer.log.clear();
    pixels.enabled = units.enabled = false;
    manager->Update();
    ASSERT_FALSE(renderer.log.empty());
    EXPECT_EQ(renderer.log[0], "setOrthoMode(1.33333,1)");
}

TEST_F(ScreenTest, FocusPassesToTheFocusableEntityThatTakesIt) {
    Probe a("a", &log), b("b", &log), c("c", &log);
    Screen s;
    s.addChild(&a);
    s.addChild(&b);
    s.addChild(&c);
    a.focusable = b.focusable = true;
    a.hasFocus = true;
    c.hasFocus = true; // not focusable: never promoted
    s.Render();
    EXPECT_EQ(s.focusEntity, &a);
    b.hasFocus = true;
    s.Render();
    EXPECT_EQ(log, (Log{"a gain", "a lose", "b gain"}));
    EXPECT_FALSE(a.hasFocus);
    EXPECT_EQ(s.focusEntity, &b);
}

TEST_F(ScreenTest, FilterDrawsThroughEveryPassAndKeepsItselfOnUnknownNames) {
    renderer.Resize(640, 480);
    core.setSurfaceSize(320, 200);
    ResourceManager* rm = services->getResourceManager();
    FixedShader shaderA, shaderB;
    auto* two = new Material("two");
    two->setResourceName("two");
    two->fp16RenderTargets = true;
    ShaderBinding* own = shaderA.createBinding();
    zvtest::FakeTexture* target = nullptr;
    {
        Texture* t = renderer.createTexture(32, 16, nullptr, true, false, 1);
        target = static_cast<zvtest::FakeTexture*>(t);
        auto* out = new RenderTargetBinding();
        out->id = "half";
        out->mode = RenderTargetBinding::MODE_OUT;
        out->texture = Watched<Texture>(target);
        out->width = 32;
        out->height = 16;
        zvtest::CapturedFd quiet(1);
        own->addRenderTargetBinding(out);
    }
    two->addShader(&shaderA, own);
    two->addShader(&shaderB, shaderB.createBinding());
    auto* one = new Material("one");
    one->setResourceName("one");
    one->addShader(&shaderB, shaderB.createBinding());
    rm->addResource(two);
    rm->addResource(one);

    Screen s;
    std::string err;
    {
        zvtest::CapturedFd out(1), capture(2);
        s.setScreenShader("missing");
        err = capture.text();
    }
    EXPECT_NE(err.find("Screen filter material not found: missing"), std::string::npos);
    EXPECT_FALSE(s.hasFilterShader());

    {
        zvtest::CapturedFd out(1);
        s.setScreenShader("two");
    }
    EXPECT_TRUE(s.hasFilterShader());
    EXPECT_EQ(s.getScreenShaderMaterial(), two);
    ASSERT_EQ(renderer.targets.size(), 1u);
    EXPECT_EQ(renderer.targets[0].width, 320);
    EXPECT_EQ(renderer.targets[0].height, 200);
    EXPECT_TRUE(renderer.targets[0].floatingPoint);
    ASSERT_EQ(s.filterBindings.size(), 2u);
    auto* first = static_cast<FixedShaderBinding*>(s.filterBindings[0]);
    ASSERT_EQ(first->textures.size(), 1u);
    EXPECT_EQ(first->textures[0].get(), s.filterColorBuffer);
    EXPECT_TRUE(static_cast<FixedShaderBinding*>(s.filterBindings[1])->textures.empty());

    // An unknown name now keeps the filter that is on.
    {
        zvtest::CapturedFd out(1), quiet(2);
        s.setScreenShader("missing");
    }
    EXPECT_EQ(s.getScreenShaderMaterial(), two);

    renderer.log.clear();
    manager->Update();
    const Log want = {"setOrthoMode(640,480)", "bindFrameBufferTexture",  "loadIdentity",
                      "translate2D(0,0)",      "multModelviewMatrix",     "multModelviewMatrix",
                      "translate2D(-0,-0)", // the root entity's pass
                      "unbindFramebuffers",    "applyMaterial(0)",        "bindFrameBufferTexture",
                      "drawScreenQuad(32,16)", "unbindFramebuffers",      "clearShader",
                      "loadIdentity",          "setOrthoMode(0,0)",       "applyMaterial(1)",
                      "loadIdentity",          "drawScreenQuad(640,480)", "clearShader",
                      "loadIdentity",          "setOrthoMode(0,0)"};
    Log got;
    for (const std::string& l : renderer.log)
        if (l.rfind("setTexture", 0) != 0 && l.rfind("setVertexColor", 0) != 0) got.push_back(l);
    EXPECT_EQ(got, want);
    ASSERT_EQ(renderer.boundTargets.size(), 2u);
    EXPECT_EQ(renderer.boundTargets[0], s.filterColorBuffer);
    EXPECT_EQ(renderer.boundTargets[1], target);
    EXPECT_EQ(renderer.appliedBindings,
              (std::vector<ShaderBinding*>{s.filterBindings[0], s.filterBindings[1]}));

    // Another material replaces the bindings and keeps the render target.
    Texture* buffer = s.filterColorBuffer;
    {
        zvtest::CapturedFd out(1);
        s.setScreenShader("one");
    }
    ASSERT_EQ(s.filterBindings.size(), 1u);
    EXPECT_EQ(static_cast<FixedShaderBinding*>(s.filterBindings[0])->textures[0].get(), buffer);
    EXPECT_EQ(renderer.targets.size(), 1u);

    s.clearScreenShader();
    EXPECT_FALSE(s.hasFilterShader());
    EXPECT_EQ(s.getScreenShaderMaterial(), nullptr);
    renderer.log.clear();
    manager->Update();
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "applyMaterial(0)"), 0);
    s.drawFilter(); // no material: nothing
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "bindFrameBufferTexture"), 0);
}

} // namespace
