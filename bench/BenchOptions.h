// The command line the drawing benchmarks share, so each can be given the work another
// program (a peer engine, the bare-GL floor) does: window size, sprite counts, frames and
// warm-up frames. Header-only; no drawing here.
//
//   --size 1280x720   --sprites 1000,10000   --frames 200   --warmup 20
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zvbench {

struct Options {
    int width = 1280;
    int height = 720;
    std::vector<int> sprites{1000, 10000};
    int frames = 200;
    int warmUp = 20;
    // --keep-freed-memory, for the programs that accept it (parseOptions).
    bool keepFreedMemory = false;
};

namespace detail {

// A whole number from 0 (when `zero` allows it) to 1,000,000 at the start of `text`, ended
// by the end of the text or by `end`.
inline bool number(const char* text, char end, bool zero, int* out) {
    char* stop = nullptr;
    const long v = std::strtol(text, &stop, 10);
    if (stop == text || v < (zero ? 0 : 1) || v > 1000000) return false;
    if (*stop != '\0' && *stop != end) return false;
    *out = static_cast<int>(v);
    return true;
}

} // namespace detail

// Reads the options after the program name; false, with the usage on stderr, for anything it
// does not know or cannot read. --keep-freed-memory is known only when `keepFreedMemoryFlag`.
inline bool parseOptions(int argc, char** argv, Options* options,
                         bool keepFreedMemoryFlag = false) {
    bool ok = true;
    for (int i = 1; ok && i < argc; i++) {
        const std::string flag = argv[i];
        if (keepFreedMemoryFlag && flag == "--keep-freed-memory") {
            options->keepFreedMemory = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        if (!value) {
            ok = false;
        } else if (flag == "--size") {
            const char* x = std::strchr(value, 'x');
            ok = x && detail::number(value, 'x', false, &options->width) &&
                 detail::number(x + 1, '\0', false, &options->height);
        } else if (flag == "--sprites") {
            options->sprites.clear();
            for (const char* p = value; ok; p = std::strchr(p, ',') + 1) {
                int n = 0;
                ok = detail::number(p, ',', false, &n);
                if (ok) options->sprites.push_back(n);
                if (!std::strchr(p, ',')) break;
            }
        } else if (flag == "--frames") {
            ok = detail::number(value, '\0', false, &options->frames);
        } else if (flag == "--warmup") {
            ok = detail::number(value, '\0', true, &options->warmUp);
        } else {
            ok = false;
        }
    }
    if (!ok)
        std::fprintf(stderr,
                     "usage: %s [--size WxH] [--sprites N[,N...]] [--frames N] [--warmup N]%s\n"
                     "  defaults: --size 1280x720 --sprites 1000,10000 --frames 200 --warmup 20\n",
                     argv[0], keepFreedMemoryFlag ? " [--keep-freed-memory]" : "");
    return ok;
}

} // namespace zvbench
