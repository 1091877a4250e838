// TypeScene: the scene that draws the current character display's grid over the whole
// window, every frame, as one textured quad per cell that is not a plain blank, cut from the
// glyph sheet "media/english.png" (16 x 16 cells, code c at column c mod 16 and row c div 16
// from the top, the glyph in the left 7/8 of its cell). The grid is a 280 x 192 screen scaled
// by the largest whole factor that fits the surface and centred, with nearest filtering.
// Draws only through the services hub's renderer.
#pragma once

#include "foundation/ZvWatched.h"
#include "scenes/ZvScene.h"

namespace Zivuvuri {
class Camera;
class Mesh;
class Texture;
} // namespace Zivuvuri

class type_automaton;

class TypeScene : public Zivuvuri::Scene {
public:
    // Scene(virtualScene) (a display passes false: registered and drawn every frame), the
    // display, an empty quad mesh, and the sheet and geometry (english).
    TypeScene(type_automaton* automaton, bool virtualScene);
    // Deletes the mesh, then the scene's own destructor.
    ~TypeScene() override;

    // The glyph sheet. The first call sets the renderer's texture filtering to nearest (it
    // stays so), loads the sheet through the material manager, clamped and without mipmaps (a
    // sheet that does not load gives the manager's "default.png" texture and its message),
    // and computes the geometry from surface_width and surface_height of that moment; later
    // calls return the same texture, or load the sheet again (with the filtering as it then
    // is) once a script has deleted it.
    static Zivuvuri::Texture* english();
    // The sheet from the material manager, clamped and without mipmaps.
    static Zivuvuri::Texture* loadSheet();

    // Appends the quad of the cell at (column, row) showing glyph c to the mesh: the cell's
    // rectangle of 7f x 8f window pixels from the margins, the glyph's rectangle of the sheet
    // (v grows upwards from the image's bottom row).
    void clipush(int column, int row, unsigned char c);

    // Only for the current display: between the renderer's 2D mode at its own size and the
    // perspective mode, every cell that is not 32 as one draw of quads in white, textured with
    // the sheet. The camera is not used.
    void Render(Zivuvuri::Camera* camera) override;

    type_automaton* automaton; // borrowed: the display owns this scene
    Zivuvuri::Mesh* mesh;      // owned; the quads of the last draw

    // Shared by every instance and kept for the whole run once english has set them.
    static bool haveLoaded; // the sheet was loaded, the geometry computed
    // Borrowed from the material manager, which a script may ask to delete it.
    static Zivuvuri::Watched<Zivuvuri::Texture> englishTexture;
    static int col40factor; // min(surface_width / 280, surface_height / 192)
    static int col40xo;     // left margin, window pixels
    static int col40yo;     // top margin, window pixels
};
