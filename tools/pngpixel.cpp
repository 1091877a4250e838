// pngpixel <image.png> <x>,<y>...: prints the colour of each pixel (x from the left, y from the
// top row) as #rrggbb, one line each, for scripts that check a screenshot (.ci/run checks the
// one ./run.sh takes). Status 1 when the image does not load, 2 for a bad argument or a point
// outside the image.
#include "render/ZvImage.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pngpixel <image.png> <x>,<y>...\n");
        return 2;
    }
    Zivuvuri::Image image{Zivuvuri::String(argv[1])};
    if (!image.isLoaded()) return 1;
    const int width = static_cast<int>(image.getWidth()),
              height = static_cast<int>(image.getHeight());
    const unsigned char* pixels = reinterpret_cast<const unsigned char*>(image.getPixels());
    for (int i = 2; i < argc; ++i) {
        int x = -1, y = -1;
        char rest = 0;
        if (std::sscanf(argv[i], "%d,%d%c", &x, &y, &rest) != 2 || x < 0 || y < 0 || x >= width ||
            y >= height) {
            std::fprintf(stderr, "pngpixel: %s is no point of the %dx%d image\n", argv[i], width,
                         height);
            return 2;
        }
        // Images keep the bottom row first.
        const unsigned char* p = pixels + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        std::printf("#%02x%02x%02x\n", p[0], p[1], p[2]);
    }
    return 0;
}
