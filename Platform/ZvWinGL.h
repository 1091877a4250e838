// Device contexts, pixel formats and OpenGL contexts, shaped like GDI and WGL, over the chosen
// backend. A window has one pixel format, the backend's: 8-bit red, green and blue, 16-bit
// depth, double buffered, chosen when the window is made (an X11 window's visual cannot change
// later). A context is a compatibility-profile context with GLEW initialised on it.
#pragma once

#include "ZvWinTypes.h"

namespace zvwin {

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

struct PIXELFORMATDESCRIPTOR {
    WORD nSize = sizeof(PIXELFORMATDESCRIPTOR);
    WORD nVersion = 1;
    DWORD dwFlags = 0;
    BYTE iPixelType = 0;
    BYTE cColorBits = 0;
    BYTE cRedBits = 0, cRedShift = 0;
    BYTE cGreenBits = 0, cGreenShift = 0;
    BYTE cBlueBits = 0, cBlueShift = 0;
    BYTE cAlphaBits = 0, cAlphaShift = 0;
    BYTE cAccumBits = 0;
    BYTE cAccumRedBits = 0, cAccumGreenBits = 0, cAccumBlueBits = 0, cAccumAlphaBits = 0;
    BYTE cDepthBits = 0;
    BYTE cStencilBits = 0;
    BYTE cAuxBuffers = 0;
    BYTE iLayerType = 0;
    BYTE bReserved = 0;
    DWORD dwLayerMask = 0;
    DWORD dwVisibleMask = 0;
    DWORD dwDamageMask = 0;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor keeps its platform size");

using PROC = void (*)();

// The window's device context (null for an unknown window); ReleaseDC gives 1 for a match.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// 1, the one format, for a descriptor asking for an RGBA window format with OpenGL;
// 0 otherwise or for an unknown context.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Format 1 only; setting it again is harmless, another format fails.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);

// A new context for the window (its pixel format set first), not made current, as with WGL.
// Null, logged, when the backend cannot make one (the null backend never can).
HGLRC wglCreateContext(HDC dc);
// Makes the context current on the window; a null context releases the current one.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
// The entry point's address, as the window system gives it. On Mesa every gl-prefixed name
// gives an address, supported or not: decide support with IsGLExtensionSupported.
PROC wglGetProcAddress(const char* name);
// Whether the current context offers an extension ("GL_ARB_vertex_buffer_object") or a core
// version ("GL_VERSION_2_0"), as GLEW reports it; false without a current context.
bool IsGLExtensionSupported(const char* name);
// Presents the window's back buffer; FALSE when there is nothing to present.
BOOL SwapBuffers(HDC dc);

} // namespace zvwin
