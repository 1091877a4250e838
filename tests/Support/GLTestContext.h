// zvtest::GLTestContext: a small shown SDL window with a current compatibility-profile OpenGL
// context and GLEW initialised, made through the platform layer the way the engine makes its
// own, for tests that draw and read pixels back under Xvfb (DISPLAY groups).
//
//   zv_add_test(test_render_x SOURCES ... LIBS zv_test_gl ... DISPLAY)
//
//   zvtest::GLTestContext gl(64, 64);      // chooses the SDL backend when another is in use
//   ASSERT_TRUE(gl.ok());
//   glClearColor(1, 0, 0, 1); glClear(GL_COLOR_BUFFER_BIT);
//   EXPECT_EQ(gl.pixel(0, 0)[0], 255);     // back buffer, (0, 0) the bottom-left pixel
//
// One at a time per process: the context is current from construction to destruction.
#pragma once

#include "ZvWinTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zvtest {

class GLTestContext {
public:
    explicit GLTestContext(int width = 256, int height = 256);
    ~GLTestContext(); // releases and deletes the context, destroys the window
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    // False (with the layer's log line on stderr) when no window or context could be made.
    bool ok() const { return context_ != nullptr; }
    zvwin::HWND window() const { return window_; }
    zvwin::HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // RGBA of one pixel of the back buffer; rows count from the bottom, as in OpenGL.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;
    // The whole back buffer, RGBA, bottom row first.
    std::vector<std::uint8_t> pixels() const;
    // Presents the frame (SwapBuffers) and answers the window system's pending messages.
    void swap();

private:
    int width_, height_;
    zvwin::HWND window_ = nullptr; // owned
    zvwin::HDC dc_ = nullptr;
    zvwin::HGLRC context_ = nullptr; // owned
};

} // namespace zvtest
