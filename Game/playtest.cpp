// The glyph-sheet scene: the sheet and geometry, one cell's quad and the grid's draw.
#include "playtest.h"

#include "dos.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"
#include "surface.h"

#include <algorithm>

using Zivuvuri::CoreServices;
using Zivuvuri::Mesh;
using Zivuvuri::Renderer;

// The sheet and its layout are shared by all scenes of this class; the first one constructed fills
// them in.
bool TypeScene::haveLoaded = false;
Zivuvuri::Watched<Zivuvuri::Texture> TypeScene::englishTexture;
int TypeScene::col40factor = 0;
int TypeScene::col40xo = 0;
int TypeScene::col40yo = 0;

namespace {

constexpr int GridWidth = 7 * type_automaton::Columns; // 280 grid pixels
constexpr int GridHeight = 8 * type_automaton::Rows;   // 192

} // namespace

TypeScene::TypeScene(type_automaton* automaton, bool virtualScene)
    : Scene(virtualScene), automaton(automaton), mesh(new Mesh(Mesh::MESH_QUADS)) {
    // Must run before the first Render, which places its quads with col40factor and the offsets
    // before it calls english() itself.
    english();
}

TypeScene::~TypeScene() { delete mesh; }

// The first call loads the sheet and works out the layout; later calls reload the sheet only if
// the watched texture has been lost, and leave the layout alone.
Zivuvuri::Texture* TypeScene::english() {
    if (!haveLoaded) {
        CoreServices::getInstance()->getRenderer()->setTextureFilteringMode(
            Renderer::TEX_FILTERING_NEAREST);
        englishTexture = Zivuvuri::Watched<Zivuvuri::Texture>(loadSheet());
        // The largest whole scale at which the grid fits both ways; the offsets then centre it. A
        // 1280 x 720 surface gives min(4, 3) = 3, so the grid is 840 x 576 with offsets 220 and
        // 72.
        col40factor = std::min(surface_width / GridWidth, surface_height / GridHeight);
        col40xo = (surface_width - GridWidth * col40factor) / 2;
        col40yo = (surface_height - GridHeight * col40factor) / 2;
        haveLoaded = true;
    } else if (englishTexture.lost()) {
        englishTexture = Zivuvuri::Watched<Zivuvuri::Texture>(loadSheet());
    }
    return englishTexture.get();
}

Zivuvuri::Texture* TypeScene::loadSheet() {
    return CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(
        "media/english.png", true, false);
}

void TypeScene::clipush(int column, int row, unsigned char c) {
    const int f = col40factor;
    // With factor 3 and offsets 220 and 72, column 2 of row 1 spans x 262 to 283 and y 96 to 120.
    const double x0 = f * 7 * column + col40xo;
    const double y0 = f * 8 * row + col40yo;
    const double x1 = x0 + 7 * f;
    const double y1 = y0 + 8 * f;
    // The sheet is 16 x 16 glyphs, with code 0 in the row of highest v. Code 65 is column 1, row
    // 4: u starts at 0.0625 and v runs from 0.6875 to 0.75.
    const double uL = (c % 16) * 0.0625;
    const double uR = uL + 0.0546875; // 7/128: the glyph leaves its cell's last column out
    const double vB = (15 - c / 16) * 0.0625;
    const double vT = vB + 0.0625;
    auto* quad = new Zivuvuri::Polygon();
    quad->addVertex(x0, y0, 0, uL, vT);
    quad->addVertex(x1, y0, 0, uR, vT);
    quad->addVertex(x1, y1, 0, uR, vB);
    quad->addVertex(x0, y1, 0, uL, vB);
    mesh->addPolygon(quad);
}

void TypeScene::Render(Zivuvuri::Camera*) {
    // Several displays may exist, each with its own scene; only the current one's draws.
    if (automaton != type_automaton::singleton()) return;
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    renderer->loadIdentity();
    renderer->setOrthoMode(renderer->getXRes(), renderer->getYRes());
    // The quads are rebuilt from the cells on each draw, so code that writes cells has nothing to
    // notify. Only plain blanks are skipped: an inverse blank (160) and a 0 cell still get a quad.
    mesh->clearMesh();
    for (int row = 0; row < type_automaton::Rows; ++row)
        for (int column = 0; column < type_automaton::Columns; ++column)
            if (automaton->cells[row][column] != type_automaton::Blank)
                clipush(column, row, automaton->cells[row][column]);
    renderer->setVertexColor(1, 1, 1, 1);
    renderer->setTexture(english());
    renderer->pushDataArrayForMesh(mesh, Zivuvuri::RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(mesh, Zivuvuri::RenderDataArray::TEXCOORD_DATA_ARRAY);
    renderer->drawArrays(mesh->getMeshType());
    // Undoes the orthographic mode set above, so that it does not carry over to whatever is drawn
    // next.
    renderer->setPerspectiveMode();
}
