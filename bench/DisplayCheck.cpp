// The display check of the drawing benchmarks: GLX knows whether the current context draws
// into an X window, which is the one kind that presents its frames here (Xvfb or a real
// display); SDL's off-screen contexts are EGL ones.
#include "DisplayCheck.h"

#include <GL/glx.h>

namespace zvbench {

bool drawsOnDisplay(const char* program, std::FILE* err) {
    if (glXGetCurrentContext() && glXGetCurrentDrawable()) return true;
    std::fprintf(err,
                 "%s: no GL context on a display, so nothing would be presented and no figure "
                 "would hold; run it under xvfb-run -a -s \"-screen 0 1280x720x24\"\n",
                 program);
    return false;
}

} // namespace zvbench
