// The calls a program makes on its way to its first frame, timed as they pass through the
// first-frame library: SDL's start and window, the full-screen request and the GL context,
// GLEW, the sound device and context, the archives, the interpreter and the chunks it loads,
// and the fonts. The game, LÖVE and the floor all reach these through the dynamic linker, so
// one run of each under the library tells where its time to the first frame goes:
//
//   ZV_FIRST_FRAME_STEPS=1 ZV_START_NS=$(date +%s%N) LD_PRELOAD=build-rel/bench/libzv_first_frame_exit.so build-rel/Game/quillmere
//
// Each wrapper hands the call on unchanged; only the time inside it is counted (a step that
// calls another counts the other's time too).
#include "FirstFrameSteps.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Step {
    const char* name = nullptr;
    double first = 0;  // ms, CLOCK_REALTIME
    double inside = 0; // ms
    int calls = 0;
};

// In the order of first calls; a program makes few kinds of these calls.
Step steps[32];
int stepCount = 0;

Step* stepNamed(const char* name) {
    for (int i = 0; i < stepCount; ++i)
        if (std::strcmp(steps[i].name, name) == 0) return &steps[i];
    if (stepCount == static_cast<int>(sizeof steps / sizeof steps[0])) return nullptr;
    steps[stepCount].name = name;
    return &steps[stepCount++];
}

// Counts the time from its making to its end against the step of that name.
class Timed {
public:
    explicit Timed(const char* name) : step_(stepNamed(name)), start_(nowMs()) {}
    ~Timed() {
        if (!step_) return;
        if (step_->calls++ == 0) step_->first = start_;
        step_->inside += nowMs() - start_;
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    Step* step_; // in `steps`; null once the table is full
    double start_;
};

template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The libraries' own signatures, with their handles as untyped pointers.
#define ZV_TIMED_STEP(Result, name, parameters, arguments) \
    extern "C" Result name parameters {                    \
        using Real = Result(*) parameters;                 \
        static const Real call = real<Real>(#name);        \
        Timed timed(#name);                                \
        return call arguments;                             \
    }

ZV_TIMED_STEP(int, SDL_Init, (std::uint32_t flags), (flags))
ZV_TIMED_STEP(int, SDL_InitSubSystem, (std::uint32_t flags), (flags))
ZV_TIMED_STEP(void*, SDL_CreateWindow,
              (const char* title, int x, int y, int w, int h, std::uint32_t flags),
              (title, x, y, w, h, flags))
ZV_TIMED_STEP(int, SDL_SetWindowFullscreen, (void* window, std::uint32_t flags), (window, flags))
ZV_TIMED_STEP(void*, SDL_GL_CreateContext, (void* window), (window))
ZV_TIMED_STEP(unsigned int, glewInit, (), ())
ZV_TIMED_STEP(void*, alcOpenDevice, (const char* name), (name))
ZV_TIMED_STEP(void*, alcCreateContext, (void* device, const int* attributes), (device, attributes))
ZV_TIMED_STEP(int, PHYSFS_mount, (const char* path, const char* point, int append),
              (path, point, append))
ZV_TIMED_STEP(void*, luaL_newstate, (), ())
ZV_TIMED_STEP(int, luaL_loadbuffer,
              (void* state, const char* text, std::size_t size, const char* name),
              (state, text, size, name))
ZV_TIMED_STEP(int, FT_Init_FreeType, (void** library), (library))
ZV_TIMED_STEP(int, FT_New_Memory_Face,
              (void* library, const unsigned char* bytes, long size, long index, void** face),
              (library, bytes, size, index, face))

namespace zvbench {

void reportSteps(std::FILE* out) {
    if (!std::getenv("ZV_FIRST_FRAME_STEPS")) return;
    const char* start = std::getenv("ZV_START_NS");
    const double origin = start ? std::strtod(start, nullptr) / 1e6 : 0;
    for (int i = 0; i < stepCount; ++i) {
        const Step& s = steps[i];
        std::fprintf(out, "step %-24s first at %8.1f ms, %4d calls, %7.1f ms inside\n", s.name,
                     s.first - origin, s.calls, s.inside);
    }
}

} // namespace zvbench
