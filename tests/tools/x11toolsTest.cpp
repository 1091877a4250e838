// The X11 tools under Xvfb: x11shot reads back a GL window drawn through the test fixture
// (and pngpixel reads the shot's pixels back), and x11drive's keys, held keys and clicks reach
// a plain X window in order, at least 5 ms apart, while a bad key name sends nothing at all.
#include "Support/GLTestContext.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"
#include "Support/Waiting.h"

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The tool's exit status (-1 when it did not exit).
int run(const std::string& tool, const std::string& args, std::string* err = nullptr) {
    zvtest::TempDir dir;
    const std::string command =
        "'" + tool + "' " + args + " 2> '" + dir.file("err") + "' > /dev/null";
    const int status = std::system(command.c_str());
    if (err) *err = dir.read("err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // inclusive
    void add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
    }
};

TEST(X11Shot, TheScreenshotHoldsAWindowDrawnWithOpenGL) {
    const int w = 96, h = 64;
    zvtest::GLTestContext gl(w, h);
    ASSERT_TRUE(gl.ok());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A green block 8 wide and 6 high whose top-left pixel is (10, 20) from the window's top.
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, h - 20 - 6, 8, 6);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    gl.swap();
    glFinish();

    zvtest::TempDir dir;
    zvtest::PngImage png;
    Box red, green;
    // The frame reaches the server on its own time: take screenshots until it shows.
    for (auto end = std::chrono::steady_clock::now() + zvtest::kPatience;
         red.right < 0 && std::chrono::steady_clock::now() < end;) {
        ASSERT_EQ(run(ZV_X11SHOT, "'" + dir.file("shot.png") + "'"), 0);
        png = zvtest::readPng(dir.file("shot.png"));
        ASSERT_TRUE(png.ok);
        for (unsigned y = 0; y < png.height; ++y) {
            for (unsigned x = 0; x < png.width; ++x) {
                const std::uint8_t* p = &png.rows[(static_cast<size_t>(y) * png.width + x) * 4];
                if (p[0] == 255 && p[1] == 0 && p[2] == 0) red.add(x, y);
                if (p[0] == 0 && p[1] == 255 && p[2] == 0) green.add(x, y);
            }
        }
        if (red.right < 0) usleep(20000);
    }
    EXPECT_EQ(png.width, 1280u); // the whole root window
    EXPECT_EQ(png.height, 1024u);
    EXPECT_EQ(png.colorType, zvtest::PNG_RGBA);
    ASSERT_GE(red.right, 0) << "the window never showed";
    // The window's box holds red and green only; the green block sits where it was drawn.
    EXPECT_EQ(red.right - red.left + 1, w);
    EXPECT_EQ(red.bottom - red.top + 1, h);
    EXPECT_EQ(green.left - red.left, 10);
    EXPECT_EQ(green.top - red.top, 20);
    EXPECT_EQ(green.right - green.left + 1, 8);
    EXPECT_EQ(green.bottom - green.top + 1, 6);
    EXPECT_EQ(png.rows[3], 255); // opaque

    // pngpixel reads the same picture back, top row first.
    const std::string points = std::to_string(green.left) + "," + std::to_string(green.top) + " " +
                               std::to_string(red.left) + "," + std::to_string(red.top);
    const std::string command = "'" ZV_PNGPIXEL "' '" + dir.file("shot.png") + "' " + points +
                                " > '" + dir.file("pixels.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(dir.read("pixels.txt"), "#00ff00\n#ff0000\n");
    EXPECT_EQ(run(ZV_PNGPIXEL, "'" + dir.file("shot.png") + "' 1280,0"), 2);
}

TEST(X11Shot, AnUnwritableFileFails) {
    std::string err;
    EXPECT_EQ(run(ZV_X11SHOT, "/nonexistent/folder/shot.png", &err), 1);
    // The engine's writer says why first.
    EXPECT_NE(err.find("x11shot: /nonexistent/folder/shot.png cannot be written\n"),
              std::string::npos)
        << err;
}

// A plain window that holds the keyboard focus and reports keys and buttons.
class Receiver {
public:
    static constexpr int X = 20, Y = 10;

    Receiver() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        XSetWindowAttributes a;
        a.override_redirect = True;
        a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                       StructureNotifyMask;
        window_ =
            XCreateWindow(display_, DefaultRootWindow(display_), X, Y, 100, 80, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
        XMapRaised(display_, window_);
        for (XEvent e;;) {
            XNextEvent(display_, &e);
            if (e.type == MapNotify) break;
        }
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~Receiver() {
        if (!display_) return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

    // The next `count` key and button events, waiting for them as long as a loaded machine
    // may need.
    std::vector<XEvent> next(size_t count) {
        std::vector<XEvent> out;
        for (auto end = std::chrono::steady_clock::now() + zvtest::kPatience;
             out.size() < count && std::chrono::steady_clock::now() < end;) {
            if (!XPending(display_)) {
                usleep(5000);
                continue;
            }
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == KeyPress || e.type == KeyRelease || e.type == ButtonPress ||
                e.type == ButtonRelease)
                out.push_back(e);
        }
        return out;
    }
    // "press a", "release Control_L", "click 1 at 30,30 (50,40)", ...
    std::string show(const XEvent& e) {
        if (e.type == KeyPress || e.type == KeyRelease) {
            const char* name = XKeysymToString(XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0));
            std::string s =
                std::string(e.type == KeyPress ? "press " : "release ") + (name ? name : "?");
            if (e.xkey.state & ControlMask) s += " with Control";
            return s;
        }
        return std::string(e.type == ButtonPress ? "button down " : "button up ") +
               std::to_string(e.xbutton.button) + " at " + std::to_string(e.xbutton.x) + "," +
               std::to_string(e.xbutton.y) + " (" + std::to_string(e.xbutton.x_root) + "," +
               std::to_string(e.xbutton.y_root) + ")";
    }
    static Time time(const XEvent& e) {
        return e.type == KeyPress || e.type == KeyRelease ? e.xkey.time : e.xbutton.time;
    }

private:
    Display* display_;
    Window window_ = 0;
};

TEST(X11Drive, KeysHeldKeysAndClicksArriveInOrderAtLeast5msApart) {
    Receiver receiver;
    ASSERT_TRUE(receiver.ok());
    std::string err;
    ASSERT_EQ(run(ZV_X11DRIVE,
                  "key a key Escape down Control_L key 6 up Control_L click 50,40 key F4", &err),
              0)
        << err;
    std::vector<XEvent> events = receiver.next(12);
    std::vector<std::string> shown;
    for (const XEvent& e : events) shown.push_back(receiver.show(e));
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "press a", "release a", "press Escape", "release Escape",
                         "press Control_L", "press 6 with Control", "release 6 with Control",
                         "release Control_L with Control", "button down 1 at 30,30 (50,40)",
                         "button up 1 at 30,30 (50,40)", "press F4", "release F4"}));
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_GE(Receiver::time(events[i]) - Receiver::time(events[i - 1]), 5u) << shown[i];
}

TEST(X11Drive, ABadArgumentSendsNothing) {
    Receiver receiver;
    ASSERT_TRUE(receiver.ok());
    struct Row {
        const char* args;
        const char* error;
    } rows[] = {
        {"key a key NoSuchKey", "x11drive: no key for \"NoSuchKey\" on this display\n"},
        {"key a click 5", "x11drive: \"5\" is not a point X,Y\n"},
        {"key a wait soon", "x11drive: \"soon\" is not a number of milliseconds\n"},
        {"key a jump 3", "x11drive: unknown action \"jump\"\n"},
        {"key a key", "x11drive: \"key\" needs an argument\n"},
    };
    for (const Row& r : rows) {
        std::string err;
        EXPECT_EQ(run(ZV_X11DRIVE, r.args, &err), 2) << r.args;
        EXPECT_EQ(err, r.error) << r.args;
    }
    // The first key to arrive is the one sent after them.
    ASSERT_EQ(run(ZV_X11DRIVE, "key b"), 0);
    std::vector<XEvent> events = receiver.next(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(receiver.show(events[0]), "press b");
}

} // namespace
