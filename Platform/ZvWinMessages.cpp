// The process's message queue and the calls that read it and run window procedures.
// Procedures are always called with no lock held: they peek, post and destroy windows
// themselves.
#include "ZvWinMessages.h"

#include "ZvWinBackend.h"
#include "ZvWinClock.h"
#include "ZvWinLog.h"

#include <deque>
#include <mutex>

namespace zvwin {

namespace {

struct Queue {
    std::mutex lock;
    std::deque<MSG> messages;
};

Queue& queue() {
    static Queue* q = new Queue; // never destroyed: other threads may post during exit
    return *q;
}

bool matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax) {
    if (window && m.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

bool take(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.lock);
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (!matches(*it, window, filterMin, filterMax)) continue;
        *out = *it;
        if (remove) q.messages.erase(it);
        return true;
    }
    return false;
}

bool isKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP;
}

} // namespace

namespace detail {

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

void EnqueueMessage(const MSG& msg, bool atHead) {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.lock);
    if (atHead) {
        q.messages.push_front(msg);
    } else {
        q.messages.push_back(msg);
    }
}

// Only a move directly at the tail is replaced: a move behind a button message must stay
// behind it, or the press would be reported at a position the pointer reached later.
void EnqueueMouseMove(const MSG& msg) {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.lock);
    if (!q.messages.empty() && q.messages.back().message == WM_MOUSEMOVE &&
        q.messages.back().hwnd == msg.hwnd) {
        q.messages.back() = msg;
    } else {
        q.messages.push_back(msg);
    }
}

void DropQueuedMessages(HWND window) {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.lock);
    for (auto it = q.messages.begin(); it != q.messages.end();) {
        it = it->hwnd == window ? q.messages.erase(it) : it + 1;
    }
}

void ClearQueue() {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.lock);
    q.messages.clear();
}

} // namespace detail

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag) {
    if (!msg) return 0;
    CurrentBackend().pumpEvents();
    return take(msg, window, filterMin, filterMax, (removeFlag & PM_REMOVE) != 0) ? 1 : 0;
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    for (;;) {
        CurrentBackend().pumpEvents();
        if (take(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
        // Wait in short steps so a message posted by another thread is seen soon too.
        if (!CurrentBackend().waitForEvents(50)) {
            Log("GetMessageW: no message is queued and the %s backend has none to wait for\n",
                CurrentBackend().name());
            return -1;
        }
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || !isKeyMessage(msg->message)) return 0;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->character != 0) {
        MSG ch = *msg;
        ch.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        ch.wParam = msg->character;
        ch.character = 0;
        detail::EnqueueMessage(ch, true);
    }
    return 1;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !IsWindow(window)) return 0;
    detail::EnqueueMessage(detail::MakeMessage(window, message, wParam, lParam), false);
    return 1;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* state = FindWindowState(window);
    if (!state || !state->procedure) return 0;
    WNDPROC procedure = state->procedure; // the state may go while the procedure runs
    return procedure(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    const WPARAM code = static_cast<WPARAM>(static_cast<LPARAM>(exitCode));
    detail::EnqueueMessage(detail::MakeMessage(nullptr, WM_QUIT, code, 0), false);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    } else if (message == WM_SYSKEYDOWN && wParam == VK_F4 &&
               (HIWORD(static_cast<std::uintptr_t>(lParam)) & KF_ALTDOWN)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return 0;
}

} // namespace zvwin
