// Texture, the GPU copy of an image plus the CPU copy it is rebuilt from (a Resource of type
// 0), and OpenGLTexture, its OpenGL form: one texture object and, for render targets, the
// framebuffer that draws into it; TightUnpack, the scope of a tightly packed pixel upload.
// Owns the CPU copy and the GL objects; made only through the renderer, and takes itself off
// the lists that keep it as it goes. GL headers stay in the source; every call runs on the
// main thread, context current.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvSlotList.h"
#include "foundation/ZvString.h"

#include <cstddef>

namespace Zivuvuri {

class Image;
class MaterialManager;

class Texture : public Resource {
public:
    // Resource type 0. `type` 1 is RGBA (4 bytes a pixel), 0 and any other value RGB (3).
    // The CPU copy of width x height x pixel-size bytes is filled from `textureData`
    // (borrowed) or with zeros when it is null; when it cannot be allocated, "Error
    // allocating texture memory\n" is logged and the texture keeps no CPU copy.
    Texture(unsigned int width, unsigned int height, char* textureData, bool clamp,
            bool createMipmaps, int type);
    // Frees the CPU copy, after taking itself off the list of the material manager that
    // manages it (a script may delete a managed texture itself).
    ~Texture() override;

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Brings new pixels to the GPU object; `data` is the CPU copy's new content, which the
    // copy already holds when setImageData calls it.
    virtual void setTextureData(char* data) = 0;
    // Replaces the GPU object with one built from the unchanged CPU copy.
    virtual void recreateFromImageData() = 0;

    int getWidth() const { return static_cast<int>(width); }
    int getHeight() const { return static_cast<int>(height); }
    int getPixelSize() const { return pixelSize; }
    // width x height x pixel-size bytes, bottom row first; null when the texture keeps none.
    char* getTextureData() { return textureData; }
    Number getScrollOffsetX() const { return scrollOffsetX; }
    Number getScrollOffsetY() const { return scrollOffsetY; }

    // The texture's own path (the bare file name of a texture made from a file), apart from
    // the Resource path, which stays empty for textures. Empty at construction.
    String getResourcePath() const { return resourcePath; }
    void setResourcePath(const String& path) { resourcePath = path; }

    // Adds elapsed / 1000 x the scroll speed to each offset. Nothing draws with the offsets;
    // scripts read them.
    void updateScroll(int elapsedMilliseconds);

    // Replaces the CPU copy with the image's pixels (RGBA when the image's type is 1, else
    // RGB) and calls setTextureData with them. The image must have the texture's size: any
    // other image (or null) logs "Error: the image is not the size of the texture\n" and
    // changes nothing.
    void setImageData(Image* image);

    Number scrollSpeedX = 0; // texture-coordinate units a second
    Number scrollSpeedY = 0;
    bool clamp; // true clamps coordinates at the edges, false repeats

protected:
    int pixelSize;      // bytes a pixel of the CPU copy: 3 or 4
    bool createMipmaps; // build mipmaps when filtered linearly
    unsigned int width;
    unsigned int height;
    String resourcePath;         // hides Resource::resourcePath on purpose, see getResourcePath
    char* textureData = nullptr; // owned (C allocator); the CPU copy
    Number scrollOffsetX = 0;
    Number scrollOffsetY = 0;

private:
    friend class MaterialManager;
    // Borrowed: the material manager whose list holds this texture, null when none does. The
    // manager sets and clears it; the texture leaves that list as it goes.
    MaterialManager* manager = nullptr;
    mutable SlotListing managerListing; // its place in that manager's list
};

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
