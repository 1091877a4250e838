// ScreenLabel: the label's texture and size kept in step with its text, and the drop shadow
// made from a blurred copy of the label image and drawn beneath the text.
#include "screens/ZvScreenLabel.h"

#include "foundation/ZvMatrix4.h"
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "screens/ZvFont.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreenImage.h"

#include <climits>
#include <cmath>

namespace Zivuvuri {

namespace {

MaterialManager* materials() { return CoreServices::getInstance()->getMaterialManager(); }

// The blur with its fraction dropped. Anything that is not a positive number blurs nothing,
// and a radius past int's range would be no different from one as wide as the image.
int blurRadius(Number blur) {
    if (!(blur > 0)) return 0;
    if (blur >= static_cast<Number>(INT_MAX)) return INT_MAX;
    return static_cast<int>(blur);
}

// The label image's first row in memory is the top of the text, the opposite of every other
// image, so a rectangle showing it has its v coordinates turned over.
void flipRectangle(Mesh* mesh) {
    if (mesh->getPolygonCount() > 0) mesh->getPolygon(0)->flipUVY();
    mesh->renderArrayDirty[RenderDataArray::TEXCOORD_DATA_ARRAY] = true;
}

} // namespace

ScreenLabel::ScreenLabel(const String& text, int size, const String& fontName, int antiAliasMode)
    : ScreenShape(SHAPE_TYPE_RECTANGLE, 1, 1) {
    Font* font = CoreServices::getInstance()->getFontManager()->getFontByName(fontName);
    label = new Label(font, text, size, antiAliasMode);
    setText(text);
    flipRectangle(mesh);
    positionMode = POSITION_MODE_TOP_LEFT;
    colorAffectsChildren = false;
}

ScreenLabel::~ScreenLabel() {
    removeDropShadow();
    releaseLabelTexture();
    delete label;
}

// Only the texture this label made is released: a texture set on it from outside (a script
// may share one file's texture among many entities) stays alive for its other users.
void ScreenLabel::releaseLabelTexture() {
    if (!labelTexture) return;
    if (getTexture() == labelTexture) setTexture(nullptr);
    materials()->deleteTexture(labelTexture);
    labelTexture = nullptr;
}

// The shadow's texture is not the ScreenImage's to release, so it goes here with it (also
// when a script deleted the image); the one the shadow made is remembered in case its
// texture was replaced meanwhile.
void ScreenLabel::removeDropShadow() {
    if (ScreenImage* shadow = dropShadowImage.get()) {
        removeChild(shadow);
        delete shadow;
    }
    dropShadowImage = Watched<ScreenImage>();
    if (shadowTexture) materials()->deleteTexture(shadowTexture);
    shadowTexture = nullptr;
}

void ScreenLabel::setText(const String& text) {
    label->setText(text);
    releaseLabelTexture();
    setTexture(nullptr);

    Font* font = label->getFont();
    if (!font || !font->isValid()) return;

    // A size the label refused leaves it without pixels: nothing to show.
    if (label->getPixels() && label->getWidth() > 0 && label->getHeight() > 0) {
        labelTexture = materials()->createTextureFromImage(label, true, false);
        setTexture(labelTexture);
    }
    setShapeSize(label->getWidth(), label->getHeight());
}

const String& ScreenLabel::getText() const { return label->getText(); }

void ScreenLabel::addDropShadow(Color color, Number blur, Number offsetX, Number offsetY) {
    removeDropShadow();
    if (!label->getPixels() || label->getWidth() == 0 || label->getHeight() == 0) return;

    Image blurred(label);
    blurred.fastBlur(blurRadius(blur));
    ScreenImage* shadow = new ScreenImage(&blurred);
    dropShadowImage = Watched<ScreenImage>(shadow);
    shadowTexture = shadow->getTexture();

    // Kept disabled so the children pass skips it: Render draws it, before the text.
    shadow->enabled = false;
    addChild(shadow);
    shadow->setColor(color);
    shadow->setPositionMode(POSITION_MODE_TOP_LEFT);
    shadow->setPosition(offsetX, offsetY);
    flipRectangle(shadow->getMesh());
}

// A child draws after its parent's Render, which would lay the shadow over the text it
// belongs under. So the shadow is drawn here first, placed as the children pass would place
// it, and the state its pass changed is set back to this entity's before the text draws.
void ScreenLabel::Render() {
    ScreenImage* shadow = dropShadowImage.get();
    if (shadow && renderer) {
        const Matrix4 model = renderer->getCurrentModelMatrix();
        renderer->pushMatrix();
        adjustMatrixForChildren();
        shadow->enabled = true;
        shadow->transformAndRender();
        shadow->enabled = false;
        renderer->popMatrix();

        renderer->setCurrentModelMatrix(model);
        applyRenderFlags(renderer);
    }
    ScreenShape::Render();
}

} // namespace Zivuvuri
