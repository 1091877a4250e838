// The services hub's one instance and its log lines, its frame of services in order, the
// copies of the core's input it hands its listeners, the portable core's accessors through the
// test core, the desktop's display mode, and the Windows core's platform operations over the
// null backend.
#include "render/ZvCoreServices.h"

#include "ZvNullBackend.h"
#include "ZvWinClock.h"
#include "ZvWinThread.h"
#include "ZvWinWindows.h"
#include "foundation/ZvTimer.h"
#include "foundation/ZvTimerManager.h"
#include "foundation/ZvTween.h"
#include "foundation/ZvTweenManager.h"
#include "input/ZvCoreInput.h"
#include "render/ZvCore.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvWinCore.h"
#include "scenes/ZvScene.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include "Support/CallHandler.h"
#include "Support/ChildTests.h"
#include "Support/FrameRecordingRenderer.h"
#include "Support/InputRecorder.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::TestCore;

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CoreServices, GetInstanceBuildsOneHubAndSaysSoOnce) {
    delete CoreServices::getInstance(); // start from no hub at all
    CapturedFd err(2);
    CoreServices* first = CoreServices::getInstance();
    CoreServices* second = CoreServices::getInstance();
    const std::string log = err.text();
    EXPECT_EQ(first, second);
    // The managers' own lines (the sound manager's, with the null audio backend) come first.
    EXPECT_EQ(log, "OpenAL initialized...\nCreating new core services instance...\n");
    ASSERT_NE(first->getResourceManager(), nullptr);
    ASSERT_NE(first->getConfig(), nullptr);
    ASSERT_NE(first->getMaterialManager(), nullptr);
    ASSERT_NE(first->getSceneManager(), nullptr);
    ASSERT_NE(first->getTimerManager(), nullptr);
    ASSERT_NE(first->getTweenManager(), nullptr);
    ASSERT_NE(first->getSoundManager(), nullptr);
    ASSERT_NE(first->getFontManager(), nullptr);
    EXPECT_EQ(first->getCore(), nullptr);
    EXPECT_EQ(first->getRenderer(), nullptr);
}

// OpenAL Soft chooses its backend once per process: the hub without an audio device is made
// in a child whose only backend does not exist.
TEST(CoreServices, WithoutAnAudioDeviceTheHubIsStillWhole) {
    zvtest::ChildTests child =
        zvtest::runTestsInChild("CoreServicesWithoutAudio.*", {{"ALSOFT_DRIVERS", "nosuchdriver"}});
    EXPECT_TRUE(child.passed());
}

TEST(CoreServicesWithoutAudio, SaysSoAndMakesEveryManager) {
    if (!zvtest::inTestChild())
        GTEST_SKIP() << "runs in the child of WithoutAnAudioDeviceTheHubIsStillWhole";
    CapturedFd err(2);
    CoreServices* hub = CoreServices::getInstance();
    EXPECT_EQ(err.text(),
              "InitializeAL: Cannot open preferred device\n"
              "Creating new core services instance...\n");
    EXPECT_NE(hub->getSoundManager(), nullptr);
    EXPECT_NE(hub->getFontManager(), nullptr);
    CapturedFd out(1);
    delete hub;
}

TEST(CoreServices, SetInstanceReplacesTheHub) {
    CoreServices* original = CoreServices::getInstance();
    CoreServices other;
    {
        CapturedFd err(2);
        CoreServices::setInstance(&other);
        EXPECT_EQ(err.text(), "Overriding core instance...\n");
    }
    EXPECT_EQ(CoreServices::getInstance(), &other);
    CoreServices::setInstance(original);
    EXPECT_EQ(CoreServices::getInstance(), original);
}

TEST(CoreServices, TheCoreHandsItselfOverAndTakesTheHubWithIt) {
    std::string log;
    {
        CapturedFd err(2);
        CapturedFd out(1);
        {
            delete CoreServices::getInstance(); // start from no hub at all
            TestCore core;
            EXPECT_EQ(CoreServices::getInstance()->getCore(), &core);
            EXPECT_EQ(core.getServices(), CoreServices::getInstance());
            ASSERT_NE(core.getInput(), nullptr);
        }
        // The hub deleted first and then the core's hub each take their resource manager down.
        EXPECT_EQ(out.text(),
                  "Shutting down resource manager...\n"
                  "Shutting down coreShutting down resource manager...\n");
        // The core deleted the hub: the next request builds a new one.
        CoreServices::getInstance();
        log = err.text();
    }
    EXPECT_EQ(count(log, "Creating new core services instance...\n"), 2u);
}

TEST(CoreServices, RenderMutexNeedsACoreAndIsMadeOnce) {
    delete CoreServices::getInstance();
    {
        CapturedFd err(2);
        EXPECT_EQ(CoreServices::getRenderMutex(), nullptr);
        EXPECT_NE(err.text().find("render mutex"), std::string::npos);
    }
    TestCore core;
    CapturedFd err(2);
    CoreMutex* mutex = CoreServices::getRenderMutex();
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(CoreServices::getRenderMutex(), mutex);
    EXPECT_EQ(err.text(), "Creating render mutex...\n");
}

TEST(CoreServices, ScreenInfoSkipsNullPointers) {
    zvwin::UseNullBackend();
    zvwin::null::SetDisplayMode(1280, 1024, 75);
    int width = -1, height = -1, refresh = -1;
    CoreServices::getScreenInfo(&width, nullptr, nullptr);
    EXPECT_EQ(width, 1280);
    CoreServices::getScreenInfo(nullptr, &height, &refresh);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(refresh, 75);
    CoreServices::getScreenInfo(nullptr, nullptr, nullptr);
}

// ---- One frame of services ------------------------------------------------------------------

std::string number(Number value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

TEST(CoreServicesFrame, TimersTweensScrollingThenTheScenesInOrder) {
    zvtest::FrameRecordingRenderer renderer;
    auto live = std::make_shared<std::vector<zvtest::FakeTexture*>>();
    TestCore core(640, 480, 5000000u);
    CoreServices* hub = CoreServices::getInstance();
    hub->setRenderer(&renderer);
    renderer.Resize(640, 480);

    // A scrolling texture: its offset shows when the frame scrolled it.
    std::unique_ptr<zvtest::FakeTexture> texture(
        new zvtest::FakeTexture(live, 2, 2, nullptr, false, false, 1));
    texture->scrollSpeedX = 1;
    hub->getMaterialManager()->addTexture(texture.get());
    auto scroll = [&] { return number(texture->getScrollOffsetX()); };

    Timer timer(true, 10);
    zvtest::CallHandler fired([&] { renderer.log.push_back("timer, scroll " + scroll()); });
    timer.addEventListener(&fired, Timer::EVENT_TRIGGER);
    Number value = 0;
    Tween tween(&value, Tween::EASE_NONE, 0, 1, 0.01, false);
    zvtest::CallHandler done([&] { renderer.log.push_back("tween complete"); });
    tween.addEventListener(&done, Tween::EVENT_TWEEN_COMPLETE);
    struct Probe : Scene {
        std::function<void()> onUpdate;
        void Update() override { onUpdate(); }
    };
    Probe* scene = new Probe();
    scene->onUpdate = [&] { renderer.log.push_back("scene, scroll " + scroll()); };
    struct ProbeScreen : Screen {
        std::function<void()> onRender;
        void Render() override { onRender(); }
    };
    ProbeScreen* screen = new ProbeScreen();
    screen->onRender = [&] { renderer.log.push_back("screen"); };

    // The first frame starts the timers, the second steps the tween, the third completes it.
    hub->Update(16);
    core.advanceTicks(20);
    hub->Update(16);
    core.advanceTicks(20);
    renderer.log.clear();
    hub->Update(16);
    // The scene's drawing shows as its camera's view transform.
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"timer, scroll 0.032", "tween complete",
                                        "setPerspectiveMode", "viewport(640,480)", "clearScreen",
                                        "loadIdentity", "scene, scroll 0.048",
                                        "multModelviewMatrix", "setOrthoMode(640,480)", "screen"}));
    EXPECT_EQ(value, 1);

    // Without a renderer the hub's own drawing steps are left out; the screen still draws
    // through the renderer it was given.
    hub->setRenderer(nullptr);
    core.advanceTicks(20);
    renderer.log.clear();
    hub->Update(16);
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"timer, scroll 0.048", "setOrthoMode(640,480)", "screen"}));

    CapturedFd err(2);
    delete screen;
    delete scene;
}

// ---- Input copies ------------------------------------------------------------------------------

// A screen entity that writes down the keys that reach it.
struct KeyProbe : ScreenEntity {
    void onKeyDown(KeyCode key, char16_t charCode) override {
        keys.push_back(std::to_string(key) + ":" + std::to_string(int(charCode)));
    }
    std::vector<std::string> keys;
};

class HubInput : public ::testing::Test {
protected:
    void SetUp() override {
        hub = CoreServices::getInstance();
        input = core.getInput();
        fromHub.listenTo(hub);
        fromInput.listenTo(input); // after the hub, which registered when the core was made
        screen = std::make_unique<Screen>();
        screen->addChild(&probe);
    }
    void TearDown() override {
        screen->removeChild(&probe);
        screen.reset();
    }
    // One of each event the core's input sends.
    void sendEverything() {
        input->setKeyState(KEY_a, u'a', true, 1001);
        input->setKeyState(KEY_a, 0, false, 1002);
        input->setMousePosition(10, 20, 1003);
        input->setMouseButtonState(1, true, 1004);
        input->setMouseButtonState(1, false, 1005);
        input->mouseWheelUp(1006);
        input->mouseWheelDown(1007);
        input->addJoystick(4);
        input->joystickButtonDown(2, 4);
        input->joystickAxisMoved(1, 0.5f, 4);
        input->removeJoystick(4);
    }

    TestCore core;
    CoreServices* hub = nullptr;
    CoreInput* input = nullptr;
    zvtest::InputRecorder fromHub;
    zvtest::InputRecorder fromInput;
    KeyProbe probe;
    std::unique_ptr<Screen> screen;
};

TEST_F(HubInput, MouseAndKeyEventsReachHubListenersAsCopiesFromTheHub) {
    sendEverything();
    // Joystick events stay with the input's own listeners.
    EXPECT_EQ(fromHub.codes(), (std::vector<int>{13, 14, 2, 0, 1, 7, 8}));
    EXPECT_EQ(fromInput.codes(), (std::vector<int>{13, 14, 2, 0, 1, 7, 8, 18, 15, 17, 19}));
    for (const zvtest::InputRecorder::Seen& s : fromHub.seen) {
        EXPECT_EQ(s.dispatcher, hub) << s.code;
        EXPECT_EQ(s.event.getEventType(), String("InputEvent")) << s.code;
    }
    // The input's own events went on to its later listeners untouched.
    for (const zvtest::InputRecorder::Seen& s : fromInput.seen) EXPECT_EQ(s.dispatcher, input);

    const InputEvent& down = fromHub.seen[0].event;
    EXPECT_EQ(down.key, KEY_a);
    EXPECT_EQ(down.charCode, u'a');
    EXPECT_EQ(down.timestamp, 1001);
    EXPECT_EQ(down.mouseButton, 0); // a key copy carries no mouse fields
    EXPECT_EQ(down.mousePosition.x, 0);
    const InputEvent& press = fromHub.seen[3].event;
    EXPECT_EQ(press.mouseButton, 1);
    EXPECT_EQ(press.mousePosition.x, 10);
    EXPECT_EQ(press.mousePosition.y, 20);
    EXPECT_EQ(press.timestamp, 1004);
    EXPECT_EQ(press.key, KEY_UNKNOWN);                    // a mouse copy carries no key
    EXPECT_EQ(fromHub.seen[6].event.mousePosition.y, 20); // the wheel at the last position
    // The screen manager is among the hub's listeners: the key reached the screen's entity.
    EXPECT_EQ(probe.keys, std::vector<std::string>{"97:97"});
}

TEST_F(HubInput, OnlyTheCoresInputEventsAreCopied) {
    // The hub listening to some other dispatcher, and a plain event through the input itself.
    EventDispatcher other;
    other.addEventListener(hub, 13);
    other.dispatchEvent(new InputEvent(KEY_a, u'a', 1), 13);
    input->removeAllHandlersForListener(&fromInput); // it takes every event for an input event
    input->dispatchEvent(new Event(), 13);
    EXPECT_TRUE(fromHub.seen.empty());
}

TEST_F(HubInput, ClearedInputListenersSilenceTheHubUntilSetCoreAndSetCoreNeverDoubles) {
    input->removeAllHandlers();
    fromInput.listenTo(input);
    sendEverything();
    EXPECT_TRUE(fromHub.seen.empty());
    EXPECT_TRUE(probe.keys.empty());

    // Once again, twice over: each event arrives once.
    hub->setCore(&core);
    hub->setCore(&core);
    sendEverything();
    EXPECT_EQ(fromHub.codes(), (std::vector<int>{13, 14, 2, 0, 1, 7, 8}));
    EXPECT_EQ(probe.keys, std::vector<std::string>{"97:97"});

    // Handed another core, the hub leaves the first one's input. (The second core is made
    // with a hub of its own, which it takes down with it.)
    CapturedFd out(1);
    CapturedFd err(2);
    CoreServices::setInstance(new CoreServices());
    {
        TestCore second;
        CoreServices::setInstance(hub);
        hub->setCore(&second);
        fromHub.seen.clear();
        sendEverything();
        EXPECT_TRUE(fromHub.seen.empty());
        second.getInput()->setKeyState(KEY_b, u'b', true, 5);
        EXPECT_EQ(fromHub.codes(), std::vector<int>{13});
        hub->setCore(&core);
    }
    fromHub.seen.clear();
    sendEverything();
    EXPECT_EQ(fromHub.codes(), (std::vector<int>{13, 14, 2, 0, 1, 7, 8}));
}

// ---- The portable core, through the test core ----------------------------------------------

TEST(Core, ClockAndSurfaceInSecondsAndPixels) {
    TestCore core(800, 600);
    EXPECT_EQ(core.getXRes(), 800.0);
    EXPECT_EQ(core.getYRes(), 600.0);
    core.setTicks(12345);
    EXPECT_DOUBLE_EQ(core.getTicksFloat(), 12.345);
    core.setElapsedMs(16);
    EXPECT_DOUBLE_EQ(core.getElapsed(), 0.016);
    core.setElapsedMs(1000);
    EXPECT_DOUBLE_EQ(core.getElapsed(), 1.0);
    core.setTicks(0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(core.getTicksFloat(), 4294967.295);
    EXPECT_EQ(core.getRefreshInterval(), 16); // 1000 / 60 in whole milliseconds
    EXPECT_EQ(core.getFPS(), 0);
    EXPECT_FALSE(core.isFullscreen());
    EXPECT_EQ(core.getUserPointer(), nullptr);
    int mine = 0;
    core.setUserPointer(&mine);
    EXPECT_EQ(core.getUserPointer(), &mine);
    EXPECT_EQ(core.getDefaultWorkingDirectory(), "");
    EXPECT_EQ(core.getUserHomeDirectory(), "");

    EXPECT_TRUE(core.Update());
    core.Shutdown();
    EXPECT_FALSE(core.Update());
}

TEST(Core, VideoModeIndexMustNameAListedMode) {
    TestCore core;
    Rectangle mode;
    mode.setRect(0, 0, 800.7, 600.2);
    core.videoModes.push_back(mode);
    for (int index : {-1, 1, 5, -2147483647 - 1}) core.setVideoModeIndex(index, true, false, 0, 0);
    EXPECT_EQ(core.videoModeCalls, 0);
    core.setVideoModeIndex(0, true, false, 0, 0);
    EXPECT_EQ(core.videoModeCalls, 1);
    EXPECT_EQ(core.getXRes(), 800.0); // truncated
    EXPECT_EQ(core.getYRes(), 600.0);
}

// ---- The Windows core's platform operations ------------------------------------------------

class WinCorePlatform : public ::testing::Test {
protected:
    void SetUp() override {
        zvwin::UseNullBackend();
        zvwin::null::SetDisplayMode(1280, 1024, 60);
    }
};

TEST_F(WinCorePlatform, FullScreenAtSizeZeroTakesTheDesktopSize) {
    Win32Core full(nullptr, 0, 0, true, false, 0, 0, 60);
    EXPECT_EQ(full.getXRes(), 1280.0);
    EXPECT_EQ(full.getYRes(), 1024.0);
    EXPECT_TRUE(full.isFullscreen());
    EXPECT_EQ(core, &full);
}

TEST_F(WinCorePlatform, OperationsThisPlatformLacksGiveEmptyResults) {
    Win32Core win(nullptr, 640, 480, false, false, 2, 0, 30);
    EXPECT_EQ(win.getXRes(), 640.0);
    EXPECT_EQ(win.getAALevel(), 2);
    EXPECT_EQ(win.getClipboardString(), "");
    EXPECT_EQ(win.openFolderPicker(), "");
    EXPECT_TRUE(win.openFilePicker({CoreFileExtension("Images", "png")}, true).empty());
    EXPECT_TRUE(win.getVideoModes().empty());
    EXPECT_EQ(win.getNumVideoModes(), 0);
    win.copyStringToClipboard("text");
    win.createFolder("/tmp/zv-never-made");
    win.copyDiskItem("a", "b");
    win.moveDiskItem("a", "b");
    win.removeDiskItem("a");
    win.resizeTo(10, 10);
    win.setCursor(3);
    win.setVideoModeIndex(0, true, false, 0, 0);
    EXPECT_EQ(win.getXRes(), 640.0);
    EXPECT_EQ(win.getClipboardString(), "");
}

TEST_F(WinCorePlatform, TicksMouseThreadsAndMutexes) {
    Win32Core win(nullptr, 640, 480, false, false, 0, 0, 60);
    zvwin::test::SetTickCount(4000000123u);
    EXPECT_EQ(win.getTicks(), 4000000123u);
    EXPECT_DOUBLE_EQ(win.getTicksFloat(), 4000000.123);

    win.enableMouse(false);
    EXPECT_FALSE(zvwin::null::CursorShown());
    win.enableMouse(false);
    win.enableMouse(true); // a plain switch: the last call decides
    EXPECT_TRUE(zvwin::null::CursorShown());

    CoreMutex* mutex = win.createMutex();
    ASSERT_NE(mutex, nullptr);
    win.lockMutex(mutex);
    win.lockMutex(mutex); // its owner may take it again
    win.unlockMutex(mutex);
    win.unlockMutex(mutex);
    win.lockMutex(nullptr);
    win.unlockMutex(nullptr);

    struct Job : Threaded {
        std::atomic<bool> ran{false};
        void runThread() override { ran = true; }
    };
    Job job;
    win.createThread(&job);
    win.createThread(nullptr);
    EXPECT_TRUE(zvtest::waitUntil([&] { return job.ran.load(); }));
    zvwin::CloseHandle(mutex->handle);
    delete mutex;
}

} // namespace
