// The services hub's one instance and its log lines, the portable core's accessors through the
// test core, the desktop's display mode, and the Windows core's platform operations over the
// null backend.
#include "ZvCore.h"
#include "ZvCoreInput.h"
#include "ZvCoreServices.h"
#include "ZvTimerManager.h"
#include "ZvTweenManager.h"
#include "ZvWinCore.h"

#include "ZvNullBackend.h"
#include "ZvWinClock.h"
#include "ZvWinThread.h"
#include "ZvWinWindows.h"

#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::TestCore;

namespace {

// Counts occurrences of `what` in `text`. The search resumes one character after each match, so
// overlapping matches count too: "aa" occurs twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CoreServices, GetInstanceBuildsOneHubAndSaysSoOnce) {
    delete CoreServices::getInstance(); // start from no hub at all
    // Descriptor 2 is standard error. Capturing starts after the delete, so a hub built merely to
    // be deleted leaves no line in the log compared below.
    CapturedFd err(2);
    CoreServices* first = CoreServices::getInstance();
    CoreServices* second = CoreServices::getInstance();
    const std::string log = err.text();
    EXPECT_EQ(first, second);
    EXPECT_EQ(log, "Creating new core services instance...\n");
    ASSERT_NE(first->getTimerManager(), nullptr);
    ASSERT_NE(first->getTweenManager(), nullptr);
    // A new hub brings its own managers, but the core and the renderer stay null until someone
    // sets them.
    EXPECT_EQ(first->getCore(), nullptr);
    EXPECT_EQ(first->getRenderer(), nullptr);
}

TEST(CoreServices, SetInstanceReplacesTheHub) {
    CoreServices* original = CoreServices::getInstance();
    // This hub lives on the stack, so the original has to be put back before the test returns, or
    // the global instance would point at a dead object.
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

// The scopes set the order: the core dies in the innermost one while both captures still run, so
// the output of its destructor can be compared. The log string is declared outside because it is
// read after the captures end.
TEST(CoreServices, TheCoreHandsItselfOverAndTakesTheHubWithIt) {
    std::string log;
    {
        CapturedFd err(2);
        CapturedFd out(1);
        {
            delete CoreServices::getInstance(); // start from no hub at all
            TestCore core;
            // Constructing the core is enough to register it with the hub; the test makes no call
            // of its own to do so.
            EXPECT_EQ(CoreServices::getInstance()->getCore(), &core);
            EXPECT_EQ(core.getServices(), CoreServices::getInstance());
            ASSERT_NE(core.getInput(), nullptr);
        }
        // The hub deleted first and then the core's hub each take their resource manager down.
        EXPECT_EQ(out.text(), "Shutting down resource manager...\n"
                              "Shutting down coreShutting down resource manager...\n");
        // The core deleted the hub: the next request builds a new one.
        CoreServices::getInstance();
        log = err.text();
    }
    // One line belongs to the hub made for the core, the other to the hub requested after the core
    // was gone.
    EXPECT_EQ(count(log, "Creating new core services instance...\n"), 2u);
}

TEST(CoreServices, RenderMutexNeedsACoreAndIsMadeOnce) {
    // Dropping the hub makes the next one start without a core, which is the case where no mutex
    // can be made.
    delete CoreServices::getInstance();
    {
        CapturedFd err(2);
        EXPECT_EQ(CoreServices::getRenderMutex(), nullptr);
        EXPECT_NE(err.text().find("render mutex"), std::string::npos);
    }
    TestCore core;
    // Capturing starts once the core exists, so the log holds only what the two mutex requests
    // print. A single line shows that the second request reused the first mutex.
    CapturedFd err(2);
    CoreMutex* mutex = CoreServices::getRenderMutex();
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(CoreServices::getRenderMutex(), mutex);
    EXPECT_EQ(err.text(), "Creating render mutex...\n");
}

TEST(CoreServices, ScreenInfoSkipsNullPointers) {
    zvwin::UseNullBackend();
    zvwin::null::SetDisplayMode(1280, 1024, 75);
    // No display mode has a value of -1, so each variable shows whether its own call wrote it.
    int width = -1, height = -1, refresh = -1;
    CoreServices::getScreenInfo(&width, nullptr, nullptr);
    EXPECT_EQ(width, 1280);
    CoreServices::getScreenInfo(nullptr, &height, &refresh);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(refresh, 75);
    CoreServices::getScreenInfo(nullptr, nullptr, nullptr);
}

// ---- The portable core, through the test core ----------------------------------------------

TEST(Core, ClockAndSurfaceInSecondsAndPixels) {
    // The test core's clock is set by hand in whole milliseconds, while the getters answer in
    // seconds: 12345 becomes 12.345.
    TestCore core(800, 600);
    EXPECT_EQ(core.getXRes(), 800.0);
    EXPECT_EQ(core.getYRes(), 600.0);
    core.setTicks(12345);
    EXPECT_DOUBLE_EQ(core.getTicksFloat(), 12.345);
    core.setElapsedMs(16);
    EXPECT_DOUBLE_EQ(core.getElapsed(), 0.016);
    core.setElapsedMs(1000);
    EXPECT_DOUBLE_EQ(core.getElapsed(), 1.0);
    // The largest 32-bit tick count must stay positive; read as a signed number it would be -1 and
    // give -0.001 seconds.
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

    // Update's result is what tells a main loop to go on: true until Shutdown, false afterwards.
    EXPECT_TRUE(core.Update());
    core.Shutdown();
    EXPECT_FALSE(core.Update());
}

TEST(Core, VideoModeIndexMustNameAListedMode) {
    TestCore core;
    Rectangle mode;
    mode.setRect(0, 0, 800.7, 600.2);
    core.videoModes.push_back(mode);
    // With one mode listed only index 0 is valid. The list tries one past the end, a negative
    // index and the smallest int, written as a subtraction because 2147483648 does not fit an int.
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
    // Runs before each test of the fixture. The display mode is set afresh because the backend's
    // mode outlasts a test, and an earlier one leaves a refresh rate of 75.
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
    // The constructor also publishes the new object through the global `core` pointer.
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
    // From here on the calls only have to return without effect. The last two checks confirm it:
    // the copied text cannot be read back, and neither the resize nor the mode change moves the
    // width from 640.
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
    // Above 2147483647, so a tick count squeezed through a signed 32-bit integer would turn
    // negative and fail both checks.
    zvwin::test::SetTickCount(4000000123u);
    EXPECT_EQ(win.getTicks(), 4000000123u);
    EXPECT_DOUBLE_EQ(win.getTicksFloat(), 4000000.123);

    win.enableMouse(false);
    EXPECT_FALSE(zvwin::null::CursorShown());
    // Win32's ShowCursor keeps a count, so two hides passed straight on would need two shows. Here
    // one show must be enough.
    win.enableMouse(false);
    win.enableMouse(true); // a plain switch: the last call decides
    EXPECT_TRUE(zvwin::null::CursorShown());

    CoreMutex* mutex = win.createMutex();
    ASSERT_NE(mutex, nullptr);
    win.lockMutex(mutex);
    win.lockMutex(mutex); // its owner may take it again
    // Each lock is paired with an unlock; a mutex taken twice by its owner is free only after the
    // second release.
    win.unlockMutex(mutex);
    win.unlockMutex(mutex);
    win.lockMutex(nullptr);
    win.unlockMutex(nullptr);

    struct Job : Threaded {
        // Atomic because the new thread writes it while the test thread polls it.
        std::atomic<bool> ran{false};
        void runThread() override { ran = true; }
    };
    Job job;
    win.createThread(&job);
    win.createThread(nullptr);
    // Polls every 10 ms for at most about 5 seconds, and stops as soon as the job has run.
    for (int i = 0; i < 500 && !job.ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(job.ran);
    // The test disposes of the mutex itself. The handle is closed first because it is read from
    // the object that the next line deletes.
    zvwin::CloseHandle(mutex->handle);
    delete mutex;
}

} // namespace
