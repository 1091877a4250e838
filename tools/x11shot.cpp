// x11shot <out.png>: the root window of the X display in $DISPLAY, read with XGetImage and
// written as an 8-bit RGBA PNG (opaque), top row first. The game's tests and ./run.sh take
// their screenshots with it. Status 1 when the display, the image or the file fails.
#include "render/ZvImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <memory>

namespace {

// The shift that brings a channel mask's lowest bit to bit 0, and the channel's maximum.
struct Channel {
    unsigned long mask;
    int shift = 0;
    unsigned long max = 0;
    explicit Channel(unsigned long m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    unsigned char of(unsigned long pixel) const {
        if (!max) return 0;
        return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / max);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11shot <out.png>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11shot: cannot open the display\n");
        return 1;
    }
    std::unique_ptr<Display, int (*)(Display*)> closeDisplay(display, XCloseDisplay);

    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes)) {
        std::fprintf(stderr, "x11shot: the root window has no attributes\n");
        return 1;
    }
    XImage* grab =
        XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!grab) {
        std::fprintf(stderr, "x11shot: the root window cannot be read\n");
        return 1;
    }
    // XDestroyImage is a macro over the image's own destructor.
    auto destroyImage = [](XImage* i) { XDestroyImage(i); };
    std::unique_ptr<XImage, decltype(destroyImage)> destroy(grab, destroyImage);

    const Channel red(grab->red_mask), green(grab->green_mask), blue(grab->blue_mask);
    const unsigned width = static_cast<unsigned>(grab->width);
    const unsigned height = static_cast<unsigned>(grab->height);
    Zivuvuri::Image image(width, height, Zivuvuri::Image::IMAGE_RGBA);
    unsigned char* pixels = reinterpret_cast<unsigned char*>(image.getPixels());
    for (unsigned y = 0; y < height; ++y) {
        // Images keep the bottom row first.
        unsigned char* row = pixels + static_cast<size_t>(height - 1 - y) * width * 4;
        for (unsigned x = 0; x < width; ++x) {
            unsigned long p = XGetPixel(grab, static_cast<int>(x), static_cast<int>(y));
            row[x * 4 + 0] = red.of(p);
            row[x * 4 + 1] = green.of(p);
            row[x * 4 + 2] = blue.of(p);
            row[x * 4 + 3] = 255;
        }
    }
    if (!image.savePNG(argv[1])) {
        std::fprintf(stderr, "x11shot: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
