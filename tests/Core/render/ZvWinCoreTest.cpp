// Win32Core's display side and frame over the null backend and the platform's fake clock:
// construction order, the frame's steps, the frame clock and the frame-rate sleep, close,
// destroy and size messages through the view's procedure, full screen at the desktop size.
// The frame's renderer calls are recorded by swapping in a recording renderer.
#include "render/ZvWinCore.h"

#include "ZvNullBackend.h"
#include "ZvWinTest.h"
#include "foundation/ZvModule.h"
#include "input/ZvCoreInput.h"
#include "input/ZvInputEvent.h"
#include "render/ZivuvuriView.h"
#include "render/ZvCoreServices.h"
#include "render/ZvGLRenderer.h"

#include "Support/CallHandler.h"
#include "Support/FrameRecordingRenderer.h"
#include "Support/MessageLoop.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using namespace zvwin;
using zvtest::CapturedFd;

namespace {

// A Win32Core whose frames draw through a recording renderer; the OpenGL renderer it made is
// put back before it goes.
class RecordedCore : public Win32Core {
public:
    using Win32Core::Win32Core;
    ~RecordedCore() override { restore(); }
    void record(Renderer* recording) {
        if (!made) made = renderer;
        renderer = recording;
        services->setRenderer(recording);
    }
    void restore() {
        if (!made) return;
        renderer = made;
        services->setRenderer(made);
        made = nullptr;
    }
    unsigned int lastSleepTicks() const { return lastSleepFrameTicks; }

private:
    Renderer* made = nullptr;
};

class WinCoreFrame : public ::testing::Test {
protected:
    void SetUp() override {
        UseNullBackend();
        null::SetDisplayMode(1280, 1024, 60);
        view = std::make_unique<ZivuvuriView>(GetModuleHandleW(nullptr), SW_SHOW, L"Quillmere");
        ASSERT_NE(view->hwnd, nullptr);
    }
    void TearDown() override {
        winCore.reset();
        if (IsWindow(view->hwnd)) DestroyWindow(view->hwnd);
        test::UseFakeClock(10000000u);
    }
    void makeCore(bool fullScreen = false, int width = 640, int height = 480) {
        CapturedFd err(2); // the renderer and shader module report the missing context
        winCore =
            std::make_unique<RecordedCore>(view.get(), width, height, fullScreen, false, 0, 0, 60);
        constructionLog = err.text();
        winCore->record(&renderer);
        renderer.Resize(width ? width : 1280, height ? height : 1024);
    }
    zvtest::FrameRecordingRenderer renderer; // outlives the core's hub
    std::unique_ptr<ZivuvuriView> view;
    std::unique_ptr<RecordedCore> winCore;
    std::string constructionLog;
};

TEST_F(WinCoreFrame, ConstructionHandsTheHubARendererAndInstallsTheShaderModuleLast) {
    makeCore();
    winCore->restore();
    CoreServices* hub = CoreServices::getInstance();
    EXPECT_EQ(core, winCore.get());
    EXPECT_EQ(hub->getCore(), winCore.get());
    EXPECT_NE(dynamic_cast<OpenGLRenderer*>(hub->getRenderer()), nullptr);
    ASSERT_EQ(hub->getModules().size(), 1u);
    EXPECT_EQ(hub->getModules()[0]->getType(), ZivuvuriModule::TYPE_SHADER);
    // The context is tried before the renderer reads it and the module comes last; the null
    // backend makes no context, and the core goes on without one.
    const size_t format = constructionLog.find("Setting format: 1\n");
    const size_t noContext = constructionLog.find("Can't Create A GL Rendering Context.\n");
    const size_t entryPoints = constructionLog.find("OpenGL: no multitexture");
    const size_t module = constructionLog.find("GLSL shaders need OpenGL 2.0");
    ASSERT_NE(format, std::string::npos) << constructionLog;
    EXPECT_LT(format, noContext);
    EXPECT_LT(noContext, entryPoints);
    EXPECT_LT(entryPoints, module);
    EXPECT_FALSE(winCore->hasContext());
    EXPECT_EQ(constructionLog.find("sockets"), std::string::npos);
    RECT client;
    GetClientRect(view->hwnd, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(WinCoreFrame, ASocketStartFailureIsLoggedAndConstructionGoesOn) {
    test::SetSocketStartupResult(10091);
    makeCore();
    test::SetSocketStartupResult(0);
    EXPECT_NE(constructionLog.find("Error initializing sockets!\n"), std::string::npos);
    EXPECT_NE(CoreServices::getInstance()->getModules().size(), 0u);
}

TEST_F(WinCoreFrame, FullScreenTakesTheDesktopAsABorderlessPopUp) {
    makeCore(true, 0, 0);
    EXPECT_EQ(winCore->getXRes(), 1280.0);
    EXPECT_EQ(winCore->getYRes(), 1024.0);
    EXPECT_TRUE(winCore->isFullscreen());
    const LONG_PTR style = GetWindowLongPtrW(view->hwnd, GWL_STYLE);
    EXPECT_EQ(style, static_cast<LONG_PTR>(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    RECT client;
    GetClientRect(view->hwnd, &client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);

    // Back to a window of its own size, and the renderer follows.
    renderer.log.clear();
    winCore->setVideoMode(800, 600, false, false, 0, 0);
    EXPECT_FALSE(winCore->isFullscreen());
    GetClientRect(view->hwnd, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(renderer.log.back(), "Resize(800,600)");
}

TEST_F(WinCoreFrame, OneFrameInOrder) {
    makeCore();
    renderer.log.clear();
    EXPECT_TRUE(winCore->Update());
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"BeginRender", "setPerspectiveMode", "viewport(640,480)",
                                        "clearScreen", "EndRender"}));
}

TEST_F(WinCoreFrame, FrameClockAndSleepUnderTheFakeClock) {
    makeCore();
    test::TakeSleeps();
    // Each row: milliseconds of work before the frame, then what the frame reports.
    struct Row {
        unsigned int setTicks; // 0: keep the clock
        unsigned int work;
        unsigned int elapsedMs;
        std::vector<DWORD> sleeps;
        Number fps;
    };
    const std::vector<Row> rows = {
        // The first frame measures from 0: 1000 ms, a whole second's count, no sleep.
        {0, 0, 1000, {}, 1},
        // 5 ms used since the last sleep's tick count: sleeps the other 11.
        {0, 5, 5, {11}, 1},
        // Right after a full sleep: 11 ms measured since the tick count taken before it.
        {0, 0, 11, {5}, 1},
        {0, 11, 16, {0}, 1}, // exactly a share since the last sleep's tick count: sleeps 0
        {0, 17, 17, {}, 1},  // more than a share: no sleep
        // A frame of 3 s reports 1000 ms and counts the frames of the last second.
        {0, 3000, 1000, {}, 5},
        // The tick count wraps between two frames: 21 ms, and no sleep of 4 billion.
        {0xFFFFFFF0u, 0, 1000, {}, 1},
        {0, 21, 21, {}, 1},
    };
    for (size_t i = 0; i < rows.size(); i++) {
        const Row& row = rows[i];
        if (row.setTicks) test::SetTickCount(row.setTicks);
        test::AdvanceTickCount(row.work);
        EXPECT_TRUE(winCore->Update());
        EXPECT_DOUBLE_EQ(winCore->getElapsed(), row.elapsedMs / 1000.0) << "row " << i;
        EXPECT_EQ(test::TakeSleeps(), row.sleeps) << "row " << i;
        EXPECT_EQ(winCore->getFPS(), row.fps) << "row " << i;
    }
}

TEST_F(WinCoreFrame, ShutdownInAListenerEndsTheLoopAfterThatFrame) {
    makeCore();
    zvtest::CallHandler stop([&] { winCore->Shutdown(); });
    winCore->getInput()->addEventListener(&stop, InputEvent::INPUT_EVENT_KEY_DOWN);
    KeyStroke f4;
    f4.vk = VK_F4;
    DeliverKeyDown(view->hwnd, f4);
    zvtest::DispatchMessages();
    renderer.log.clear();
    EXPECT_FALSE(winCore->Update());
    EXPECT_EQ(renderer.log.front(), "BeginRender"); // the frame still completed
    EXPECT_EQ(renderer.log.back(), "EndRender");
    renderer.log.clear();
    EXPECT_FALSE(winCore->Update());
    EXPECT_TRUE(renderer.log.empty());
}

TEST_F(WinCoreFrame, ACloseRequestStopsTheCoreDestroysTheWindowAndPostsQuit) {
    makeCore();
    PostMessageW(view->hwnd, WM_CLOSE, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageW(&m);
    EXPECT_FALSE(IsWindow(view->hwnd));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_FALSE(winCore->Update());
}

TEST_F(WinCoreFrame, SizeMessagesResizeTheRendererButNeverToNothing) {
    // Before the core exists the procedure only does the default handling.
    SendMessageW(view->hwnd, WM_SIZE, 0, MAKELPARAM(320, 200));
    makeCore();
    renderer.log.clear();
    EXPECT_EQ(SendMessageW(view->hwnd, WM_SIZE, 0, MAKELPARAM(1024, 768)), 0);
    for (LPARAM empty : {MAKELPARAM(1024, 0), MAKELPARAM(0, 768), MAKELPARAM(0, 0)})
        EXPECT_EQ(SendMessageW(view->hwnd, WM_SIZE, 0, empty), 0);
    EXPECT_EQ(renderer.log, std::vector<std::string>{"Resize(1024,768)"});
    EXPECT_EQ(renderer.getXRes(), 1024);
}

TEST_F(WinCoreFrame, MultisamplingIsNotOffered) {
    makeCore();
    CapturedFd err(2);
    winCore->setVideoMode(640, 480, false, false, 4, 0);
    EXPECT_NE(err.text().find("Multisampling not supported!\n"), std::string::npos);
}

} // namespace
