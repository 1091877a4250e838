// The program: the SDL backend, then the game's entry point.
#include "ZivuvuriTemplateApp.h"

#include "foundation/ZvLogger.h"

#include "ZvSdlBackend.h"
#include "ZvWinWindows.h"

int main() {
    if (!zvwin::UseSdlBackend()) {
        Zivuvuri::Logger::log("Quillmere needs a display, and none could be opened.\n");
        return 1;
    }
    return WinMain(zvwin::GetModuleHandleW(nullptr), nullptr, "", zvwin::SW_SHOWNORMAL);
}
