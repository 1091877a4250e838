// SceneLabel: a line of text in a scene, a primitive plane in the x-z plane textured with a
// Label (the text rasterised by a font of the font manager) and sized by the label's pixels
// times a scale. Owns its label and the texture it made of it (released through the material
// manager); never a texture someone else set. No graphics-library call here.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "scenes/ZvScenePrimitive.h"

namespace Zivuvuri {

class Label;
class Texture;

class SceneLabel : public ScenePrimitive {
public:
    // A 1 x 1 plane (bBox (1, 0, 1)), the font registered as `fontName` (the first registered
    // font when none is, no font when nothing is registered), a Label of the text at `size`
    // pixels in that anti-alias mode (Label::LABEL_AA_GREY or LABEL_AA_MONO), `scale` world
    // units a label pixel, then setText(text).
    SceneLabel(const String& fontName, const String& text, int size, Number scale,
               int antiAliasMode);
    // Releases the texture the label made and deletes the label; the plane goes with the
    // scene mesh.
    ~SceneLabel() override;

    // Releases the texture the label made before, rasterises the text, makes a texture of
    // the label image (not clamped, mipmaps on) that becomes the mesh's texture and, with a
    // material, the binding's "diffuse"; then replaces the mesh by a plane of the image's
    // width x height times the scale, its v coordinates flipped (the label's first row is
    // the top of the text), with bBoxRadius width x scale; bBox stays. A label without
    // pixels (no font, a size it refuses) gets no texture and a 0 x 0 plane.
    void setText(const String& text);
    // Owned by this entity.
    Label* getLabel() const { return label; }

protected:
    Label* label;      // owned; never null
    Number labelScale; // world units a label pixel

private:
    Texture* labelTexture = nullptr; // owned through the material manager; null when none
};

} // namespace Zivuvuri
