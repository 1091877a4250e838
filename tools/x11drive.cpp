// x11drive <action>...: plays key presses and mouse clicks into the X display in $DISPLAY
// through the XTest extension, for the game's tests and ./run.sh. Actions, in order:
//   key NAME     press and release the key of the keysym NAME (as "a", "1", "Escape", "F4")
//   down NAME    press it and keep it held (for "Control_L" before a key)
//   up NAME      release it
//   click X,Y    move the pointer to (X, Y) of the screen, press and release button 1
//   wait MS      pause
// Every event is flushed and followed by a pause of at least 10 ms, so no two presses arrive
// closer than 5 ms apart (a key pressed again at once after its release is taken as an
// auto-repeat). All actions are checked before any is played: a key name without a key on
// the display, or any other bad argument, is reported with status 2 and nothing is sent.
// Status 1 when the display or its XTest extension is missing.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const useconds_t EventGapMicros = 10000;

struct Action {
    enum Kind { Key, Down, Up, Click, Wait } kind;
    KeyCode key = 0;
    int x = 0, y = 0; // the click's point
    long ms = 0;      // the pause
};

bool wholeNumber(const char* text, long* value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < 0) return false;
    *value = v;
    return true;
}

bool parsePoint(const std::string& text, int* x, int* y) {
    size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    long a, b;
    if (!wholeNumber(text.substr(0, comma).c_str(), &a) ||
        !wholeNumber(text.substr(comma + 1).c_str(), &b) || a > 65535 || b > 65535)
        return false;
    *x = static_cast<int>(a);
    *y = static_cast<int>(b);
    return true;
}

void send(Display* display) {
    XSync(display, False);
    usleep(EventGapMicros);
}

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11drive: cannot open the display\n");
        return 1;
    }
    std::unique_ptr<Display, int (*)(Display*)> closeDisplay(display, XCloseDisplay);
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "x11drive: the display has no XTest extension\n");
        return 1;
    }

    std::vector<Action> actions;
    for (int i = 1; i < argc; i += 2) {
        const std::string verb = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "x11drive: \"%s\" needs an argument\n", verb.c_str());
            return 2;
        }
        const char* arg = argv[i + 1];
        Action a{Action::Wait};
        if (verb == "key" || verb == "down" || verb == "up") {
            a.kind = verb == "key" ? Action::Key : verb == "down" ? Action::Down : Action::Up;
            KeySym sym = XStringToKeysym(arg);
            a.key = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
            if (!a.key) {
                std::fprintf(stderr, "x11drive: no key for \"%s\" on this display\n", arg);
                return 2;
            }
        } else if (verb == "click") {
            a.kind = Action::Click;
            if (!parsePoint(arg, &a.x, &a.y)) {
                std::fprintf(stderr, "x11drive: \"%s\" is not a point X,Y\n", arg);
                return 2;
            }
        } else if (verb == "wait") {
            if (!wholeNumber(arg, &a.ms)) {
                std::fprintf(stderr, "x11drive: \"%s\" is not a number of milliseconds\n", arg);
                return 2;
            }
        } else {
            std::fprintf(stderr, "x11drive: unknown action \"%s\"\n", verb.c_str());
            return 2;
        }
        actions.push_back(a);
    }

    for (const Action& a : actions) {
        switch (a.kind) {
        case Action::Key:
            XTestFakeKeyEvent(display, a.key, True, CurrentTime);
            send(display);
            XTestFakeKeyEvent(display, a.key, False, CurrentTime);
            send(display);
            break;
        case Action::Down:
        case Action::Up:
            XTestFakeKeyEvent(display, a.key, a.kind == Action::Down, CurrentTime);
            send(display);
            break;
        case Action::Click:
            XTestFakeMotionEvent(display, -1, a.x, a.y, CurrentTime);
            send(display);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            send(display);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            send(display);
            break;
        case Action::Wait: usleep(static_cast<useconds_t>(a.ms) * 1000); break;
        }
    }
    return 0;
}
