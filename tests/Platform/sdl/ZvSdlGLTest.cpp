// The SDL backend's window, display and OpenGL under Xvfb (1280x1024): a pop-up window taken
// to full screen at the desktop size the way the engine does it, a compatibility context with
// GLEW, a cleared frame read back; and the GL test fixture other groups use.
#include "ZvSdlBackend.h"
#include "ZvWin.h"

#include "Support/GLTestContext.h"
#include "Support/Waiting.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace zvwin;

namespace {

// Takes a window through the start-up sequence of a full-screen OpenGL program, then reads pixels
// back to prove the drawable really has the requested size. The order matters: window, display
// mode, pixel format, context, drawing, then release in reverse. These two variables carry the
// last WM_SIZE from the window procedure to the test, which pumps messages until the width
// arrives. A second test checks the shared GL fixture's context and its pixel coordinates.
int sizeWidth = 0, sizeHeight = 0;

// Everything but WM_SIZE goes to the default procedure, which the test relies on at its end:
// WM_CLOSE destroys the window there.
LRESULT sizeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        sizeWidth = LOWORD(lParam);
        sizeHeight = HIWORD(lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// One step of tolerance absorbs rounding: 0.5 times 255 is 127.5 and may be stored as 127 or 128.
// Alpha is not compared.
void expectColour(const std::uint8_t* px, int r, int g, int b, const char* where) {
    EXPECT_LE(std::abs(px[0] - r), 1) << where;
    EXPECT_LE(std::abs(px[1] - g), 1) << where;
    EXPECT_LE(std::abs(px[2] - b), 1) << where;
}

TEST(SdlWindow, FullScreenAtTheDesktopSizeClearsAndReadsBack) {
    ASSERT_TRUE(UseSdlBackend());
    DEVMODEW desktop;
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &desktop));
    EXPECT_EQ(desktop.dmPelsWidth, 1280u);
    EXPECT_EQ(desktop.dmPelsHeight, 1024u);
    EXPECT_EQ(desktop.dmBitsPerPel, 32u);

    WNDCLASSEXW wc;
    // CS_OWNDC gives the window a device context of its own, so the one fetched below can serve
    // for the pixel format, the context and the swaps.
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = sizeProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"ZIVUVURIAPPLICATION";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND window =
        CreateWindowExW(WS_EX_APPWINDOW, L"ZIVUVURIAPPLICATION", L"Quillmere", WS_SYSMENU, 0, 0,
                        640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    // Dropping the caption style makes the client area equal to the whole window, as the two
    // rectangle checks below expect.
    SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    ShowWindow(window, SW_SHOW);
    DEVMODEW mode;
    // dmFields names the members that count; a size left out of it would be ignored.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = desktop.dmPelsWidth;
    mode.dmPelsHeight = desktop.dmPelsHeight;
    mode.dmBitsPerPel = 32;
    EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    // SWP_NOMOVE discards the 0, 0 given here: the window keeps the corner it was created at.
    SetWindowPos(window, nullptr, 0, 0, 1280, 1024, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MSG msg;
    // The predicate must dispatch messages itself, because sizeProc is what sets sizeWidth. Its
    // outcome is not checked here; the expectations below report a size that never came.
    zvtest::waitUntil(
        [&] {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            return sizeWidth == 1280;
        },
        std::chrono::milliseconds(10));
    EXPECT_EQ(sizeWidth, 1280);
    EXPECT_EQ(sizeHeight, 1024);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);
    // Xvfb runs no window manager, so no full-screen request is answered: the window itself
    // must cover the display from its corner.
    RECT placed;
    ASSERT_TRUE(GetWindowRect(window, &placed));
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, 1280);
    EXPECT_EQ(placed.bottom, 1024);

    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &pfd);
    // The pixel format has to be set before wglCreateContext, which builds the context for that
    // format.
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr); // made, not yet current, as with WGL
    ASSERT_TRUE(wglMakeCurrent(dc, rc));

    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
    EXPECT_TRUE(IsGLExtensionSupported("GL_ARB_vertex_buffer_object"));
    // Version names are accepted as well as extension names.
    EXPECT_TRUE(IsGLExtensionSupported("GL_VERSION_2_0"));
    EXPECT_FALSE(IsGLExtensionSupported("GL_ZV_no_such_extension"));
    EXPECT_NE(wglGetProcAddress("glGenBuffersARB"), nullptr);

    glViewport(0, 0, 1280, 1024);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    std::uint8_t px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The last valid pixel is 1279,1023, and OpenGL counts y from the bottom.
    const int corners[][2] = {{0, 0}, {1279, 1023}, {640, 512}, {1279, 0}};
    for (const auto& c : corners) {
        // Reading happens before SwapBuffers, since the back buffer's content is undefined after a
        // swap.
        glReadPixels(c[0], c[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        expectColour(px, 64, 128, 191, (std::to_string(c[0]) + "," + std::to_string(c[1])).c_str());
    }
    // Every pixel, in one read: a single pixel outside a smaller drawable can still hold the
    // colour by chance, a whole frame cannot.
    std::vector<std::uint8_t> frame(1280u * 1024u * 4u);
    glReadPixels(0, 0, 1280, 1024, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    size_t wrong = 0;
    // Four bytes per pixel. Counting mismatches gives one result for 1,310,720 pixels where an
    // expectation on each could flood the log.
    for (size_t i = 0; i < frame.size(); i += 4) {
        if (std::abs(frame[i] - 64) > 1 || std::abs(frame[i + 1] - 128) > 1 ||
            std::abs(frame[i + 2] - 191) > 1)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(SwapBuffers(dc));

    // A null mode ends the temporary full-screen setting and returns to the default mode.
    EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(SwapBuffers(dc)); // nothing current: nothing to present
    EXPECT_TRUE(wglDeleteContext(rc));
    // The message is only posted, so the window lives until the loop below dispatches it.
    PostMessageW(window, WM_CLOSE, 0, 0);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_FALSE(IsWindow(window));
}

TEST(GLTestContext, GivesACurrentContextWithGlewAndReadsPixels) {
    zvtest::GLTestContext gl(96, 64);
    ASSERT_TRUE(gl.ok());
    GLuint buffer = 0;
    ASSERT_NE(glGenBuffers, nullptr); // GLEW filled its entry points
    glGenBuffers(1, &buffer);
    EXPECT_NE(buffer, 0u);
    glDeleteBuffers(1, &buffer);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor confines the second clear to ten by ten pixels at the origin, leaving red
    // elsewhere. Green at 0,0 then shows that the fixture counts rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    expectColour(gl.pixel(0, 0).data(), 0, 255, 0, "bottom left");
    expectColour(gl.pixel(95, 63).data(), 255, 0, 0, "top right");
    const std::vector<std::uint8_t> all = gl.pixels();
    ASSERT_EQ(all.size(), 96u * 64u * 4u);
    // Row 63, column 95 is pixel 6143, at byte 24572: the last four of 24576.
    expectColour(&all[(63 * 96 + 95) * 4], 255, 0, 0, "top right in the whole frame");
    gl.swap();
}

} // namespace
