// The scene file rows through the real interpreter (headless, files written at test time):
// loading and saving through a script's scene, the lines of a missing, damaged or unwritable
// file, and the string and placement helpers over the file layer's own rows: the static
// reader ignores argument 1, the two writers (static members bound as method rows) check it.
#include "scenes/ZvScene.h"

#include "Bindings/HubRowFixture.h"
#include "Bindings/SceneRowSupport.h"
#include "Support/ByteWriter.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::ByteWriter;

namespace {

// `file` names a scene file: clear colour (0.25, 0.5, 0.75), ambient (0.1, 0.2, 0.3), no
// lightmaps, a custom "spawn" entity at (1, 2, 3) and the camera at (0, 0, 10); `dir` is the
// folder it lies in. failing() is defined.
class SceneFileRows : public zvtest::HubRowFixture<zvtest::SceneRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        ByteWriter w;
        w.f64(0.25).f64(0.5).f64(0.75).f64(0.1).f64(0.2).f64(0.3).u8(2).u32(2);
        w.f64(1).f64(2).f64(3).f64(1).f64(0).f64(0).f64(0).u32(3).str("spawn").u32(0);
        w.f64(0).f64(0).f64(10).f64(1).f64(0).f64(0).f64(0).u32(2).u32(0);
        bytes = w.s;
        dir.write("level.scene", bytes);
        ASSERT_EQ(run(zvtest::caseChecker), "");
        ASSERT_EQ(run("file = '" + dir.file("level.scene") + "'; dir = '" + dir.file("") + "'"),
                  "");
        logged.take();
    }

    std::string failures(const std::string& cases) { return zvtest::failingCases(lua, cases); }

    std::string bytes;
    zvtest::TempDir dir;
    zvtest::LogCapture logged;
};

// The cases that read a scene loaded from `file` (its custom entity is the test's to delete).
const char* loadedCases = R"({
    {'clear red', function() return V.Color_get_r(V.Scene_get_clearColor(s)) end, 0.25},
    {'clear blue', function() return V.Color_get_b(V.Scene_get_clearColor(s)) end, 0.75},
    {'ambient green', function() return V.Color_get_g(V.Scene_get_ambientColor(s)) end, 0.2},
    {'no static meshes', function() return V.Scene_getNumStaticGeometry(s) end, 0},
    {'custom entity', function()
        local p = V.Entity_getPosition(V.Scene_getCustomEntityByType(s, 'spawn'))
        local y = V.Vector3_get_y(p); V.delete_Vector3(p); return y end, 2},
    {'unknown type', function() return V.Scene_getCustomEntityByType(s, 'exit') end, nil},
})";

} // namespace

TEST_F(SceneFileRows, LoadAndSaveRowsCarryTheFileThroughAScriptsScene) {
    ASSERT_EQ(run("s = V.Scene(); V.Scene_loadScene(s, file)"), "");
    EXPECT_EQ(failures(loadedCases), "");
    EXPECT_EQ(failures(R"({
        {'camera placed', function()
            local p = V.Entity_getPosition(V.Scene_getDefaultCamera(s))
            local z = V.Vector3_get_z(p); V.delete_Vector3(p); return z end, 10},
    })"),
              "");
    EXPECT_NE(logged.take().find("Loading scene (2 objects)"), std::string::npos);

    // Saved and loaded into another scene, the colours and the custom entity come back.
    ASSERT_EQ(
        run("V.Scene_saveScene(s, dir .. 'copy.scene'); "
            "V.delete_SceneEntity(V.Scene_getCustomEntityByType(s, 'spawn')); V.delete_Scene(s); "
            "s = V.Scene(); V.Scene_loadScene(s, dir .. 'copy.scene')"),
        "");
    EXPECT_EQ(failures(loadedCases), "");
    EXPECT_EQ(logged.take().find("Error"), std::string::npos);
    EXPECT_EQ(
        run("V.delete_SceneEntity(V.Scene_getCustomEntityByType(s, 'spawn')); V.delete_Scene(s)"),
        "");
}

TEST_F(SceneFileRows, MissingDamagedAndUnwritableFilesAreLoggedAndChangeNothing) {
    dir.write("cut.scene", bytes.substr(0, 30));
    ASSERT_EQ(run("s = V.Scene(); V.Color_setColor(V.Scene_get_clearColor(s), 0.5, 0.5, 0.5, 1)"),
              "");
    const struct {
        const char* call;
        const char* line;
    } cases[] = {
        {"V.Scene_loadScene(s, dir .. 'missing.scene')", "Error opening scene file\n"},
        {"V.Scene_loadScene(s, dir .. 'cut.scene')", "Error reading scene file "},
        {"V.Scene_saveScene(s, dir .. 'no/such/folder.scene')",
         "Error opening scene file for writing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(run(c.call), "");
        EXPECT_NE(logged.take().find(c.line), std::string::npos);
        EXPECT_EQ(eval("V.Color_get_r(V.Scene_get_clearColor(s))"), "0.5");
        EXPECT_EQ(eval("V.Scene_getNumEntities(s)"), "0");
    }
    EXPECT_TRUE(argumentError(run("V.Scene_loadScene(s, 5)"), 2));
    EXPECT_EQ(run("V.delete_Scene(s)"), "");
}

TEST_F(SceneFileRows, StringAndPlacementHelpersWorkOnTheFileLayersHandles) {
    ASSERT_EQ(run(R"(
        s = V.Scene(); e = V.SceneEntity(); V.Entity_setPosition(e, 1, 2, 3)
        f = V.OSBasics_open(nil, dir .. 'out.bin', 'wb')
        V.Scene_writeString(s, 'hello', f); V.Scene_writeEntityMatrix(s, e, f)
        V.OSBasics_close(nil, f)
    )"),
              "");
    EXPECT_EQ(dir.read("out.bin"),
              ByteWriter().str("hello").f64(1).f64(2).f64(3).f64(1).f64(0).f64(0).f64(0).s);
    // The writers are method rows: their object is checked (and then not used).
    EXPECT_TRUE(argumentError(run("V.Scene_writeString(nil, 'x', f)"), 1));
    EXPECT_TRUE(argumentError(run("V.Scene_writeEntityMatrix(5, e, f)"), 1));

    // The reader is static: index 1 is never looked at; a string is cut at its first zero
    // byte and an exhausted file gives the empty text.
    dir.write("in.bin", ByteWriter().str("hello").str(std::string("cut\0here", 8)).s);
    ASSERT_EQ(run("f = V.OSBasics_open(nil, dir .. 'in.bin', 'rb')"), "");
    EXPECT_EQ(eval("V.Scene_readString(nil, f)"), "hello");
    EXPECT_EQ(eval("V.Scene_readString(5, f)"), "cut");
    EXPECT_EQ(eval("V.Scene_readString({}, f) == ''"), "true");
    EXPECT_TRUE(argumentError(run("V.Scene_readString(s)"), 2));
    EXPECT_EQ(run("V.OSBasics_close(nil, f); V.delete_SceneEntity(e); V.delete_Scene(s)"), "");
}
