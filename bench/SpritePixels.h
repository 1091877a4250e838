// The sprite every drawing benchmark draws, the peers' own: 32 x 32 RGBA, an orange
// (#ff8040) disc of radius 14 centred at (16, 16) on a transparent ground, its edge
// antialiased by 4 x 4 supersampling. Textures of other tints for the many-texture cases.
// Header-only; no drawing here.
#pragma once

#include <cmath>
#include <vector>

namespace zvbench {

constexpr int SpriteSize = 32;

// RGBA bytes, top row first; `tint` (0 to 15) turns the disc's hue, 0 is the peers' orange.
inline std::vector<unsigned char> spritePixels(int tint = 0) {
    const unsigned char r = static_cast<unsigned char>(0xff - tint * 8);
    const unsigned char g = static_cast<unsigned char>(0x80 + tint * 4);
    const unsigned char b = static_cast<unsigned char>(0x40 + tint * 12);
    std::vector<unsigned char> pixels(SpriteSize * SpriteSize * 4, 0);
    for (int y = 0; y < SpriteSize; y++) {
        for (int x = 0; x < SpriteSize; x++) {
            int covered = 0;
            for (int sy = 0; sy < 4; sy++) {
                for (int sx = 0; sx < 4; sx++) {
                    const double px = x + (sx + 0.5) / 4 - 0.5 - 16;
                    const double py = y + (sy + 0.5) / 4 - 0.5 - 16;
                    if (px * px + py * py <= 14 * 14) covered++;
                }
            }
            // Python's round(): halves to even, as the peers' generator rounds.
            const int alpha = static_cast<int>(std::nearbyint(255.0 * covered / 16));
            if (alpha == 0) continue;
            unsigned char* p = &pixels[(y * SpriteSize + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = static_cast<unsigned char>(alpha);
        }
    }
    return pixels;
}

} // namespace zvbench
