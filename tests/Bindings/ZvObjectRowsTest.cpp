// The rows of the foundation's object classes through the real interpreter: the file layer
// (OSFILE, OSFileEntry, OSBasics with sizes and offsets in 32-bit cells), Config and Data on
// disk files, Logger, ObjectEntry trees, modules, Perlin noise, Bezier and quaternion curves,
// resources and resource folders (textures from a CPU-only renderer), and number text that a
// script's locale cannot change.
#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvConfig.h"
#include "foundation/ZvObject.h"
#include "foundation/ZvPerlin.h"
#include "foundation/ZvQuaternionCurve.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvString.h"
#include "render/ZvCoreServices.h"

#include "Bindings/RowFixture.h"
#include "Support/PngSupport.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::CapturedFd;
using zvtest::TempDir;

namespace {

// Connects the object rows to a running engine core: the services hub gets a renderer that needs
// no GPU and is lent to Lua as hub, next to a String named holder. The constructor's body runs
// after the members are built, so the hub already exists when it is used.
class ObjectRows : public zvtest::RowFixture {
protected:
    ObjectRows() {
        services->setRenderer(&renderer);
        lua.setPointer("hub", services);
        lua.setPointer("holder", &holder);
    }

    // Declared first, so it outlives the hub the test core deletes.
    zvtest::TextureRenderer renderer;
    // The core has to stand before services, since members are built in this order and getInstance
    // is asked for the hub right after it.
    zvtest::TestCore core;
    // Borrowed: the core deletes the hub, so no test may.
    CoreServices* services = CoreServices::getInstance();
    TempDir dir;
    String holder; // text handed to the rows that take a const char*
};

// Builds a locale whose decimal separator is a comma, in `dir`, and points the C library at
// it; false when this machine cannot build one.
bool makeCommaLocale(const TempDir& dir) {
    // Only the numeric category differs from the POSIX locale: a comma for the decimal point, and
    // dots between groups of three digits. The other categories are copied so that the source is
    // close to complete.
    dir.write("comma.src",
              "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
              "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3\nEND LC_NUMERIC\n"
              "LC_COLLATE\ncopy \"POSIX\"\nEND LC_COLLATE\nLC_TIME\ncopy \"POSIX\"\nEND LC_TIME\n"
              "LC_MONETARY\ncopy \"POSIX\"\nEND LC_MONETARY\nLC_MESSAGES\ncopy \"POSIX\"\nEND "
              "LC_MESSAGES\n");
    // The option --no-archive makes localedef write a plain folder inside the temporary directory
    // instead of adding to the system's locale archive, so no special rights are needed and
    // nothing is left on the machine.
    const std::string command = "localedef -i '" + dir.file("comma.src") +
                                "' -f ANSI_X3.4-1968 --no-archive '" + dir.file("zv_COMMA") +
                                "' >/dev/null 2>&1";
    std::system(command.c_str()); // warns (status 1) about the categories left out
    // LOCPATH tells the C library where to look for the new locale. It holds for the whole
    // process, so the test that calls this has to unset it again.
    setenv("LOCPATH", dir.path().c_str(), 1);
    return true;
}

} // namespace

// Sizes, counts and offsets go to these rows as pointers to 32-bit cells and not as Lua numbers.
// The leading nil stands where other rows take their object, as these functions need none.
TEST_F(ObjectRows, FileLayerRowsReadAndWriteThroughCells) {
    const std::string path = dir.file("data.bin");
    char bytes[] = "hello";
    // The buffer starts as zeros, so after a read of two bytes it already holds the ended string
    // "he".
    char back[8] = {};
    lua.setPointer("bytes", bytes);
    lua.setPointer("back", back);
    cell("one", 1);
    cell("five", 5);
    cell("two", 2);
    cell("minusOne", 0xFFFFFFFFu); // a long of -1
    ASSERT_EQ(run("f = V.OSBasics_open(nil, '" + path + "', 'wb')"), "");
    // One byte times five gives 5, the number of elements written, as with fwrite.
    EXPECT_EQ(eval("V.OSBasics_write(nil, bytes, one, five, f)"), "5");
    EXPECT_EQ(eval("V.OSBasics_close(nil, f)"), "0");
    ASSERT_EQ(run("f = V.OSBasics_open(nil, '" + path + "', 'rb')"), "");
    EXPECT_EQ(eval("V.OSBasics_read(nil, back, one, two, f)"), "2");
    EXPECT_STREQ(back, "he");
    // Origin 2 counts from the end of the file. In five bytes, -1 from the end is offset 4, the
    // place of the 'o'.
    EXPECT_EQ(eval("V.OSBasics_seek(nil, f, minusOne, 2)"), "0"); // -1 from the end
    EXPECT_EQ(eval("V.OSBasics_tell(nil, f)"), "4");
    // Five bytes are asked for and one is left, so the result is the short count 1, not an error.
    EXPECT_EQ(eval("V.OSBasics_read(nil, back, one, five, f)"), "1");
    EXPECT_EQ(back[0], 'o');
    // Origin 0 counts from the start, so -1 would lie before the file. The seek fails and leaves
    // the position where it was, at the end.
    EXPECT_EQ(eval("V.OSBasics_seek(nil, f, minusOne, 0)"), "-1"); // before the start
    CapturedFd out(1);
    EXPECT_EQ(run("V.OSFILE_debugDump(f)"), "");
    // The position was at the end of the file before the dump, yet the whole text comes out, so
    // debugDump goes back to the start by itself.
    EXPECT_EQ(out.text(), "hello");
    EXPECT_EQ(eval("V.OSBasics_close(nil, f)"), "0");
    // A file that cannot be opened gives nil, which the script can test for, and not a Lua error.
    EXPECT_EQ(eval("V.OSBasics_open(nil, '" + dir.file("missing") + "', 'r')"), "nil");

    EXPECT_EQ(eval("V.OSBasics_isFolder(nil, '" + dir.path() + "')"), "true");
    EXPECT_EQ(eval("V.OSBasics_isFolder(nil, '" + path + "')"), "false");
    ASSERT_EQ(run("V.OSBasics_createFolder(nil, '" + dir.file("made") +
                  "'); V.OSBasics_removeItem(nil, '" + path + "')"),
              "");
    EXPECT_EQ(eval("V.OSBasics_isFolder(nil, '" + dir.file("made") + "')"),
              "false");                       // the engine makes none
    EXPECT_EQ(dir.read("data.bin"), "hello"); // nor removes any
}

TEST_F(ObjectRows, FileRecordsHoldWhatTheScriptStores) {
    // The loop builds the row names from the member names, checks that each text starts empty and
    // then stores a different text in each. Rows that shared or swapped a member would show in the
    // reads below.
    ASSERT_EQ(run(R"(
        h = V.OSFILE()
        fresh = V.OSFILE_get_fileType(h)
        V.OSFILE_set_fileType(h, 7.5)
        e = V.OSFileEntry()
        for _, m in ipairs{'name', 'extension', 'nameWithoutExtension', 'basePath', 'fullPath'} do
            assert(V['OSFileEntry_get_' .. m](e) == '', m)
            V['OSFileEntry_set_' .. m](e, m .. '!')
        end
        V.OSFileEntry_set_type(e, 1)
    )"),
              "");
    EXPECT_EQ(eval("fresh"), "-1");
    // 7.5 comes back as 8, not 7: the conversion to a whole number rounds and does not just cut
    // the fraction off.
    EXPECT_EQ(eval("V.OSFILE_get_fileType(h)"), "8");
    EXPECT_EQ(eval("V.OSFileEntry_get_nameWithoutExtension(e) .. V.OSFileEntry_get_fullPath(e)"),
              "nameWithoutExtension!fullPath!");
    EXPECT_EQ(eval("V.OSFileEntry_get_type(e)"), "1");
    CapturedFd out(1);
    EXPECT_EQ(run("V.OSFILE_debugDump(h); V.delete_OSFILE(h); V.delete_OSFileEntry(e)"),
              ""); // no file: nothing
    EXPECT_EQ(out.text(), "");
}

TEST_F(ObjectRows, ConfigAndDataRowsRoundTripThroughFiles) {
    const std::string config = dir.file("game.xml");
    const std::string data = dir.file("notes.txt");
    // The chunk is pieced together from raw strings with the file paths set between them. It saves
    // only the namespace 'ns', so the entry under 'other' must not reach the file, and it loads
    // the result into a second Config.
    ASSERT_EQ(run(R"(
        c = V.Config()
        V.Config_setNumericValue(c, 'ns', 'volume', 0.755)
        V.Config_setStringValue(c, 'ns', 'name', 'Quill')
        V.Config_setStringValue(c, 'other', 'skip', 'x')
        entry = V.Config_getEntry(c, 'ns', 'volume')
        V.Config_saveConfig(c, 'ns', ')" +
                  config + R"(')
        back = V.Config()
        V.Config_loadConfig(back, 'ns', ')" +
                  config + R"(')
        name = V.Config_getStringValue(back, 'ns', 'name')
        d = V.Data()
        V.Data_setFromString(d, 'line one', 0)
        saved = V.Data_saveToFile(d, ')" +
                  data + R"(')
        unsaved = V.Data_saveToFile(d, ')" +
                  dir.file("no/such/folder") + R"(')
        d2 = V.Data()
        V.Data_loadFromFile(d2, ')" +
                  data + R"(')
    )"),
              "");
    // In memory the number keeps its full value; only the text in the file is rounded to two
    // decimals.
    EXPECT_EQ(static_cast<ConfigEntry*>(lua.pointer("entry"))->numVal, 0.755);
    EXPECT_EQ(dir.read("game.xml"),
              "<?xml version=\"1.0\" ?>\n<DuviRezevo>\n    <volume>0.76</volume>\n    "
              "<name>Quill</name>\n</DuviRezevo>\n");
    // What was set as 0.755 comes back as 0.76, because the file holds just two decimals. A value
    // that needs more does not survive saving and loading.
    EXPECT_EQ(number("V.Config_getNumericValue(back, 'ns', 'volume')"), 0.76);
    EXPECT_EQ(static_cast<String*>(lua.pointer("name"))->contents, "Quill");
    EXPECT_EQ(eval("saved"), "true");
    // The folder in this path does not exist, so the save fails and says so by false.
    EXPECT_EQ(eval("unsaved"), "false");
    EXPECT_EQ(dir.read("notes.txt"), "line one");
    EXPECT_EQ(eval("V.Data_getAsString(d2, 0)"), "line one");
    EXPECT_EQ(eval("V.Data_getAsString(d2, 3)"), ""); // an unknown encoding
    // Only the type is checked: the row hands out the raw data pointer, which Lua can pass on but
    // not read.
    EXPECT_EQ(eval("type(V.Data_getData(d2))"), "userdata");
    // The String in name was made for the caller and needs its own delete. The entry belongs to
    // its Config and is freed with it.
    EXPECT_EQ(
        run("V.delete_String(name); V.delete_Config(c); V.delete_Config(back); V.delete_Data(d); "
            "V.delete_Data(d2)"),
        "");
}

TEST_F(ObjectRows, NumberTextIgnoresALocaleTheScriptSets) {
    ASSERT_TRUE(makeCommaLocale(dir));
    // os.setlocale acts on the whole process, so the engine's C++ code formats its numbers under
    // the comma locale too. Only the numeric category is switched.
    ASSERT_EQ(run("switched = os.setlocale('zv_COMMA', 'numeric')"), "");
    // setlocale returns nil when the locale could not be built or found. The test then skips,
    // since under the normal locale it would pass without proving anything.
    if (eval("switched") == "nil") {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "localedef could not build a decimal-comma locale here";
    }
    EXPECT_EQ(eval("string.format('%.2f', 1.5)"), "1,50"); // the locale took hold
    // The C library now writes 1,50, so a point here shows that the engine does not take its
    // separator from the locale.
    EXPECT_EQ(eval("V.String_NumberToString(nil, 1.5)"), "1.50");
    const std::string config = dir.file("c.xml");
    ASSERT_EQ(run("c = V.Config(); V.Config_setNumericValue(c, 'ns', 'x', -2.25); "
                  "V.Config_saveConfig(c, 'ns', '" +
                  config + "'); V.delete_Config(c)"),
              "");
    // The locale and LOCPATH are put back before the last check, so that later tests in this
    // process do not run with commas.
    EXPECT_EQ(run("os.setlocale('C', 'numeric')"), "");
    unsetenv("LOCPATH");
    // The value -2.25 fits two decimals exactly, so no rounding can blur the check of the
    // separator.
    EXPECT_NE(dir.read("c.xml").find("<x>-2.25</x>"), std::string::npos) << dir.read("c.xml");
}

TEST_F(ObjectRows, LoggerRowsWriteTheirTextAsItStands) {
    // The text holds %d and %s on purpose: used as a format, it would make the logger read
    // arguments that nobody passed.
    holder.contents = "100%d of %s\n";
    CapturedFd err(2);
    // V.String_c_str gives a pointer into holder's text, so holder must stay alive and unchanged
    // during the call. Logger_log works on an instance and on nil alike.
    ASSERT_EQ(run("lg = V.Logger(); V.Logger_log(lg, V.String_c_str(holder)); V.Logger_log(nil, "
                  "null); V.delete_Logger(lg)"),
              "");
    EXPECT_EQ(err.text(), "100%d of %s\n"); // not a format; a null text writes nothing
    EXPECT_TRUE(
        argumentError(run("V.Logger_log(nil, '100%d')"), 2)); // a const char* comes by pointer
    // This text has no line end, and the output below has one: logw adds it and writes to stdout,
    // while log writes to stderr and adds nothing.
    holder.contents = "to stdout";
    CapturedFd out(1);
    ASSERT_EQ(run("V.Logger_logw(nil, V.String_c_str(holder))"), "");
    EXPECT_EQ(out.text(), "to stdout\n");
}

TEST_F(ObjectRows, ObjectEntryChildrenAreContainersTheTreeOwns) {
    // The pointers a and b are borrowed from the tree: root owns its children, so the script
    // deletes root alone.
    ASSERT_EQ(run(R"(
        root = V.ObjectEntry()
        a = V.ObjectEntry_addChild(root, 'first')
        b = V.ObjectEntry_addChild(root, 'second')
        V.ObjectEntry_set_stringVal(b, 'kept')
        V.ObjectEntry_set_NumberVal(b, 0.5)
    )"),
              "");
    EXPECT_EQ(eval("V.ObjectEntry_get_length(root)"), "2");
    EXPECT_EQ(eval("V.ObjectEntry_get_type(root)"), "5");
    EXPECT_EQ(eval("V.ObjectEntry_get_type(a) .. V.ObjectEntry_get_type(b)"), "55");
    EXPECT_EQ(eval("V.ObjectEntry_get_name(a) .. ',' .. V.ObjectEntry_get_name(b)"),
              "first,second");
    // The text of a was never set and is empty, so the joined result is just "kept". Writing to
    // one child does not touch the other.
    EXPECT_EQ(eval("V.ObjectEntry_get_stringVal(a) .. V.ObjectEntry_get_stringVal(b)"), "kept");
    EXPECT_EQ(eval("V.ObjectEntry_get_NumberVal(b)"), "0.5");
    auto* root = static_cast<ObjectEntry*>(lua.pointer("root"));
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[1], lua.pointer("b"));
    // Indexing by name finds the same child object that addChild returned, here the first of the
    // two.
    EXPECT_EQ((*root)["first"], lua.pointer("a"));
    // Clear frees the children (LeakSanitizer would find them otherwise) and keeps the root's
    // own fields, length included.
    ASSERT_EQ(run("V.ObjectEntry_Clear(root)"), "");
    // From here on a and b point to freed entries and may not be used. The length read next is
    // still 2, so after Clear only the children list tells how many there are.
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(eval("V.ObjectEntry_get_length(root)"), "2");
    EXPECT_EQ(run("V.delete_ObjectEntry(root)"), "");
}

TEST_F(ObjectRows, PerlinAndModuleRowsPassTheirArgumentsInOrder) {
    // The reference gets the same four arguments, the seed 99 among them, directly in C++. Any two
    // swapped on the way through Lua would give other noise values.
    Perlin reference(3, 0.25, 2.0, 99);
    ASSERT_EQ(run("p = V.Perlin(3, 0.25, 2.0, 99); m = V.ZivuvuriModule()"), "");
    // The two coordinates differ, so passing them in the wrong order would show as well. Exact
    // equality is fair because both sides run the same computation.
    EXPECT_EQ(number("V.Perlin_Get(p, 1.3, 2.7)"), reference.Get(1.3, 2.7));
    EXPECT_EQ(number("V.Perlin_Get(p, -4.1, 0.2)"), reference.Get(-4.1, 0.2));
    EXPECT_EQ(eval("V.ZivuvuriModule_getType(m)"), "0");
    EXPECT_EQ(run("V.delete_Perlin(p); V.delete_ZivuvuriModule(m)"), "");
}

TEST_F(ObjectRows, BezierCurveRowsAddPointsInArgumentOrder) {
    // Every coordinate has its own number, so a swapped or dropped argument shows in the stored
    // points. The curve owns its control points, while getPointAt and getPointBetween return new
    // vectors for the script to delete.
    ASSERT_EQ(run(R"(
        c = V.BezierCurve()
        V.BezierCurve_addControlPoint(c, 1, 2, 3, 4, 5, 6, 7, 8, 9)
        V.BezierCurve_addControlPoint3dWithHandles(c, 11, 12, 13, 14, 15, 16, 17, 18, 19)
        V.BezierCurve_addControlPoint3d(c, 20, 21, 22)
        V.BezierCurve_addControlPoint2dWithHandles(c, 31, 32, 33, 34, 35, 36)
        V.BezierCurve_addControlPoint2d(c, 40, 41)
        V.BezierCurve_rebuildBuffers(c)
        first = V.BezierCurve_getPointAt(c, 0)
        between = V.BezierCurve_getPointBetween(c, 1, V.BezierCurve_getControlPoint(c, 0), V.BezierCurve_getControlPoint(c, 1))
    )"),
              "");
    EXPECT_EQ(eval("V.BezierCurve_getNumControlPoints(c)"), "5");
    auto* curve = static_cast<BezierCurve*>(lua.pointer("c"));
    EXPECT_EQ(
        eval("rawequal(V.BezierCurve_getControlPoint(c, 2), V.BezierCurve_getControlPoint(c, 2))"),
        "true");
    const BezierPoint* p0 = curve->controlPoints[0];
    // The nine numbers fill p1, p2 and p3 in turn, so p1.x is 1, p2.y is 5 and p3.z is 9, and the
    // sum is 15.
    EXPECT_EQ(p0->p1.x + p0->p2.y + p0->p3.z, 1 + 5 + 9);
    const BezierPoint* p3 = curve->controlPoints[3];
    // The factors keep the three values apart in one number: 31 * 100 + 34 * 10 + 35 = 3475. The
    // 2D form takes two numbers for each point, so p2 is (33, 34).
    EXPECT_EQ(p3->p1.x * 100 + p3->p2.y * 10 + p3->p3.x, 3100 + 340 + 35);
    // The 2D forms take no z and store 0 for it.
    EXPECT_EQ(p3->p2.z, 0.0);
    EXPECT_EQ(curve->controlPoints[4]->p2.x, 40.0);
    // At 0 the curve gives its first control point, whose middle triple is (4, 5, 6), so y is 5.
    // getHeightAt below returns the same y.
    EXPECT_EQ(number("V.Vector3_get_y(first)"), 5);
    EXPECT_EQ(number("V.Vector3_get_z(between)"), 6); // t = 1 is the first point
    EXPECT_EQ(number("V.BezierCurve_getHeightAt(c, 0)"), 5);
    EXPECT_EQ(run("V.delete_Vector3(first); V.delete_Vector3(between); V.delete_BezierCurve(c)"),
              "");
}

TEST_F(ObjectRows, QuaternionCurveRowsReadTheFourCurves) {
    // Each of the four curves holds a single key at 0, and together they make the rotation w = 1,
    // x = y = z = 0. The list follows the order in which the constructor takes its curves.
    ASSERT_EQ(run(R"(
        curves = {}
        for i, y in ipairs{1, 0, 0, 0} do              -- w, x, y, z of the one key
            curves[i] = V.BezierCurve(); V.BezierCurve_addControlPoint2d(curves[i], 0, y)
        end
        qc = V.QuaternionCurve(curves[1], curves[2], curves[3], curves[4])
        V.QuaternionCurve_recalcTangents(qc)
        q = V.QuaternionCurve_interpolate(qc, 0.5, true)
        V.QuaternionCurve_generatePointsFromCurves(qc, curves[1], curves[2], curves[3], curves[4])
    )"),
              "");
    // With only one key, the value at 0.5 is that key itself.
    EXPECT_EQ(number("V.Quaternion_get_w(q)"), 1);
    EXPECT_EQ(number("V.Quaternion_get_x(q)"), 0);
    EXPECT_EQ(static_cast<QuaternionCurve*>(lua.pointer("qc"))->triples.size(), 2u); // one key more
    // The quaternion curve does not free the four curves it was built from, so the script deletes
    // them one by one.
    EXPECT_EQ(run("V.delete_Quaternion(q); V.delete_QuaternionCurve(qc); for _, c in "
                  "ipairs(curves) do V.delete_BezierCurve(c) end"),
              "");
}

TEST_F(ObjectRows, ResourceRowsAndFolderLoadsWithTheirOptionalRecursion) {
    zvtest::PngFixture png;
    // Width and height differ, so the checks of 3 and 2 below would notice if the two were
    // swapped.
    png.width = 3;
    png.height = 2;
    png.rows.assign(3 * 2 * 4, 200);
    for (const char* name : {"a/top.png", "a/sub/deep.png", "b/top2.png", "b/sub/deep2.png"}) {
        // The name is cut to one and to five characters to get its folders: "a/sub/deep.png" gives
        // "a" and then "a/sub", in this order because mkdir makes one level at a time. For
        // "a/top.png" the second cut only adds an empty folder "a/top". A repeated mkdir fails on
        // the existing folder, and that is ignored.
        mkdir(dir.file(std::string(name).substr(0, 1)).c_str(), 0755);
        mkdir(dir.file(std::string(name).substr(0, 5)).c_str(), 0755);
        dir.write(name, zvtest::writePng(png));
    }
    ASSERT_EQ(run(R"(
        rm = V.CoreServices_getResourceManager(hub)
        r = V.Resource(6)
        V.Resource_setResourceName(r, 'sky')
        V.Resource_setResourcePath(r, 'sky.mat')
        name = V.Resource_getResourceName(r)
        path = V.Resource_getResourcePath(r)
        V.ResourceManager_addResource(rm, r)   -- the hub's manager owns it from here on
    )"),
              "");
    EXPECT_EQ(eval("V.Resource_getResourceType(r)"), "6");
    EXPECT_EQ(static_cast<String*>(lua.pointer("name"))->contents, "sky");
    EXPECT_EQ(static_cast<String*>(lua.pointer("path"))->contents, "sky.mat");
    // This capture runs to the end of the test, so the log read there holds the messages of all
    // the calls in between.
    CapturedFd err(2);
    EXPECT_EQ(eval("rawequal(V.ResourceManager_getResource(rm, 6, 'sky'), r)"), "true");
    // A lookup needs both type and name to match: 'sky' was stored under type 6, so type 1 finds
    // nothing.
    EXPECT_EQ(eval("V.ResourceManager_getResource(rm, 1, 'sky')"), "nil");
    EXPECT_EQ(eval("V.ResourceManager_readFile(rm, 'anything')"), "false");
    // A null module is refused: every folder load below asks each module for programs.
    ASSERT_EQ(run("V.ResourceManager_addShaderModule(rm, null)"), "");
    ASSERT_EQ(run("V.ResourceManager_addDirResource(rm, '" + dir.file("a") + "', false)"), "");
    // A texture is stored under its file name without the folder, so equal names in two folders
    // would meet under one key. The recursion flag was false, which is why deep.png is not found
    // on the next line.
    EXPECT_EQ(eval("V.Texture_getWidth(V.ResourceManager_getResource(rm, 0, 'top.png'))"), "3");
    EXPECT_EQ(eval("V.ResourceManager_getResource(rm, 0, 'deep.png')"), "nil");
    // The same subfolder is now named directly, so its picture is found without any recursion.
    ASSERT_EQ(run("V.ResourceManager_parseTextures(rm, '" + dir.file("a/sub") + "', false)"), "");
    EXPECT_EQ(eval("V.Texture_getHeight(V.ResourceManager_getResource(rm, 0, 'deep.png'))"), "2");
    // An optional given 1 (no boolean) takes its default: recursive.
    ASSERT_EQ(run("V.ResourceManager_addDirResource(rm, '" + dir.file("b") + "', 1)"), "");
    // The file deep2.png lies one level down in b/sub, so finding it proves that the default
    // descended.
    EXPECT_EQ(eval("type(V.ResourceManager_getResource(rm, 0, 'deep2.png'))"), "userdata");
    // The folders hold none of the files these passes look for; the check is that each pass walks
    // the whole tree without an error.
    for (const char* pass :
         {"parseMaterials", "parseShaders", "parsePrograms", "parseCubemaps", "parseOthers"})
        EXPECT_EQ(
            run(std::string("V.ResourceManager_") + pass + "(rm, '" + dir.path() + "', true)"), "")
            << pass;
    // A missing archive raises no Lua error. The failure shows only in the log, which is searched
    // at the end.
    ASSERT_EQ(run("V.ResourceManager_addArchive(rm, '" + dir.file("none.zip") + "')"), "");
    CapturedFd out(1);
    // A manager the script made is deleted by the script, and its destructor prints the line
    // checked below. The resource r is not deleted here because the hub's manager owns it.
    EXPECT_EQ(run("own = V.ResourceManager(); V.delete_ResourceManager(own); "
                  "V.delete_String(name); V.delete_String(path)"),
              "");
    EXPECT_EQ(out.text(), "Shutting down resource manager...\n");
    // The log is searched for single messages and not compared whole, since the lookups and loads
    // above may have written lines of their own.
    const std::string log = err.text();
    EXPECT_NE(log.find("ResourceManager: refused a null shader module\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Error adding archive to resource manager... "), std::string::npos) << log;
}
