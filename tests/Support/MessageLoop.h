// zvtest::DispatchMessages: turns of the game's loop until the queue is empty, one message a
// turn, taken, translated and dispatched to its window's procedure, for tests that drive the
// view and core through the message layer. Header-only; needs zivuvuri_platform.
#pragma once

#include "ZvWinMessages.h"

namespace zvtest {

inline void DispatchMessages() {
    zvwin::MSG m;
    while (zvwin::PeekMessageW(&m, nullptr, 0, 0, zvwin::PM_REMOVE)) {
        zvwin::TranslateMessage(&m);
        zvwin::DispatchMessageW(&m);
    }
}

} // namespace zvtest
