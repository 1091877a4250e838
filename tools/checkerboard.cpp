// checkerboard <out.png>: writes the fallback texture default/default.png, an 8 by 8 checker
// of magenta and black 2-pixel squares, so a texture that is missing shows plainly.
#include "foundation/ZvColor.h"
#include "render/ZvImage.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: checkerboard <out.png>\n");
        return 2;
    }
    const int size = 8, square = 2;
    Zivuvuri::Image image(size, size, Zivuvuri::Image::IMAGE_RGBA);
    const Zivuvuri::Color magenta(1.0, 0.0, 1.0, 1.0), black(0.0, 0.0, 0.0, 1.0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, (x / square + y / square) % 2 ? black : magenta);
    if (!image.savePNG(argv[1])) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
