// OpenGLTexture, a Texture's OpenGL form: one texture object and, for render targets, the
// framebuffer that draws into it; TightUnpack, the scope of a tightly packed pixel upload.
// Owns its GL objects. GL headers stay in the source; every call runs on the main thread,
// context current.
#pragma once

#include "foundation/ZvGlobals.h"
#include "render/ZvTexture.h"

namespace Zivuvuri {

// While one lives, pixel uploads read tightly packed rows (unpack alignment 1): 3-byte rows
// are rarely a multiple of 4, and the default alignment of 4 makes the driver skew the rows
// and read past the pixels. The alignment found is restored when it goes.
class TightUnpack {
public:
    TightUnpack();
    ~TightUnpack();
    TightUnpack(const TightUnpack&) = delete;
    TightUnpack& operator=(const TightUnpack&) = delete;

private:
    int saved = 4;
};

class OpenGLTexture : public Texture {
public:
    // The renderer's framebuffer name for "no framebuffer".
    static constexpr unsigned int NoFrameBuffer = 999999;

    // Told before any OpenGLTexture binds, rebuilds or deletes a GL texture: a renderer that
    // holds draws back sends them first, while the textures they use still stand, and
    // forgets which texture it left bound. Told again as a texture goes, however it is
    // deleted: the renderer lets go of every pointer it keeps to it, so a texture born later
    // at the same address is never taken for it.
    class Watcher {
    public:
        virtual void textureWillChange() = 0;
        virtual void textureGone(const Texture* texture) = 0;

    protected:
        ~Watcher() = default;
    };
    // One watcher at a time (borrowed; null for none). A watcher going away removes itself.
    static void setWatcher(Watcher* watcher);
    static Watcher* getWatcher();

    // As Texture, then builds the GL texture (recreateFromImageData). filteringMode 0 is
    // nearest, 1 linear, and anisotropy the amount asked for when filtering linearly (0 for
    // none): both the renderer's at creation, kept for every rebuild.
    OpenGLTexture(unsigned int width, unsigned int height, char* textureData, bool clamp,
                  bool createMipmaps, int filteringMode, Number anisotropy, int type);
    // A render target: a zeroed RGBA CPU copy, clamp and mipmaps on, and no GL object until
    // the renderer hands over its names with setGLInfo.
    OpenGLTexture(unsigned int width, unsigned int height);
    // Deletes the GL texture and gives up its share of the framebuffer: the colour and depth
    // textures of one target share one, which goes with the last of them.
    ~OpenGLTexture() override;

    // Takes over a texture and a framebuffer made by the renderer (NoFrameBuffer for none);
    // several textures may name one framebuffer.
    void setGLInfo(unsigned int textureID, unsigned int frameBufferID);
    // Takes over one more GL texture of its target that nobody else holds (the colour
    // attachment of a depth-only target), deleted with this one.
    void adoptAttachment(unsigned int attachedTextureID);
    unsigned int getTextureID() const { return textureID; }
    unsigned int getFrameBufferID() const { return frameBufferID; }
    int getFilteringMode() const { return filteringMode; }
    Number getAnisotropy() const { return anisotropy; }

    // Rebuilds the GL object from the CPU copy; `data` is not read.
    void setTextureData(char* data) override;
    // Deletes the old GL texture and builds a new one from the CPU copy: wrapping GL_CLAMP or
    // GL_REPEAT; nearest filtering at level 0 only, or linear with the texture's anisotropy
    // and, with createMipmaps, a full mipmap chain.
    void recreateFromImageData() override;

protected:
    bool glTextureLoaded = false; // a texture object made here exists
    unsigned int pixelType;       // GL_RGB or GL_RGBA, in step with pixelSize
    int filteringMode = 0;
    Number anisotropy = 0;
    unsigned int textureID = 0;                 // owned GL texture name; 0 for none
    unsigned int frameBufferID = NoFrameBuffer; // shared GL framebuffer name
    unsigned int adoptedTextureID = 0; // owned GL texture name of an unheld attachment; 0 for none
};

} // namespace Zivuvuri
