// Whether a window manager runs on a window's display. Internal to Platform/sdl.
#pragma once

struct SDL_Window;

namespace zvwin {
namespace sdl {

// False only when the window is on an X display and no window manager has announced itself
// there (the root window's _NET_SUPPORTING_WM_CHECK); every other window system counts as
// having one.
bool WindowManagerRuns(SDL_Window* window);

} // namespace sdl
} // namespace zvwin
