// The glyph-sheet scene without a screen: the geometry by surface size, one cell's quad, the
// sheet and its fallback, and what a frame hands the renderer (one draw of the visible cells
// between the 2D mode and the perspective mode, only for the current display), recorded.
#include "playtest.h"

#include "dos.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"
#include "scenes/ZvSceneManager.h"

#include "Game/GameSupport.h"
#include "Support/DrawRecorder.h"
#include "Support/LogCapture.h"
#include "Support/PngSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Zivuvuri;
using zvtest::GameWorld;

namespace {

// The recorder, with the perspective switch in its log and the filtering mode readable.
class Recorder : public zvtest::DrawRecorder {
public:
    using DrawRecorder::DrawRecorder;
    void setPerspectiveMode() override {
        log.push_back("setPerspectiveMode");
        DrawRecorder::setPerspectiveMode();
    }
    int filtering() const { return textureFilteringMode; }
};

// A small opaque sheet of any size, written where the game looks for it.
void writeSheet(const zvtest::TempDir& dir, const std::string& name, unsigned size) {
    zvtest::PngFixture png;
    png.width = png.height = size;
    png.rows.assign(size * size * 4, 255);
    mkdir(dir.file("media").c_str(), 0700);
    dir.write(name, zvtest::writePng(png));
}

// A 1280 x 1024 surface (factor 4, margins 80 and 128) with a blank sheet in place.
class GlyphScene : public ::testing::Test {
protected:
    GlyphScene() : renderer(1280, 1024), world(zvtest::startupModules(), 1280, 1024) {}
    void SetUp() override {
        CoreServices::getInstance()->setRenderer(&renderer);
        TypeScene::haveLoaded = false;
        writeSheet(world.folder.dir(), "media/english.png", 128);
    }
    void TearDown() override { TypeScene::haveLoaded = false; }

    // One frame's scene pass, recorded from an empty log.
    void scenePass() {
        renderer.log.clear();
        renderer.draws.clear();
        CoreServices::getInstance()->getSceneManager()->Update();
    }
    // The log without the scene manager's own opening loadIdentity.
    std::vector<std::string> sceneLog() const {
        std::vector<std::string> lines = renderer.log;
        if (!lines.empty() && lines.front() == "loadIdentity") lines.erase(lines.begin());
        return lines;
    }

    Recorder renderer; // outlives the hub, which the world's core deletes
    GameWorld world;
};

TEST(TypeSceneGeometry, TheLargestWholeFactorThatFitsCentredOnceForTheRun) {
    struct Case {
        int width, height;
        int factor, left, top;
    } cases[] = {
        {1920, 1080, 5, 260, 60}, {1280, 1024, 4, 80, 128}, {1366, 768, 4, 123, 0},
        {280, 192, 1, 0, 0},      {279, 1000, 0, 139, 500}, {200, 100, 0, 100, 50},
    };
    for (const Case& c : cases) {
        Recorder renderer;
        GameWorld world(zvtest::startupModules(), c.width, c.height);
        CoreServices::getInstance()->setRenderer(&renderer);
        TypeScene::haveLoaded = false;
        zvtest::LogCapture log; // no sheet here
        TypeScene::english();
        EXPECT_EQ(TypeScene::col40factor, c.factor) << c.width << "x" << c.height;
        EXPECT_EQ(TypeScene::col40xo, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(TypeScene::col40yo, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(renderer.filtering(), Renderer::TEX_FILTERING_NEAREST);

        // Computed once: a later size change is not seen.
        surface_width = surface_height = 5000;
        TypeScene::english();
        EXPECT_EQ(TypeScene::col40factor, c.factor);
        EXPECT_EQ(TypeScene::col40xo, c.left);
    }
    TypeScene::haveLoaded = false;
}

TEST_F(GlyphScene, OneCellsQuadCoversItsRectangleAndItsGlyph) {
    type_automaton d;
    TypeScene scene(&d, true);
    const int f = 4, xo = 80, yo = 128;
    struct Case {
        int column, row;
        unsigned char c;
        double x0, y0, uL, vB;
    } cases[] = {
        {2, 1, 65, 14.0 * f + xo, 8.0 * f + yo, 0.0625, 0.6875},
        {0, 0, 0, xo, yo, 0, 0.9375},
        {39, 23, 255, 39 * 7.0 * f + xo, 23 * 8.0 * f + yo, 0.9375, 0},
        {5, 5, 160, 35.0 * f + xo, 40.0 * f + yo, 0, 0.3125},
    };
    for (const Case& c : cases) {
        scene.mesh->clearMesh();
        scene.clipush(c.column, c.row, c.c);
        ASSERT_EQ(scene.mesh->getPolygonCount(), 1u);
        Polygon* quad = scene.mesh->getPolygon(0);
        ASSERT_EQ(quad->getVertexCount(), 4u);
        const double x1 = c.x0 + 7 * f, y1 = c.y0 + 8 * f, uR = c.uL + 0.0546875,
                     vT = c.vB + 0.0625;
        const double expected[4][5] = {{c.x0, c.y0, 0, c.uL, vT},
                                       {x1, c.y0, 0, uR, vT},
                                       {x1, y1, 0, uR, c.vB},
                                       {c.x0, y1, 0, c.uL, c.vB}};
        for (int i = 0; i < 4; ++i) {
            Vertex* v = quad->getVertex(i);
            EXPECT_EQ(v->x, expected[i][0]) << int(c.c) << " vertex " << i;
            EXPECT_EQ(v->y, expected[i][1]) << int(c.c) << " vertex " << i;
            EXPECT_EQ(v->z, 0) << int(c.c) << " vertex " << i;
            EXPECT_EQ(v->getTexCoord().x, expected[i][3]) << int(c.c) << " vertex " << i;
            EXPECT_EQ(v->getTexCoord().y, expected[i][4]) << int(c.c) << " vertex " << i;
        }
    }
}

TEST_F(GlyphScene, AFullGridIsOneDrawOf3840VerticesBetweenThe2DModeAndPerspective) {
    auto* d = new type_automaton();
    d->insert();
    for (int i = 0; i < type_automaton::CellCount; ++i)
        d->cells[i / 40][i % 40] = static_cast<unsigned char>(33 + i % 200);
    scenePass();
    EXPECT_EQ(sceneLog(), (std::vector<std::string>{"loadIdentity", "setOrthoMode(1280,1024)",
                                                    "setVertexColor(1,1,1,1)", "setTexture",
                                                    "drawArrays(0)", "setPerspectiveMode"}));
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& draw = renderer.draws[0];
    EXPECT_EQ(draw.type, Mesh::MESH_QUADS);
    EXPECT_EQ(draw.pushOrder, (std::vector<int>{0, 3}));
    EXPECT_EQ(draw.arrays[0].size(), 3840u * 3);
    EXPECT_EQ(draw.arrays[3].size(), 3840u * 2);
    ASSERT_EQ(renderer.liveTextures().size(), 1u);
    EXPECT_EQ(draw.texture, renderer.liveTextures()[0]);
    EXPECT_EQ(draw.texture, TypeScene::englishTexture.get());
    EXPECT_TRUE(renderer.liveTextures()[0]->getClamp());
    EXPECT_FALSE(renderer.liveTextures()[0]->getMipmaps());
    // Row by row, column by column: the last quad is the cell (39, 23), its first corner.
    EXPECT_EQ(draw.arrays[0][3839 * 3 - 9], 39 * 28 + 80);
    EXPECT_EQ(draw.arrays[0][3839 * 3 - 8], 23 * 32 + 128);

    // The next frame rebuilds the quads from the grid as it is then.
    d->clear();
    d->cells[0][0] = 160;
    d->cells[0][1] = 0;
    d->cells[23][39] = 32 | 128;
    scenePass();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(
        renderer.draws[0].arrays[0],
        (std::vector<float>{80,   128, 0, 108,  128, 0, 108,  160, 0, 80,   160, 0, // (0, 0): 160
                            108,  128, 0, 136,  128, 0, 136,  160, 0, 108,  160, 0, // (1, 0): 0
                            1172, 864, 0, 1200, 864, 0, 1200, 896, 0, 1172, 896, 0})); // (39, 23)
    EXPECT_EQ(renderer.liveTextures().size(), 1u); // the sheet was loaded once

    // A blank grid draws no quad, but the modes still switch there and back.
    d->clear();
    scenePass();
    EXPECT_EQ(sceneLog(), (std::vector<std::string>{"loadIdentity", "setOrthoMode(1280,1024)",
                                                    "setVertexColor(1,1,1,1)", "setTexture",
                                                    "drawArrays(0)", "setPerspectiveMode"}));
    EXPECT_FALSE(renderer.draws.at(0).has(0));
}

TEST_F(GlyphScene, OnlyTheCurrentDisplayIsDrawn) {
    auto* first = new type_automaton();
    first->insert();
    first->set(0, 0, std::string("first"), false);
    auto* second = new freetype_automaton();
    second->insert();
    second->set(0, 0, std::string("2nd"), false);
    scenePass();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].arrays[0].size(), 3u * 4 * 3); // "2nd"

    second->die();
    reap_automata();
    scenePass();
    EXPECT_TRUE(renderer.draws.empty());
    EXPECT_EQ(sceneLog(), std::vector<std::string>{}); // not even the modes

    // A scene whose display is not current is registered but stays silent.
    TypeScene stray(first, false);
    scenePass();
    EXPECT_TRUE(renderer.draws.empty());
}

TEST_F(GlyphScene, AMissingSheetGivesTheDefaultTextureAndTheGridIsStillLaidOut) {
    writeSheet(world.folder.dir(), "default.png", 4);
    Texture* fallback = CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(
        "default.png", false, false);
    ASSERT_NE(fallback, nullptr);
    std::remove(world.folder.dir().file("media/english.png").c_str());

    zvtest::LogCapture log;
    auto* d = new type_automaton();
    d->insert();
    EXPECT_EQ(log.take(),
              "Error opening png file\nError loading media/english.png\nError loading image, using "
              "default texture.\n");
    EXPECT_EQ(TypeScene::englishTexture.get(), fallback);
    for (int y = 0; y < 24; ++y) d->set(0, y, std::string(40, 'A'), false);
    scenePass();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].texture, fallback);
    EXPECT_EQ(renderer.draws[0].arrays[0].size(), 3840u * 3);
    EXPECT_EQ(log.take(), ""); // not tried again
}

} // namespace

// The sheet is the material manager's, and a script may have it deleted (delete_Texture, or
// the manager's deleteTexture row): the next frame loads it again and draws with that one,
// never the freed sheet nor a texture born where it was.
TEST_F(GlyphScene, ASheetAScriptDeletedIsLoadedAgain) {
    auto* d = new type_automaton();
    d->insert();
    d->set(0, 0, std::string("A"), false);
    scenePass();
    ASSERT_EQ(renderer.liveTextures().size(), 1u);
    Texture* sheet = TypeScene::englishTexture.get();
    const auto sheetAt = reinterpret_cast<std::uintptr_t>(sheet);
    delete sheet;
    std::unique_ptr<Texture> newcomer(renderer.createTexture(2, 2, nullptr, false, false, 0));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(newcomer.get()), sheetAt)
        << "the newcomer was born elsewhere: the case shows nothing";
    scenePass();
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_NE(renderer.draws[0].texture, newcomer.get());
    EXPECT_EQ(renderer.draws[0].texture, TypeScene::englishTexture.get());
    ASSERT_EQ(renderer.liveTextures().size(), 2u); // the newcomer and the sheet loaded again
    EXPECT_EQ(renderer.draws[0].texture, renderer.liveTextures()[1]);
}
