// The rows of the core, input and image classes through the real interpreter, headless: the
// Windows core over the null backend (its frame, clock, user pointer, the operations this
// platform leaves empty), CoreInput and InputEvent with key codes and characters read through
// pointers, the services hub and its static rows, Cubemap, Image and Texture (CPU-only
// textures); a listener that raises in the core's frame is reported and the frame goes on.
#include "ZvNullBackend.h"
#include "ZvWinTest.h"
#include "foundation/ZvModule.h"
#include "input/ZvCoreInput.h"
#include "input/ZvInputEvent.h"
#include "input/ZvKeyCodes.h"
#include "render/ZivuvuriView.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvTexture.h"
#include "render/ZvWinCore.h"

#include "Bindings/RowFixture.h"
#include "Support/MessageLoop.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::CapturedFd;
using zvtest::TempDir;

namespace {

// A Windows core over the null backend (no GL context) with its view; in Lua `core`, `hub`,
// `input` (the core's) and the fixture's listeners.
class CoreRows : public zvtest::RowFixture {
protected:
    // Order matters here: the backend and its display mode are set before the view makes a window,
    // the core takes the view's raw pointer, and `input` can be fetched only once `core` exists as
    // a Lua global.
    CoreRows() {
        zvwin::UseNullBackend();
        // ServicesRowsAndTheirStaticRows expects these same three numbers back from getScreenInfo,
        // so change both together.
        zvwin::null::SetDisplayMode(1280, 1024, 60);
        view = std::make_unique<ZivuvuriView>(zvwin::GetModuleHandleW(nullptr), zvwin::SW_SHOW,
                                              L"Quillmere");
        {
            CapturedFd err(2); // the missing context and multisampling are logged
            // The size and the 2 come back as getXRes, getYRes and getAALevel in
            // CoreRowsReadTheWindowsCore.
            winCore = std::make_unique<Win32Core>(view.get(), 640, 480, false, false, 2, 0, 60);
        }
        // Lua keeps an untyped address, so the pointer is converted to Core* first: the Core rows
        // must get the address of the Core base, not that of the derived object.
        lua.setPointer("core", static_cast<Core*>(winCore.get()));
        lua.setPointer("hub", CoreServices::getInstance());
        run("input = V.Core_getInput(core)");
        defineListeners();
    }
    // The core (and the input the listeners are registered with) goes before the handlers.
    ~CoreRows() override {
        // When a test has already released the core, as
        // DeletingTheCoreRunsTheWindowsCoresDestructor does, winCore is null and this reset does
        // nothing.
        winCore.reset();
        lua.run("dropListeners()");
        // The window may be gone by now, hence the IsWindow test. The view object is still valid
        // at this point, because members are destroyed after the destructor's body, in reverse
        // order of declaration.
        if (view && zvwin::IsWindow(view->hwnd)) zvwin::DestroyWindow(view->hwnd);
    }

    zvtest::TextureRenderer textures; // CPU-only textures for the Texture and Cubemap rows
    TempDir dir;
    std::unique_ptr<ZivuvuriView> view;
    std::unique_ptr<Win32Core> winCore;
};

// Builds a PNG of one solid, opaque colour and returns its bytes. Green 20, blue 30 and alpha 255
// are fixed; red is the value a test picks and then looks for.
std::string png(unsigned width, unsigned height, unsigned char red) {
    zvtest::PngFixture f;
    f.width = width;
    f.height = height;
    for (unsigned i = 0; i < width * height; ++i) f.rows.insert(f.rows.end(), {red, 20, 30, 255});
    return zvtest::writePng(f);
}

} // namespace

// Two listeners wait for event 13, a key going down. The first raises, and the second must still
// be called and read the event. The stroke travels from the window's message to the core's queue,
// and Core_Update hands it to `input`, where both listeners are registered.
TEST_F(CoreRows, TheCoresFrameDeliversQueuedInputPastAListenerThatRaises) {
    ASSERT_EQ(run(R"(
        function readKey(e)
            local ie = V.CoreInput_createEvent(nil, e)
            lastKey = V.InputEvent_keyCode(ie)
            keyDown = V.CoreInput_getKeyState(input, V.InputEvent_get_key(ie))
        end
        V.EventDispatcher_addEventListener(input, listener('key!', true), 13)
        V.EventDispatcher_addEventListener(input, listener('key', false, readKey), 13)
    )"),
              "");
    zvwin::KeyStroke a;
    a.vk = 'A';
    a.character = u'a';
    zvwin::DeliverKeyDown(view->hwnd, a);
    zvtest::DispatchMessages(); // into the core's queue; its frame drains it
    // The capture starts before the frame runs, since the listener's error is written to stderr
    // during Core_Update.
    CapturedFd err(2);
    EXPECT_EQ(eval("V.Core_Update(core)"), "true");
    // Both names are heard, in the order of registration, so the error did not cut the delivery
    // short.
    EXPECT_EQ(eval("heardText()"), "key! key");
    EXPECT_EQ(eval("lastKey"), std::to_string(KEY_a));
    EXPECT_EQ(eval("keyDown"), "true"); // the member address is a key cell getKeyState reads
    const std::string log = err.text();
    EXPECT_NE(log.find("LUA ERROR in event listener: "), std::string::npos) << log;
    EXPECT_NE(log.find("key! fails\n"), std::string::npos) << log;
    // Update returned true while the core ran; after Shutdown it returns false, which is how a
    // caller's frame loop learns that it has to end.
    ASSERT_EQ(run("V.Core_Shutdown(core)"), "");
    EXPECT_EQ(eval("V.Core_Update(core)"), "false");
}

TEST_F(CoreRows, CoreRowsReadTheWindowsCore) {
    // The mutex is locked twice on one thread before it is unlocked twice, so it has to be
    // recursive; a plain one would block or fail at the second lock.
    ASSERT_EQ(run(R"(
        ticks = V.Core_getTicks(core)
        seconds = V.Core_getTicksFloat(core)
        clip = V.Core_getClipboardString(core)
        folder = V.Core_openFolderPicker(core)
        m = V.Core_createMutex(core)
        V.Core_lockMutex(core, m); V.Core_lockMutex(core, m); V.Core_unlockMutex(core, m); V.Core_unlockMutex(core, m)
    )"),
              "");
    // The tick count comes as a new 4-byte cell, never as a number.
    EXPECT_EQ(eval("type(ticks)"), "userdata");
    // The cell belongs to the caller. It is read here and freed below with freeCell for the same
    // type; afterwards the Lua global `ticks` dangles and must not be used.
    auto* ticks = static_cast<unsigned int*>(lua.pointer("ticks"));
    EXPECT_EQ(*ticks, 10000000u);
    // Ticks are milliseconds and the float form is seconds: 10000000 / 1000 = 10000. Exact
    // equality works because the null backend's clock stands at the same value for both calls.
    EXPECT_EQ(number("seconds"), 10000.0);
    zvtest::freeCell<unsigned int>(ticks);
    // This platform offers no clipboard or picker: copies of the empty text, freed by delete_String.
    EXPECT_EQ(static_cast<String*>(lua.pointer("clip"))->contents, "");
    // Both texts are empty, yet they are two objects, so each one gets its own delete_String at
    // the end.
    EXPECT_EQ(eval("rawequal(clip, folder)"), "false");
    auto* mutex = static_cast<CoreMutex*>(lua.pointer("m"));
    // The script got a mutex it has to dispose of, and here C++ does so. The handle is read from
    // the object, so it is closed before the object is deleted.
    zvwin::CloseHandle(mutex->handle);
    delete mutex;
    // Each expression is evaluated in Lua and its result compared as text. Values that depend on
    // the machine or on timing, such as the frame rate, are tested only for being at least 0. A
    // user pointer that was not set reads as nil.
    const std::pair<const char*, const char*> reads[] = {
        {"rawequal(V.Core_getServices(core), hub)", "true"},
        {"rawequal(V.Core_getInput(core), input)", "true"},
        {"V.Core_isFullscreen(core)", "false"},
        {"V.Core_getAALevel(core)", "2"},
        {"V.Core_getXRes(core) .. 'x' .. V.Core_getYRes(core)", "640x480"},
        {"V.Core_getNumVideoModes(core) >= 0", "true"},
        {"V.Core_getFPS(core) >= 0", "true"},
        {"V.Core_getElapsed(core) >= 0", "true"},
        {"type(V.Core_getDefaultWorkingDirectory(core))", "string"}, // a Lua string, not a copy
        {"type(V.Core_getUserHomeDirectory(core))", "string"},
        {"V.Core_getUserPointer(core)", "nil"},
    };
    for (const auto& [expression, want] : reads) EXPECT_EQ(eval(expression), want) << expression;
    EXPECT_EQ(run("V.delete_String(clip); V.delete_String(folder)"), "");
}

TEST_F(CoreRows, CoreRowsThatChangeNothingHereStillTestTheirArguments) {
    dir.write("item", "kept");
    const std::string item = dir.file("item");
    // Captured before the calls, so that the exact comparison below also proves that every other
    // call in the script wrote nothing to stderr.
    CapturedFd err(2);
    ASSERT_EQ(
        run("V.Core_copyStringToClipboard(core, 'x'); V.Core_createFolder(core, '" +
            dir.file("new") +
            "'); "
            "V.Core_copyDiskItem(core, '" +
            item + "', '" + dir.file("copy") +
            "'); "
            "V.Core_moveDiskItem(core, '" +
            item + "', '" + dir.file("moved") +
            "'); "
            "V.Core_removeDiskItem(core, '" +
            item +
            "'); V.Core_resizeTo(core, 10, 10); "
            "V.Core_setCursor(core, 3); V.Core_createThread(core, null); V.Core_doSleep(core); "
            "V.Core_setVideoModeIndex(core, 7, false, false, 0, 0)"),
        "");
    EXPECT_EQ(err.text(), "createThread: no object to run\n");
    EXPECT_EQ(dir.read("item"), "kept");
    // The two reads are joined, so the result is empty only if neither the copy nor the move
    // produced a file with content.
    EXPECT_EQ(dir.read("copy") + dir.read("moved"), "");
    EXPECT_EQ(eval("V.OSBasics_isFolder(nil, '" + dir.file("new") + "')"), "false");
    // The number is the position of the rejected Lua argument, with the object counted as 1. A
    // missing argument is reported at the place it would have had: setVideoMode with six arguments
    // fails at 7. Method rows do not convert types, so the string '2' is refused where a number is
    // due.
    const std::pair<const char*, int> bad[] = {
        {"V.Core_copyStringToClipboard(core, 5)", 2},
        {"V.Core_createFolder(core)", 2},
        {"V.Core_copyDiskItem(core, 'a', nil)", 3},
        {"V.Core_resizeTo(core, 1, '2')", 3},
        {"V.Core_setCursor(core, true)", 2},
        {"V.Core_enableMouse(core, 1)", 2},
        {"V.Core_setVideoMode(core, 1, 2, false, false, 0)", 7},
    };
    for (const auto& [code, position] : bad)
        EXPECT_TRUE(argumentError(run(code), position)) << code;
    // The row runs the Windows core's own override: the cursor goes.
    ASSERT_EQ(run("V.Core_enableMouse(core, false)"), "");
    EXPECT_FALSE(zvwin::null::CursorShown());
    ASSERT_EQ(run("V.Core_setVideoMode(core, 800, 600, false, false, 0, 0)"), "");
    zvwin::RECT client;
    // A client rectangle starts at 0,0, so `right` is the width: the window did become 800 wide.
    zvwin::GetClientRect(view->hwnd, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(eval("V.Core_getXRes(core)"), "640"); // the core keeps the size it was made with
}

// Covers a stored address, then null, then a wrong type. Null is a legal value that clears the
// pointer and reads back as nil, while the number 5 is refused at position 2.
TEST_F(CoreRows, TheUserPointerIsExactlyTheLastOneStored) {
    int anything = 0;
    lua.setPointer("p", &anything);
    ASSERT_EQ(run("V.Core_setUserPointer(core, p)"), "");
    EXPECT_EQ(eval("rawequal(V.Core_getUserPointer(core), p)"), "true");
    EXPECT_EQ(winCore->userPointer, &anything);
    ASSERT_EQ(run("V.Core_setUserPointer(core, null)"), "");
    EXPECT_EQ(eval("V.Core_getUserPointer(core)"), "nil");
    EXPECT_TRUE(argumentError(run("V.Core_setUserPointer(core, 5)"), 2));
}

// One probe handles both 13 (key down) and 14 (key up). It overwrites time and code at each
// delivery but takes the key copy just once, since a second copy would replace the first in `seen`
// and leave a cell that no one frees.
TEST_F(CoreRows, KeyAndCharacterCodesTravelByPointer) {
    cell("key", KEY_F4);
    cell("character", 0xABCD0000u | u'q'); // only the low 16 bits are the character
    // The event lives only during its delivery: the listener reads it there.
    ASSERT_EQ(run(R"(
        ci = V.CoreInput()
        seen = {}
        probe = V.EventHandler({__handleEvent = function(self, e)
            local ie = V.CoreInput_createEvent(nil, e)
            seen.time = V.InputEvent_get_timestamp(ie)
            seen.code = V.InputEvent_keyCode(ie)
            seen.byAddress = V.CoreInput_getKeyState(ci, V.InputEvent_get_key(ie))
            if not seen.copy then seen.copy = V.InputEvent_getKey(ie) end
        end})
        V.EventDispatcher_addEventListener(ci, probe, 13)
        V.EventDispatcher_addEventListener(ci, probe, 14)
        V.CoreInput_setKeyState(ci, key, character, true, 42)
        copy = seen.copy
    )"),
              "");
    EXPECT_EQ(eval("seen.time .. ' ' .. seen.code"), "42 " + std::to_string(KEY_F4));
    EXPECT_EQ(eval("seen.byAddress"), "true"); // the member's address is a key cell
    EXPECT_EQ(eval("V.CoreInput_getKeyState(ci, key)"), "true");
    // The copy still works after the delivery has ended, unlike the address of the event's member,
    // which is good only while the event lives.
    EXPECT_EQ(eval("V.CoreInput_getKeyState(ci, copy)"), "true"); // and so is the copy
    // Releasing the key sends event 14 to the same probe. The new time 43 in place of 42 shows
    // that this second delivery arrived.
    ASSERT_EQ(run("V.CoreInput_setKeyState(ci, key, character, false, 43)"), "");
    EXPECT_EQ(eval("seen.time"), "43");
    auto* copy = static_cast<KeyCode*>(lua.pointer("copy"));
    EXPECT_EQ(*copy, KEY_F4);
    // The test owns the copied cell. It is freed only after the last use of `copy`, in Lua and in
    // C++.
    zvtest::freeCell<KeyCode>(copy);
    EXPECT_EQ(eval("V.CoreInput_getKeyState(ci, key)"), "false");
    EXPECT_TRUE(
        argumentError(run("V.CoreInput_getKeyState(ci, 285)"), 2)); // an integer is no key cell
    // 113 is the code of 'q', but as a plain number it is refused: the character, like the key,
    // must come as a pointer to a cell.
    EXPECT_TRUE(argumentError(run("V.CoreInput_setKeyState(ci, key, 113, true, 0)"), 3));
    // The handlers are detached first, so that the input holds no pointer to the probe when the
    // probe is deleted.
    EXPECT_EQ(run("V.EventDispatcher_removeAllHandlers(ci); V.delete_EventHandler(probe); "
                  "V.delete_CoreInput(ci)"),
              "");
}

// Looks at the event from C++, where the width of charCode is visible: 0xABCD0071 in the cell must
// arrive as 0x0071, 'q', with the upper half dropped.
TEST_F(CoreRows, CharacterCellsAreReadAsSixteenBits) {
    cell("key", KEY_a);
    cell("character", 0xABCD0000u | u'q');
    InputEvent* received = nullptr;
    // The event does not outlive its delivery, so the handler stores a new InputEvent with the
    // same key, character and time. The cast is valid because the handler is registered for a key
    // event only.
    struct Keep : EventHandler {
        InputEvent** into;
        explicit Keep(InputEvent** into) : into(into) {}
        void handleEvent(Event* e) override {
            auto* in = static_cast<InputEvent*>(e);
            *into = new InputEvent(in->key, in->charCode, in->timestamp);
        }
    } keep(&received);
    // Converted to the base class before it goes to Lua as an untyped address, as the dispatcher's
    // row expects an EventHandler. The same holds for `e` below, which is passed as an Event.
    lua.setPointer("keep", static_cast<EventHandler*>(&keep));
    ASSERT_EQ(run("ci = V.CoreInput(); V.EventDispatcher_addEventListener(ci, keep, 13); "
                  "V.CoreInput_setKeyState(ci, key, character, true, 7)"),
              "");
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->charCode, u'q');
    EXPECT_EQ(received->key, KEY_a);
    lua.setPointer("e", static_cast<Event*>(received));
    ASSERT_EQ(run("at = V.InputEvent_get_charCode(e)"), "");
    // The `get_` row returns the address of the field inside the event, not a new cell, so there
    // is nothing to free but the event itself.
    EXPECT_EQ(lua.pointer("at"), &received->charCode);
    EXPECT_EQ(run("V.delete_InputEvent(e); V.delete_CoreInput(ci)"), "");
}

// A joystick is known by its device ID, 7 here, and by its index in the list, 0 here. The axis and
// button calls take the ID last, after the axis or button number.
TEST_F(CoreRows, MouseAndJoystickInputThroughTheRows) {
    ASSERT_EQ(run(R"(
        ci = V.CoreInput()
        codes = {}
        V.EventDispatcher_addEventListener(ci, listener('move'), 2)
        V.EventDispatcher_addEventListener(ci, listener('down'), 0)
        V.EventDispatcher_addEventListener(ci, listener('wheel up'), 7)
        V.EventDispatcher_addEventListener(ci, listener('wheel down'), 8)
        V.EventDispatcher_addEventListener(ci, listener('joystick'), 18)
        V.CoreInput_setMousePosition(ci, 10, 20, 1)
        V.CoreInput_setDeltaPosition(ci, 3, -4)
        V.CoreInput_setMouseButtonState(ci, 1, true, 2)
        V.CoreInput_mouseWheelUp(ci, 3); V.CoreInput_mouseWheelDown(ci, 4)
        p1 = V.CoreInput_getMousePosition(ci); p2 = V.CoreInput_getMousePosition(ci)
        delta = V.CoreInput_getMouseDelta(ci)
        V.CoreInput_addJoystick(ci, 7)
        info = V.CoreInput_getJoystickInfoByIndex(ci, 0)
        V.CoreInput_joystickAxisMoved(ci, 2, 0.5, 7)
        V.CoreInput_joystickButtonDown(ci, 3, 7)
    )"),
              "");
    EXPECT_EQ(eval("heardText()"), "move down wheel up wheel down joystick");
    EXPECT_EQ(eval("V.Vector2_get_x(p1) .. ',' .. V.Vector2_get_y(p1)"), "10,20");
    // Each call of getMousePosition makes a new Vector2, so p1, p2 and delta are all deleted at
    // the end.
    EXPECT_EQ(eval("rawequal(p1, p2)"), "false");
    EXPECT_EQ(eval("V.Vector2_get_y(delta)"), "-4");
    EXPECT_EQ(eval("V.CoreInput_getMouseButtonState(ci, 1)"), "true");
    EXPECT_EQ(eval("V.CoreInput_getMouseButtonState(ci, 0)"), "false");
    EXPECT_EQ(eval("V.CoreInput_getNumJoysticks(ci)"), "1");
    // Index 0 and ID 7 lead to the same record. It is the input's own, not a copy, so its fields
    // are read before removeJoystick and the test does not delete it.
    EXPECT_EQ(eval("rawequal(V.CoreInput_getJoystickInfoByID(ci, 7), info)"), "true");
    auto* info = static_cast<JoystickInfo*>(lua.pointer("info"));
    EXPECT_EQ(info->axisValues[2], 0.5f);
    EXPECT_TRUE(info->buttonStates[3]);
    ASSERT_EQ(run("V.CoreInput_joystickButtonUp(ci, 3, 7); V.CoreInput_removeJoystick(ci, 7)"), "");
    EXPECT_EQ(eval("V.CoreInput_getNumJoysticks(ci)"), "0");
    // An index past the end gives nil rather than an error.
    EXPECT_EQ(eval("V.CoreInput_getJoystickInfoByIndex(ci, 0)"), "nil");
    EXPECT_EQ(run("V.EventDispatcher_removeAllHandlers(ci); V.delete_CoreInput(ci); "
                  "V.delete_Vector2(p1); V.delete_Vector2(p2); V.delete_Vector2(delta)"),
              "");
}

// Compares the two kinds of getter: `get_mousePosition` gives the address of the member, so
// writing through it changes the event, while `getMousePosition` gives a separate Vector2 that the
// caller deletes.
TEST_F(CoreRows, InputEventFieldsByValueAndByAddress) {
    ASSERT_EQ(run(R"(
        e = V.InputEvent()
        pos = V.InputEvent_get_mousePosition(e)
        V.Vector2_set_x(pos, 5); V.Vector2_set_y(pos, 6)
        copy = V.InputEvent_getMousePosition(e)
        V.Vector2_set_x(copy, -1)
        V.InputEvent_set_mouseButton(e, '2')
        V.InputEvent_set_timestamp(e, {})
    )"),
              "");
    auto* event = static_cast<InputEvent*>(lua.pointer("e"));
    EXPECT_EQ(event->mousePosition.x, 5.0); // written through the address; the copy changed nothing
    EXPECT_EQ(event->mousePosition.y, 6.0);
    // Field setters convert what they are given, unlike the method rows: the string '2' becomes 2,
    // and a table, which has no number, becomes 0 in the timestamp below.
    EXPECT_EQ(event->mouseButton, 2);
    EXPECT_EQ(event->timestamp, 0);
    // The two results are joined as text, so "22" means that both the method and the field row
    // returned 2.
    EXPECT_EQ(eval("V.InputEvent_getMouseButton(e) .. V.InputEvent_get_mouseButton(e)"), "22");
    EXPECT_EQ(eval("V.Vector2_get_x(V.InputEvent_get_mousePosition(e))"), "5");
    // Fields of these types are handed out by address. Each entry pairs a row with the member that
    // it must point to.
    const std::pair<const char*, const void*> addresses[] = {
        {"V.InputEvent_get_key(e)", &event->key},
        {"V.InputEvent_get_charCode(e)", &event->charCode},
        {"V.InputEvent_get_joystickDeviceID(e)", &event->joystickDeviceID},
        {"V.InputEvent_get_joystickAxisValue(e)", &event->joystickAxisValue},
        {"V.InputEvent_get_joystickButton(e)", &event->joystickButton},
        {"V.InputEvent_get_joystickAxis(e)", &event->joystickAxis},
        {"pos", &event->mousePosition},
    };
    for (const auto& [expression, address] : addresses) {
        ASSERT_EQ(run(std::string("got = ") + expression), "");
        EXPECT_EQ(lua.pointer("got"), address) << expression;
    }
    ASSERT_EQ(run("keyCopy = V.InputEvent_getKey(e)"), "");
    auto* key = static_cast<KeyCode*>(lua.pointer("keyCopy"));
    // The method row returns a new cell, so its address must differ from that of the member; that
    // is why it is freed below.
    EXPECT_NE(static_cast<void*>(key), static_cast<void*>(&event->key));
    EXPECT_EQ(*key, KEY_UNKNOWN);
    zvtest::freeCell<KeyCode>(key);
    EXPECT_EQ(eval("V.InputEvent_keyCode(e)"), "0");
    // `pos` is not deleted, because it points into the event and goes with it.
    EXPECT_EQ(run("V.delete_Vector2(copy); V.delete_InputEvent(e)"), "");
}

// A static row ignores its first argument but still counts it: getRenderMutex works with nil or
// with nothing, while setInstance(hub) fails at 2, because the new instance belongs in the second
// place.
TEST_F(CoreRows, ServicesRowsAndTheirStaticRows) {
    ASSERT_EQ(run("w = V.CoreServices_getInstance(); mutex = V.CoreServices_getRenderMutex(nil)"),
              "");
    EXPECT_EQ(eval("rawequal(w, hub)"), "true");
    EXPECT_EQ(eval("rawequal(V.CoreServices_getRenderMutex(), mutex)"), "true"); // made once
    EXPECT_TRUE(argumentError(run("V.CoreServices_setInstance(hub)"), 2));
    CoreServices* hub = CoreServices::getInstance();
    // The C++ getters are called directly, and each row must return the very same address.
    const std::pair<const char*, const void*> managers[] = {
        {"V.CoreServices_getMaterialManager(hub)", hub->getMaterialManager()},
        {"V.CoreServices_getScreenManager(hub)", hub->getScreenManager()},
        {"V.CoreServices_getSceneManager(hub)", hub->getSceneManager()},
        {"V.CoreServices_getTimerManager(hub)", hub->getTimerManager()},
        {"V.CoreServices_getTweenManager(hub)", hub->getTweenManager()},
        {"V.CoreServices_getResourceManager(hub)", hub->getResourceManager()},
        {"V.CoreServices_getSoundManager(hub)", hub->getSoundManager()},
        {"V.CoreServices_getFontManager(hub)", hub->getFontManager()},
        {"V.CoreServices_getConfig(hub)", hub->getConfig()},
        {"V.CoreServices_getCore(hub)", static_cast<Core*>(winCore.get())},
        {"V.CoreServices_getRenderer(hub)", hub->getRenderer()},
    };
    for (const auto& [expression, pointer] : managers) {
        ASSERT_EQ(run(std::string("got = ") + expression), "");
        EXPECT_EQ(lua.pointer("got"), pointer) << expression;
    }
    // The display's mode through three int pointers; a null one is skipped. The row binds a
    // static member but is a method row: its object is checked.
    cell("w", 0);
    cell("h", 0);
    cell("r", 0);
    // Between them, the two calls pass null in all three places, and each cell is filled by the
    // call that does name it.
    ASSERT_EQ(run("V.CoreServices_getScreenInfo(hub, w, null, r); "
                  "V.CoreServices_getScreenInfo(hub, null, h, null)"),
              "");
    EXPECT_EQ(*static_cast<int*>(lua.pointer("w")), 1280);
    EXPECT_EQ(*static_cast<int*>(lua.pointer("h")), 1024);
    EXPECT_EQ(*static_cast<int*>(lua.pointer("r")), 60);
    EXPECT_TRUE(argumentError(run("V.CoreServices_getScreenInfo(nil, w, h, r)"), 1));
    // A module and a renderer set by the script; a null module is ignored. A bare module of
    // the shader type is only listed: the managers would call shader operations it lacks.
    lua.setPointer("textures", static_cast<Renderer*>(&textures));
    // The hub may already hold modules, so the test compares with the count taken before its own
    // was added.
    const size_t modules = hub->getModules().size();
    dir.write("program.vert", "");
    CapturedFd err(2);
    ASSERT_EQ(
        run("module = V.ZivuvuriModule(); V.CoreServices_installModule(hub, null); "
            "V.CoreServices_installModule(hub, module); V.ResourceManager_parsePrograms("
            "V.CoreServices_getResourceManager(hub), '" +
            dir.path() +
            "', true); "
            "old = V.CoreServices_getRenderer(hub); V.CoreServices_setRenderer(hub, textures)"),
        "");
    // One line in all: installing the null module and parsing the programs printed nothing.
    EXPECT_EQ(err.text(),
              "CoreServices: a module of type 0 that is no shader module is only listed\n");
    ASSERT_EQ(hub->getModules().size(), modules + 1);
    EXPECT_EQ(hub->getModules().back(), lua.pointer("module"));
    EXPECT_EQ(hub->getRenderer(), &textures);
    // The old renderer goes back because `textures` is a member of the fixture and is destroyed
    // with it, after which the hub would point to a dead renderer.
    ASSERT_EQ(run("V.CoreServices_setRenderer(hub, old); V.delete_ZivuvuriModule(module)"), "");
}

TEST_F(CoreRows, SetInstanceReplacesTheHubWhateverArgumentOneIs) {
    CoreServices* hub = CoreServices::getInstance();
    std::unique_ptr<CoreServices> other;
    {
        // Whatever the constructor prints is caught here, apart from the capture whose exact text
        // is compared below.
        CapturedFd err(2);
        other = std::make_unique<CoreServices>();
    }
    lua.setPointer("other", other.get());
    CapturedFd err(2);
    // The first argument is a table here and nil further down, and neither matters; the second is
    // the new instance.
    ASSERT_EQ(run("V.CoreServices_setInstance({}, other)"), "");
    EXPECT_EQ(CoreServices::getInstance(), other.get());
    EXPECT_EQ(eval("rawequal(V.CoreServices_getInstance(), other)"), "true");
    // The first hub has to be in place again before `other` is destroyed, or getInstance would
    // return a freed object.
    ASSERT_EQ(run("V.CoreServices_setInstance(nil, hub)"), "");
    EXPECT_EQ(CoreServices::getInstance(), hub);
    EXPECT_EQ(err.text(), "Overriding core instance...\nOverriding core instance...\n");
    CapturedFd out(1);
    other.reset();
}

TEST_F(CoreRows, ImageRowsLoadDrawAndSave) {
    dir.write("in.png", png(4, 3, 200));
    // swap exchanges two ints through pointers, so 5 and 9 are put in cells and read back as 9 and
    // 5.
    cell("a", 5);
    cell("b", 9);
    ASSERT_EQ(run(R"(
        img = V.Image(')" +
                  dir.file("in.png") + R"(')
        red = V.Color(); V.Color_setColor(red, 1, 0, 0, 1)
        px = V.Image_getPixel(img, 0, 0); px2 = V.Image_getPixel(img, 0, 0)
        V.Image_swap(img, a, b)
    )"),
              "");
    EXPECT_EQ(eval("V.Image_isLoaded(img)"), "true");
    EXPECT_EQ(eval("V.Image_getType(img)"), "1"); // RGBA
    EXPECT_EQ(eval("V.Image_getWidth(img) .. 'x' .. V.Image_getHeight(img)"), "4x3");
    EXPECT_NEAR(number("V.Color_get_r(px)"), 200 / 255.0, 1e-12);
    // Each getPixel makes a new Color, so px and px2 are deleted separately.
    EXPECT_EQ(eval("rawequal(px, px2)"), "false");
    EXPECT_EQ(*static_cast<int*>(lua.pointer("a")), 9);
    EXPECT_EQ(*static_cast<int*>(lua.pointer("b")), 5);
    auto* image = static_cast<Image*>(lua.pointer("img"));
    EXPECT_EQ(eval("V.Image_getPixels(img) == V.Image_getPixels(img)"), "true");
    ASSERT_EQ(run("pixels = V.Image_getPixels(img)"), "");
    // The row gives the address of the image's own buffer, so the script must not free it.
    EXPECT_EQ(lua.pointer("pixels"), image->getPixels());

    ASSERT_EQ(run(R"(
        V.Image_createEmpty(img, 8, 8)
        V.Image_fill(img, 0, 0, 1, 1)
        V.Image_setPixel(img, 1, 2, 0, 1, 0, 1)
        V.Image_drawRect(img, 4, 4, 2, 2, red)
        V.Image_line(img, 0, 7, 3, 7, red)
        V.Image_moveTo(img, 2, 3); V.Image_move(img, 1, 1)
        V.Image_lineTo(img, 0, 2, red)
        V.Image_writeBMP(img, 'ignored.bmp')
    )"),
              "");
    // One sample for each drawing call: 1,2 from setPixel, 5,5 the last pixel of the 2x2 rectangle
    // at 4,4, 1,7 on the horizontal line, and 3,5 on the brush's line. 0,0 and 7,7 keep the blue
    // fill, so nothing was drawn too far.
    const std::pair<std::pair<int, int>, Color> pixels[] = {
        {{0, 0}, Color(0.0, 0.0, 1.0, 1.0)}, {{1, 2}, Color(0.0, 1.0, 0.0, 1.0)},
        {{5, 5}, Color(1.0, 0.0, 0.0, 1.0)}, {{1, 7}, Color(1.0, 0.0, 0.0, 1.0)},
        {{3, 5}, Color(1.0, 0.0, 0.0, 1.0)}, {{7, 7}, Color(0.0, 0.0, 1.0, 1.0)},
    };
    for (const auto& [at, want] : pixels) {
        const Color got = image->getPixel(at.first, at.second);
        // Compared as packed integers, which avoids rounding differences between the stored bytes
        // and the floating-point components.
        EXPECT_EQ(got.getUint(), want.getUint()) << at.first << "," << at.second;
    }
    // moveTo sets the brush to 2,3 and move adds 1,1, giving 3,4. lineTo takes an offset, so 0,2
    // draws down from there through 3,5, and the brush stays where it was.
    EXPECT_EQ(eval("V.Image_getBrushX(img) .. ',' .. V.Image_getBrushY(img)"), "3,4");
    // The first flag selects the colour channels and the second alpha. Darken and lighten
    // therefore change only colour and multiply only alpha, which is why blue is not halved as
    // well.
    ASSERT_EQ(run("V.Image_darken(img, 0.5, true, false); V.Image_lighten(img, 0.2, true, false); "
                  "V.Image_multiply(img, 0.5, false, true)"),
              "");
    // Blue 255 - 127 + 51 = 179; alpha 255 x 0.5 = 127.
    EXPECT_EQ(static_cast<unsigned char>(image->getPixels()[2]), 179);
    EXPECT_EQ(static_cast<unsigned char>(image->getPixels()[3]), 127);
    ASSERT_EQ(
        run("V.Image_fastBlur(img, 1); V.Image_fastBlurHor(img, 1); V.Image_fastBlurVert(img, 1); "
            "V.Image_perlinNoise(img, 3, false)"),
        "");
    EXPECT_EQ(static_cast<unsigned char>(image->getPixels()[3]),
              255); // noise without alpha: opaque
    const std::string out = dir.file("out.png");
    CapturedFd stdoutText(1);
    EXPECT_EQ(eval("V.Image_savePNG(img, '" + out + "')"), "true");
    // The folder does not exist, so the save fails and reports false instead of raising a Lua
    // error.
    EXPECT_EQ(eval("V.Image_saveImage(img, '" + dir.file("no/such/dir.png") + "')"), "false");
    stdoutText.text();
    // The image is loaded and then cut to 1x1, so that the width of 8 found below can come only
    // from loadPNG.
    ASSERT_EQ(run("back = V.Image('" + out + "'); V.Image_createEmpty(back, 1, 1)"), "");
    EXPECT_EQ(eval("V.Image_loadPNG(back, '" + out + "')"), "true");
    EXPECT_EQ(eval("V.Image_getWidth(back)"), "8");
    CapturedFd err(2);
    EXPECT_EQ(eval("V.Image_loadImage(back, '" + dir.file("missing.png") + "')"), "false");
    // The constructor gives an object even when the file is missing. The failure shows only in
    // isLoaded, and the object still has to be deleted.
    ASSERT_EQ(run("missing = V.Image('" + dir.file("missing.png") + "')"), "");
    EXPECT_EQ(eval("V.Image_isLoaded(missing)"), "false");
    EXPECT_EQ(eval("V.Image_getType(missing)"), "1");
    err.text();
    EXPECT_EQ(run("V.delete_Image(img); V.delete_Image(back); V.delete_Image(missing); "
                  "V.delete_Color(red); "
                  "V.delete_Color(px); V.delete_Color(px2)"),
              "");
}

TEST_F(CoreRows, TextureRowsOverACpuTexture) {
    char bytes[2 * 2 * 4] = {};
    Texture* texture = textures.createTexture(2, 2, bytes, false, false, 1);
    lua.setPointer("t", texture);
    // Covers three things in one script: field setters with values that need conversion, scrolling
    // by a time step, and giving the texture new pixels from an image of its own size.
    ASSERT_EQ(run(R"(
        V.Texture_set_scrollSpeedX(t, 2); V.Texture_set_scrollSpeedY(t, '-1')
        V.Texture_set_clamp(t, 0)
        V.Texture_updateScroll(t, 500)
        V.Texture_recreateFromImageData(t)
        V.Texture_setResourcePath(t, 'tiles.png')
        p1 = V.Texture_getResourcePath(t); p2 = V.Texture_getResourcePath(t)
        img = V.Image(''); V.Image_createEmpty(img, 2, 2); V.Image_fill(img, 1, 0, 0, 1)
        V.Texture_setImageData(t, img)
        small = V.Image(''); V.Image_createEmpty(small, 1, 1)
    )"),
              "");
    EXPECT_EQ(eval("V.Texture_get_scrollSpeedX(t) .. ',' .. V.Texture_get_scrollSpeedY(t)"),
              "2,-1");
    // The setter got the number 0, and in Lua everything but nil and false counts as true.
    EXPECT_EQ(eval("V.Texture_get_clamp(t)"), "true");
    // The step is in milliseconds and the speeds are per second: 2 x 0.5 = 1 and -1 x 0.5 = -0.5.
    EXPECT_EQ(eval("V.Texture_getScrollOffsetX(t) .. ',' .. V.Texture_getScrollOffsetY(t)"),
              "1,-0.5");
    EXPECT_EQ(static_cast<zvtest::FakeTexture*>(texture)->recreations,
              1); // the texture's own override
    EXPECT_EQ(eval("rawequal(p1, p2)"), "false");
    EXPECT_EQ(static_cast<String*>(lua.pointer("p1"))->contents, "tiles.png");
    EXPECT_EQ(eval("V.Texture_getWidth(t) .. 'x' .. V.Texture_getHeight(t)"), "2x2");
    ASSERT_EQ(run("data = V.Texture_getTextureData(t)"), "");
    // Like an image's pixels, this is the texture's own buffer and not a copy.
    EXPECT_EQ(lua.pointer("data"), texture->getTextureData());
    EXPECT_EQ(static_cast<unsigned char>(texture->getTextureData()[0]), 255); // the image's red
    CapturedFd err(2);
    // A 1x1 image does not fit a 2x2 texture and is refused with a message. Giving the texture its
    // own data pointer is accepted silently, so just one line is expected.
    ASSERT_EQ(run("V.Texture_setImageData(t, small); V.Texture_setTextureData(t, "
                  "V.Texture_getTextureData(t))"),
              "");
    EXPECT_EQ(err.text(), "Error: the image is not the size of the texture\n");
    EXPECT_EQ(
        run("V.delete_String(p1); V.delete_String(p2); V.delete_Image(img); V.delete_Image(small); "
            "V.delete_Texture(t)"),
        "");
    // The renderer's list of live textures is empty, which shows that delete_Texture really
    // destroyed the texture.
    EXPECT_TRUE(textures.liveTextures().empty());
}

TEST_F(CoreRows, CubemapAndViewRows) {
    // Makes the Lua globals f0 to f5, one texture for each face of the cube.
    for (int i = 0; i < 6; ++i)
        lua.setPointer("f" + std::to_string(i),
                       textures.createTexture(1, 1, nullptr, true, false, 1));
    ASSERT_EQ(run("cube = V.Cubemap(f0, f1, f2, f3, f4, f5); view = V.ZivuvuriViewBase()"), "");
    EXPECT_EQ(eval("V.Resource_getResourceType(cube)"), "6");
    EXPECT_EQ(static_cast<ZivuvuriViewBase*>(lua.pointer("view"))->windowData, nullptr);
    // A constructor has no object in front, so positions start with the first face, and the
    // missing sixth one is reported as 6.
    EXPECT_TRUE(argumentError(run("V.Cubemap(f0, f1, f2, f3, f4)"), 6));
    EXPECT_EQ(run("V.delete_Cubemap(cube); V.delete_ZivuvuriViewBase(view)"), "");
}

TEST_F(CoreRows, DeletingTheCoreRunsTheWindowsCoresDestructor) {
    CapturedFd out(1);
    // Ownership passes to the script: without release, the fixture would delete the core a second
    // time.
    Core* released = winCore.release();
    lua.setPointer("core", released);
    // The row deletes through a Core pointer, so the Windows core's shutdown message appears only
    // if the destructor is virtual.
    EXPECT_EQ(run("V.delete_Core(core)"), "");
    EXPECT_NE(out.text().find("Shutting down core"), std::string::npos);
}
