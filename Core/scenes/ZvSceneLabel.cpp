// SceneLabel: the label's texture and plane kept in step with its text.
#include "scenes/ZvSceneLabel.h"

#include "render/ZvCoreServices.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvShader.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"

namespace Zivuvuri {

namespace {

MaterialManager* materials() { return CoreServices::getInstance()->getMaterialManager(); }

const String kDiffuse("diffuse");

} // namespace

SceneLabel::SceneLabel(const String& fontName, const String& text, int size, Number scale,
                       int antiAliasMode)
    : ScenePrimitive(TYPE_PLANE, 1, 1, 1, 0, 0), labelScale(scale) {
    label = new Label(CoreServices::getInstance()->getFontManager()->getFontByName(fontName), text,
                      size, antiAliasMode);
    setText(text);
}

SceneLabel::~SceneLabel() {
    if (labelTexture) {
        if (getTexture() == labelTexture) setTexture(nullptr);
        materials()->deleteTexture(labelTexture);
    }
    delete label;
}

void SceneLabel::setText(const String& text) {
    // Only the texture this label made goes: one a script set may be shared with others.
    if (labelTexture) {
        if (getTexture() == labelTexture) setTexture(nullptr);
        materials()->deleteTexture(labelTexture);
        labelTexture = nullptr;
    }
    label->setText(text);

    // A label without a font, or at a size it refused, has no pixels to show.
    const bool inked = label->getPixels() && label->getWidth() > 0 && label->getHeight() > 0;
    const Number width = inked ? label->getWidth() : 0;
    const Number height = inked ? label->getHeight() : 0;
    if (inked) labelTexture = materials()->createTextureFromImage(label, false, true);
    setTexture(labelTexture);
    if (localShaderOptions) {
        localShaderOptions->clearTexture(kDiffuse);
        if (labelTexture) localShaderOptions->addTexture(kDiffuse, labelTexture);
    }

    delete mesh.get();
    Mesh* plane = new Mesh(Mesh::MESH_QUADS);
    mesh = Watched<Mesh>(plane);
    plane->createPlane(width * labelScale, height * labelScale);
    for (Polygon* polygon : plane->polygons) polygon->flipUVY();
    plane->renderArrayDirty[RenderDataArray::TEXCOORD_DATA_ARRAY] = true;
    bBoxRadius = width * labelScale;
}

} // namespace Zivuvuri
