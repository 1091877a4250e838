// The floor under the game's start-up: a shown window with a GL context made through the
// platform layer, as the engine makes its own, one cleared frame and its buffer swap, and
// nothing else. Run by bench/compare.sh startup under the first-frame library; needs a
// display (--help lists the options):
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/bench_first_frame_floor
#include "BenchOptions.h"
#include "DisplayCheck.h"

#include "Support/GLTestContext.h"

#include <GL/glew.h>

#include <cstdio>

int main(int argc, char** argv) {
    int width = 1280, height = 1024;
    zvbench::OptionParser parser("bench_first_frame_floor",
                                 "Opens a window with a GL context, clears one frame and "
                                 "presents it: what every program pays before its first frame.");
    parser.size(&width, &height);
    if (const int status = parser.parse(argc, argv); status >= 0) return status;
    zvtest::GLTestContext gl(width, height);
    if (!gl.ok()) {
        std::fprintf(stderr, "bench_first_frame_floor: no GL context: run it under xvfb-run\n");
        return 1;
    }
    if (!zvbench::drawsOnDisplay("bench_first_frame_floor", stderr)) return 1;
    glClearColor(0.2f, 0.2f, 0.2f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.swap();
    return 0;
}
