// Start-up, the frame, the message loop and Quit.
#include "ZivuvuriTemplateApp.h"

#include "ZvWinMessages.h"
#include "audio/ZvSoundManager.h"
#include "automaton.h"
#include "filehelpers.h"
#include "foundation/ZvResourceManager.h"
#include "program.h"
#include "render/ZivuvuriView.h"
#include "render/ZvCoreServices.h"
#include "render/ZvRenderer.h"
#include "render/ZvWinCore.h"
#include "savefile.h"
#include "surface.h"
#include "terminal.h"

#include <cstdlib>
#include <ctime>

// Set first thing in the application's constructor; Quit needs its window handle, so it may be
// called only after that.
Zivuvuri::ZivuvuriView* appView = nullptr;
Zivuvuri::Core* cor = nullptr;

ZivuvuriTemplateApp::ZivuvuriTemplateApp(Zivuvuri::ZivuvuriView* view) {
    using Zivuvuri::CoreServices;
    appView = view;
    // The seed has a resolution of one second, so two runs started within the same second draw the
    // same sequence.
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    CoreServices::getInstance();
    // The size has to be known before the core is made, which takes it as its own.
    CoreServices::getScreenInfo(&surface_width, &surface_height, nullptr);

    core = new Zivuvuri::Win32Core(view, surface_width, surface_height, true, true, 0, 0, 60);
    cor = core;
    CoreServices::getInstance()->getRenderer()->setTextureFilteringMode(
        Zivuvuri::Renderer::TEX_FILTERING_NEAREST);

    Zivuvuri::ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    resources->addArchive("Internal/default.pak");
    resources->addDirResource("default", true);
    resources->addArchive("Internal/api.pak");
    resources->addArchive("Internal/project.pak");
    resources->addArchive("Internal/media.pak");
    resources->addDirResource("media/material", false);

    // Loaded before the first room is made, because project_bridge::saved_level hands scripts
    // save.file as it stands.
    save.load();

    (new terminal_auto())->insert();
    terminal_auto* terminal = terminal_auto::singleton();
    terminal->inject_global("surface_height", surface_height);
    terminal->inject_global("surface_width", surface_width);
    // The divisor 800.0 keeps the fraction: a height of 1080 gives 1.35.
    terminal->inject_global("scale", surface_height / 800.0);
    terminal->inject_global("line_height", terminal->line_height);
    terminal->inject_global("max_width", terminal->max_width);
    terminal->inject_global("max_height", terminal->max_height);
    terminal->inject_global("_WINDOWS", 1);

    (new room_auto(filedump("media/init.txt"), false))->insert();
}

bool ZivuvuriTemplateApp::Update() {
    // Counted before the tick pass, so an automaton inserted at start-up with born 0 is already of
    // age 1 in the first frame, and its base tick counts that frame.
    ++ticks;
    tick_automata();
    // Kept apart from the tick pass: die only queues a position, so no list element is erased
    // while tick_automata is iterating over it.
    reap_automata();
    return core->Update();
}

int WinMain(zvwin::HINSTANCE instance, zvwin::HINSTANCE, const char*, int showCommand) {
    auto* view = new Zivuvuri::ZivuvuriView(instance, showCommand, L"Quillmere");
    auto* app = new ZivuvuriTemplateApp(view);
    const int status = message_loop(*app);
    // Nothing else is deleted as the game ends, but the audio device is closed: OpenAL
    // reports a device left open as an error when the process exits, and a device that
    // records what plays finishes its file only as it closes.
    Zivuvuri::CoreServices::getInstance()->getSoundManager()->release();
    return status;
}

int message_loop(ZivuvuriTemplateApp& app) {
    zvwin::WPARAM last = 0;
    do {
        zvwin::MSG message;
        // Peeking returns at once on an empty queue, so frames keep running without input. With
        // one message a turn, a burst of them is spread over as many frames.
        if (zvwin::PeekMessageW(&message, nullptr, 0, 0, zvwin::PM_REMOVE)) {
            last = message.wParam;
            zvwin::TranslateMessage(&message);
            zvwin::DispatchMessageW(&message);
        }
    } while (app.Update());
    return static_cast<int>(last);
}

// Posting only queues the message and returns, so a script that quits finishes its call first; a
// later turn of message_loop dispatches the close.
void Quit() { zvwin::PostMessageW(appView->hwnd, zvwin::WM_CLOSE, 0, 0); }
