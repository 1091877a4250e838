// Packing of delivered input into Win32 messages, and the table of translated characters.
#include "ZvWinInput.h"

#include "ZvWinBackend.h"
#include "ZvWinWindows.h"

#include <atomic>

namespace zvwin {

namespace {

// Buttons and modifiers held, as mouse messages report them in wParam; kept from what was
// delivered, so backends and tests need not pass them.
std::atomic<unsigned> heldKeys{0};

constexpr WPARAM buttonFlag[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
constexpr UINT buttonDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT buttonUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};

void hold(WPARAM flag, bool down) {
    if (down) {
        heldKeys |= static_cast<unsigned>(flag);
    } else {
        heldKeys &= ~static_cast<unsigned>(flag);
    }
}

LPARAM keyLParam(const KeyStroke& key, bool up) {
    DWORD v = 1; // repeat count
    v |= static_cast<DWORD>(key.scanCode) << 16;
    if (key.extended) v |= 1u << 24;
    if (key.altDown) v |= 1u << 29;
    if (up || key.repeat) v |= 1u << 30;
    if (up) v |= 1u << 31;
    return static_cast<LPARAM>(v); // zero-extended, as 64-bit Windows passes it
}

void key(HWND window, const KeyStroke& k, bool up) {
    if (!IsWindow(window)) return;
    if (k.vk == VK_SHIFT) hold(MK_SHIFT, !up);
    if (k.vk == VK_CONTROL) hold(MK_CONTROL, !up);
    const UINT number =
        k.system ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
    MSG m = detail::MakeMessage(window, number, k.vk, keyLParam(k, up));
    if (!up) m.character = k.character;
    detail::EnqueueMessage(m, false);
}

// The translated characters, one row per key or run of keys: the character without Control,
// and with Control (for a run, the first key's; the others follow in order).
struct CharacterRow {
    UINT first, last;
    WCHAR plain;
    WCHAR withControl;
};
constexpr CharacterRow characterTable[] = {
    {VK_BACK, VK_BACK, 0x08, 0x08},     {VK_TAB, VK_TAB, 0x09, 0x09},
    {VK_RETURN, VK_RETURN, 0x0D, 0x0D}, {VK_ESCAPE, VK_ESCAPE, 0x1B, 0x1B},
    {VK_SPACE, VK_SPACE, 0, 0x20},      {'A', 'Z', 0, 0x01},
    {VK_OEM_4, VK_OEM_6, 0, 0x1B}, // [ \ ]
};

} // namespace

WCHAR TranslatedCharacter(UINT vk, bool controlDown, bool altDown) {
    if (controlDown && altDown) return 0;
    for (const CharacterRow& row : characterTable) {
        if (vk < row.first || vk > row.last) continue;
        if (!controlDown) return row.plain;
        return row.withControl ? static_cast<WCHAR>(row.withControl + (vk - row.first)) : 0;
    }
    return 0;
}

void DeliverKeyDown(HWND window, const KeyStroke& k) { key(window, k, false); }

void DeliverKeyUp(HWND window, const KeyStroke& k) { key(window, k, true); }

void DeliverMouseMove(HWND window, int x, int y) {
    if (!IsWindow(window)) return;
    detail::EnqueueMouseMove(
        detail::MakeMessage(window, WM_MOUSEMOVE, heldKeys.load(), MAKELPARAM(x, y)));
}

void DeliverMouseButton(HWND window, int button, bool down, int x, int y) {
    if (button < 0 || button > 2 || !IsWindow(window)) return;
    hold(buttonFlag[button], down);
    const UINT number = down ? buttonDown[button] : buttonUp[button];
    detail::EnqueueMessage(detail::MakeMessage(window, number, heldKeys.load(), MAKELPARAM(x, y)),
                           false);
}

void DeliverMouseWheel(HWND window, int delta, int screenX, int screenY) {
    if (delta == 0 || !IsWindow(window)) return;
    if (delta > 32767) delta = 32767;
    if (delta < -32768) delta = -32768;
    const WPARAM wParam = MAKEWPARAM(static_cast<int>(heldKeys.load()), delta);
    detail::EnqueueMessage(
        detail::MakeMessage(window, WM_MOUSEWHEEL, wParam, MAKELPARAM(screenX, screenY)), false);
}

bool DeliverSize(HWND window, int width, int height) {
    WindowState* w = FindWindowState(window);
    if (!w || width < 1 || height < 1) return false;
    w->width = width;
    w->height = height;
    return detail::ReportClientSize(*w, false);
}

void DeliverClose(HWND window) {
    if (!IsWindow(window)) return;
    detail::EnqueueMessage(detail::MakeMessage(window, WM_CLOSE, 0, 0), false);
}

} // namespace zvwin
