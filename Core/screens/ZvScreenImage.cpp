// ScreenImage: sizing to the texture and the texture coordinates of a sub-rectangle.
#include "screens/ZvScreenImage.h"

#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"

namespace Zivuvuri {

ScreenImage::ScreenImage(const String& fileName) : ScreenShape(SHAPE_TYPE_RECTANGLE, 1, 1, 0, 0) {
    loadTexture(fileName);
    takeTextureSize();
}

ScreenImage::ScreenImage(Image* image) : ScreenShape(SHAPE_TYPE_RECTANGLE, 1, 1, 0, 0) {
    loadTexture(image);
    takeTextureSize();
}

ScreenImage::~ScreenImage() = default;

void ScreenImage::takeTextureSize() {
    if (Texture* t = texture.get()) {
        imageWidth = t->getWidth();
        imageHeight = t->getHeight();
    }
    setShapeSize(imageWidth, imageHeight);
    positionMode = POSITION_MODE_TOP_LEFT;
}

// The corners are those of setShapeSize (an image is always a rectangle); only the texture
// coordinates are the image's own.
void ScreenImage::setImageCoordinates(Number x, Number y, Number w, Number h) {
    setShapeSize(w, h);
    const Number pu = 1.0 / imageWidth, pv = 1.0 / imageHeight;
    const Number left = x * pu, top = 1.0 - y * pv;
    if (Polygon* poly = firstPolygon(4)) {
        Vertex** v = poly->vertices.data();
        v[0]->setTexCoord(left, top);
        v[1]->setTexCoord(left + w * pu, top);
        v[2]->setTexCoord(left + w * pu, top - h * pv);
        v[3]->setTexCoord(left, top - h * pv);
    }
    mesh->renderArrayDirty[RenderDataArray::TEXCOORD_DATA_ARRAY] = true;
}

} // namespace Zivuvuri
