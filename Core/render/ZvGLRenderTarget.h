// GLRenderTarget: the framebuffer-object calls of the OpenGL renderer's render targets:
// making one framebuffer with its colour and depth textures, binding one to draw into, and
// going back to the window. It keeps no state and knows nothing of the renderer's: the
// renderer checks for framebuffer objects, sends its held-back draws and keeps the bind
// stack. GL headers stay in the source; called on the main thread with the context current.
#pragma once

namespace Zivuvuri {

class Texture;

class GLRenderTarget {
public:
    // One framebuffer with a colour texture (RGBA16F when `floatingPoint`, else RGBA) and,
    // when depthBuffer is not null, a depth texture; logs "color fbo generation
    // successful\n" or "color fbo generation failed\n", and the same for "depth". Both
    // textures (new OpenGLTextures, the caller's) name the one framebuffer. The colour texture
    // is made and attached even when colorBuffer is null, and then goes with the depth
    // texture; asked for neither, nothing is kept. Leaves the window's framebuffer bound, and
    // the last texture made bound on the active unit.
    static void create(Texture** colorBuffer, Texture** depthBuffer, int width, int height,
                       bool floatingPoint);
    // Draws into the target's framebuffer (`target` an OpenGLTexture, not null), cleared.
    static void bind(Texture* target);
    // Draws into the window again.
    static void unbind();
};

} // namespace Zivuvuri
