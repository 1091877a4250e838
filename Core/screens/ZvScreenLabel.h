// ScreenLabel: the 2D text entity, a rectangle ScreenShape textured with a Label (one line of
// text rasterised by the font manager's font), with an optional blurred drop shadow beneath
// it. Owns its label, its shadow entity and the two textures it made (released through the
// material manager); never a texture someone else set. A script reaches the shadow as the
// label's child and may delete it itself: the label, which watches it, then has no shadow.
// No graphics-library call here.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"
#include "screens/ZvScreenShape.h"

namespace Zivuvuri {

class Label;
class ScreenImage;
class Texture;

class ScreenLabel : public ScreenShape {
public:
    // The font registered as `fontName` (the first registered font when none is, no font at
    // all when nothing is registered), a Label of the text at `size` pixels in that
    // anti-alias mode (Label::LABEL_AA_GREY or LABEL_AA_MONO), then setText(text). Placed by
    // its top-left corner; its colour does not tint its children (the shadow keeps its own).
    ScreenLabel(const String& text, int size, const String& fontName, int antiAliasMode);
    // Deletes the label and the shadow and releases the label's and the shadow's textures.
    ~ScreenLabel() override;

    // Draws the drop shadow first, under the label's matrix as a child is drawn, then the
    // text over it; the shadow is drawn here only, never a second time with the children.
    // An invisible label shows neither.
    void Render() override;

    // Rasterises the text into the label and releases the texture the label made before
    // (a texture set from outside is left to its owner; the label shows none until the new
    // one exists). With a valid font the label gets a new texture of the image and the
    // rectangle, size and hit size become the image's; with a null or invalid font it stays
    // untextured and keeps its size. A size the label refuses (it logs why) leaves it empty:
    // untextured and 0 x 0. The drop shadow keeps the shape of the text it was made from.
    void setText(const String& text);
    const String& getText() const;
    // Owned by this entity.
    Label* getLabel() const { return label; }

    // Replaces the drop shadow (the old one is taken out of the children and deleted, with
    // its texture) by a copy of the label image blurred by `blur` pixels (fraction dropped;
    // 0 or less, or not a number, blurs nothing), tinted with `color` and placed with its
    // top-left corner at (offsetX, offsetY) from the label's. A label without pixels (no
    // font, a refused size) casts no shadow.
    void addDropShadow(Color color, Number blur, Number offsetX, Number offsetY);

protected:
    Label* label;                         // owned; never null
    Watched<ScreenImage> dropShadowImage; // owned; null when there is no shadow; a child

private:
    void releaseLabelTexture();
    void removeDropShadow();

    Texture* labelTexture = nullptr;  // owned through the material manager; null when none
    Texture* shadowTexture = nullptr; // owned through the material manager; the shadow's
};

} // namespace Zivuvuri
