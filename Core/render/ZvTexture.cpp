// Texture: the CPU copy, its scrolling and its replacement by an image's pixels.
#include "render/ZvTexture.h"

#include "foundation/ZvLogger.h"
#include "render/ZvImage.h"
#include "render/ZvMaterialManager.h"

#include <cstdlib>
#include <cstring>

namespace Zivuvuri {

namespace {

int pixelSizeForType(int type) { return type == 1 ? 4 : 3; }

// Bytes of a w x h copy of `pixelSize` bytes a pixel; false when the count overflows.
bool copyBytes(unsigned int w, unsigned int h, int pixelSize, size_t* bytes) {
    size_t n;
    if (__builtin_mul_overflow(static_cast<size_t>(w), static_cast<size_t>(h), &n)) return false;
    return !__builtin_mul_overflow(n, static_cast<size_t>(pixelSize), bytes);
}

} // namespace

Texture::Texture(unsigned int width, unsigned int height, char* data, bool clamp,
                 bool createMipmaps, int type)
    : Resource(RESOURCE_TEXTURE),
      clamp(clamp),
      pixelSize(pixelSizeForType(type)),
      createMipmaps(createMipmaps),
      width(width),
      height(height) {
    size_t bytes = 0;
    if (!copyBytes(width, height, pixelSize, &bytes)) {
        Logger::log("Error allocating texture memory\n");
        return;
    }
    if (bytes == 0) return;
    textureData = static_cast<char*>(std::calloc(bytes, 1));
    if (!textureData) Logger::log("Error allocating texture memory\n");
    else if (data) std::memcpy(textureData, data, bytes);
}

Texture::~Texture() {
    if (manager) manager->forgetTexture(this);
    std::free(textureData);
}

void Texture::updateScroll(int elapsedMilliseconds) {
    scrollOffsetX += elapsedMilliseconds / 1000.0 * scrollSpeedX;
    scrollOffsetY += elapsedMilliseconds / 1000.0 * scrollSpeedY;
}

void Texture::setImageData(Image* image) {
    // A smaller image would be read past its end, a larger one cut in the wrong places.
    if (!image || !image->getPixels() || image->getWidth() != width ||
        image->getHeight() != height) {
        Logger::log("Error: the image is not the size of the texture\n");
        return;
    }
    const int newSize = pixelSizeForType(image->getType());
    size_t bytes = 0;
    copyBytes(width, height, newSize, &bytes); // cannot overflow: the image holds as many
    char* fresh = static_cast<char*>(std::malloc(bytes));
    if (!fresh) {
        Logger::log("Error allocating texture memory\n");
        return;
    }
    std::memcpy(fresh, image->getPixels(), bytes);
    std::free(textureData);
    textureData = fresh;
    pixelSize = newSize;
    setTextureData(image->getPixels());
}

} // namespace Zivuvuri
