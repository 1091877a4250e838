// ScreenImage: sizing to the texture and the texture coordinates of a sub-rectangle.
#include "ZvScreenImage.h"

#include "ZvMesh.h"
#include "ZvPolygon.h"
#include "ZvRenderer.h"
#include "ZvTexture.h"
#include "ZvVertex.h"

#include <cmath>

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

// Without a texture the image size keeps its previous value, and the shape is sized to that.
void ScreenImage::takeTextureSize() {
    if (texture) {
        imageWidth = texture->getWidth();
        imageHeight = texture->getHeight();
    }
    setShapeSize(imageWidth, imageHeight);
    positionMode = POSITION_MODE_TOP_LEFT;
}

// The rectangle is in image pixels with y counted down from the top. For a 64 by 64 image, (16, 0,
// 32, 32) gives u from 0.25 to 0.5 and v from 1 down to 0.5.
void ScreenImage::setImageCoordinates(Number x, Number y, Number w, Number h) {
    width = hitWidth = w;
    height = hitHeight = h;
    // Rounding half the size down keeps the corners of a whole-numbered size on whole units: a
    // width of 5 runs from -2 to 3, still 5 wide.
    const Number hw = std::floor(w * 0.5), hh = std::floor(h * 0.5);
    const Number pu = 1.0 / imageWidth, pv = 1.0 / imageHeight;
    // Texture v grows upward while y grows downward, hence the subtraction from 1.
    const Number left = x * pu, top = 1.0 - y * pv;
    if (Polygon* poly = firstPolygon(4)) {
        Vertex** v = poly->vertices.data();
        v[0]->set(-hw, -hh, 0);
        v[0]->setTexCoord(left, top);
        v[1]->set(w - hw, -hh, 0);
        v[1]->setTexCoord(left + w * pu, top);
        v[2]->set(w - hw, h - hh, 0);
        v[2]->setTexCoord(left + w * pu, top - h * pv);
        v[3]->set(-hw, h - hh, 0);
        v[3]->setTexCoord(left, top - h * pv);
    }
    // Positions and texture coordinates both changed above, so both arrays are marked; colours and
    // normals were not touched.
    mesh->renderArrayDirty[RenderDataArray::VERTEX_DATA_ARRAY] = true;
    mesh->renderArrayDirty[RenderDataArray::TEXCOORD_DATA_ARRAY] = true;
    rebuildTransformMatrix();
    matrixDirty = true;
}

} // namespace Zivuvuri
