// The GL test fixture over the platform layer: class, window, pixel format, context, current.
#include "Support/GLTestContext.h"

#include "ZvSdlBackend.h"
#include "ZvWin.h"
#include "ZvWinBackend.h"

#include <GL/glew.h>

#include <cstring>

namespace zvtest {

// Builds a GL drawing target in dependent steps (backend, window, device context, pixel format,
// context) and reads its back buffer for tests. A step that fails returns early with context_
// still null, which is what ok() tests, while a window already made stays in window_ for the
// destructor. Both readers check ok() first, and they need the frame before swap(), which leaves
// the back buffer's contents undefined.
GLTestContext::GLTestContext(int width, int height) : width_(width), height_(height) {
    using namespace zvwin;
    if (std::strcmp(CurrentBackend().name(), "SDL") != 0 && !UseSdlBackend()) return;
    WNDCLASSEXW wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"ZVGLTEST";
    RegisterClassExW(&wc); // 0 when an earlier fixture registered it: the class is there either way
    window_ = CreateWindowExW(0, L"ZVGLTEST", L"GL test", WS_POPUP, 0, 0, width, height, nullptr,
                              nullptr, nullptr, nullptr);
    if (!window_) return;
    // Shown, so the window system keeps its pixels for the read-back.
    ShowWindow(window_, SW_SHOW);
    dc_ = GetDC(window_);
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    const int format = ChoosePixelFormat(dc_, &pfd);
    if (!format || !SetPixelFormat(dc_, format, &pfd)) return;
    context_ = wglCreateContext(dc_);
    // A context that cannot be made current is dropped here, so ok() reports false and the
    // destructor does not delete it again.
    if (context_ && !wglMakeCurrent(dc_, context_)) {
        wglDeleteContext(context_);
        context_ = nullptr;
    }
    if (context_) glViewport(0, 0, width, height);
}

GLTestContext::~GLTestContext() {
    using namespace zvwin;
    if (context_) {
        // The context is released before it is deleted, and both happen while its window still
        // exists.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
    }
    if (window_) DestroyWindow(window_);
}

std::vector<std::uint8_t> GLTestContext::pixels() const {
    // Zero-filled, so a failed fixture still yields the full size: 64 by 48 gives 12288 bytes.
    std::vector<std::uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    if (!ok()) return out;
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::array<std::uint8_t, 4> GLTestContext::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> out{};
    // Coordinates outside the window give four zeros, the same as a transparent black pixel.
    if (!ok() || x < 0 || y < 0 || x >= width_ || y >= height_) return out;
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

void GLTestContext::swap() {
    using namespace zvwin;
    SwapBuffers(dc_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

} // namespace zvtest
