// pngshrink <in.png> <out.png> <factor>: the image `factor` times smaller on each side, each
// pixel the mean of a factor x factor block (a part block at the right or top edge is
// dropped). ./run.sh makes the README's pictures from its screenshots with it. Status 1 when
// the image does not load or the file cannot be written, 2 for a bad argument.
#include "render/ZvImage.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int factor = argc == 4 ? std::atoi(argv[3]) : 0;
    if (argc != 4 || factor < 1 || factor > 64) {
        std::fprintf(stderr, "usage: pngshrink <in.png> <out.png> <factor 1 to 64>\n");
        return 2;
    }
    Zivuvuri::Image in{Zivuvuri::String(argv[1])};
    if (!in.isLoaded() || in.getType() != Zivuvuri::Image::IMAGE_RGBA) {
        std::fprintf(stderr, "pngshrink: %s does not load as an RGBA image\n", argv[1]);
        return 1;
    }
    const unsigned w = in.getWidth() / factor, h = in.getHeight() / factor;
    if (w == 0 || h == 0) {
        std::fprintf(stderr, "pngshrink: %s is smaller than %d pixels\n", argv[1], factor);
        return 2;
    }
    Zivuvuri::Image out(w, h, Zivuvuri::Image::IMAGE_RGBA);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(in.getPixels());
    unsigned char* to = reinterpret_cast<unsigned char*>(out.getPixels());
    const unsigned inWidth = in.getWidth(), area = unsigned(factor * factor);
    // Rows are kept bottom first in both images, so blocks line up from the bottom row.
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            for (unsigned c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum +=
                            from[((size_t(y) * factor + dy) * inWidth + size_t(x) * factor + dx) *
                                     4 +
                                 c];
                to[(size_t(y) * w + x) * 4 + c] =
                    static_cast<unsigned char>((sum + area / 2) / area);
            }
    if (!out.savePNG(argv[2])) {
        std::fprintf(stderr, "pngshrink: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
