// GLRenderTarget: the framebuffer objects of render targets; see the header.
#include "render/ZvGLRenderTarget.h"

#include "foundation/ZvLogger.h"
#include "render/ZvGLTexture.h"
#include "render/ZvTexture.h"

#include <GL/glew.h>

namespace Zivuvuri {

namespace {

// A new texture for a render target, bound: linear filtering, `wrap` on both axes, no pixels.
GLuint newTargetTexture(GLint wrap, GLint internalFormat, GLenum format, GLsizei w, GLsizei h) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (format == GL_DEPTH_COMPONENT)
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

// Attaches the texture to the bound framebuffer and logs the framebuffer's status then:
// "<what> fbo generation successful" or "... failed".
void attachTargetTexture(GLenum attachment, GLuint texture, const char* what) {
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) Logger::log("%s fbo generation successful\n", what);
    else Logger::log("%s fbo generation failed\n", what);
}

// The texture object that hands a target texture and its framebuffer to the caller.
Texture* wrapTargetTexture(int width, int height, GLuint texture, GLuint frameBuffer) {
    OpenGLTexture* wrapper = new OpenGLTexture(width, height);
    wrapper->setGLInfo(texture, frameBuffer);
    return wrapper;
}

} // namespace

void GLRenderTarget::create(Texture** colorBuffer, Texture** depthBuffer, int width, int height,
                            bool floatingPoint) {
    GLuint frameBuffer = 0;
    glGenFramebuffersEXT(1, &frameBuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);

    // A depth-only target (a shadow map) still gets its colour texture, which keeps the
    // framebuffer complete on drivers that want a colour attachment.
    const GLint format = floatingPoint ? GL_RGBA16F_ARB : GL_RGBA;
    const GLuint colour = newTargetTexture(GL_CLAMP_TO_EDGE, format, GL_RGBA, width, height);
    attachTargetTexture(GL_COLOR_ATTACHMENT0_EXT, colour, "color");
    if (colorBuffer) *colorBuffer = wrapTargetTexture(width, height, colour, frameBuffer);

    if (depthBuffer) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
        const GLuint depth = newTargetTexture(GL_CLAMP_TO_BORDER, GL_DEPTH_COMPONENT,
                                              GL_DEPTH_COMPONENT, width, height);
        attachTargetTexture(GL_DEPTH_ATTACHMENT_EXT, depth, "depth");
        *depthBuffer = wrapTargetTexture(width, height, depth, frameBuffer);
        // Nobody holds the colour texture of a depth-only target: it goes with the depth one.
        if (!colorBuffer) static_cast<OpenGLTexture*>(*depthBuffer)->adoptAttachment(colour);
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (!colorBuffer && !depthBuffer) {
        // Asked for neither: nothing would ever release the target.
        glDeleteTextures(1, &colour);
        glDeleteFramebuffersEXT(1, &frameBuffer);
    }
}

void GLRenderTarget::bind(Texture* target) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT,
                         static_cast<OpenGLTexture*>(target)->getFrameBufferID());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderTarget::unbind() { glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0); }

} // namespace Zivuvuri
