// ScreenSprite: a rectangle ScreenShape of one frame's size that plays named frame animations
// from a sprite sheet, one frame at a time on the core's clock; and SpriteAnimation, one
// named animation. The sprite owns its animation records; the sheet's texture belongs to the
// material manager. No graphics-library call here.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector2.h"
#include "screens/ZvScreenShape.h"

#include <vector>

namespace Zivuvuri {

class SpriteAnimation {
public:
    Number speed = 0; // seconds a frame
    String name;
    int numFrames = 0;
    std::vector<Vector2> framesOffsets; // per frame: its column and row offset in texture
                                        // coordinates, x from the sheet's left, y from its top
};

class ScreenSprite : public ScreenShape {
public:
    // A centre-placed rectangle of the frame size showing the whole sheet until the first
    // frame change. The sheet comes from the material manager (its fallback texture when the
    // file does not load); without any texture the sheet counts as one frame.
    ScreenSprite(const String& fileName, Number spriteWidth, Number spriteHeight);
    // Deletes the animation records.
    ~ScreenSprite() override;

    // Appends an animation (names need not be unique) from a comma-separated frame list:
    // each piece is a frame number counted along the sheet's rows from the top-left, read as
    // the C library reads an integer (text that is not a number is frame 0). A sheet narrower
    // than one frame, or a frame size of 0 or less, counts as one frame a row.
    void addAnimation(const String& name, const String& frames, Number speed);
    // Un-pauses, then makes the last animation of that name current, unless one of that name
    // already is (then nothing restarts). The first frame shown is the one after startFrame,
    // which is held to -1 ... frames - 1 (-1 shows frame 0 first). A name that matches nothing
    // changes nothing else.
    void playAnimation(const String& name, int startFrame, bool once);
    // Stops (true) or resumes (false) the advance; nothing is reset.
    void Pause(bool paused) { this->paused = paused; }

    // Once a frame: when more than the animation's speed has passed on the core's clock since
    // the last frame change, moves on by one frame and shows it. A looping animation wraps to
    // its first frame; a once-played one stops after its last frame and stays there.
    // Nothing without a current animation, frames, a core, or while paused.
    void Update() override;

    SpriteAnimation* getCurrentAnimation() const { return currentAnimation; }
    int getCurrentFrame() const { return currentFrame; }
    bool isPaused() const { return paused; }

protected:
    Number spriteWidth, spriteHeight;            // one frame in pixels
    Number spriteUVWidth, spriteUVHeight;        // one frame in texture coordinates
    std::vector<SpriteAnimation*> animations;    // owned
    SpriteAnimation* currentAnimation = nullptr; // one of animations, or null
    int currentFrame = 0;
    bool paused = false;
    bool playingOnce = false;
    Number lastTick = 0; // core seconds of the last frame change

private:
    // Frames along one row of the sheet, at least 1.
    int framesPerRow() const;
    int sheetWidth = 0, sheetHeight = 0; // pixels
};

} // namespace Zivuvuri
