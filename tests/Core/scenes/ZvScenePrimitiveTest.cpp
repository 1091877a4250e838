// Scene primitives, labels and lines, headless: every primitive kind's faces, mesh type and
// bounds, counts that are not numbers or do not fit, labels sized and textured from the
// DejaVu fonts with the textures they own (and those they must leave alone), and lines drawn
// in world coordinates between entities under moved parents (CPU-only textures, draws
// recorded by Support/MeshRecordingRenderer.h).
#include "scenes/ZvScenePrimitive.h"

#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneLabel.h"
#include "scenes/ZvSceneLine.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"

#include "Support/FontSupport.h"
#include "Support/LogCapture.h"
#include "Support/MeshRecordingRenderer.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

using Lines = std::vector<std::string>;
// NaN compares false with any number, so a plain "less than" or "greater than" range check does
// not catch it. A count needs its own handling for this value.
const Number NaN = std::numeric_limits<Number>::quiet_NaN();

// Checks the components separately, so one failure still reports the other two. The comparison
// allows a few units in the last place, which sizes that were multiplied or subtracted need.
void expectVector(const Vector3& got, const Vector3& want, const char* what) {
    EXPECT_DOUBLE_EQ(got.x, want.x) << what;
    EXPECT_DOUBLE_EQ(got.y, want.y) << what;
    EXPECT_DOUBLE_EQ(got.z, want.z) << what;
}

class ScenePrimitiveTest : public ::testing::Test {
protected:
    // Runs after the members below are built, so the hub that receives the renderer already
    // exists. TearDown takes the pointer back while both are still alive.
    void SetUp() override { CoreServices::getInstance()->setRenderer(&renderer); }
    void TearDown() override { CoreServices::getInstance()->setRenderer(nullptr); }

    FontManager* fonts() { return CoreServices::getInstance()->getFontManager(); }
    MaterialManager* materials() { return CoreServices::getInstance()->getMaterialManager(); }
    // Whether the material manager still lists the texture, and whether the renderer
    // destroyed it.
    bool managed(Texture* t) { return listed(materials()->getTextures(), t); }
    bool destroyed(Texture* t) { return listed(renderer.destroyed, t); }
    // Compares addresses and never reads through the pointer, so a test may ask about a texture
    // that has already been deleted.
    static bool listed(const std::vector<Texture*>& list, Texture* t) {
        return std::find(list.begin(), list.end(), t) != list.end();
    }

    // Members are destroyed in reverse order: the core first, then the renderer, then this
    // capture, which therefore spans the whole life of the other two.
    zvtest::LogCapture logged;
    zvtest::MeshRecordingRenderer renderer; // outlives the hub, which the test core deletes
    zvtest::TestCore core;
};

// Faces follow from the truncated counts. The sphere's 8.9 rings and 12.2 segments become 8 and
// 12, which gives 2 * 12 * (8 - 1) = 168 triangles, and its radius 1.5 gives a box of 3 on each
// side.
TEST_F(ScenePrimitiveTest, EachKindBuildsItsMeshAndBoxWithoutARadius) {
    struct Case {
        const char* what;
        int type;
        std::vector<Number> values; // value1 on; the rest take their defaults
        unsigned int faces;
        int meshType;
        Vector3 bBox;
    };
    // The box comes from the size values and not from the mesh built. The default torus has 0 tube
    // segments and so no faces, yet its box is still 2 x 1 x 2. An unknown kind gets an empty mesh
    // and a zero box.
    const std::vector<Case> cases = {
        {"box of the defaults", 0, {}, 6, Mesh::MESH_QUADS, {1, 1, 1}},
        {"box", 0, {2, 3, 4}, 6, Mesh::MESH_QUADS, {2, 3, 4}},
        {"plane", 1, {2, 3}, 1, Mesh::MESH_QUADS, {2, 0, 3}},
        {"sphere, counts truncated",
         2,
         {1.5, 8.9, 12.2},
         2 * 12 * 7,
         Mesh::MESH_TRIANGLES,
         {3, 3, 3}},
        {"cylinder", 3, {2, 0.5, 6.7}, 4 * 6, Mesh::MESH_TRIANGLES, {1, 2, 1}},
        {"cone", 4, {2, 0.5, 5}, 2 * 5, Mesh::MESH_TRIANGLES, {1, 2, 1}},
        {"upright plane", 5, {2, 3}, 1, Mesh::MESH_QUADS, {2, 3, 0}},
        {"torus of the defaults: no tube segment", 6, {}, 0, Mesh::MESH_TRIANGLES, {2, 1, 2}},
        {"torus", 6, {2, 0.5, 5, 3.9}, 2 * 5 * 3, Mesh::MESH_TRIANGLES, {4, 0.5, 4}},
        {"no such kind", 7, {2, 3, 4}, 0, Mesh::MESH_QUADS, {0, 0, 0}},
        {"no such kind, below", -1, {}, 0, Mesh::MESH_QUADS, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the constructor's defaults and overwrites the front with the case's values,
        // so a short list leaves the rest alone. A case may hold at most five values, or the copy
        // would run past the end.
        std::vector<Number> v = {1, 1, 1, 0, 0};
        std::copy(c.values.begin(), c.values.end(), v.begin());
        ScenePrimitive primitive(c.type, v[0], v[1], v[2], v[3], v[4]);
        EXPECT_EQ(primitive.getMesh()->getPolygonCount(), c.faces);
        EXPECT_EQ(primitive.getMesh()->getMeshType(), c.meshType);
        expectVector(primitive.bBox, c.bBox, "bBox");
        // The radius has to stay 0 here: a scene draws an entity of radius 0 even when its
        // position is out of view, as the bounds test in ZvSceneRenderTest.cpp shows.
        EXPECT_EQ(primitive.bBoxRadius, 0);
    }

    // The planes lie in their own planes: x-z and x-y.
    for (auto [type, axis] : {std::pair<int, int>{1, 1}, {5, 2}}) {
        // Kind 1 must have y = 0 at each corner and kind 5 must have z = 0. The box alone would
        // not show this, since it is worked out from the size values.
        ScenePrimitive plane(type, 2, 3);
        for (Vertex* vertex : plane.getMesh()->getPolygon(0)->vertices)
            EXPECT_EQ(axis == 1 ? vertex->y : vertex->z, 0) << type;
    }
}

// Two outcomes are kept apart. A count that is NaN or far below zero quietly gives an empty mesh,
// while a count that asks for too many faces is refused with an error in the log.
TEST_F(ScenePrimitiveTest, CountsOutsideIntAreHeldToItAndOversizedKindsRefused) {
    struct Case {
        const char* what;
        int type;
        Number v2, v3, v4;
        unsigned int faces;
        bool refused;
    };
    // Converting a floating-point value outside int's range to int is undefined in C++, so such a
    // count has to be limited before the conversion.
    const Number huge = 1e30;
    // The refusal depends on the faces asked for, not on one count. The cone would need 2 * 131073
    // = 262146 and the sphere 2 * 512 * 257 = 263168, while the cone of 100 segments needs 200 and
    // is built. With two huge counts the product itself no longer fits an int.
    const std::vector<Case> cases = {
        {"rings not a number", 2, NaN, 12, 0, 0, false},
        {"segments not a number", 3, 1, NaN, 0, 0, false},
        {"rings far below int", 2, -huge, 12, 0, 0, false},
        {"tube segments far below int", 6, 1, 5, -huge, 0, false},
        {"rings and segments far above int", 2, huge, huge, 0, 0, true},
        {"cylinder segments far above int", 3, 1, huge, 0, 0, true},
        {"cone just over the limit", 4, 1, 131073, 0, 0, true},
        {"sphere just over the limit", 2, 258, 512, 0, 0, true},
        {"torus over the limit", 6, 1, 2000, 2000, 0, true},
        {"cone at a sane size", 4, 1, 100, 0, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the capture, so that the text taken after construction belongs to this primitive
        // alone.
        logged.take();
        ScenePrimitive primitive(c.type, 1, c.v2, c.v3, c.v4);
        EXPECT_EQ(primitive.getMesh()->getPolygonCount(), c.faces);
        const std::string log = logged.take();
        // A refused primitive is still a usable object: its mesh exists but is empty, and its box
        // is that of a default Vector3. The log line names the kind by number.
        if (c.refused) {
            EXPECT_NE(log.find("Error: primitive of type " + std::to_string(c.type) + " refused"),
                      std::string::npos)
                << log;
            expectVector(primitive.bBox, Vector3(), "bBox");
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// The font is not registered in SetUp, because one test needs a label whose font is unknown.
class SceneLabelTest : public ScenePrimitiveTest {
protected:
    // Has to run before a label is constructed, since the constructor already rasterises its text
    // with the font.
    void registerDejaVu() { fonts()->registerFont("sans", zvtest::SansPath); }
    static Vertex* corner(SceneLabel& label, unsigned int i) {
        return label.getMesh()->getPolygon(0)->getVertex(i);
    }
    // The plane's extent along x and z, and whether its v coordinates are those of
    // Mesh::createPlane turned over.
    static void expectPlane(SceneLabel& label, Number width, Number depth) {
        // Measures the plane by its extremes, so the order of the corners does not matter for its
        // size. The assertion stops this helper before polygon 0 is read from an empty mesh, but
        // the calling test carries on.
        Mesh* mesh = label.getMesh();
        ASSERT_EQ(mesh->getPolygonCount(), 1u);
        EXPECT_EQ(mesh->getMeshType(), Mesh::MESH_QUADS);
        // The starting extremes lie far outside a label's size, so the first corner replaces them.
        // A plane of zero size then gives 0 - 0 = 0.
        Number minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
        for (Vertex* v : mesh->getPolygon(0)->vertices) {
            minX = std::min(minX, v->x), maxX = std::max(maxX, v->x);
            minZ = std::min(minZ, v->z), maxZ = std::max(maxZ, v->z);
            EXPECT_EQ(v->y, 0);
        }
        EXPECT_DOUBLE_EQ(maxX - minX, width);
        EXPECT_DOUBLE_EQ(maxZ - minZ, depth);
        // Mesh::createPlane gives its corners v = 0, 0, 1, 1, so the label's must read 1, 1, 0, 0
        // in the same corner order.
        const Number unflipped[4] = {0, 0, 1, 1};
        for (unsigned int i = 0; i < 4; i++)
            EXPECT_EQ(corner(label, i)->texCoord.y, 1 - unflipped[i]) << i;
        // Turning the coordinates over changes vertices that already exist. The array has to be
        // marked dirty, or coordinates gathered earlier could still be drawn.
        EXPECT_TRUE(mesh->renderArrayDirty[RenderDataArray::TEXCOORD_DATA_ARRAY]);
    }
};

TEST_F(SceneLabelTest, APlaneOfTheLabelsPixelsTimesTheScaleWithItsOwnTexture) {
    registerDejaVu();
    SceneLabel label("sans", "Hello", 20, 0.5, Label::LABEL_AA_GREY);
    Label* image = label.getLabel();
    // Held as Number, so the products with the scale below keep their fractions. The assertion
    // that follows keeps a blank label from passing with 0 * 0.5 = 0.
    const Number w = image->getWidth(), h = image->getHeight();
    ASSERT_GT(w, 0);
    expectPlane(label, w * 0.5, h * 0.5);
    // The radius is the full scaled width, not half of it.
    EXPECT_EQ(label.bBoxRadius, w * 0.5);
    expectVector(label.bBox, Vector3(1, 0, 1), "bBox"); // the constructor's plane, kept

    Texture* texture = label.getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(managed(texture));
    // The cast is unchecked. It holds because textures in this fixture come from the recording
    // renderer, not from a graphics one.
    auto* fake = static_cast<zvtest::FakeTexture*>(texture);
    EXPECT_FALSE(fake->getClamp());
    EXPECT_TRUE(fake->getMipmaps());
    // Four bytes per pixel, compared in one run: the texture keeps the label's rows in their
    // order, and the turning over is left to the plane's v coordinates.
    EXPECT_EQ(
        std::memcmp(texture->getTextureData(), image->getPixels(), static_cast<size_t>(w * h * 4)),
        0);
}

TEST_F(SceneLabelTest, ASixtyFourBySixteenLabelAtHalfScaleIsThirtyTwoByEight) {
    registerDejaVu();
    // DejaVu Sans rasterises this line 64 x 16 at 9 pixels.
    SceneLabel label("sans", "Scene lights", 9, 0.5, Label::LABEL_AA_GREY);
    // The raster size is asserted first, so a different font or rasteriser fails here instead of
    // looking like a wrong plane. After that 64 * 0.5 = 32 and 16 * 0.5 = 8.
    ASSERT_EQ(label.getLabel()->getWidth(), 64u);
    ASSERT_EQ(label.getLabel()->getHeight(), 16u);
    expectPlane(label, 32, 8);
    EXPECT_EQ(label.bBoxRadius, 32);
}

// The label keeps the texture it made apart from the one it shows. setText deletes the former and
// makes a new one; setTexture changes only what is shown.
TEST_F(SceneLabelTest, SetTextKeepsOneTextureOfItsOwnAndLeavesOthersAlone) {
    registerDejaVu();
    SceneLabel label("sans", "a", 16, 1, 0);
    // Counted when the label already has its first texture, so an equal count later means that one
    // was replaced and none was left behind.
    const size_t count = materials()->getTextures().size();
    Texture* first = label.getTexture();
    label.setText("a longer line");
    Texture* second = label.getTexture();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(destroyed(first));
    EXPECT_TRUE(managed(second));
    EXPECT_EQ(materials()->getTextures().size(), count);
    expectPlane(label, label.getLabel()->getWidth(), label.getLabel()->getHeight());

    // A texture someone else set (shared with others, perhaps) survives the label.
    Texture* shared = materials()->createNewTexture(4, 4, true, false, 1);
    // From here the label shows the shared texture but still owns the second one. The next setText
    // must therefore delete the second and spare the shared.
    label.setTexture(shared);
    label.setText("again");
    EXPECT_FALSE(destroyed(shared));
    EXPECT_TRUE(destroyed(second));
    Texture* third = label.getTexture();
    label.setTexture(shared);
    {
        // The inner scope destroys this label while it shows the shared texture, which checks the
        // destructor as well as setText.
        SceneLabel other("sans", "b", 16, 1, 0);
        other.setTexture(shared);
    }
    EXPECT_FALSE(destroyed(shared));
    EXPECT_TRUE(managed(third)); // still this label's own, though no longer shown
    // Neither label owns this texture, so the test that created it deletes it.
    materials()->deleteTexture(shared);
}

TEST_F(SceneLabelTest, ANewTextReachesTheMaterialAndTheCPUPathDrawsItsNewPlane) {
    registerDejaVu();
    // Records the calls in order and keeps the last texture, so the test can tell a replacement
    // from a mere addition.
    struct Binding : ShaderBinding {
        using ShaderBinding::ShaderBinding;
        void clearTexture(const String& name) override {
            calls.push_back("clear " + name.contents);
        }
        void addTexture(const String& name, Texture* t) override {
            calls.push_back("add " + name.contents);
            last = t;
        }
        Lines calls;
        Texture* last = nullptr;
    };
    struct OneShader : Shader {
        OneShader() : Shader(MODULE_SHADER) {}
        ShaderBinding* createBinding() override { return new Binding(this); }
    } shader;
    // Declared after the shader and before the label, so the label is destroyed first and the
    // shader, which the material points to, last.
    Material material("label");
    material.addShader(&shader, nullptr);

    SceneLabel label("sans", "one", 16, 1, 0);
    label.setMaterial(&material);
    // Gives the first plane a vertex buffer and leaves the label asking for one, the state in
    // which a replaced mesh could go undrawn.
    label.cacheToVertexBuffer(true);
    ASSERT_TRUE(label.getMesh()->hasVertexBuffer());
    auto* binding = static_cast<Binding*>(label.getLocalShaderOptions());
    // Drops the calls made while the material was set, so that what follows comes from setText.
    binding->calls.clear();
    label.setText("two");
    // The old texture is deleted by setText, so its entry has to be cleared before the new one is
    // added under the same name.
    EXPECT_EQ(binding->calls, (Lines{"clear diffuse", "add diffuse"}));
    EXPECT_EQ(binding->last, label.getTexture());

    // The new plane has no buffer: the flag must not make it vanish.
    label.setRenderer(&renderer);
    renderer.log.clear();
    label.Render();
    // Exactly one draw from the arrays and none from a buffer: the plane is neither lost nor drawn
    // twice.
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "drawArrays(0)"), 1);
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "drawVertexBuffer(0)"), 0);
    label.setMaterial(nullptr);
}

TEST_F(SceneLabelTest, ALabelWithoutPixelsHasNoTextureAndAZeroPlane) {
    struct Case {
        const char* what;
        bool font;
        int size;
        const char* logged;
    };
    // The case without a font has to come first, because a registration made by a later case lasts
    // until the test ends.
    for (const Case& c : {Case{"no font registered", false, 16, ""},
                          Case{"size refused", true, 0, "Label size 0 out of range"},
                          Case{"size far too large", true, 5000, "Label size 5000 out of range"}}) {
        SCOPED_TRACE(c.what);
        if (c.font) registerDejaVu();
        logged.take();
        SceneLabel label("sans", "text", c.size, 2, 0);
        EXPECT_NE(logged.take().find(c.logged), std::string::npos);
        EXPECT_EQ(label.getTexture(), nullptr);
        expectPlane(label, 0, 0);
        EXPECT_EQ(label.bBoxRadius, 0);
        // The label keeps the font name and size it was built with, so another text gets no
        // texture either.
        label.setText("more");
        EXPECT_EQ(label.getTexture(), nullptr);
    }
}

class SceneLineTest : public ScenePrimitiveTest {};

TEST_F(SceneLineTest, ALineBetweenEntitiesDrawsBetweenTheirWorldPositions) {
    // Two tracked entities under moved parents, and the line itself under another.
    SceneEntity parentA, parentB, lineParent, a, b;
    // Parent A doubles and moves its child, so a stands at (10 + 2 * 1, 2 * 2, 2 * 3) = (12, 4, 6)
    // in the world. Parent B only moves b, to (0, -5, 1).
    parentA.setPosition(10, 0, 0);
    parentA.setScale(2, 2, 2);
    a.setPosition(1, 2, 3);
    parentA.addChild(&a);
    parentB.setPosition(0, -5, 0);
    b.setPosition(0, 0, 1);
    parentB.addChild(&b);
    // A line that followed this parent would land elsewhere: x = 12 would become 3 + 0.5 * 12 = 9.
    lineParent.setPosition(3, 3, 3);
    lineParent.setScale(0.5, 0.5, 0.5);
    SceneLine line(&a, &b);
    EXPECT_TRUE(line.ignoreParentMatrix);
    lineParent.addChild(&line);
    lineParent.setRenderer(&renderer);
    // The tracked entities are not below the parent that is rendered, so their matrices are
    // brought up to date here before the line reads them.
    for (SceneEntity* root : {&parentA, &parentB, &lineParent}) root->updateEntityMatrix();

    // The stored start does not matter while both entities are tracked.
    for (bool startSet : {false, true}) {
        SCOPED_TRACE(startSet ? "after setStart" : "tracking");
        if (startSet) line.setStart(Vector3(7, 7, 7));
        renderer.log.clear();
        renderer.draws.clear();
        lineParent.transformAndRender();
        ASSERT_EQ(renderer.draws.size(), 1u);
        EXPECT_EQ(renderer.draws[0].type, Mesh::MESH_LINES);
        EXPECT_EQ(renderer.draws[0].positions, (std::vector<float>{12, 4, 6, 0, -5, 1}));
        // Drawn in world coordinates: the parent's transform is undone.
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(renderer.draws[0].modelview.m[i], i % 5 == 0 ? 1 : 0, 1e-12) << i;
    }
    const Lines& log = renderer.log;
    // The log is from the second pass. The texture is set first, then three arrays are pushed, and
    // the draw comes last because it uses what was pushed before it.
    auto from = std::find(log.begin(), log.end(), "setTexture");
    ASSERT_NE(from, log.end());
    EXPECT_EQ(Lines(from, from + 5),
              (Lines{"setTexture", "push(0)", "push(3)", "push(2)", "drawArrays(4)"}));
    EXPECT_EQ(renderer.currentTexture, nullptr);
    EXPECT_EQ(line.getStart().x, 7); // tracking did not overwrite the stored point

    // One tracked entity is not enough: the stored points are drawn.
    SceneLine half(&a, nullptr);
    // With one entity null, neither end follows an entity: a is ignored although it has a position
    // of its own.
    half.setStart(Vector3(1, 1, 1));
    half.setEnd(Vector3(2, 2, 2));
    half.setRenderer(&renderer);
    renderer.draws.clear();
    half.Render();
    // Uses at(), which throws if nothing was drawn, where an index would read past the end.
    EXPECT_EQ(renderer.draws.at(0).positions, (std::vector<float>{1, 1, 1, 2, 2, 2}));

    SceneLine fixed(Vector3(-1, 0, 0), Vector3(1, 0, 0));
    fixed.setRenderer(&renderer);
    renderer.draws.clear();
    fixed.Render();
    EXPECT_EQ(renderer.draws.at(0).positions, (std::vector<float>{-1, 0, 0, 1, 0, 0}));
    lineParent.removeChild(&line);
}

} // namespace
