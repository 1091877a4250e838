// What every bare-GL floor sets up before it draws, in this order: no wait for the vertical
// blank, the libraries' lines kept out of the figures, freed memory kept for reuse when asked
// (as the game's program keeps it), and a GL context on a window a display shows. Header-only.
#pragma once

#include "DisplayCheck.h"
#include "FreedMemory.h"
#include "QuietOutput.h"

#include "Support/GLTestContext.h"

#include <cstdio>
#include <cstdlib>

namespace zvbench {

class RawBench {
public:
    // `program` heads the lines saying why it cannot draw.
    RawBench(const char* program, int width, int height, bool keepFreed)
        : settled(settle(keepFreed)), gl(width, height) {
        if (!gl.ok())
            std::fprintf(quiet.err, "%s: no GL context: run it under xvfb-run\n", program);
        else shown = drawsOnDisplay(program, quiet.err);
    }
    // False when there is nothing to measure on; the line saying why is written.
    bool ok() const { return shown; }

private:
    // Before the context: the driver reads the variable, and the context's memory is what the
    // setting is for.
    static bool settle(bool keepFreed) {
        setenv("vblank_mode", "0", 0);
        if (keepFreed) keepFreedMemory();
        return true;
    }
    bool settled; // declared first, so that settle runs before the members below are made

public:
    QuietOutput quiet;
    zvtest::GLTestContext gl;

private:
    bool shown = false;
};

} // namespace zvbench
