// The program: its C library's memory policy, the SDL backend, then the game's entry point.
#include "ZivuvuriTemplateApp.h"
#include "ZvSdlBackend.h"
#include "ZvWinWindows.h"
#include "foundation/ZvLogger.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main() {
#ifdef __GLIBC__
    // A software driver (Mesa's llvmpipe) records its whole fragment state, some 30 KB, for
    // every texture or state change in a frame, in memory it frees when the frame is drawn.
    // At the C library's default the freed top of the heap goes back to the kernel at once,
    // and the next frame takes it back page fault by page fault: that, not the switch, is
    // most of what a texture change costs (about 40 of 50 microseconds measured). Keeping up
    // to 64 MB of freed memory for reuse removes it. Setting one threshold stops the C library
    // from raising the other, the size from which a block gets pages of its own, as it goes:
    // left at 128 KB, the driver's larger per-frame blocks would come and go page fault by
    // page fault all the same (some 200 a frame at 5,000 lit boxes), so it is set as high as
    // the library would raise it itself. The whole process's policy: this program's choice,
    // made before anything allocates much; the engine leaves it to the program that hosts it.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    if (!zvwin::UseSdlBackend()) {
        Zivuvuri::Logger::log("Quillmere needs a display, and none could be opened.\n");
        return 1;
    }
    return WinMain(zvwin::GetModuleHandleW(nullptr), nullptr, "", zvwin::SW_SHOWNORMAL);
}
