// Resource folders: the six passes and their order over the tree, extensions matched exactly,
// subfolders with and without recursion, the archives before the disk, damaged files, and a
// symbolic-link loop. Headless: textures come from a CPU-only renderer, programs and shaders
// from a recording shader module, fonts from the installed DejaVu files.
#include "foundation/ZvLogger.h"
#include "foundation/ZvModule.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvCubemap.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "screens/ZvFontManager.h"

#include "Support/ArchiveSupport.h"
#include "Support/FontSupport.h"
#include "Support/PngSupport.h"
#include "Support/StubShaderModule.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::TempDir;
using zvtest::writeFile;

namespace {

class RecordingShader : public Shader {
public:
    RecordingShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new ShaderBinding(this); }
    void reload() override {}
};

// A shader module that accepts a set of extensions and logs each program it is asked for
// through the engine's logger, so its calls fall in line with the passes' own log lines.
class RecordingModule : public zvtest::StubShaderModule {
public:
    RecordingModule(const char* tag, std::vector<std::string> extensions)
        : StubShaderModule("rec"), tag(tag), extensions(std::move(extensions)) {}
    bool acceptsExtension(const String& extension) override {
        for (const std::string& e : extensions)
            if (extension == e.c_str()) return true;
        return false;
    }
    Resource* createProgramFromFile(const String& extension, const String& fullPath) override {
        Logger::log("%s program %s %s\n", tag.c_str(), extension.c_str(), fullPath.c_str());
        return new Resource(Resource::RESOURCE_PROGRAM);
    }
    Shader* createShader(TiXmlNode* node) override {
        return keepNamed(new RecordingShader(), node);
    }

    std::string tag;
    std::vector<std::string> extensions;
};

std::string png1x1(std::uint8_t red) {
    zvtest::PngFixture f;
    f.width = 1;
    f.height = 1;
    f.rows = {red, 0, 0, 255};
    return zvtest::writePng(f);
}

std::string materialFile(const std::string& shaders, const std::string& cubemaps,
                         const std::string& materials) {
    return "<material><shaders>" + shaders + "</shaders><cubemaps>" + cubemaps +
           "</cubemaps><materials>" + materials + "</materials></material>";
}

class ResourceFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        services = CoreServices::getInstance();
        services->setRenderer(&renderer);
        rm = services->getResourceManager();
        services->installModule(&module);
    }

    // Loads the folder; returns what was logged (stderr) while it ran.
    std::string load(const std::string& folder, bool recursive = true) {
        CapturedFd out(1); // the XML reader's "Reading xml from" lines
        CapturedFd err(2);
        rm->addDirResource(folder, recursive);
        std::string log = err.text();
        out.text();
        return log;
    }

    // "type name" of every registered resource, in registration order.
    std::vector<std::string> registered() {
        FILE* quiet = std::tmpfile();
        FILE* old = Logger::setSink(quiet);
        std::vector<std::string> out;
        for (int type : {0, 1, 2, 3, 6}) {
            for (Resource* r : rm->getResources(type))
                out.push_back(std::to_string(type) + " " + r->getResourceName().contents);
        }
        Logger::setSink(old);
        std::fclose(quiet);
        return out;
    }
    Resource* find(int type, const char* name) {
        FILE* quiet = std::tmpfile();
        FILE* old = Logger::setSink(quiet);
        Resource* r = rm->getResource(type, name);
        Logger::setSink(old);
        std::fclose(quiet);
        return r;
    }
    static std::uint8_t red(Resource* texture) {
        return static_cast<std::uint8_t>(static_cast<Texture*>(texture)->getTextureData()[0]);
    }

    // Declared first, so they outlive the hub the test core deletes.
    zvtest::TextureRenderer renderer;
    RecordingModule module{"rec", {"vert", "frag"}};
    zvtest::TestCore core;
    CoreServices* services = nullptr;
    ResourceManager* rm = nullptr;
    TempDir dir;
};

// ---- Passes and their order ----------------------------------------------------------------

TEST_F(ResourceFolderTest, SixPassesEachOverTheWholeTreeInOrder) {
    const std::string root = dir.file("res");
    writeFile(root + "/a.png", png1x1(10));
    writeFile(root + "/sub/b.png", png1x1(20));
    writeFile(root + "/sub/fx.frag", "void main() {}");
    writeFile(root + "/z.vert", "void main() {}");
    writeFile(root + "/m.mat",
              materialFile("<shader type=\"rec\" name=\"S1\"/>",
                           "<cubemap name=\"sky\">a.png,a.png,b.png,b.png,a.png,b.png</cubemap>",
                           "<material name=\"M1\"><shader name=\"S2\"/></material>"));
    writeFile(root + "/sub/n.mat", materialFile("<shader type=\"rec\" name=\"S2\"/>", "", ""));
    writeFile(root + "/sub/DejaVuSans.ttf",
              zvtest::fileBytes(zvtest::dejaVuPath("DejaVuSans.ttf")));

    const std::string log = load(root);
    // Each pass walks the whole tree ("sub" sorts between "m.mat" and "z.vert") before the
    // next one starts; every material file is read by each of the three material passes.
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = log.substr(at, end - at);
        // Keep the passes' own lines and the module's, not the lookups they make.
        if (line.rfind("Adding", 0) == 0 || line.rfind("Registering", 0) == 0 ||
            line.rfind("rec ", 0) == 0)
            lines.push_back(line);
    }
    const std::vector<std::string> want = {
        "Adding texture a",
        "Adding texture b",
        "rec program frag " + root + "/sub/fx.frag",
        "rec program vert " + root + "/z.vert",
        "Adding shaders from m",
        "Adding shader S1",
        "Adding shaders from n",
        "Adding shader S2",
        "Adding cubemaps from m",
        "Adding cubemaps from n",
        "Adding materials from m",
        "Adding materials from n",
        "Registering font: DejaVuSans",
    };
    EXPECT_EQ(lines, want);

    const std::vector<std::string> names = {"0 a.png", "0 b.png",   "1 M1",     "2 S1",
                                            "2 S2",    "3 fx.frag", "3 z.vert", "6 sky"};
    EXPECT_EQ(registered(), names);

    // The material of the first file found the shader of a file read after it.
    Material* m1 = static_cast<Material*>(find(Resource::RESOURCE_MATERIAL, "M1"));
    ASSERT_NE(m1, nullptr);
    ASSERT_EQ(m1->getNumShaders(), 1u);
    EXPECT_EQ(m1->getShader(0), find(Resource::RESOURCE_SHADER, "S2"));
    Resource* program = find(Resource::RESOURCE_PROGRAM, "fx.frag");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getResourcePath(), String(root + "/sub/fx.frag"));
    EXPECT_NE(services->getFontManager()->getFontByName("DejaVuSans"), nullptr);
}

TEST_F(ResourceFolderTest, ExtensionsMatchExactly) {
    const std::string root = dir.file("ext");
    for (const char* name :
         {"a.png", "b.PNG", "c.png.txt", "d.Mat", "e.ttf.bak", "f.vert.old", "png", ".hidden.png"})
        writeFile(root + "/" + name, png1x1(1));
    const std::string log = load(root);
    EXPECT_EQ(registered(), std::vector<std::string>{"0 a.png"});
    EXPECT_EQ(log.find("XML Error"), std::string::npos);
    EXPECT_EQ(log.find("Registering font"), std::string::npos);
}

TEST_F(ResourceFolderTest, SubfoldersOnlyWhenRecursive) {
    const std::string root = dir.file("tree");
    writeFile(root + "/sub/deeper/x.png", png1x1(7));
    writeFile(root + "/sub/y.frag", "");
    load(root, false);
    EXPECT_TRUE(registered().empty());
    load(root, true);
    EXPECT_EQ(registered(), (std::vector<std::string>{"0 x.png", "3 y.frag"}));
}

TEST_F(ResourceFolderTest, EveryAcceptingModuleMakesItsOwnProgram) {
    RecordingModule fragmentsToo("two", {"frag"});
    services->installModule(&fragmentsToo);
    const std::string root = dir.file("fx");
    writeFile(root + "/Blur.frag", "");
    writeFile(root + "/Blur.vert", "");
    const std::string log = load(root);
    EXPECT_NE(log.find("rec program frag " + root + "/Blur.frag\ntwo program frag " + root +
                       "/Blur.frag\nrec program vert " + root + "/Blur.vert\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(registered(),
              (std::vector<std::string>{"3 Blur.frag", "3 Blur.frag", "3 Blur.vert"}));
}

TEST_F(ResourceFolderTest, TwoFoldersWithOneFileNameKeepTheFirstForLookups) {
    writeFile(dir.file("one/wall.png"), png1x1(11));
    writeFile(dir.file("two/wall.png"), png1x1(22));
    load(dir.file("one"));
    load(dir.file("two"));
    EXPECT_EQ(registered(), (std::vector<std::string>{"0 wall.png", "0 wall.png"}));
    EXPECT_EQ(red(find(Resource::RESOURCE_TEXTURE, "wall.png")), 11);
}

TEST_F(ResourceFolderTest, MaterialsFindShadersOfEveryFileOfTheLoadInEitherOrder) {
    // Each file's material uses the other file's shader.
    const std::string root = dir.file("mats");
    writeFile(root + "/a.mat",
              materialFile("<shader type=\"rec\" name=\"SA\"/>", "",
                           "<material name=\"MA\"><shader name=\"SB\"/></material>"));
    writeFile(root + "/b.mat",
              materialFile("<shader type=\"rec\" name=\"SB\"/>", "",
                           "<material name=\"MB\"><shader name=\"SA\"/></material>"));
    load(root);
    for (auto [material, shader] : {std::pair{"MA", "SB"}, std::pair{"MB", "SA"}}) {
        Material* m = static_cast<Material*>(find(Resource::RESOURCE_MATERIAL, material));
        ASSERT_NE(m, nullptr) << material;
        ASSERT_EQ(m->getNumShaders(), 1u) << material;
        EXPECT_EQ(m->getShader(0), find(Resource::RESOURCE_SHADER, shader)) << material;
    }
}

TEST_F(ResourceFolderTest, DamagedFilesAreReportedAndTheRestLoads) {
    const std::string root = dir.file("bad");
    writeFile(root + "/default.png", png1x1(99));
    writeFile(root + "/broken.png", "not a png");
    writeFile(root + "/broken.mat", "<material><shaders>");
    writeFile(root + "/empty.mat", "");
    writeFile(root + "/noroot.mat", "<!-- nothing -->");
    writeFile(root + "/nosections.mat", "<other><x/></other>");
    writeFile(root + "/good.mat", materialFile("", "", "<material name=\"Plain\"/>"));
    writeFile(root + "/broken.ttf", "not a font");
    const std::string log = load(root);

    // Every material pass reports each file that does not parse, and goes on.
    size_t errors = 0;
    for (size_t at = log.find("XML Error: "); at != std::string::npos;
         at = log.find("XML Error: ", at + 1))
        ++errors;
    EXPECT_EQ(errors, 6u) << log; // broken.mat and empty.mat, in three passes each
    EXPECT_NE(log.find("Error loading image, using default texture.\n"), std::string::npos);
    EXPECT_EQ(registered(), (std::vector<std::string>{"0 default.png", "1 Plain"}));
    // The file that did not load is found as the fallback, which keeps its own name.
    Resource* fallback = find(Resource::RESOURCE_TEXTURE, "broken.png");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getResourceName(), String("default.png"));
    // A damaged font is the font manager's to report; the pass only hands it over.
    EXPECT_NE(log.find("Registering font: broken\n"), std::string::npos);
}

TEST_F(ResourceFolderTest, AFolderFoundNowhereAddsNothing) {
    const std::string log = load(dir.file("missing"));
    EXPECT_EQ(log, "");
    EXPECT_TRUE(registered().empty());
}

TEST_F(ResourceFolderTest, ASymbolicLinkLoopEnds) {
    const std::string root = dir.file("loop");
    writeFile(root + "/in.png", png1x1(3));
    ASSERT_EQ(symlink("..", (root + "/up").c_str()), 0);
    ASSERT_EQ(symlink(".", (root + "/self").c_str()), 0);
    load(root);
    EXPECT_EQ(registered(), std::vector<std::string>{"0 in.png"});
}

// ---- The archives before the disk ------------------------------------------------------------

TEST_F(ResourceFolderTest, AnArchiveFolderIsReadBeforeTheDisk) {
    // The same relative folder in a zip and in the working folder: the archive's is loaded.
    writeFile(dir.file("zipped/pack/inzip.png"), png1x1(50));
    writeFile(dir.file("zipped/pack/sub/deep.mat"),
              materialFile("<shader type=\"rec\" name=\"Z\"/>", "", ""));
    ASSERT_TRUE(zvtest::makeZip(dir.file("zipped"), dir.file("pack.zip")));
    writeFile(dir.file("work/pack/ondisk.png"), png1x1(60));

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.file("work").c_str()), 0);
    {
        CapturedFd err(2);
        rm->addArchive(dir.file("pack.zip"));
    }
    load("pack");
    const std::vector<std::string> fromZip = registered();
    // A folder the virtual file system does not hold comes from the disk.
    load(dir.file("work/pack"));
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(fromZip, (std::vector<std::string>{"0 inzip.png", "2 Z"}));
    EXPECT_EQ(registered(), (std::vector<std::string>{"0 inzip.png", "0 ondisk.png", "2 Z"}));
    EXPECT_EQ(red(find(Resource::RESOURCE_TEXTURE, "inzip.png")), 50);
}

} // namespace
