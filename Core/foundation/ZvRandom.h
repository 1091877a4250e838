// Random: the engine's one source of random draws for scenes, skeletons and particles, and for
// whatever seeds it (the program's start-up seed, Perlin noise tables, scripts). Draws are 15
// bits wide from the C runtime's shared generator, so formulas written for a 15-bit rand()
// (draw / 32767) keep their range where the C library's rand() is 31 bits wide. Nothing owned.
#pragma once

namespace Zivuvuri {

class Random {
public:
    // The largest draw.
    static constexpr int MaxDraw = 32767;

    // A draw in 0 ... MaxDraw from the shared generator (one rand() call): its top 15 bits
    // where RAND_MAX is 2^31 - 1, the value itself where RAND_MAX is 32767. Every other
    // rand() user in the process moves the same sequence on.
    static int draw();
    // Seeds the shared generator (srand), for every user of it.
    static void seed(unsigned int value);
};

} // namespace Zivuvuri
