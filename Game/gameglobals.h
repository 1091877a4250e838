// The game's globals: the core made at start-up, the application window's view, and Quit.
// Rooms, the character display and the script bridge reach them here, without the
// application shell and its platform types; the shell (ZivuvuriTemplateApp.cpp) defines them.
#pragma once

namespace Zivuvuri {
class Core;
class ZivuvuriView;
} // namespace Zivuvuri

// The application window's view; Quit posts to its window. Borrowed, never freed.
extern Zivuvuri::ZivuvuriView* appView;
// The core made at start-up; rooms and displays reach the input through it. Never freed.
extern Zivuvuri::Core* cor;

// Posts a close request to the window of appView; a later turn of the loop takes it.
void Quit();
