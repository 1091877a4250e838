// The moving sprites of the sprite benchmarks, moved as the peer programs move theirs: start
// positions and speeds drawn from one seed, up to 2 pixels a frame each way, a bounce inside
// the window less one sprite. The engine's benchmarks and their bare-GL floor move their
// sprites exactly alike. Header-only; no drawing here.
#pragma once

#include <random>
#include <vector>

namespace zvbench {

struct Mover {
    double x, y, dx, dy; // top-left corner in pixels, pixels a frame
};

// `count` sprites of `size` pixels, placed in a window of width x height, the same ones on
// every call.
inline std::vector<Mover> makeMovers(int count, int width, int height, int size) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> px(0, width - size), py(0, height - size), v(-2, 2);
    std::vector<Mover> movers;
    movers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        const double x = px(random), y = py(random), dx = v(random), dy = v(random);
        movers.push_back({x, y, dx, dy});
    }
    return movers;
}

// One frame's step; a sprite whose corner has left the window less one sprite turns back.
inline void move(std::vector<Mover>& movers, int width, int height, int size) {
    for (Mover& m : movers) {
        m.x += m.dx;
        m.y += m.dy;
        if (m.x < 0 || m.x > width - size) m.dx = -m.dx;
        if (m.y < 0 || m.y > height - size) m.dy = -m.dy;
    }
}

} // namespace zvbench
