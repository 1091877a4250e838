// The message queue and window procedures, Win32-shaped: peek, get, translate, dispatch, post,
// send, quit and the default procedure. One queue for the process; each peek first lets the
// backend turn pending window-system events into queued messages, then takes at most one.
// Posting is safe from any thread; everything that runs a procedure belongs to the main thread.
#pragma once

#include "ZvWinTypes.h"

namespace zvwin {

// Looks for the first queued message that matches: window (null: any message, thread messages
// included) and number range (min = max = 0: every number). Never waits. PM_REMOVE takes it
// out of the queue. Returns FALSE and leaves *msg as it was when nothing matches.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag);
// Removes the first matching message, waiting for the window system when none is queued.
// Returns 0 for WM_QUIT, -1 (logged) when nothing can arrive (the null backend has nothing to
// wait for), otherwise non-zero.
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// For a key-down message carrying a character: puts WM_CHAR (WM_SYSCHAR after WM_SYSKEYDOWN)
// with that character in wParam and the key's lParam at the head of the queue, so the next
// peek of the window finds it before anything else. Non-zero for every key message.
BOOL TranslateMessage(const MSG* msg);
// Runs the procedure of the message's window and returns its result; 0 for a message without
// a live window (WM_QUIT, a window already destroyed).
LRESULT DispatchMessageW(const MSG* msg);
// Appends a message for a window (FALSE for a window that does not exist) or, with a null
// window, a thread message.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once; 0 for an unknown window.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends WM_QUIT (no window, wParam = exitCode).
void PostQuitMessage(int exitCode);
// The default procedure: WM_CLOSE destroys the window (which sends WM_DESTROY); Alt+F4
// (WM_SYSKEYDOWN of VK_F4 with the Alt bit) posts WM_CLOSE; everything else does nothing.
// Returns 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace zvwin
