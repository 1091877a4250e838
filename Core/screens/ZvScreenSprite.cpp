// ScreenSprite: parsing frame lists, choosing the animation and stepping it on the clock.
#include "screens/ZvScreenSprite.h"

#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Zivuvuri {

// Measures the sheet once and turns the frame size into fractions of it; addAnimation builds its
// frame offsets from these fractions and Update moves the rectangle's texture coordinates by them.
// The offsets are worked out when an animation is added, so playing one costs no parsing.
ScreenSprite::ScreenSprite(const String& fileName, Number spriteWidth, Number spriteHeight)
    : ScreenShape(SHAPE_TYPE_RECTANGLE, spriteWidth, spriteHeight, 0, 0),
      spriteWidth(spriteWidth),
      spriteHeight(spriteHeight) {
    // These defaults stand when no texture comes back: sheet and frame are then equal, and both
    // fractions come out as 1.
    Number texW = spriteWidth, texH = spriteHeight;
    if (Texture* sheet = loadTexture(fileName)) {
        texW = sheet->getWidth();
        texH = sheet->getHeight();
    }
    // Held to the int range before the cast, because converting a floating-point value outside it
    // is undefined.
    sheetWidth = static_cast<int>(std::max<Number>(0, std::min<Number>(INT_MAX, texW)));
    sheetHeight = static_cast<int>(std::max<Number>(0, std::min<Number>(INT_MAX, texH)));
    // A sheet 256 wide with frames 64 wide holds 4 across, so one frame spans 1 / 4 = 0.25 of the
    // texture.
    spriteUVWidth = 1.0 / (texW / spriteWidth);
    spriteUVHeight = 1.0 / (texH / spriteHeight);
}

ScreenSprite::~ScreenSprite() {
    // currentAnimation points at one of these records, so it needs no delete of its own.
    for (SpriteAnimation* a : animations) delete a;
}

int ScreenSprite::framesPerRow() const {
    // A frame wider than the sheet, or of no width at all, would give no frames a row and a
    // division by zero below.
    if (!(spriteWidth > 0)) return 1;
    // Only whole frames count: a sheet 200 wide with frames of 64 gives 3, and the last 8 pixels
    // of each row are never addressed.
    const Number perRow = std::floor(sheetWidth / spriteWidth);
    if (!(perRow >= 1)) return 1;
    return perRow > INT_MAX ? INT_MAX : static_cast<int>(perRow);
}

void ScreenSprite::addAnimation(const String& name, const String& frames, Number speed) {
    SpriteAnimation* animation = new SpriteAnimation();
    animation->name = name;
    animation->speed = speed;
    const int perRow = framesPerRow();
    const std::vector<String> pieces = frames.split(",");
    for (const String& piece : pieces) {
        // atoi's reading, held to the range of an int instead of overflowing.
        const long value = std::strtol(piece.c_str(), nullptr, 10);
        const int n = static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
        // The remainder is the column and the quotient the row. With 4 frames a row and fractions
        // 0.25 by 0.5, frame 6 is column 2, row 1, stored as (0.5, 0.5).
        animation->framesOffsets.push_back(
            Vector2((n % perRow) * spriteUVWidth, (n / perRow) * spriteUVHeight));
    }
    // One offset was pushed per piece, so this equals the size of framesOffsets; Update relies on
    // that when it bounds its index by numFrames.
    animation->numFrames = static_cast<int>(pieces.size());
    animations.push_back(animation);
}

void ScreenSprite::playAnimation(const String& name, int startFrame, bool once) {
    paused = false;
    for (SpriteAnimation* animation : animations) {
        if (animation->name != name) continue;
        if (animation == currentAnimation) return;
        currentAnimation = animation;
        // Update steps to the frame after this one, so -1 shows the first frame; anything
        // outside the list would be read past its ends.
        currentFrame = animation->numFrames > 0
                           ? std::max(-1, std::min(startFrame, animation->numFrames - 1))
                           : 0;
        playingOnce = once;
        // With a last change at 0 the whole clock reading counts as elapsed, so the new animation
        // shows its first frame at the next Update once the clock reads more than its speed.
        lastTick = 0;
    }
}

void ScreenSprite::Update() {
    if (!currentAnimation || paused) return;
    const SpriteAnimation* animation = currentAnimation;
    if (animation->numFrames <= 0) return;
    if (playingOnce && currentFrame >= animation->numFrames) return;
    Core* core = CoreServices::getInstance()->getCore();
    if (!core) return;
    const Number t = core->getTicksFloat();
    // A late call still moves one frame only, since lastTick is later set to the present time and
    // not advanced by the speed.
    if (!(t - lastTick > animation->speed)) return;

    currentFrame++;
    if (currentFrame >= animation->numFrames) {
        if (playingOnce) {
            // The index rests one past the end, which the check at the top takes as finished. With
            // 3 frames it runs 0, 1, 2, then stays at 3 while the coordinates of frame 2 remain on
            // show.
            currentFrame = animation->numFrames;
            return;
        }
        currentFrame = 0;
    }
    const Vector2 offset = animation->framesOffsets[currentFrame];
    // Offsets count down from the sheet's top while texture coordinates count up from its bottom,
    // so e is the frame's lower edge. Row 0 with a height of 0.25 gives e = 0.75 and an upper edge
    // of 1.
    const Number e = 1.0 - offset.y - spriteUVHeight;
    if (Polygon* poly = firstPolygon(4)) {
        poly->vertices[0]->setTexCoord(offset.x, e + spriteUVHeight);
        poly->vertices[1]->setTexCoord(offset.x + spriteUVWidth, e + spriteUVHeight);
        poly->vertices[2]->setTexCoord(offset.x + spriteUVWidth, e);
        poly->vertices[3]->setTexCoord(offset.x, e);
    }
    // The coordinates were changed in the vertices themselves, so the mesh's array of them has to
    // be marked as out of date.
    mesh->renderArrayDirty[RenderDataArray::TEXCOORD_DATA_ARRAY] = true;
    lastTick = t;
}

} // namespace Zivuvuri
