// The material manager: managed textures (shared by bare file name, the "default.png"
// fallback, scrolling, rebuilding, deleting) and the readers of material files, from XML
// snippets and from material files mounted through the file layer. Headless: textures come
// from a CPU-only renderer.
#include "render/ZvMaterialManager.h"

#include "foundation/ZvModule.h"
#include "foundation/ZvResourceManager.h"
#include "foundation/ZvXmlFile.h"
#include "render/ZvCoreServices.h"
#include "render/ZvCubemap.h"
#include "render/ZvImage.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"

#include "Support/CommaLocale.h"
#include "Support/PngSupport.h"
#include "Support/StubShaderModule.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"
#include "Support/WatchedSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::CapturedFd;

namespace {

// A shader of the stub module; records its reloads.
class StubShader : public Shader {
public:
    // The event list belongs to the fixture and is only pointed to. The shader writes to it when
    // it is reloaded, not when it is made or destroyed.
    explicit StubShader(std::vector<std::string>* events) : Shader(MODULE_SHADER), events(events) {}
    // A plain binding is enough here: the tests look at which shader a pass refers to and at
    // nothing specific to a shader language.
    ShaderBinding* createBinding() override { return new ShaderBinding(this); }
    void reload() override { events->push_back("reload " + name.contents); }
    std::vector<std::string>* events;
};

// A shader module serving one type name; its shaders are named by the element's "name".
class StubModule : public zvtest::StubShaderModule {
public:
    StubModule(const char* type, std::vector<std::string>* events)
        : StubShaderModule(type), events(events) {}
    Shader* createShader(TiXmlNode* node) override {
        // keepNamed takes the name from the element, so a reload event can later be traced to the
        // XML that made the shader.
        return keepNamed(new StubShader(events), node);
    }
    void reloadPrograms() override { events->push_back("programs " + shaderType.contents); }

    std::vector<std::string>* events;
};

// Every pixel has the given red, no green or blue, and full alpha, so the first byte of a loaded
// texture tells which file it came from.
std::string png2x2(std::uint8_t red) {
    zvtest::PngFixture f;
    f.width = 2;
    f.height = 2;
    f.colorType = zvtest::PNG_RGBA;
    // Filled by index: GCC reads an unrolled insert into an empty vector as an overflow.
    f.rows.assign(2 * 2 * 4, 0);
    for (size_t i = 0; i < f.rows.size(); i += 4) {
        f.rows[i] = red;
        f.rows[i + 3] = 255;
    }
    return zvtest::writePng(f);
}

class MaterialManagerTest : public ::testing::Test {
protected:
    // The hub is reached through its singleton, which the core member has set up by the time this
    // runs. The renderer must be set before a test asks for a texture, since the manager creates
    // textures through it.
    void SetUp() override {
        services = CoreServices::getInstance();
        services->setRenderer(&renderer);
        mm = services->getMaterialManager();
        rm = services->getResourceManager();
    }

    // The first element of the XML text (kept alive by the fixture).
    TiXmlElement* xml(const std::string& text) {
        // Elements belong to their document, so it is stored in the fixture; a local one would
        // leave the returned pointer dangling. Text without a root element gives null.
        docs.push_back(std::make_unique<TiXmlDocument>());
        docs.back()->Parse(text.c_str());
        return docs.back()->RootElement();
    }
    // The caller of materialFromXMLNode owns the result, so the tests hold it in a unique_ptr
    // unless they register it.
    std::unique_ptr<Material> material(const std::string& text) {
        return std::unique_ptr<Material>(mm->materialFromXMLNode(xml(text)));
    }
    // A registered texture, as a folder scan makes one.
    Texture* registerTexture(const char* name) {
        Texture* t = mm->createTexture(1, 1, nullptr, false, false, 1);
        // The name is set before the texture is registered, because material files find their
        // textures by resource name.
        t->setResourceName(name);
        rm->addResource(t);
        return t;
    }
    Shader* registerStubShader(const char* name) {
        StubShader* s = new StubShader(&events);
        // Both names are needed: the first appears in the reload events, the second is the one a
        // pass is matched by.
        s->setName(name);
        s->setResourceName(name);
        rm->addResource(s);
        return s;
    }

    // Declared first, so it outlives the hub (see TextureRenderer).
    zvtest::TextureRenderer renderer;
    zvtest::TestCore core;
    CoreServices* services = nullptr;
    MaterialManager* mm = nullptr;
    ResourceManager* rm = nullptr;
    std::vector<std::unique_ptr<TiXmlDocument>> docs;
    std::vector<std::string> events;
};

// ---- Managed textures ------------------------------------------------------------------

TEST_F(MaterialManagerTest, TexturesFromFilesAreSharedByBareName) {
    zvtest::TempDir dir;
    dir.write("wall.png", png2x2(200));
    {
        // Mounting the folder writes to the error stream; the capture keeps that out of the test
        // output and ends with the block.
        CapturedFd err(2);
        rm->addArchive(dir.path());
    }
    Texture* first = mm->createTextureFromFile("wall.png", false, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getResourcePath(), String("wall.png"));
    EXPECT_EQ(first->getWidth(), 2);
    EXPECT_EQ(first->getPixelSize(), 4);
    EXPECT_EQ(static_cast<std::uint8_t>(first->getTextureData()[0]), 200);
    // The two flags differ from the first call and the same texture still comes back, so they are
    // not part of what identifies a shared one.
    EXPECT_EQ(mm->createTextureFromFile("wall.png", true, false), first);

    // With a folder part the stored bare name does not match: a new texture each time, both
    // found afterwards by the bare name (the first of them).
    const std::string full = dir.file("wall.png");
    Texture* a = mm->createTextureFromFile(full, false, true);
    Texture* b = mm->createTextureFromFile(full, false, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, first);
    EXPECT_NE(a, b);
    // The folder part is dropped when the path is stored. That is why a lookup by the bare name
    // can find these textures although a request with the full path does not match them.
    EXPECT_EQ(a->getResourcePath(), String("wall.png"));
    EXPECT_EQ(b->getResourcePath(), String("wall.png"));
    EXPECT_EQ(mm->getTextureByResourcePath("wall.png"), first);
    EXPECT_EQ(mm->getTextures().size(), 3u);
    // All three were made by the manager, so each is given back to it, including the two that came
    // from the same file.
    for (Texture* t : {first, a, b}) mm->deleteTexture(t);
}

TEST_F(MaterialManagerTest, AFileThatDoesNotLoadGivesTheDefaultTexture) {
    {
        CapturedFd err(2);
        // There is no texture called "default.png" yet, so the fallback itself is missing and the
        // result is null.
        EXPECT_EQ(mm->createTextureFromFile("missing.png", false, true), nullptr);
        EXPECT_NE(err.text().find("Error loading image, using default texture.\n"),
                  std::string::npos);
    }
    zvtest::TempDir dir;
    dir.write("default.png", png2x2(9));
    dir.write("broken.png", "not a png");
    // Loaded by its full path, it is stored under the bare name "default.png", and that makes it
    // the fallback from here on.
    Texture* fallback = mm->createTextureFromFile(dir.file("default.png"), false, true);
    ASSERT_NE(fallback, nullptr);
    CapturedFd err(2);
    EXPECT_EQ(mm->createTextureFromFile(dir.file("broken.png"), false, true), fallback);
    EXPECT_NE(err.text().find("Error loading image, using default texture.\n"), std::string::npos);
    // The failed load hands out the existing fallback and adds no texture of its own.
    EXPECT_EQ(mm->getTextures().size(), 1u);
    mm->deleteTexture(fallback);
}

TEST_F(MaterialManagerTest, TheMadeFlagSaysWhetherThisCallMadeTheTexture) {
    zvtest::TempDir dir;
    dir.write("wall.png", png2x2(200));
    dir.write("default.png", png2x2(9));
    {
        CapturedFd err(2);
        rm->addArchive(dir.path());
    }
    // Starts as true so that the false below proves the call wrote it.
    bool made = true;
    EXPECT_EQ(mm->createTextureFromFile("missing.png", false, true, made), nullptr);
    EXPECT_FALSE(made); // nothing at all
    Texture* wall = mm->createTextureFromFile("wall.png", false, true, made);
    EXPECT_TRUE(made);
    EXPECT_EQ(mm->createTextureFromFile("wall.png", false, true, made), wall);
    EXPECT_FALSE(made); // shared
    Texture* fallback = mm->createTextureFromFile("default.png", false, true, made);
    // Asked for by name, "default.png" is loaded like any other file and counts as made; only
    // standing in for another file leaves the flag false.
    EXPECT_TRUE(made);
    {
        CapturedFd err(2);
        EXPECT_EQ(mm->createTextureFromFile("missing.png", false, true, made), fallback);
    }
    EXPECT_FALSE(made); // the default texture stands in
    for (Texture* t : {wall, fallback}) mm->deleteTexture(t);
}

TEST_F(MaterialManagerTest, MadeDeletedScrolledAndRebuilt) {
    Texture* white = mm->createNewTexture(2, 1, true, false, Image::IMAGE_RGB);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getPixelSize(), 3);
    // Two pixels of 3 bytes, all 255: a new texture starts out white.
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(static_cast<std::uint8_t>(white->getTextureData()[i]), 255);
    EXPECT_TRUE(static_cast<zvtest::FakeTexture*>(white)->getClamp());

    Image image(3, 2, Image::IMAGE_RGBA);
    Texture* fromImage = mm->createTextureFromImage(&image, false, true);
    ASSERT_NE(fromImage, nullptr);
    EXPECT_EQ(fromImage->getWidth(), 3);
    EXPECT_EQ(mm->createTextureFromImage(nullptr, false, true), nullptr);

    white->scrollSpeedX = 0.2;
    fromImage->scrollSpeedY = -1;
    // The time is in milliseconds and the speed is per second, so half a second moves the offsets
    // by 0.2 * 0.5 = 0.1 and -1 * 0.5 = -0.5.
    mm->Update(500);
    EXPECT_DOUBLE_EQ(white->getScrollOffsetX(), 0.1);
    EXPECT_DOUBLE_EQ(fromImage->getScrollOffsetY(), -0.5);

    mm->reloadTextures();
    // The fake texture counts how often it is rebuilt; one reload must reach each managed texture
    // once.
    EXPECT_EQ(static_cast<zvtest::FakeTexture*>(white)->recreations, 1);
    EXPECT_EQ(static_cast<zvtest::FakeTexture*>(fromImage)->recreations, 1);

    // A framebuffer texture is not managed; deleting an unmanaged texture leaves it alive.
    Texture* target = mm->createFramebufferTexture(4, 4, 1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(mm->getTextures().size(), 2u);
    // The manager does not list this texture, so the call must do nothing. The test deletes it
    // itself at the end.
    mm->deleteTexture(target);
    EXPECT_TRUE(renderer.destroyed.empty());
    EXPECT_EQ(target->getWidth(), 4);

    mm->deleteTexture(white);
    ASSERT_EQ(renderer.destroyed.size(), 1u);
    EXPECT_EQ(renderer.destroyed[0], white);
    ASSERT_EQ(mm->getTextures().size(), 1u);
    // The remaining texture moves up to the front of the list.
    EXPECT_EQ(mm->getTextures()[0], fromImage);
    mm->deleteTexture(fromImage);
    delete target;
}

// Textures leave from the middle, the front and the back, by the manager or by their owner,
// often enough that the list tidies itself several times, and newcomers join between: the rest
// stay listed, looked up and rebuilt in the order made, each once per walk, and one gone is
// never touched again (the renderer frees what it destroys).
TEST_F(MaterialManagerTest, TexturesLeavingInAnyOrderKeepTheRestInOrder) {
    // The model the manager is compared with: the live textures in the order they were made.
    std::vector<Texture*> listed;
    auto make = [&] {
        Texture* t = mm->createTexture(1, 1, nullptr, false, false, Image::IMAGE_RGBA);
        // All share one path, so a lookup has to give the oldest one still alive, which is the
        // front of the model.
        t->setResourcePath("shared");
        listed.push_back(t);
    };
    for (int i = 0; i < 16; i++) make();
    auto check = [&](const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(mm->getTextures(), listed);
        EXPECT_EQ(mm->getTextureByResourcePath("shared"), listed.empty() ? nullptr : listed[0]);
        // The counters are reset before each reload, so a texture visited twice shows 2 and one
        // that was skipped shows 0.
        for (Texture* t : listed) static_cast<zvtest::FakeTexture*>(t)->recreations = 0;
        mm->reloadTextures();
        for (Texture* t : listed) EXPECT_EQ(static_cast<zvtest::FakeTexture*>(t)->recreations, 1);
    };
    // The place in `listed` (a negative one counts from the back) and whether the owner
    // deletes it.
    const struct {
        int at;
        bool byOwner;
    } leaving[] = {{7, false}, {0, true},   {-1, false}, {5, true},  {0, false}, {-1, true},
                   {3, false}, {-1, false}, {4, true},   {2, false}, {0, true},  {3, true}};
    // Twelve leave and two join, so six of the sixteen are left for the loop below. The newcomer
    // joins before the place is worked out, so a negative place counts from the longer list; the
    // one made in step 6 is at the back in step 7 and leaves at once.
    for (std::size_t step = 0; step < sizeof leaving / sizeof *leaving; step++) {
        if (step == 6 || step == 9) make(); // a newcomer joins at the back
        const int at =
            leaving[step].at < 0 ? int(listed.size()) + leaving[step].at : leaving[step].at;
        // The pointer is taken out of the model before the texture goes, so nothing below reads a
        // texture that is gone.
        Texture* gone = listed[at];
        listed.erase(listed.begin() + at);
        // Deleting the texture directly, without telling the manager, must also take it off the
        // manager's list.
        if (leaving[step].byOwner) delete gone;
        else mm->deleteTexture(gone);
        check("step " + std::to_string(step));
    }
    while (!listed.empty()) {
        // The middle one leaves each time, index 3 of six to begin with, until the list is empty
        // and a lookup has to give null.
        Texture* gone = listed[listed.size() / 2];
        listed.erase(listed.begin() + listed.size() / 2);
        mm->deleteTexture(gone);
        check(std::to_string(listed.size()) + " left");
    }
    // An emptied list must still take new textures.
    make();
    check("one after all left");
    mm->deleteTexture(listed[0]);
}

TEST_F(MaterialManagerTest, BadSizesAndAMissingRendererAreRefused) {
    CapturedFd err(2);
    EXPECT_EQ(mm->createTexture(-1, 4, nullptr, false, false, 1), nullptr);
    EXPECT_EQ(mm->createNewTexture(4, -2, false, false, 1), nullptr);
    EXPECT_EQ(mm->createFramebufferTexture(-3, 1, 0), nullptr);
    // Without a renderer the request fails with its own message. The renderer is put back
    // afterwards, so the fixture ends as it began.
    services->setRenderer(nullptr);
    EXPECT_EQ(mm->createTexture(1, 1, nullptr, false, false, 1), nullptr);
    services->setRenderer(&renderer);
    // The whole log is compared: one line for each refused call, in the order of the calls, and
    // nothing else.
    EXPECT_EQ(err.text(),
              "Error: cannot create a texture of -1 x 4 pixels\n"
              "Error: cannot create a texture of 4 x -2 pixels\n"
              "Error: cannot create a texture of -3 x 1 pixels\n"
              "Error: no renderer to create a texture\n");
    EXPECT_TRUE(mm->getTextures().empty());
}

TEST_F(MaterialManagerTest, ReloadProgramsAsksModulesFirstThenEveryShader) {
    StubModule module("test", &events);
    mm->addShaderModule(&module);
    registerStubShader("one");
    registerStubShader("two");
    CapturedFd err(2);
    mm->reloadProgramsAndTextures();
    // The module rebuilds its programs before any shader is reloaded, and the shaders follow in
    // the order they were registered.
    EXPECT_EQ(events, (std::vector<std::string>{"programs test", "reload one", "reload two"}));
}

// ---- Shader elements -------------------------------------------------------------------

TEST_F(MaterialManagerTest, ShaderElementsGoToTheModuleOfTheirType) {
    StubModule module("test", &events);
    mm->addShaderModule(&module);

    // An element is refused without a type, with a type no module serves, and with "Test" for
    // "test", as the match is case-sensitive. A null node gives null as well.
    EXPECT_EQ(mm->createShaderFromXMLNode(xml("<s name='a'/>")), nullptr);
    EXPECT_EQ(mm->createShaderFromXMLNode(xml("<s type='glsl' name='a'/>")), nullptr);
    EXPECT_EQ(mm->createShaderFromXMLNode(xml("<s type='Test' name='a'/>")), nullptr);
    EXPECT_EQ(mm->createShaderFromXMLNode(nullptr), nullptr);

    std::unique_ptr<Shader> s(mm->createShaderFromXMLNode(
        xml("<s type='test' name='lit' numAreaLights='2' numSpotLights='3'/>")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getName(), String("lit"));
    EXPECT_EQ(s->numAreaLights, 2);
    EXPECT_EQ(s->numSpotLights, 3);
    // The name and the light counts may be left out; missing counts are 0.
    std::unique_ptr<Shader> plain(mm->createShaderFromXMLNode(xml("<s type='test'/>")));
    EXPECT_EQ(plain->numAreaLights, 0);
    EXPECT_EQ(plain->numSpotLights, 0);
}

TEST_F(MaterialManagerTest, LightCountsBeyondTheFixedFunctionAreRefused) {
    StubModule module("test", &events);
    mm->addShaderModule(&module);
    struct Case {
        const char* area;
        const char* spot;
        // The area count is brought into 0 to 8 first and the spot lights get what is left: 5 and
        // 5 become 5 and 3, 20 and 1 become 8 and 0. The largest int as spot count shows that
        // adding the two as ints before checking would not do, since the sum would overflow.
        int usableArea;
        int usableSpot;
        // The complete error output. It is empty for 8 and 0, which is just within the limit.
        const char* log;
    } cases[] = {
        {"8", "0", 8, 0, ""},
        {"-1", "2", 0, 2,
         "Error: shader s asks for -1 area and 2 spot lights; 8 lights at most, using 0 and 2\n"},
        {"20", "1", 8, 0,
         "Error: shader s asks for 20 area and 1 spot lights; 8 lights at most, using 8 and 0\n"},
        {"5", "5", 5, 3,
         "Error: shader s asks for 5 area and 5 spot lights; 8 lights at most, using 5 and 3\n"},
        {"1", "2147483647", 1, 7,
         "Error: shader s asks for 1 area and 2147483647 spot lights; 8 lights at most, using 1 "
         "and 7\n"},
    };
    for (const Case& c : cases) {
        CapturedFd err(2);
        std::unique_ptr<Shader> s(
            mm->createShaderFromXMLNode(xml(std::string("<s type='test' name='s' numAreaLights='") +
                                            c.area + "' numSpotLights='" + c.spot + "'/>")));
        EXPECT_EQ(err.text(), c.log) << c.area << " " << c.spot;
        // Counts out of range still give a shader; they are corrected and reported.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->numAreaLights, c.usableArea);
        EXPECT_EQ(s->numSpotLights, c.usableSpot);
    }
}

// ---- Cubemap elements ------------------------------------------------------------------

TEST_F(MaterialManagerTest, CubemapsTakeSixTexturesInOrder) {
    Texture* faces[6];
    const char* names[6] = {"px.png", "nx.png", "py.png", "ny.png", "pz.png", "nz.png"};
    for (int i = 0; i < 6; i++) faces[i] = registerTexture(names[i]);
    Texture* fallback = registerTexture("default.png");

    std::unique_ptr<Cubemap> sky(
        mm->cubemapFromXMLNode(xml("<c name='sky'>px.png,nx.png,py.png,ny.png,pz.png,nz.png</c>")));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getResourceName(), String("sky"));
    // The faces reach the cubemap in the order of the list, one texture for each name.
    EXPECT_EQ(static_cast<zvtest::FakeCubemap*>(sky.get())->faces,
              std::vector<Texture*>(faces, faces + 6));

    // Nothing is trimmed: " nx.png" is not registered and falls back to "default.png".
    std::unique_ptr<Cubemap> spaced(mm->cubemapFromXMLNode(
        xml("<c name='spaced'>px.png, nx.png, py.png, ny.png, pz.png, nz.png</c>")));
    ASSERT_NE(spaced, nullptr);
    const auto& got = static_cast<zvtest::FakeCubemap*>(spaced.get())->faces;
    EXPECT_EQ(got[0], faces[0]);
    // The first name has no space before it and is found; the other five begin with one and get
    // the fallback.
    for (int i = 1; i < 6; i++) EXPECT_EQ(got[i], fallback);

    CapturedFd err(2);
    // Five names and no text at all are both refused: the count must be exactly six, and there is
    // no filling up.
    EXPECT_EQ(mm->cubemapFromXMLNode(xml("<c name='five'>a,b,c,d,e</c>")), nullptr);
    EXPECT_EQ(mm->cubemapFromXMLNode(xml("<c name='empty'/>")), nullptr);
    EXPECT_NE(err.text().find("Error: A cubemap must contain 6 images \n"), std::string::npos);
}

TEST_F(MaterialManagerTest, ACubemapFaceWithoutAnyTextureMakesNoCubemap) {
    // Neither "gone.png" nor "default.png" is registered, so the sixth face has no texture to fall
    // back on, and five good faces are not enough.
    registerTexture("px.png");
    CapturedFd err(2);
    EXPECT_EQ(mm->cubemapFromXMLNode(
                  xml("<c name='sky'>px.png,px.png,px.png,px.png,px.png,gone.png</c>")),
              nullptr);
    EXPECT_NE(err.text().find("Error: cubemap sky has no texture for gone.png\n"),
              std::string::npos);
}

// ---- Material elements -----------------------------------------------------------------

TEST_F(MaterialManagerTest, AnEmptyMaterialHasTheDefaults) {
    auto m = material("<m name='bare'/>");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getName(), String("bare"));
    EXPECT_EQ(m->specularValue, 75);
    EXPECT_EQ(m->specularStrength, 1);
    EXPECT_EQ(m->getNumShaders(), 0u);
    EXPECT_EQ(m->getNumShaderRenderTargets(), 0u);
    EXPECT_EQ(mm->materialFromXMLNode(nullptr), nullptr);
}

TEST_F(MaterialManagerTest, SpecularAndDiffuseValues) {
    // The texts are set as they stand: the XML parser would condense the spaces that count
    // here as empty values.
    struct Case {
        // Each space separates two values, so a trailing or doubled one adds an empty value: "1 0
        // 0 1 " and "1  0 0 1" both count as five. A missing text counts as one.
        const char* element;
        const char* text;
        Color specular;
        Color diffuse;
        const char* log;
    } cases[] = {
        {"specularColor", "1 0 0 1", Color(1.0, 0.0, 0.0, 1.0), Color(), ""},
        {"diffuseColor", "0 0.5 0 0.25", Color(), Color(0.0, 0.5, 0.0, 0.25), ""},
        {"specularColor", "1 0 0", Color(), Color(),
         "Error: Incorrect number of values for specularColor (3 provided)!\n"},
        {"specularColor", "1 0 0 1 ", Color(), Color(),
         "Error: Incorrect number of values for specularColor (5 provided)!\n"},
        {"diffuseColor", "1  0 0 1", Color(), Color(),
         "Error: Incorrect number of values for diffuseColor (5 provided)!\n"},
        {"diffuseColor", nullptr, Color(), Color(),
         "Error: Incorrect number of values for diffuseColor (1 provided)!\n"},
    };
    for (const Case& c : cases) {
        TiXmlElement root("m");
        TiXmlElement* child = new TiXmlElement(c.element);
        // Linking hands the text to the child and the child to the root, so the root on the stack
        // frees them all.
        if (c.text) child->LinkEndChild(new TiXmlText(c.text));
        root.LinkEndChild(child);
        CapturedFd err(2);
        std::unique_ptr<Material> m(mm->materialFromXMLNode(&root));
        const std::string log = err.text();
        // The comparison stops at the first "deleting", which keeps such messages out of it.
        // Without that word find gives npos, and substr then returns the whole log.
        EXPECT_EQ(log.substr(0, log.find("deleting")), c.log)
            << c.element << " " << (c.text ? c.text : "");
        // Both colours are checked in every case, so a value for one must leave the other at its
        // default.
        for (auto [got, want] :
             {std::pair{m->specularColor, c.specular}, std::pair{m->diffuseColor, c.diffuse}}) {
            EXPECT_EQ(got.r, want.r) << c.element;
            EXPECT_EQ(got.g, want.g) << c.element;
            EXPECT_EQ(got.b, want.b) << c.element;
            EXPECT_EQ(got.a, want.a) << c.element;
        }
    }

    // A later bad value keeps the good one before it.
    {
        CapturedFd err(2);
        auto m =
            material("<m><diffuseColor>0 0 1 1</diffuseColor><diffuseColor>2 2</diffuseColor></m>");
        // The second element has two values and is dropped as a whole; it does not overwrite red
        // and green.
        EXPECT_EQ(m->diffuseColor.b, 1);
        EXPECT_EQ(m->diffuseColor.r, 0);
    }
    auto m = material(
        "<m><specularValue>12.5</specularValue><specularStrength>0.25x</specularStrength></m>");
    EXPECT_EQ(m->specularValue, 12.5);
    // Reading stops at the first character that does not belong to the number, so "0.25x" is 0.25.
    EXPECT_EQ(m->specularStrength, 0.25);
    // An element without text keeps the default.
    auto e = material("<m><specularValue/><specularStrength></specularStrength></m>");
    EXPECT_EQ(e->specularValue, 75);
    EXPECT_EQ(e->specularStrength, 1);
}

// A program embedding the engine may set a comma-decimal locale: material files still read
// their numbers with a decimal point.
TEST_F(MaterialManagerTest, NumbersKeepTheirDecimalPointUnderAnyLocale) {
    zvtest::CommaLocale comma;
    // Without such a locale the test could not tell a locale-dependent reader from an independent
    // one.
    if (!comma.ok()) GTEST_SKIP() << "no comma-decimal locale is installed";
    auto m = material(
        "<m><diffuseColor>0.25 0.5 0.75 0.5</diffuseColor>"
        "<specularValue>12.5</specularValue><specularStrength>0.25</specularStrength></m>");
    // All the numbers are exact in binary, so they can be compared without a tolerance. A reader
    // that followed the locale would stop at the point and give 0.
    EXPECT_EQ(m->diffuseColor.r, 0.25) << comma.name();
    EXPECT_EQ(m->diffuseColor.g, 0.5);
    EXPECT_EQ(m->diffuseColor.b, 0.75);
    EXPECT_EQ(m->diffuseColor.a, 0.5);
    EXPECT_EQ(m->specularValue, 12.5);
    EXPECT_EQ(m->specularStrength, 0.25);
}

TEST_F(MaterialManagerTest, RenderTargetSizes) {
    struct Case {
        const char* attributes;
        int width;
        int height;
        // Whether an error is expected: infinite, not-a-number, negative, zero and huge sizes are
        // reported, while a normalized size over 1 is reduced without a message.
        bool logged;
    } cases[] = {
        {"", 640, 480, false},
        {"width='100'", 640, 480, false}, // both or neither
        {"width='2' height='0.5' sizeMode='normalized'", 640, 240, false},
        {"width='0.25' height='0.5' sizeMode='normalized'", 160, 240, false},
        {"width='100.9' height='50'", 100, 50, false},
        {"width='inf' height='10'", 640, 10, true},
        {"width='nan' height='10'", 640, 10, true},
        {"width='-5' height='10'", 1, 10, true},
        {"width='1e30' height='0'", 16384, 1, true},
    };
    for (const Case& c : cases) {
        // The renderer outlives the loop, so its record is emptied for each case and holds exactly
        // one target afterwards.
        renderer.targets.clear();
        CapturedFd err(2);
        auto m = material(std::string("<m name='t'><rendertargets><rendertarget id='rt' ") +
                          c.attributes + "/></rendertargets></m>");
        const std::string log = err.text();
        ASSERT_EQ(renderer.targets.size(), 1u) << c.attributes;
        // Without a usable size the target is 640 x 480. Normalized sizes are fractions of that,
        // held at 1: 2 stays 640, 0.25 gives 160 and 0.5 gives 240. Pixel sizes lose their
        // fraction, 100.9 to 100, and are held between 1 and 16384. Each side is corrected on its
        // own, so an infinite width becomes 640 next to a height of 10.
        EXPECT_EQ(renderer.targets[0].width, c.width) << c.attributes;
        EXPECT_EQ(renderer.targets[0].height, c.height) << c.attributes;
        EXPECT_EQ(log.find("Error: render target rt has an unusable size") != std::string::npos,
                  c.logged)
            << c.attributes << ": " << log;
        ASSERT_EQ(m->getNumShaderRenderTargets(), 1u);
        ShaderRenderTarget* t = m->getShaderRenderTarget(0);
        EXPECT_EQ(t->id, String("rt"));
        // The mode is 0 even where the element says normalized, as the stored size has already
        // been turned into pixels.
        EXPECT_EQ(t->sizeMode, 0);
        ASSERT_NE(t->texture.get(), nullptr);
        // The texture is named after the target's id.
        EXPECT_EQ(t->texture.get()->getResourceName(), String("rt"));
        EXPECT_EQ(static_cast<int>(t->width), c.width);
    }
}

TEST_F(MaterialManagerTest, FloatingPointTargetsFromTheirElementOn) {
    auto m = material(
        "<m name='f'>"
        "<rendertargets><rendertarget id='a'/></rendertargets>"
        "<rendertargets type='rgba_fp16'><rendertarget id='b'/><rendertarget "
        "id='c'/></rendertargets>"
        "<rendertargets type='rgba'><rendertarget id='d'/></rendertargets>"
        "</m>");
    ASSERT_EQ(renderer.targets.size(), 4u);
    // The element without a type comes before the floating-point one, so its target is not
    // affected by it.
    EXPECT_FALSE(renderer.targets[0].floatingPoint);
    EXPECT_TRUE(renderer.targets[1].floatingPoint);
    EXPECT_TRUE(renderer.targets[2].floatingPoint);
    EXPECT_TRUE(renderer.targets[3].floatingPoint); // another type leaves the flag set
    EXPECT_TRUE(m->fp16RenderTargets);
    ASSERT_EQ(m->getNumShaderRenderTargets(), 4u);
    EXPECT_EQ(m->getShaderRenderTarget(3)->id, String("d"));
}

TEST_F(MaterialManagerTest, PassesFixedByNameOrNone) {
    Shader* lit = registerStubShader("lit");
    CapturedFd out(1);
    CapturedFd err(2);
    auto a = material(
        "<m name='a'>"
        "<shader type='glsl'><targettextures><targettexture id='x' "
        "mode='in'/></targettextures></shader>"
        "<shader type='fixed'/>"
        "<shader name='lit'/>"
        "<shader name='missing'><targettextures><targettexture id='y'/></targettextures></shader>"
        "<shader type=''/>"
        "</m>");
    auto b = material("<m name='b'><shader type='fixed'/></m>");
    // Dropped passes read none of their children.
    EXPECT_EQ(out.text(), "");
    err.text();
    // Of the six passes two are kept, the fixed one and the one named "lit". A type of its own
    // does not help a pass that names no registered shader, and an empty type is not "fixed". The
    // kept passes move together, so "lit" has index 1.
    ASSERT_EQ(a->getNumShaders(), 2u);
    EXPECT_EQ(a->getShader(0)->getType(), Shader::FIXED_SHADER);
    // The cast shows that the fixed shader makes its own kind of binding, which later tests rely
    // on when they cast to it without a check.
    EXPECT_NE(dynamic_cast<FixedShaderBinding*>(a->getShaderBinding(0)), nullptr);
    EXPECT_EQ(a->getShader(1), lit);
    EXPECT_EQ(a->getShaderBinding(1)->shader.get(), lit);
    ASSERT_EQ(b->getNumShaders(), 1u);
    EXPECT_NE(b->getShader(0), a->getShader(0)); // every material its own fixed shader
}

TEST_F(MaterialManagerTest, TargetTexturesBindTheMaterialsTargets) {
    CapturedFd out(1);
    CapturedFd err(2);
    // The pass comes before its targets: targets are read first.
    auto m = material(
        "<m name='post'>"
        "<shader type='fixed'><targettextures>"
        "<targettexture id='scene' name='sceneIn' mode='in'/>"
        "<targettexture id='blur'/>"
        "<targettexture id='nowhere' name='lost' mode='in'/>"
        "<targettexture id='blur' mode='In'/>"
        "</targettextures></shader>"
        "<rendertargets><rendertarget id='scene' width='64' height='32'/>"
        "<rendertarget id='blur' width='8' height='8'/>"
        "<rendertarget id='blur' width='16' height='4'/></rendertargets>"
        "</m>");
    // Each target texture first prints its binding and then one line for every target with that
    // id. "blur" exists twice and prints two lines, "nowhere" prints none.
    EXPECT_EQ(out.text(),
              "Adding in target binding [scene] [sceneIn]\n"
              "Assigning texture to scene\n"
              "Adding out target binding [blur]\n"
              "Assigning texture to blur\n"
              "Assigning texture to blur\n"
              "Adding in target binding [nowhere] [lost]\n"
              "Adding out target binding [blur]\n"
              "Assigning texture to blur\n"
              "Assigning texture to blur\n");
    EXPECT_NE(err.text().find("Error: material post has no render target nowhere\n"),
              std::string::npos);

    ShaderBinding* binding = m->getShaderBinding(0);
    ASSERT_EQ(binding->getNumInTargetBindings(), 2u);
    // Only the exact mode "in" makes an input. A missing mode and "In" both give an output, so the
    // two "blur" elements end up here.
    ASSERT_EQ(binding->getNumOutTargetBindings(), 2u);
    RenderTargetBinding* in = binding->getInTargetBinding(0);
    EXPECT_EQ(in->texture.get(), m->getShaderRenderTarget(0)->texture.get());
    EXPECT_EQ(in->width, 64);
    EXPECT_EQ(in->height, 32);
    // Two targets with one id: the last one counts.
    RenderTargetBinding* out0 = binding->getOutTargetBinding(0);
    EXPECT_EQ(out0->texture.get(), m->getShaderRenderTarget(2)->texture.get());
    EXPECT_EQ(out0->width, 16);
    // An id without a target still makes a binding, with no texture and size 0; code that reads
    // the bindings has to expect the null.
    RenderTargetBinding* unmatched = binding->getInTargetBinding(1);
    EXPECT_EQ(unmatched->texture.get(), nullptr);
    EXPECT_EQ(unmatched->width, 0);

    // Only in bindings add textures: the matched one and the unmatched one (null).
    FixedShaderBinding* fixed = static_cast<FixedShaderBinding*>(binding);
    // The null keeps its slot in the list, so the position of a texture still follows the order of
    // the input bindings.
    EXPECT_EQ(zvtest::pointersOf(fixed->textures),
              (std::vector<Texture*>{in->texture.get(), nullptr}));
}

TEST_F(MaterialManagerTest, PassTexturesCubemapsAndParams) {
    Texture* stone = registerTexture("stone.png");
    Texture* fallback = registerTexture("default.png");
    Texture* face = registerTexture("face.png");
    // The cubemap is built and registered before the material is read, because the material finds
    // it by name.
    Cubemap* sky = mm->cubemapFromXMLNode(
        xml("<c name='sky'>face.png,face.png,face.png,face.png,face.png,face.png</c>"));
    ASSERT_NE(sky, nullptr);
    rm->addResource(sky);
    (void)face;

    CapturedFd err(2);
    auto m = material(
        "<m name='m'><shader type='fixed'>"
        "<params><param type='Number' name='k' value='1'/></params>"
        "<textures><texture name='diffuse'>stone.png</texture>"
        "<texture>nothing.png</texture>"
        "<cubemap name='env'>sky</cubemap><cubemap name='env2'>nosky</cubemap></textures>"
        "</shader></m>");
    FixedShaderBinding* fixed = static_cast<FixedShaderBinding*>(m->getShaderBinding(0));
    // An unknown texture gets "default.png", but there is no fallback for cubemaps: "nosky" leaves
    // a null in its slot.
    EXPECT_EQ(zvtest::pointersOf(fixed->textures), (std::vector<Texture*>{stone, fallback}));
    EXPECT_EQ(zvtest::pointersOf(fixed->cubemaps), (std::vector<Cubemap*>{sky, nullptr}));
    // The diffuse texture is the first in the list here.
    EXPECT_EQ(fixed->getDiffuseTexture(), stone);
    EXPECT_EQ(fixed->getNumLocalParams(), 0u); // the fixed function has no parameters
}

// ---- Material files mounted through the file layer -------------------------------------

// The three passes of a resource folder over its material files: every "shaders" section,
// then every "cubemaps" section, then every "materials" section, each result registered.
std::vector<std::string> loadMaterialFiles(MaterialManager* mm, ResourceManager* rm,
                                           const std::vector<std::string>& files) {
    std::vector<std::string> made;
    const char* sections[] = {"shaders", "cubemaps", "materials"};
    // The pass is the outer loop: every file's shaders and cubemaps are registered before any
    // material is read, so a material can use what a later file defines.
    for (int pass = 0; pass < 3; pass++) {
        for (const std::string& file : files) {
            // The file is parsed again in each pass, and the document lives for one turn of the
            // loop. What is built from it must not keep pointers to its elements.
            TiXmlDocument doc;
            CapturedFd out(1);
            if (!xmlLoadFile(doc, file)) continue;
            TiXmlElement* root = doc.RootElement();
            // Only the first section of each name is used, and the name of the root element does
            // not matter.
            TiXmlElement* section = root ? root->FirstChildElement(sections[pass]) : nullptr;
            if (!section) continue;
            // The elements are taken in order whatever they are called, so <whatever> in
            // "materials" is read as a material.
            for (TiXmlElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement()) {
                if (pass == 0) {
                    if (Shader* s = mm->createShaderFromXMLNode(e)) {
                        // Shaders and materials get their resource name here, from the name in the
                        // XML; a cubemap already has it when it is returned.
                        s->setResourceName(s->getName());
                        rm->addResource(s);
                        made.push_back("shader " + s->getName().contents);
                    }
                } else if (pass == 1) {
                    if (Cubemap* c = mm->cubemapFromXMLNode(e)) {
                        rm->addResource(c);
                        made.push_back("cubemap " + c->getResourceName().contents);
                    }
                } else if (Material* m = mm->materialFromXMLNode(e)) {
                    m->setResourceName(m->getName());
                    rm->addResource(m);
                    made.push_back("material " + m->getName().contents);
                }
            }
        }
    }
    return made;
}

TEST_F(MaterialManagerTest, MaterialFilesBuildShadersCubemapsAndMaterialsInOrder) {
    StubModule module("test", &events);
    mm->addShaderModule(&module);
    zvtest::TempDir dir;
    // The materials stand before the shaders in this file, and "water" needs "ripple" and "sky"
    // from the next one, so reading in file order would leave them unresolved.
    dir.write(
        "a.mat",
        "<anything>"
        "<materials>"
        "<material name='water'><shader name='ripple'><textures><cubemap name='env'>sky</cubemap>"
        "</textures></shader></material>"
        "<whatever name='mud'><diffuseColor>0.5 0.25 0 1</diffuseColor><shader type='fixed'>"
        "<textures><texture name='d'>mud.png</texture></textures></shader></whatever>"
        "</materials>"
        "<shaders><shader type='test' name='glow'/><shader name='untyped'/></shaders>"
        "<shaders><shader type='test' name='ignored'/></shaders>"
        "</anything>");
    dir.write("b.mat",
              "<root><cubemaps><cubemap name='sky'>m.png,m.png,m.png,m.png,m.png,m.png</cubemap>"
              "<cubemap name='bad'>m.png</cubemap></cubemaps>"
              "<shaders><s type='test' name='ripple' numAreaLights='1'/></shaders></root>");
    // The text ends inside a tag, so this file adds nothing, and the other two must load all the
    // same.
    dir.write("c.mat", "<root><materials><material name='broken'");
    {
        CapturedFd err(2);
        rm->addArchive(dir.path());
    }
    // The textures are registered before the files are read, since the cubemap and "mud" look them
    // up by name while they are built.
    Texture* mud = registerTexture("mud.png");
    registerTexture("m.png");

    CapturedFd err(2);
    const auto made = loadMaterialFiles(mm, rm, {"a.mat", "b.mat", "c.mat"});
    // "glow" comes before "ripple" because "a.mat" is read first within the pass. The untyped
    // shader, the cubemap with one image and the broken file leave no entry.
    EXPECT_EQ(made, (std::vector<std::string>{"shader glow", "shader ripple", "cubemap sky",
                                              "material water", "material mud"}));
    EXPECT_NE(err.text().find("Error: A cubemap must contain 6 images \n"), std::string::npos);

    Material* water = static_cast<Material*>(rm->getResource(Resource::RESOURCE_MATERIAL, "water"));
    ASSERT_NE(water, nullptr);
    ASSERT_EQ(water->getNumShaders(), 1u);
    Shader* ripple = water->getShader(0);
    // The pass holds the registered shader itself and not a copy, so the light count read in
    // "b.mat" is seen through the material.
    EXPECT_EQ(ripple, rm->getResource(Resource::RESOURCE_SHADER, "ripple"));
    EXPECT_EQ(ripple->numAreaLights, 1);
    Material* mudMaterial =
        static_cast<Material*>(rm->getResource(Resource::RESOURCE_MATERIAL, "mud"));
    ASSERT_NE(mudMaterial, nullptr);
    EXPECT_EQ(mudMaterial->diffuseColor.g, 0.25);
    EXPECT_EQ(
        static_cast<FixedShaderBinding*>(mudMaterial->getShaderBinding(0))->getDiffuseTexture(),
        mud);
    // "ignored" stands in a second "shaders" section of its file, which is not read.
    EXPECT_EQ(rm->getResource(Resource::RESOURCE_SHADER, "ignored"), nullptr);
}

} // namespace
