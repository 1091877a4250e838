// The application shell: the entry point's message loop (WinMain), the application object
// whose constructor is the whole start-up and whose Update is one frame, and the definitions
// of the game's core, view and Quit (declared in gameglobals.h). Nothing here is ever torn
// down: the run ends when a frame says the core has stopped.
#pragma once

#include "ZvWinTypes.h"
#include "gameglobals.h"

class ZivuvuriTemplateApp {
public:
    // The start-up, in order: the view into appView; the random seed; the desktop size into
    // surface_width and surface_height; the full-screen Win32Core at that size (60 frames a
    // second) into cor; nearest texture filtering; the archives "Internal/default.pak",
    // "Internal/api.pak", "Internal/project.pak", "Internal/media.pak" with the resource
    // folders "default" (after the first) and "media/material" (last); the save file; the
    // terminal; the script globals surface_height, surface_width, scale, line_height,
    // max_width, max_height and _WINDOWS (1, which content may test); the first room from the
    // text of "media/init.txt". Nothing is checked on the way.
    explicit ZivuvuriTemplateApp(Zivuvuri::ZivuvuriView* view);
    ~ZivuvuriTemplateApp() {}

    // One frame: ticks + 1, the tick pass, reaping, then the core's Update, whose result it
    // returns (false once the core has stopped).
    bool Update();

private:
    Zivuvuri::Core* core; // the same as cor
};

// The entry point: makes the view ("Quillmere") and the application, then runs the message
// loop. Only the instance and the show state are used.
int WinMain(zvwin::HINSTANCE instance, zvwin::HINSTANCE previous, const char* commandLine,
            int showCommand);

// The loop: per turn takes at most one pending message of any window (never waiting),
// translates and dispatches it, then runs a frame of the application, while the frame says to
// go on. Returns the wParam of the last message taken (0 when none was).
int message_loop(ZivuvuriTemplateApp& app);
