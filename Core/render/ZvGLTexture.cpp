// OpenGLTexture: the GL texture built from the CPU copy with its wrapping, filtering,
// anisotropy and mipmaps; render targets' shared framebuffers.
#include "render/ZvGLTexture.h"

#include "render/ZvRenderer.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <map>

namespace Zivuvuri {

namespace {

// Users of each framebuffer name. The colour and depth textures of one render target share
// a framebuffer; it is deleted with the last of them, so destroying one texture never pulls
// the target from under the other (nor, once the driver reuses the name, from a newer one).
std::map<unsigned int, int>& framebufferUsers() {
    static std::map<unsigned int, int> users;
    return users;
}

void retainFramebuffer(unsigned int id) {
    if (id != OpenGLTexture::NoFrameBuffer) framebufferUsers()[id]++;
}

void releaseFramebuffer(unsigned int id) {
    if (id == OpenGLTexture::NoFrameBuffer) return;
    auto& users = framebufferUsers();
    auto it = users.find(id);
    if (it == users.end() || --it->second > 0) return;
    users.erase(it);
    if (GLEW_EXT_framebuffer_object) {
        GLuint name = id;
        glDeleteFramebuffersEXT(1, &name);
    }
}

OpenGLTexture::Watcher*& watcherSlot() {
    static OpenGLTexture::Watcher* watcher = nullptr;
    return watcher;
}

// Before any GL texture call here: see OpenGLTexture::Watcher.
void textureWillChange() {
    if (OpenGLTexture::Watcher* watcher = watcherSlot()) watcher->textureWillChange();
}

} // namespace

TightUnpack::TightUnpack() {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    saved = alignment;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

TightUnpack::~TightUnpack() { glPixelStorei(GL_UNPACK_ALIGNMENT, saved); }

void OpenGLTexture::setWatcher(Watcher* watcher) { watcherSlot() = watcher; }
OpenGLTexture::Watcher* OpenGLTexture::getWatcher() { return watcherSlot(); }

OpenGLTexture::OpenGLTexture(unsigned int width, unsigned int height, char* data, bool clamp,
                             bool createMipmaps, int filteringMode, Number anisotropy, int type)
    : Texture(width, height, data, clamp, createMipmaps, type),
      filteringMode(filteringMode),
      anisotropy(anisotropy) {
    pixelType = pixelSize == 4 ? GL_RGBA : GL_RGB;
    recreateFromImageData();
}

OpenGLTexture::OpenGLTexture(unsigned int width, unsigned int height)
    : Texture(width, height, nullptr, true, true, 1), pixelType(GL_RGBA) {}

OpenGLTexture::~OpenGLTexture() {
    // A render target's texture came through setGLInfo and is this object's to delete too.
    textureWillChange();
    if (OpenGLTexture::Watcher* watcher = watcherSlot()) watcher->textureGone(this);
    if (textureID != 0) {
        GLuint name = textureID;
        glDeleteTextures(1, &name);
    }
    if (adoptedTextureID != 0) {
        GLuint name = adoptedTextureID;
        glDeleteTextures(1, &name);
    }
    releaseFramebuffer(frameBufferID);
}

void OpenGLTexture::adoptAttachment(unsigned int attachedTextureID) {
    textureWillChange();
    if (adoptedTextureID != 0 && adoptedTextureID != attachedTextureID) {
        GLuint old = adoptedTextureID;
        glDeleteTextures(1, &old);
    }
    adoptedTextureID = attachedTextureID;
}

void OpenGLTexture::setGLInfo(unsigned int textureID, unsigned int frameBufferID) {
    textureWillChange();
    if (this->textureID != 0 && this->textureID != textureID) {
        GLuint old = this->textureID;
        glDeleteTextures(1, &old);
    }
    glTextureLoaded = false;
    retainFramebuffer(frameBufferID);
    releaseFramebuffer(this->frameBufferID);
    this->textureID = textureID;
    this->frameBufferID = frameBufferID;
}

void OpenGLTexture::setTextureData(char* data) {
    // The CPU copy already holds the new pixels: rebuilding from it never reads a caller's
    // buffer of unknown length, and keeps any mipmap chain in step.
    recreateFromImageData();
}

void OpenGLTexture::recreateFromImageData() {
    // The upload binds on the active unit behind the renderer's back, and the renderer binds
    // only when asked for another texture than the one it last bound: the binding found is
    // put back at the end, so a texture rebuilt mid-frame never takes the place of the one
    // being drawn with. A binding of this texture's old name moves to the new one.
    GLint boundBefore = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);
    const GLuint oldName = glTextureLoaded ? textureID : 0;
    // setImageData may have changed the pixel size; the upload format follows it.
    pixelType = pixelSize == 4 ? GL_RGBA : GL_RGB;

    textureWillChange();
    if (glTextureLoaded) {
        GLuint old = textureID;
        glDeleteTextures(1, &old);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    textureID = name;
    glBindTexture(GL_TEXTURE_2D, name);

    GLint wrap = clamp ? GL_CLAMP : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    TightUnpack unpack;
    const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    const bool linear = filteringMode == Renderer::TEX_FILTERING_LINEAR;
    // Nearest filtering samples level 0 only, whatever createMipmaps says.
    const bool mipmaps = linear && createMipmaps;
    if (linear && anisotropy > 0 && GLEW_EXT_texture_filter_anisotropic) {
        // Below 1 the driver refuses the value; above its maximum it would clamp anyway.
        GLfloat maximum = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        GLfloat amount = std::min(std::max(static_cast<GLfloat>(anisotropy), 1.0f), maximum);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
    }
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
    if (textureData) {
        if (mipmaps)
            gluBuild2DMipmaps(GL_TEXTURE_2D, pixelType, w, h, pixelType, GL_UNSIGNED_BYTE,
                              textureData);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, pixelType, w, h, 0, pixelType, GL_UNSIGNED_BYTE,
                         textureData);
    }
    glTextureLoaded = true;
    const GLuint before = static_cast<GLuint>(boundBefore);
    glBindTexture(GL_TEXTURE_2D, oldName != 0 && before == oldName ? name : before);
}

} // namespace Zivuvuri
