// The message layer over the null backend: the one-message-per-turn loop with the character
// peek, close and quit, move coalescing, filters, parameter packing, size messages, the
// default procedure, and the null backend's display and OpenGL refusals.
#include "ZvNullBackend.h"
#include "ZvWinBackend.h"
#include "ZvWinTest.h"

#include "Support/PlatformLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <vector>

using namespace zvwin;

namespace {

// One call of the window procedure, kept in order of arrival so that tests can compare whole
// sequences.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the test procedure saw, and the keys it handled with their peeked characters.
std::vector<Seen> seen;
// The second value is 0 when no character followed the key.
std::vector<std::pair<WPARAM, WCHAR>> keys;

// Handles key-down the way the engine's window procedure does: look at the next message of this
// window below 0x401 without removing it, and take it when it is the character.
LRESULT testProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before anything is handled, so a message sent from inside this call, such as
    // WM_DESTROY during WM_CLOSE, is listed after the one that caused it.
    seen.push_back({message, wParam, lParam});
    switch (message) {
    case WM_KEYDOWN: {
        WCHAR character = 0;
        MSG next;
        // The peek may find any message of this window up to 0x400, so the type is checked before
        // something is removed; a mouse move found here has to stay in the queue.
        if (PeekMessageW(&next, window, 0, 0x400, PM_NOREMOVE) && next.message == WM_CHAR) {
            MSG taken;
            // Uses the same window and range as the peek, so it takes the very message that was
            // looked at. The character then never reaches the procedure as a call of its own.
            GetMessageW(&taken, window, 0, 0x400);
            character = static_cast<WCHAR>(LOWORD(taken.wParam));
        }
        keys.push_back({wParam, character});
        return 0;
    }
    // Leaves WM_QUIT for the loop, so destroying the window is what ends the program.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// One turn of the game's loop: at most one message taken, translated and dispatched.
bool turn(MSG& msg) {
    // Returns false when the queue is empty, and nothing is translated or dispatched then.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    // Has to come before the dispatch: translating puts the character message into the queue,
    // where the procedure peeks for it while it handles the key. In the other order the key would
    // be recorded without its character.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

std::vector<UINT> messagesSeen() {
    std::vector<UINT> out;
    for (const Seen& s : seen) out.push_back(s.message);
    return out;
}

// Each test starts with a fresh backend, empty records and one registered class with a window of
// 640 by 480, the size that the size tests start from.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        UseNullBackend();
        // The records are shared by the whole file, so what an earlier test left in them must go
        // before the new window is made.
        seen.clear();
        keys.clear();
        WNDCLASSEXW wc;
        wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = testProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"ZVTEST";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        window = CreateWindowExW(WS_EX_APPWINDOW, L"ZVTEST", L"Test", WS_SYSMENU, 0, 0, 640, 480,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }

    // Everything still queued, taken without dispatching.
    std::vector<MSG> drain() {
        std::vector<MSG> out;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) out.push_back(m);
        return out;
    }

    HWND window = nullptr;
};

TEST_F(Messages, KeyDownGetsItsCharacterThroughTheNoRemovePeek) {
    DeliverKeyDown(window, {'A', u'a'});
    MSG msg;
    ASSERT_TRUE(turn(msg));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, WPARAM('A'));
    EXPECT_EQ(keys[0].second, 0x61);
    // The character was consumed by the procedure, not dispatched on its own.
    EXPECT_EQ(messagesSeen(), std::vector<UINT>{WM_KEYDOWN});
    // An empty queue shows that the character was really removed and not just read.
    EXPECT_FALSE(turn(msg));
}

TEST_F(Messages, CharacterGoesAheadOfMessagesQueuedBehindTheKey) {
    DeliverKeyDown(window, {'E', u'\u00e9'});
    // Queued before the key is translated. If the character were added at the end, the procedure's
    // peek would find this move first and record the key without its character.
    DeliverMouseMove(window, 5, 5);
    MSG msg;
    turn(msg);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].second, 0x00E9);
    turn(msg);
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
}

TEST_F(Messages, KeyWithoutCharacterFindsTheNextMessageAndLeavesIt) {
    // The third value marks an extended key and the 0 means no character. The peek therefore finds
    // the mouse move, which is no WM_CHAR and is left for the next turn.
    DeliverKeyDown(window, {VK_UP, 0, true});
    DeliverMouseMove(window, 7, 8);
    MSG msg;
    turn(msg);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].second, 0);
    ASSERT_TRUE(turn(msg));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 7);
}

TEST_F(Messages, SystemKeyTranslatesToSystemCharacter) {
    KeyStroke altA{'A', u'a'};
    altA.system = true;
    altA.altDown = true;
    DeliverKeyDown(window, altA);
    MSG msg;
    // The system key goes to the default procedure, which does not look for a character, so
    // WM_SYSCHAR stays queued and needs a turn of its own.
    turn(msg);
    turn(msg);
    EXPECT_EQ(messagesSeen(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCHAR}));
    EXPECT_EQ(seen[1].wParam, WPARAM('a'));
    EXPECT_TRUE(keys.empty());
}

TEST_F(Messages, TranslateAddsNothingForKeyUpsAndKeysWithoutCharacter) {
    DeliverKeyUp(window, {'A'});
    DeliverKeyDown(window, {VK_F1});
    // Both messages are translated by hand. An empty queue afterwards shows that a key-up and a
    // key without text add nothing, although the return value is nonzero for both.
    MSG up, down;
    ASSERT_TRUE(PeekMessageW(&up, nullptr, 0, 0, PM_REMOVE));
    EXPECT_NE(TranslateMessage(&up), 0); // every key message counts as translated
    ASSERT_TRUE(PeekMessageW(&down, nullptr, 0, 0, PM_REMOVE));
    EXPECT_NE(TranslateMessage(&down), 0);
    EXPECT_TRUE(drain().empty());
    MSG other;
    other.message = WM_MOUSEMOVE;
    EXPECT_EQ(TranslateMessage(&other), 0);
}

TEST_F(Messages, CloseBehindTwoMessagesIsHandledOnTheThirdTurnAndLeavesQuit) {
    DeliverMouseMove(window, 1, 2);
    DeliverKeyUp(window, {'Q'});
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    MSG msg;
    turn(msg);
    turn(msg);
    EXPECT_TRUE(IsWindow(window));
    // This one turn covers the whole shutdown: the default procedure answers WM_CLOSE by
    // destroying the window, which calls the procedure with WM_DESTROY directly, and that posts
    // WM_QUIT for the turn after.
    turn(msg);
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(messagesSeen(), (std::vector<UINT>{WM_MOUSEMOVE, WM_KEYUP, WM_CLOSE, WM_DESTROY}));
    ASSERT_TRUE(turn(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(DispatchMessageW(&msg), 0); // a message without a window reaches no procedure
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Messages, GetMessageReportsQuitAndRefusesToWaitForever) {
    PostQuitMessage(3);
    MSG msg;
    // The 0 is what ends a loop of the usual GetMessage form. The exit code 3 travels in wParam.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3u);
    zvtest::PlatformLog log;
    // The quit was taken by the first call, so the queue is empty. With nothing to wait for, the
    // call returns -1 and logs the reason instead of hanging the program.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
    EXPECT_NE(log.text().find("GetMessageW: no message is queued"), std::string::npos);
}

TEST_F(Messages, MovesCoalesceOnlyWhenNothingCameBetween) {
    DeliverMouseMove(window, 1, 1);
    DeliverMouseMove(window, 2, 2);
    DeliverMouseMove(window, 30, 40);
    std::vector<MSG> q = drain();
    // Three moves in a row become one message that carries the last position.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(q[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(q[0].lParam), 40);

    DeliverMouseMove(window, 1, 1);
    // The button press separates the moves: the one before it keeps (1, 1), so the click still
    // follows the position it belongs to, and the two after it merge into (9, 9). That leaves
    // three messages.
    DeliverMouseButton(window, 0, true, 1, 1);
    DeliverMouseMove(window, 5, 5);
    DeliverMouseMove(window, 9, 9);
    q = drain();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(q[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(q[2].lParam), 9);
}

TEST_F(Messages, PeekFiltersByWindowAndRangeAndKeepsMessageWhenNothingMatches) {
    // A new MSG must be all zero, because tests and callers build one and set only the fields they
    // need.
    MSG fresh;
    EXPECT_EQ(fresh.hwnd, nullptr);
    EXPECT_EQ(fresh.message, 0u);
    EXPECT_EQ(fresh.wParam, 0u);
    EXPECT_EQ(fresh.lParam, 0);
    EXPECT_EQ(fresh.time, 0u);

    HWND other = CreateWindowExW(0, L"ZVTEST", L"Other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    // Each message carries its own wParam, so the checks below can tell which of the three was
    // found.
    PostMessageW(other, WM_USER + 1, 11, 0);
    PostMessageW(nullptr, WM_USER + 2, 22, 0); // a thread message
    PostMessageW(window, WM_USER + 3, 33, 0);

    MSG m;
    // A marker value: a peek that finds nothing must leave the caller's structure untouched.
    m.wParam = 1234;
    EXPECT_FALSE(PeekMessageW(&m, window, 0, 0x400, PM_NOREMOVE)); // WM_USER + 3 is above 0x400
    EXPECT_EQ(m.wParam, 1234u);
    // A range of 0 to 0 means no limit, so only the window counts. The two messages ahead of this
    // one belong elsewhere and are passed over.
    ASSERT_TRUE(PeekMessageW(&m, window, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 33u);
    // No window is named here, so the range alone picks the second message out of the queue and
    // the first stays where it is.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(m.wParam, 22u);
    ASSERT_TRUE(PeekMessageW(&m, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 11u);
    // The earlier peek without removal left its message in place, so it is the only one still
    // queued.
    std::vector<MSG> rest = drain();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].wParam, 33u);
}

// One key stroke with the message and packed lParam it must produce; the name tells which row
// failed.
struct KeyCase {
    const char* name;
    KeyStroke key;
    bool up;
    UINT message;
    DWORD lParam;
};

TEST_F(Messages, KeyMessagesPackWin32Parameters) {
    KeyStroke ext{VK_CONTROL, 0, true};
    KeyStroke repeat{'X', u'x'};
    repeat.repeat = true;
    KeyStroke altF4{VK_F4};
    altF4.system = true;
    altF4.altDown = true;
    KeyStroke f10{VK_F10};
    f10.system = true;
    KeyStroke scan{'A'};
    scan.scanCode = 0x1E;
    // The low word holds the repeat count 1, the scan code sits in bits 16 to 23, and bits 24, 29,
    // 30 and 31 mean extended, Alt held, was down before and being released. A plain release has
    // the last two: 0xC0000001. F10 is a system key without Alt, so bit 29 stays clear.
    const KeyCase cases[] = {
        {"plain down", {'A', u'a'}, false, WM_KEYDOWN, 0x00000001},
        {"extended down", ext, false, WM_KEYDOWN, 0x01000001},
        {"repeat", repeat, false, WM_KEYDOWN, 0x40000001},
        {"plain up", {'A'}, true, WM_KEYUP, 0xC0000001},
        {"extended up", ext, true, WM_KEYUP, 0xC1000001},
        {"Alt+F4 down", altF4, false, WM_SYSKEYDOWN, 0x20000001},
        {"Alt+F4 up", altF4, true, WM_SYSKEYUP, 0xE0000001},
        {"F10 down", f10, false, WM_SYSKEYDOWN, 0x00000001},
        {"scan code", scan, false, WM_KEYDOWN, 0x001E0001},
    };
    for (const KeyCase& c : cases) {
        if (c.up) {
            DeliverKeyUp(window, c.key);
        } else {
            DeliverKeyDown(window, c.key);
        }
        std::vector<MSG> q = drain();
        ASSERT_EQ(q.size(), 1u) << c.name;
        EXPECT_EQ(q[0].message, c.message) << c.name;
        EXPECT_EQ(q[0].wParam, c.key.vk) << c.name;
        // Widened from an unsigned value, so a release with bit 31 set compares as a positive
        // 64-bit number and not as a sign-extended one.
        EXPECT_EQ(q[0].lParam, static_cast<LPARAM>(c.lParam)) << c.name;
        // A key-down carries its character along in the message; a key-up carries none.
        EXPECT_EQ(q[0].character, c.up ? 0 : c.key.character) << c.name;
        EXPECT_EQ((HIWORD(q[0].lParam) & KF_EXTENDED) != 0, c.key.extended) << c.name;
    }
}

TEST_F(Messages, MouseMessagesPackSignedPositionsButtonsAndWheel) {
    DeliverMouseMove(window, -5, 300);
    DeliverMouseButton(window, 0, true, -5, 300);
    DeliverMouseButton(window, 1, true, 1, 2);
    DeliverMouseButton(window, 2, true, 1, 2);
    DeliverMouseButton(window, 3, true, 1, 2); // no fourth button in these messages
    DeliverMouseButton(window, 0, false, 1, 2);
    DeliverMouseButton(window, 1, false, 1, 2);
    DeliverMouseButton(window, 2, false, 1, 2);
    DeliverMouseWheel(window, -120, 100, -200);
    // A wheel turn of 0 sends nothing. With the button that has no message, that makes two of the
    // twelve calls silent, so ten messages are expected.
    DeliverMouseWheel(window, 0, 0, 0);
    DeliverMouseWheel(window, 240, 0, 0);
    // The delta travels in a signed 16-bit word. 100000 doesn't fit and is held at 32767, where
    // plain truncation would give a wrong amount.
    DeliverMouseWheel(window, 100000, 0, 0);
    std::vector<MSG> q = drain();
    const UINT expected[] = {WM_MOUSEMOVE,  WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
                             WM_LBUTTONUP,  WM_RBUTTONUP,   WM_MBUTTONUP,   WM_MOUSEWHEEL,
                             WM_MOUSEWHEEL, WM_MOUSEWHEEL};
    ASSERT_EQ(q.size(), std::size(expected));
    for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i].message, expected[i]) << i;
    // -5 is stored as the word 0xFFFB and has to be read back with its sign, as happens when a
    // drag leaves the window to the left.
    EXPECT_EQ(GET_X_LPARAM(q[0].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(q[0].lParam), 300);
    EXPECT_GE(q[0].lParam, 0); // packed in the low 32 bits, as 64-bit Windows does
    EXPECT_EQ(q[1].wParam, MK_LBUTTON);
    // The state includes the button that was just pressed, so after the third press all three bits
    // are set; after the last release none are.
    EXPECT_EQ(q[3].wParam, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    EXPECT_EQ(q[6].wParam, 0u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(q[7].wParam), -120);
    EXPECT_EQ(GET_Y_LPARAM(q[7].lParam), -200);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(q[8].wParam), 240);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(q[9].wParam), 32767);

    // The Shift state in a mouse message comes from the keys delivered before it, so the move is
    // placed between the press and the release.
    DeliverKeyDown(window, {VK_SHIFT});
    DeliverMouseMove(window, 0, 0);
    DeliverKeyUp(window, {VK_SHIFT});
    q = drain();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[1].wParam, MK_SHIFT);
}

TEST_F(Messages, SizeMessagesAreNeverZeroAndOncePerChange) {
    // Sizes with a side of 0 are dropped, so a handler that divides by the height never gets 0
    // from here.
    EXPECT_FALSE(DeliverSize(window, 0, 300));
    EXPECT_FALSE(DeliverSize(window, 300, 0));
    EXPECT_FALSE(DeliverSize(window, 640, 480)); // the size it was made with
    EXPECT_TRUE(DeliverSize(window, 300, 200));
    // The size is unchanged since the previous line, so no second message is queued.
    EXPECT_FALSE(DeliverSize(window, 300, 200));
    std::vector<MSG> q = drain();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].message, WM_SIZE);
    EXPECT_EQ(LOWORD(q[0].lParam), 300);
    EXPECT_EQ(HIWORD(q[0].lParam), 200);
    RECT r;
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);
}

TEST_F(Messages, SetWindowPosSendsTheSizeBeforeReturning) {
    ASSERT_TRUE(
        SetWindowPos(window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    // The message was sent straight to the procedure and was not queued, so the handler has run by
    // the time SetWindowPos returns.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_SIZE);
    EXPECT_EQ(LOWORD(seen[0].lParam), 800);
    EXPECT_EQ(HIWORD(seen[0].lParam), 600);
    EXPECT_TRUE(drain().empty());

    // The client-resize arithmetic: outer + wanted - client is exact here.
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // Outer less client is the window's frame, so adding the wanted size gives an outer size whose
    // client area is exactly 1024 by 768, whatever the frame measures.
    MoveWindow(window, outer.left, outer.top, (outer.right - outer.left) + 1024 - client.right,
               (outer.bottom - outer.top) + 768 - client.bottom, 1);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);

    // The resize just above has sent a WM_SIZE of its own, which would spoil the count that
    // follows.
    seen.clear();
    SetWindowPos(window, nullptr, 10, 10, 0, 0, SWP_NOSIZE); // a move alone says nothing
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE);   // a side below 1 becomes 1
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(LOWORD(seen[0].lParam), 1);
}

TEST_F(Messages, DestroyingAWindowDropsItsMessagesAndItsHandle) {
    // Still queued when its window goes, so it must disappear with it and never be dispatched to a
    // dead window.
    DeliverKeyDown(window, {'A'});
    PostMessageW(nullptr, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(messagesSeen(), std::vector<UINT>{WM_DESTROY});
    // Every call with the old handle has to fail quietly: nothing is destroyed twice, posted or
    // sent.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
    std::vector<MSG> q = drain();
    ASSERT_EQ(q.size(), 2u); // the thread message and the quit posted at WM_DESTROY
    EXPECT_EQ(q[0].message, WM_USER);
    EXPECT_EQ(q[1].message, WM_QUIT);
    MSG stale;
    // A copy of a message can outlive its window. Dispatching it must not call the procedure, so
    // the record still holds the single WM_DESTROY.
    stale.hwnd = window;
    stale.message = WM_KEYDOWN;
    EXPECT_EQ(DispatchMessageW(&stale), 0);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Messages, DefaultProcedureClosesOnAltF4Only) {
    KeyStroke f4{VK_F4};
    f4.system = true;
    DeliverKeyDown(window, f4); // F4 as a system key but without Alt held
    MSG msg;
    turn(msg);
    // The queue is empty, so no WM_CLOSE was posted for the key without Alt.
    EXPECT_FALSE(turn(msg));
    f4.altDown = true;
    DeliverKeyDown(window, f4);
    // The default procedure only posts WM_CLOSE here. The window is destroyed on the next turn,
    // when that message is dispatched.
    turn(msg);
    ASSERT_TRUE(turn(msg));
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_FALSE(IsWindow(window));
}

DWORD postFromThread(void* target) {
    PostMessageW(static_cast<HWND>(target), WM_USER + 7, 77, 0);
    return 1;
}

TEST_F(Messages, MessagesPostedByAnotherThreadArrive) {
    HANDLE t = CreateThread(nullptr, 0, postFromThread, window, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // The thread has ended before the queue is read, so the message must already be there and the
    // single peek can't come too early.
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 7);
    EXPECT_EQ(msg.wParam, 77u);
}

// Titles go to the window system as UTF-8 that must be valid: a lone surrogate becomes
// U+FFFD, where the engine's own strings keep it as a sequence of its own.
TEST_F(Messages, TitlesAreValidUtf8) {
    // Holds a plain letter, an accented one, half of a surrogate pair and a character above 0xFFFF
    // in a single element, which needs a 32-bit wchar_t.
    const wchar_t title[] = {L'h', 0xE9, 0xD83D, 0x1F600, 0};
    HWND titled = CreateWindowExW(0, L"ZVTEST", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(titled, nullptr);
    // Checked first, because the next line reads through the pointer.
    ASSERT_NE(FindWindowState(titled), nullptr);
    EXPECT_EQ(FindWindowState(titled)->title, "h\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80");
    DestroyWindow(titled);
}

TEST_F(Messages, ClassesAndBackendsRefuseLoudly) {
    zvtest::PlatformLog log;
    EXPECT_EQ(
        CreateWindowExW(0, L"NOCLASS", L"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_NE(log.text().find("\"NOCLASS\" is not registered"), std::string::npos);
    WNDCLASSEXW again;
    again.lpfnWndProc = testProc;
    again.lpszClassName = L"ZVTEST";
    // The fixture has already registered ZVTEST, so a second class of that name is refused with 0.
    EXPECT_EQ(RegisterClassExW(&again), 0);

    SetBackend(nullptr); // as if the program chose none
    // Drops the earlier complaints, so the text found below can only come from what happens
    // without a backend.
    log.text().clear();
    RegisterClassExW(&again);
    EXPECT_EQ(
        CreateWindowExW(0, L"ZVTEST", L"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_NE(log.text().find("no platform backend chosen"), std::string::npos);
}

TEST(TranslatedCharacter, FollowsWindowsForKeysWithoutText) {
    struct Row {
        UINT vk;
        bool control, alt;
        WCHAR expected;
    };
    // Control with a letter gives its place in the alphabet, A = 1 to Z = 26, and the three
    // bracket and backslash keys go on with 27 to 29. Control and Alt together give 0. A plain
    // letter gives 0 too, since its text has to come with the key stroke.
    const Row rows[] = {
        {VK_BACK, false, false, 8},    {VK_TAB, false, false, 9},    {VK_RETURN, false, false, 13},
        {VK_ESCAPE, false, false, 27}, {VK_RETURN, false, true, 13}, {'A', true, false, 1},
        {'Z', true, false, 26},        {'M', true, false, 13},       {VK_OEM_4, true, false, 27},
        {VK_OEM_5, true, false, 28},   {VK_OEM_6, true, false, 29},  {VK_SPACE, true, false, 32},
        {'A', false, false, 0},        {'A', true, true, 0},         {VK_UP, false, false, 0},
        {VK_F1, false, false, 0},      {VK_F10, true, false, 0},     {VK_DELETE, false, false, 0},
        {VK_SHIFT, false, false, 0},   {VK_OEM_4, false, false, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TranslatedCharacter(r.vk, r.control, r.alt), r.expected)
            << "vk " << r.vk << " control " << r.control << " alt " << r.alt;
    }
}

// Shares the set-up of Messages, so these tests have a window and an empty record too; the
// separate name only groups them.
class NullBackend : public Messages {};

TEST_F(NullBackend, DisplayIsFakeAndFullScreenResizesPopUps) {
    DEVMODEW mode;
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(mode.dmPelsHeight, 1024u);
    EXPECT_EQ(mode.dmDisplayFrequency, 60u);
    // There is a single fake display, so asking for a second one by name fails.
    EXPECT_FALSE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
    null::SetDisplayMode(1920, 1080, 75);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1920u);

    // The window was made with another style and has to become a pop-up first, since full screen
    // resizes pop-ups.
    SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    DEVMODEW full;
    // dmFields tells which of the other members count, so it has to name the width and height set
    // below.
    full.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    full.dmPelsWidth = 1920;
    full.dmPelsHeight = 1080;
    full.dmBitsPerPel = 32;
    EXPECT_EQ(ChangeDisplaySettingsW(&full, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    std::vector<MSG> q = drain();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(LOWORD(q[0].lParam), 1920);
    EXPECT_EQ(HIWORD(q[0].lParam), 1080);
    // A null mode leaves full screen, and the window returns to the width of 640 it had before.
    EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    q = drain();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(LOWORD(q[0].lParam), 640);
    // No field is marked as set, so there is no size to switch to and the request is refused.
    DEVMODEW empty;
    EXPECT_EQ(ChangeDisplaySettingsW(&empty, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
}

TEST_F(NullBackend, CursorIsASwitchNotACounter) {
    EXPECT_EQ(ShowCursor(0), -1);
    // A real counter would be at -2 now and need two calls to show the cursor again. Here a second
    // hide changes nothing, and one show is enough.
    EXPECT_EQ(ShowCursor(0), -1);
    EXPECT_FALSE(null::CursorShown());
    EXPECT_EQ(ShowCursor(1), 0);
    EXPECT_TRUE(null::CursorShown());
}

TEST_F(NullBackend, OpenGLStepsUpToTheContextThenOneLoggedRefusal) {
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    const int format = ChoosePixelFormat(dc, &pfd);
    EXPECT_EQ(format, 1);
    zvtest::PlatformLog log;
    // Tried before SetPixelFormat on purpose: the steps have an order, and leaving one out gives a
    // message of its own, different from the final refusal.
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    EXPECT_NE(log.text().find("wglCreateContext: the window has no pixel format yet"),
              std::string::npos);
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd)); // again: harmless
    // The window already has format 1, the one ChoosePixelFormat offered, so another number is
    // refused.
    EXPECT_FALSE(SetPixelFormat(dc, 2, &pfd));
    // The next check compares the whole log, so the earlier message has to go first.
    log.text().clear();
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    EXPECT_EQ(log.text(),
              "zvwin null backend: no OpenGL context can be made without a window system\n");
    EXPECT_EQ(wglGetProcAddress("glGenBuffers"), nullptr);
    EXPECT_FALSE(IsGLExtensionSupported("GL_ARB_vertex_buffer_object"));
    EXPECT_FALSE(SwapBuffers(dc));
    // Releasing the current context succeeds even though none was ever made, so clean-up code can
    // run after a failed start.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    // Without the flags for drawing to a window and for OpenGL no format fits, and 0 says so.
    pfd.dwFlags = PFD_DOUBLEBUFFER;
    EXPECT_EQ(ChoosePixelFormat(dc, &pfd), 0);
}

} // namespace
