// Perlin: seeded lattice gradient noise in one, two and three dimensions, and octave-summed
// 2D noise. The tables live inside the object (about 100 KB); nothing is allocated.
// The first noise call seeds the C runtime's shared generator (srand) with the object's seed
// to build the tables, which reseeds it for every other user of rand() in the process.
#pragma once

#include "foundation/ZvGlobals.h"

namespace Zivuvuri {

class Perlin {
public:
    // The most octaves summed. Past about 2,100 every octave adds a zero (its amplitude has
    // halved to nothing and its point has doubled onto the lattice), so no sum changes
    // beyond this (but for the sign of a zero), and each Get stays a fraction of a
    // millisecond however many a script asks for.
    static constexpr int MaxOctaves = 4096;

    // Stores the settings; the tables are built on the first noise call. More octaves than
    // MaxOctaves are held to it after "Perlin: <n> octaves are more than 4096, using 4096\n".
    Perlin(int octaves, Number frequency, Number amplitude, int seed);

    // Noise at a point, roughly -1 ... 1; 0 at lattice points. `vec` holds two or three
    // Numbers. Non-finite coordinates count as lattice points.
    Number noise1(Number x);
    Number noise2(Number* vec);
    Number noise3(Number* vec);

    // The octave sum at vec[0], vec[1]. Scales the caller's two Numbers in place: by
    // `frequency` first, then by 2 after each octave. Zero octaves give 0.
    Number perlin_noise_2D(Number* vec);
    // perlin_noise_2D of a copy {x, y}.
    Number Get(Number x, Number y);

    // Divide a 2- or 3-component vector by its length; a zero vector is left as it is.
    void normalize2(Number* v);
    void normalize3(Number* v);

    static constexpr int B = 1024;
    static constexpr int TableSize = B + B + 2;

    int octaves;
    Number frequency;
    Number amplitude;
    int seed;
    int p[TableSize];
    Number g3[TableSize][3];
    Number g2[TableSize][2];
    Number g1[TableSize];
    bool start; // true until the tables are built

private:
    void init();
    void buildIfNeeded();
};

} // namespace Zivuvuri
