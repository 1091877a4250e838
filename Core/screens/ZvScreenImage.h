// ScreenImage: a rectangle ScreenShape textured with an image and sized to it, placed by its
// top-left corner, able to show a pixel sub-rectangle of the image. The texture belongs to
// the material manager; no graphics-library call here.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "screens/ZvScreenShape.h"

namespace Zivuvuri {

class Image;

class ScreenImage : public ScreenShape {
public:
    // The image file's shared texture (the material manager's fallback texture when the file
    // does not load), the entity sized to it in pixels. Without any texture at all the image
    // is 1 x 1 and untextured.
    explicit ScreenImage(const String& fileName);
    // A new managed texture from the image (borrowed: the caller keeps and frees it), sized
    // as above; a null image gives the 1 x 1 untextured image.
    explicit ScreenImage(Image* image);
    ~ScreenImage() override;

    // Shows the part of the image from (x, y), in pixels with y from the image's top edge,
    // w x h pixels large, and gives the entity that size.
    void setImageCoordinates(Number x, Number y, Number width, Number height);
    // The texture's size in pixels.
    Number getImageWidth() const { return imageWidth; }
    Number getImageHeight() const { return imageHeight; }

protected:
    Number imageWidth = 1;
    Number imageHeight = 1;

private:
    // Sizes the entity to the texture just loaded and switches to top-left placement.
    void takeTextureSize();
};

} // namespace Zivuvuri
