// The resource manager: lookups by type and name with the texture fallback and their log
// lines, ownership of resources, mounting real archives, and several managers sharing the
// one virtual file system of the process.
#include "foundation/ZvResourceManager.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvModule.h"
#include "foundation/ZvResource.h"

#include "Support/ArchiveSupport.h"
#include "Support/StubShaderModule.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <memory>

using namespace Zivuvuri;

namespace {

// Shared by the whole file and raised by the CountedResource destructor, so a test that checks it
// must zero it first and then delete only what it means to count.
int destroyed = 0;

class CountedResource : public Resource {
public:
    CountedResource(int type, const char* name) : Resource(type) { setResourceName(name); }
    ~CountedResource() override { ++destroyed; }
};

// PHYSFS_getSearchPath hands out a null-terminated array that PhysFS allocated, so it is counted
// up to the null entry and given back through PHYSFS_freeList. A null list counts as 0.
int searchPathLength() {
    char** list = PHYSFS_getSearchPath();
    int n = 0;
    for (char** p = list; p && *p; ++p) ++n;
    PHYSFS_freeList(list);
    return n;
}

// Keeps the manager's shutdown line out of the test output.
void quietDelete(ResourceManager* rm) {
    // Descriptor 1 is stdout. The capture must begin before the delete, since the line is written
    // by the destructor, and it ends with this scope.
    zvtest::CapturedFd out(1);
    delete rm;
}

TEST(ResourceManager, LookupByTypeAndNameWithTextureFallback) {
    ResourceManager* rm = new ResourceManager;
    Resource* tex = new CountedResource(Resource::RESOURCE_TEXTURE, "a.png");
    Resource* mat = new CountedResource(Resource::RESOURCE_MATERIAL, "a.png");
    Resource* dup1 = new CountedResource(Resource::RESOURCE_TEXTURE, "dup");
    Resource* dup2 = new CountedResource(Resource::RESOURCE_TEXTURE, "dup");
    for (Resource* r : {tex, mat, dup1, dup2}) rm->addResource(r);
    // A null resource must be ignored: it appears neither in the list of textures nor in the count
    // of 5 destroyed below.
    rm->addResource(nullptr);

    struct Case {
        int type;
        const char* name;
        Resource* expected;
        const char* log;
    };
    // Names are case-sensitive and the first of two equals wins. A missing texture is looked up
    // again as default.png: "A.png" logs both requests, then NULL. Asking for a missing
    // default.png logs one request only, so the fallback doesn't repeat itself. Material and type
    // 2 misses return null at once.
    std::vector<Case> before = {
        {0, "a.png", tex, "requested a.png\n"},
        {1, "a.png", mat, "requested a.png\n"},
        {2, "a.png", nullptr, "requested a.png\nreturn NULL\n"},
        {0, "dup", dup1, "requested dup\n"},
        {0, "A.png", nullptr, "requested A.png\nrequested default.png\nreturn NULL\n"},
        {0, "default.png", nullptr, "requested default.png\nreturn NULL\n"},
        {1, "missing", nullptr, "requested missing\nreturn NULL\n"},
    };
    // Each case gets a fresh capture of stderr, so its expected log is the complete output of that
    // one lookup and a surplus line fails too.
    auto run = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            zvtest::CapturedFd err(2);
            EXPECT_EQ(rm->getResource(c.type, c.name), c.expected) << c.type << " " << c.name;
            EXPECT_EQ(err.text(), c.log) << c.type << " " << c.name;
        }
    };
    run(before);

    // With default.png present, the texture miss from the first table now succeeds. Types 1 and 6
    // still get null, even when type 6 asks for that very name.
    Resource* fallback = new CountedResource(Resource::RESOURCE_TEXTURE, "default.png");
    rm->addResource(fallback);
    run({
        {0, "A.png", fallback, "requested A.png\nrequested default.png\n"},
        {0, "default.png", fallback, "requested default.png\n"},
        {1, "A.png", nullptr, "requested A.png\nreturn NULL\n"},
        {6, "default.png", nullptr, "requested default.png\nreturn NULL\n"},
    });

    {
        zvtest::CapturedFd err(2);
        std::vector<Resource*> textures = rm->getResources(0);
        // The list keeps the order of adding and holds both resources named "dup"; the material is
        // left out.
        EXPECT_EQ(textures, (std::vector<Resource*>{tex, dup1, dup2, fallback}));
        EXPECT_TRUE(rm->getResources(3).empty());
        EXPECT_EQ(err.text(), "requested all of type 0\nrequested all of type 3\n");
    }
    EXPECT_FALSE(rm->readFile("anything"));

    // The manager owns what was added, so its delete must destroy tex, mat, dup1, dup2 and
    // fallback once each, which makes 5.
    destroyed = 0;
    zvtest::CapturedFd out(1);
    delete rm;
    EXPECT_EQ(out.text(), "Shutting down resource manager...\n");
    EXPECT_EQ(destroyed, 5);
}

TEST(Resource, KeepsTypeNameAndPath) {
    Resource r(Resource::RESOURCE_CUBEMAP);
    // The number itself is checked because lookups here also pass types as plain integers.
    EXPECT_EQ(r.getResourceType(), 6);
    EXPECT_EQ(r.getResourceName(), "");
    EXPECT_EQ(r.getResourcePath(), "");
    r.setResourceName("sky");
    r.setResourcePath("media/sky.mat");
    EXPECT_EQ(r.getResourceName(), "sky");
    EXPECT_EQ(r.getResourcePath(), "media/sky.mat");
}

TEST(ResourceManager, AddArchiveAppendsToTheSearchPath) {
    zvtest::TempDir tmp;
    // Both trees hold media/init.txt with different text, so the content read back later tells
    // which mount answered.
    zvtest::writeFile(tmp.file("a/media/init.txt"), "from zip");
    zvtest::writeFile(tmp.file("b/media/init.txt"), "from folder");
    zvtest::writeFile(tmp.file("b/media/only.txt"), "only");
    ASSERT_TRUE(zvtest::makeZip(tmp.file("a"), tmp.file("a.zip")));
    // This file exists but has no archive format, which gives a second way to fail beside a path
    // that doesn't exist.
    tmp.write("not-an-archive.pak", "plain text, no archive");

    ResourceManager* rm = new ResourceManager;
    {
        zvtest::CapturedFd err(2);
        rm->addArchive(tmp.file("a.zip"));
        rm->addArchive(tmp.file("b"));
        EXPECT_EQ(err.text(), "Added archive: " + tmp.file("a.zip") +
                                  "\nAdded archive: " + tmp.file("b") + "\n");
    }
    EXPECT_EQ(searchPathLength(), 2);
    for (const char* bad : {"missing.pak", "not-an-archive.pak"}) {
        zvtest::CapturedFd err(2);
        rm->addArchive(tmp.file(bad));
        std::string line = err.text();
        std::string prefix = "Error adding archive to resource manager... ";
        EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        // The prefix has 44 characters and the newline adds one, so a line of 45 would carry no
        // reason; anything longer has some error text.
        EXPECT_GT(line.size(), prefix.size() + 1) << "no error text: " << line;
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(searchPathLength(), 2);
    }

    // Appended: the zip, mounted first, wins for a name both hold.
    char buf[32] = {0};
    OSFILE* f = OSBasics::open("media/init.txt", "rb");
    ASSERT_NE(f, nullptr);
    // At most 31 bytes are read into the zeroed buffer of 32, so a terminator always remains for
    // the string comparison.
    OSBasics::read(buf, 1, sizeof buf - 1, f);
    OSBasics::close(f);
    EXPECT_STREQ(buf, "from zip");
    // Only the folder holds this name, so the search must go on past the zip.
    f = OSBasics::open("media/only.txt", "rb");
    ASSERT_NE(f, nullptr);
    OSBasics::close(f);
    quietDelete(rm);
}

// Scripts can make and delete managers of their own: the game's file system must outlive
// them, in whichever order they go.
TEST(ResourceManager, SecondManagerNeverStopsTheFirstOnesFileSystem) {
    zvtest::TempDir tmp;
    zvtest::writeFile(tmp.file("a/media/init.txt"), "x");
    ASSERT_TRUE(zvtest::makeZip(tmp.file("a"), tmp.file("a.zip")));
    // True only if the file opens and comes from the mounted archive, going by fileType 1. The
    // close is reached with null as well, when the open fails.
    auto held = []() {
        OSFILE* f = OSBasics::open("media/init.txt", "rb");
        bool inArchive = f && f->fileType == 1;
        OSBasics::close(f);
        return inArchive;
    };

    ResourceManager* game = new ResourceManager;
    {
        zvtest::CapturedFd err(2);
        game->addArchive(tmp.file("a.zip"));
    }
    // This manager finds the file system already running, and its end must leave both PhysFS and
    // the mounted zip alone.
    quietDelete(new ResourceManager);
    EXPECT_TRUE(PHYSFS_isInit());
    EXPECT_TRUE(held());

    ResourceManager* script = new ResourceManager;
    quietDelete(game); // the first goes first: the other one still uses the file system
    EXPECT_TRUE(PHYSFS_isInit());
    EXPECT_TRUE(held());
    // Now the last manager goes, and only here may PhysFS stop. Stopping with the manager that
    // started it would have broken the checks after the first delete.
    quietDelete(script);
    EXPECT_FALSE(PHYSFS_isInit());
    EXPECT_FALSE(held());

    // A file system started by someone else is left running.
    ASSERT_NE(PHYSFS_init(nullptr), 0);
    quietDelete(new ResourceManager);
    EXPECT_TRUE(PHYSFS_isInit());
    // The test started PhysFS itself, so it must stop it: PHYSFS_init fails when already
    // initialised, and the next test asserts that it succeeds.
    PHYSFS_deinit();
}

TEST(ResourceManager, AddArchiveWithoutAFileSystemLogsAndGoesOn) {
    // PHYSFS_init can fail; the manager must then refuse politely rather than crash.
    ASSERT_NE(PHYSFS_init(nullptr), 0);
    ResourceManager* rm = new ResourceManager; // finds it running: does not own it
    PHYSFS_deinit();
    zvtest::CapturedFd err(2);
    rm->addArchive("Internal/default.pak");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the reason after it is left open.
    EXPECT_EQ(err.text().rfind("Error adding archive to resource manager... ", 0), 0u);
    quietDelete(rm);
}

// A back-end as the GLSL module will be: every operation overridable through the interface.
class RecordingModule : public zvtest::StubShaderModule {
public:
    RecordingModule() : StubShaderModule("glsl") {}
    bool acceptsExtension(const String& ext) override { return ext == "frag" || ext == "vert"; }
    // The caller gets a new resource that has a path but no name, so it must name it before a
    // lookup by name can find it.
    Resource* createProgramFromFile(const String& ext, const String& path) override {
        Resource* r = new Resource(Resource::RESOURCE_PROGRAM);
        r->setResourcePath(path);
        return r;
    }
    bool applyShaderMaterial(Renderer*, Material*, ShaderBinding*, unsigned int pass) override {
        return pass == 0;
    }
};

TEST(ZivuvuriShaderModule, PlugsInThroughTheInterface) {
    ZivuvuriModule plain;
    EXPECT_EQ(plain.getType(), 0);

    RecordingModule module;
    // The calls go through the base pointer, so they reach the overrides only by virtual dispatch.
    ZivuvuriShaderModule* m = &module;
    EXPECT_EQ(m->getType(), ZivuvuriModule::TYPE_SHADER);
    EXPECT_TRUE(m->acceptsExtension("frag"));
    EXPECT_FALSE(m->acceptsExtension("png"));
    EXPECT_EQ(m->getShaderType(), "glsl");
    EXPECT_TRUE(m->applyShaderMaterial(nullptr, nullptr, nullptr, 0));
    m->clearShader();
    m->reloadPrograms();
    // These two calls return nothing, so the stub's counters are their only trace: one clear and
    // one reload add up to 2.
    EXPECT_EQ(module.cleared + module.reloads, 2);
    EXPECT_TRUE(m->shaders.empty());

    ResourceManager* rm = new ResourceManager;
    rm->addShaderModule(m);
    Resource* program = m->createProgramFromFile("frag", "media/Blur.frag");
    program->setResourceName("Blur.frag");
    rm->addResource(program);
    {
        zvtest::CapturedFd err(2);
        // The capture around this lookup keeps its request line out of the test output.
        EXPECT_EQ(rm->getResource(Resource::RESOURCE_PROGRAM, "Blur.frag"), program);
    }
    quietDelete(rm); // deletes the program, never the module
    // The module lives on the stack and is used again after the manager has gone, so the manager
    // may only borrow it.
    EXPECT_EQ(module.getShaderType(), "glsl");
}

} // namespace
