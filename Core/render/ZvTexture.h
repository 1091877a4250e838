// Texture, the GPU copy of an image plus the CPU copy it is rebuilt from (a Resource of type
// 0). Owns the CPU copy; made only through the renderer, whose backend gives it its GPU form
// (OpenGLTexture, render/ZvGLTexture.h), and takes itself off the lists that keep it as it
// goes.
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

} // namespace Zivuvuri
