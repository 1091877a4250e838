// Window sizes a script asks for through the core's and the renderer's rows, under Xvfb with
// the Windows core over the SDL backend and a real OpenGL context: a side up to the largest
// the driver draws (its viewport and texture side) is taken, one past it is refused with one
// line before the window changes, and the next frame is drawn whole at the size the window
// kept. Sides of zero or less do what they always did.
#include "ZvSdlBackend.h"
#include "ZvWin.h"
#include "render/ZivuvuriView.h"
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvRenderer.h"
#include "render/ZvWinCore.h"
#include "screens/ZvScreen.h"

#include "Support/CaptureScreen.h"
#include "Support/GLRendererFixture.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/MessageLoop.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::CaptureScreen;
using zvtest::RGB;

namespace {

// The program's core at 640 x 480 in a window; in Lua `core`, `r` (its renderer) and
// `largest`, the renderer's largest window side. A script's screen holds a red 20 x 10
// rectangle centred at (15, 10) on the clear colour.
class WindowSizeRows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zvwin::UseSdlBackend());
        CapturedFd out(1);
        CapturedFd err(2);
        CoreServices::getInstance();
        view = std::make_unique<ZivuvuriView>(zvwin::GetModuleHandleW(nullptr), zvwin::SW_SHOW,
                                              L"Quillmere");
        winCore = std::make_unique<Win32Core>(view.get(), 640, 480, false, false, 0, 0, 60);
        renderer = CoreServices::getInstance()->getRenderer();
        ASSERT_TRUE(winCore->hasContext());
        lua.setPointer("core", static_cast<Core*>(winCore.get()));
        lua.setPointer("r", renderer);
        ASSERT_EQ(lua.run(R"(
            V = Vuzaruve
            s = V.Screen()
            sh = V.ScreenShape(1, 20, 10); V.Entity_setColor(sh, 1, 0, 0, 1)
            V.ScreenEntity_setPosition(sh, 15, 10); V.Screen_addChild(s, sh)
        )"),
                  "");
        capture = std::make_unique<CaptureScreen>();
    }
    void TearDown() override {
        CapturedFd out(1);
        CapturedFd err(2);
        lua.run("V.Screen_removeChild(s, sh); V.delete_ScreenShape(sh); V.delete_Screen(s)");
        capture.reset();
        winCore.reset();
        if (view && zvwin::IsWindow(view->hwnd)) zvwin::DestroyWindow(view->hwnd);
    }

    // The next frame of the program's loop, as the renderer read it back at its end.
    std::unique_ptr<Image> frame() {
        capture->wanted = true;
        zvtest::DispatchMessages();
        winCore->Update();
        return std::move(capture->shot);
    }
    std::pair<int, int> clientSize() const {
        zvwin::RECT client;
        zvwin::GetClientRect(view->hwnd, &client);
        return {client.right - client.left, client.bottom - client.top};
    }
    // The next frames are drawn whole at w x h: the rectangle in place, the clear colour in
    // the far corner. The driver takes a window's new size at the swap after it changed.
    void expectDrawnAt(int w, int h) {
        frame();
        std::unique_ptr<Image> shot = frame();
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->getWidth(), static_cast<unsigned>(w));
        EXPECT_EQ(shot->getHeight(), static_cast<unsigned>(h));
        if (shot->getWidth() != static_cast<unsigned>(w) ||
            shot->getHeight() != static_cast<unsigned>(h))
            return;
        EXPECT_EQ(zvtest::imagePixel(*shot, 15, 9), (RGB{255, 0, 0}));
        EXPECT_EQ(zvtest::imagePixel(*shot, w - 1, h - 1), (RGB{51, 51, 51}));
    }

    std::unique_ptr<ZivuvuriView> view;
    std::unique_ptr<Win32Core> winCore;
    std::unique_ptr<CaptureScreen> capture;
    Renderer* renderer = nullptr;
    zvtest::LuaState lua;
};

} // namespace

TEST_F(WindowSizeRows, ASidePastTheDriversLargestIsRefusedAndTheWindowDrawsOnAsItWas) {
    // This driver's largest side: its viewport's and its texture's, whichever is smaller.
    const int largest = renderer->maxWindowSide;
    ASSERT_GT(largest, 640);
    ASSERT_LT(largest, INT_MAX); // a side past it exists
    // Sides past the bound, as any driver's bound gives them: one over, twice it (as far as
    // an int goes) and the largest int. None is ever asked of the window system.
    const std::string over = std::to_string(largest + 1);
    const std::string twice = std::to_string(std::min<long long>(2LL * largest, INT_MAX));
    const std::string most = " pixels, " + std::to_string(largest) + " a side at most\n";
    auto setVideoMode = [](const std::string& w, const std::string& h, const char* full) {
        return "V.Core_setVideoMode(core, " + w + ", " + h + ", " + full + ", false, 0, 0)";
    };
    auto refused = [&most](const std::string& w, const std::string& h) {
        return "Error: cannot make a window of " + w + " x " + h + most;
    };
    const std::string intMax = "2147483647";
    const struct {
        std::string call;
        std::string line; // "" when the size is taken
        int w, h;         // the window's size after the call
    } cases[] = {
        // At the bound on one side (a square of it is seconds a frame on a CPU rasteriser).
        {"V.Core_setVideoMode(core, largest, 16, false, false, 0, 0)", "", largest, 16},
        {"V.Core_setVideoMode(core, 16, largest, false, false, 0, 0)", "", 16, largest},
        {"V.Core_setVideoMode(core, largest + 1, 16, false, false, 0, 0)", refused(over, "16"), 640,
         480},
        {"V.Core_setVideoMode(core, 16, largest + 1, false, false, 0, 0)", refused("16", over), 640,
         480},
        {setVideoMode(over, over, "false"), refused(over, over), 640, 480},
        {setVideoMode(twice, twice, "false"), refused(twice, twice), 640, 480},
        {setVideoMode(twice, twice, "true"), refused(twice, twice), 640, 480},
        {setVideoMode(intMax, intMax, "false"), refused(intMax, intMax), 640, 480},
        {setVideoMode(intMax, intMax, "true"), refused(intMax, intMax), 640, 480},
        {setVideoMode(intMax, "-2147483648", "false"), refused(intMax, "-2147483648"), 640, 480},
        // The renderer's own row: the window keeps its size and the renderer its own.
        {"V.Renderer_Resize(r, largest + 1, 480)", refused(over, "480"), 640, 480},
        {"V.Renderer_Resize(r, " + twice + ", " + twice + ")", refused(twice, twice), 640, 480},
        {"V.Renderer_Resize(r, " + intMax + ", " + intMax + ")", refused(intMax, intMax), 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        zvtest::LogCapture logged;
        CapturedFd err(2);
        ASSERT_EQ(lua.run("largest = " + std::to_string(largest) + "; " + c.call), "");
        EXPECT_EQ(logged.take(), c.line);
        EXPECT_EQ(clientSize(), std::make_pair(c.w, c.h));
        EXPECT_EQ(renderer->getXRes(), c.w);
        EXPECT_EQ(renderer->getYRes(), c.h);
        expectDrawnAt(c.w, c.h);
        EXPECT_EQ(logged.take(), "");
        ASSERT_EQ(lua.run("V.Core_setVideoMode(core, 640, 480, false, false, 0, 0)"), "");
        EXPECT_EQ(clientSize(), std::make_pair(640, 480));
    }
}

TEST_F(WindowSizeRows, SidesOfZeroOrLessDoWhatTheyAlwaysDid) {
    // The window system gives a window a side of at least one pixel; the renderer keeps its
    // last size for a side of zero or less, then takes the one the window reports.
    const struct {
        const char* call;
        int w, h;           // the window's size after the call
        int drawnW, drawnH; // the renderer's
    } cases[] = {
        {"V.Core_setVideoMode(core, 0, 0, false, false, 0, 0)", 1, 1, 1, 1},
        {"V.Core_setVideoMode(core, -5, 300, false, false, 0, 0)", 1, 300, 1, 300},
        {"V.Renderer_Resize(r, 0, 300)", 640, 480, 640, 480},
        {"V.Renderer_Resize(r, -2147483648, -1)", 640, 480, 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        zvtest::LogCapture logged;
        CapturedFd err(2);
        ASSERT_EQ(lua.run(c.call), "");
        EXPECT_EQ(logged.take(), "");
        EXPECT_EQ(clientSize(), std::make_pair(c.w, c.h));
        frame();
        EXPECT_EQ(renderer->getXRes(), c.drawnW);
        EXPECT_EQ(renderer->getYRes(), c.drawnH);
        ASSERT_EQ(lua.run("V.Core_setVideoMode(core, 640, 480, false, false, 0, 0)"), "");
        EXPECT_EQ(clientSize(), std::make_pair(640, 480));
        expectDrawnAt(640, 480);
    }
}
