// The material, shader and mesh rows through the real interpreter: the options of the texture
// and normal rows, members that live in the rows (the vertex-buffer flag, the parameter
// records' value writers), copies and addresses, the mesh file rows' results, indices past
// their counts, the binding rows running the shader's own binding class, and the records
// with one owner each (headless: CPU-only textures; run under ASan and LeakSanitizer).
#include "foundation/OSBasics.h"
#include "foundation/ZvRectangle.h"
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvShader.h"
#include "render/ZvVertex.h"

#include "Bindings/HubRowFixture.h"
#include "Support/LuaSupport.h"
#include "Support/MathSupport.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::vecNear;

namespace {

// In every test here run executes a chunk of Lua and returns its error text, so "" means success,
// and eval returns a value as text. Globals set by one run stay for the next, and held<T> reads
// the C++ pointer behind a global. That lets a test call a row from the script and then look at
// the engine object itself.
class MaterialRows : public zvtest::HubRowFixture<zvtest::TextureRenderer> {
protected:
    zvtest::TempDir dir;
};

// A 2 x 2 RGBA PNG on the disk.
std::string writeSmallPng(const zvtest::TempDir& dir) {
    zvtest::PngFixture png;
    png.width = png.height = 2;
    // Sixteen bytes, four for each of the four pixels, as the RGBA layout needs. A change of width
    // or height needs a matching change here.
    png.rows.assign(2 * 2 * 4, 200);
    dir.write("small.png", zvtest::writePng(png));
    return dir.file("small.png");
}

} // namespace

// An optional boolean counts only when the Lua value really is a boolean; anything else leaves the
// default, which is clamp off and mipmaps on. The texture type is read as a number instead, and a
// numeric string will do.
TEST_F(MaterialRows, TextureRowsTakeTheirBooleanAndTypeOptionsByLuaType) {
    ASSERT_EQ(run("mm = V.MaterialManager(); path = '" + writeSmallPng(dir) + "'"), "");
    // The image and the pixel buffer live on the C++ stack and are lent to Lua as bare pointers,
    // so the script may use them but must not delete them.
    Image image(2, 2, Image::IMAGE_RGBA);
    char pixels[2 * 2 * 4] = {};
    lua.setPointer("img", &image);
    lua.setPointer("pixels", pixels);
    // Each call lacks its common prefix, which the loop adds. In the case with true, 'x', '0' the
    // first sets clamp, 'x' is no boolean and leaves mipmaps on, and '0' converts to type 0, which
    // has 3 bytes a pixel. Without a type the result has 4.
    struct Case {
        const char* call;
        bool clamp, mipmaps;
        int pixelSize;
    } cases[] = {
        {"createTextureFromFile(mm, path)", false, true, 4},
        {"createTextureFromFile(mm, path, 1)", false, true, 4}, // 1 is no boolean
        {"createTextureFromFile(mm, path, false, false)", false, false, 4},
        {"createTextureFromFile(mm, path, true)", true, true, 4},
        {"createNewTexture(mm, 2, 2)", false, true, 4},
        {"createNewTexture(mm, 2, 2, nil, false)", false, false, 4},
        {"createNewTexture(mm, 2, 2, true, 'x', '0')", true, true, 3},
        {"createNewTexture(mm, 2, 2, nil, nil, 0)", false, true, 3},
        {"createTexture(mm, 2, 2, pixels)", false, true, 4},
        {"createTexture(mm, 2, 2, pixels, 0, false, 0)", false, false, 3},
        {"createTextureFromImage(mm, img, true)", true, true, 4},
        {"createTextureFromImage(mm, img, nil, false)", false, false, 4},
    };
    for (const Case& c : cases) {
        // The texture goes into the global t, which held reads back and the end of the loop
        // deletes. The call text is repeated in each message because the cases share these lines.
        ASSERT_EQ(run(std::string("t = V.MaterialManager_") + c.call), "") << c.call;
        auto* t = held<zvtest::FakeTexture>("t");
        // This must be an ASSERT: the checks below read through the pointer and would crash on
        // null.
        ASSERT_NE(t, nullptr) << c.call;
        EXPECT_EQ(t->getClamp(), c.clamp) << c.call;
        EXPECT_EQ(t->getMipmaps(), c.mipmaps) << c.call;
        EXPECT_EQ(t->getPixelSize(), c.pixelSize) << c.call;
        ASSERT_EQ(run("V.MaterialManager_deleteTexture(mm, t)"), "");
    }
    // Each pass deleted its own texture, so one left here means that a create row made a second
    // texture or that the delete row did not free its own.
    EXPECT_TRUE(renderer.liveTextures().empty());
    // Positions count from the manager, so the missing height is argument 3. In the next check the
    // path is argument 2, and the number 5 is refused there although Lua itself would turn a
    // number into text.
    EXPECT_TRUE(argumentError(run("V.MaterialManager_createNewTexture(mm, 2)"), 3));
    EXPECT_TRUE(argumentError(run("V.MaterialManager_createTextureFromFile(mm, 5)"), 2));
    EXPECT_EQ(run("V.delete_MaterialManager(mm)"), "");
}

TEST_F(MaterialRows, NormalsAndTheVertexBufferFlag) {
    // A box's corner: smoothed normals point out of the corner, flat ones along one axis.
    ASSERT_EQ(run("m = V.Mesh(0); V.Mesh_createBox(m, 2, 2, 2); "
                  "n = V.Vertex_get_normal(V.Polygon_getVertex(V.Mesh_getPolygon(m, 0), 0))"),
              "");
    // The pointer leads into the mesh's own vertex, so every recalculation shows through it
    // without fetching it again.
    const Vector3* n = held<Vector3>("n");
    // (Normalised in single precision.)
    auto smooth = [&] { return std::fabs(std::fabs(n->x) - 1 / std::sqrt(3.0)) < 1e-6; };
    // Only the boolean false asks for flat normals; nil, 1, 'yes' and a missing argument all mean
    // smooth. A smoothed corner normal has |x| = 1/sqrt(3), about 0.577, while a flat one has 0 or
    // 1. The expected values alternate, so from the second case on a call that changed nothing
    // would fail.
    struct Case {
        const char* args;
        bool smooth;
    } cases[] = {
        {", false", false}, {"", true},          {", false, 90", false}, {", 1", true},
        {", false", false}, {", nil, 45", true}, {", false", false},     {", 'yes', '45'", true}};
    for (const Case& c : cases) {
        // The case supplies the text after the mesh: ", false, 90" makes
        // V.Mesh_calculateNormals(m, false, 90), and an empty case leaves the mesh as the sole
        // argument.
        ASSERT_EQ(run(std::string("V.Mesh_calculateNormals(m") + c.args + ")"), "") << c.args;
        EXPECT_EQ(smooth(), c.smooth) << c.args;
    }

    EXPECT_EQ(eval("V.Mesh_hasVertexBuffer(m)"), "false");
    ASSERT_EQ(run("vb = V.VertexBuffer()"), "");
    // The three numbers are joined as text, so "000" says that a new buffer starts with zero in
    // each of them.
    EXPECT_EQ(eval("V.VertexBuffer_get_verticesPerFace(vb) .. V.VertexBuffer_get_meshType(vb) .. "
                   "V.VertexBuffer_getVertexCount(vb)"),
              "000");
    ASSERT_EQ(run("V.VertexBuffer_set_verticesPerFace(vb, 4.5); V.Mesh_setVertexBuffer(m, vb)"),
              "");
    // The member holds a whole number, so the 4.5 given above reads back as 4.
    EXPECT_EQ(eval("V.VertexBuffer_get_verticesPerFace(vb)"), "4");
    EXPECT_EQ(eval("V.Mesh_hasVertexBuffer(m)"), "true");
    // rawequal compares identity: the mesh hands back the very buffer it was given, not a copy.
    EXPECT_EQ(eval("rawequal(V.Mesh_getVertexBuffer(m), vb)"), "true");
    ASSERT_EQ(run("m2 = V.Mesh(1); V.Mesh_setVertexBuffer(m2, null)"), ""); // any pointer, null too
    // The flag tells that a buffer was set, not that there is one. Code that trusts it must still
    // be ready for the nil that the getter returns on the next line.
    EXPECT_EQ(eval("V.Mesh_hasVertexBuffer(m2)"), "true");
    EXPECT_EQ(eval("V.Mesh_getVertexBuffer(m2)"), "nil");
    // The mesh owns the buffer: deleting the mesh frees it.
    EXPECT_EQ(run("V.delete_Mesh(m); V.delete_Mesh(m2)"), "");
}

// A binding takes a parameter in three ways: a number by value, a vector by copy, and a bare
// pointer that it keeps. The test writes through the script and reads the record's data in C++,
// then changes the sources to see which of them are still connected.
TEST_F(MaterialRows, ParameterRecordsWriteTheBindingsValues) {
    // These locals must outlive the binding, because the record named raw goes on pointing at one
    // of them until the binding is deleted.
    Vector3 given(1, 2, 3), next(4, 5, 6);
    Number raw = 0;
    lua.setPointer("given", &given);
    lua.setPointer("next", &next);
    lua.setPointer("raw", &raw);
    ASSERT_EQ(run("sh = V.FixedShader(); b = V.ShaderBinding(sh); "
                  "V.ShaderBinding_addLocalParamNumber(b, 'x', 2); "
                  "V.ShaderBinding_addLocalParamVector3(b, 'v', given); "
                  "V.ShaderBinding_addLocalParam(b, 'raw', raw); "
                  "x = V.ShaderBinding_getLocalParamByName(b, 'x'); "
                  "v = V.ShaderBinding_getLocalParamByName(b, 'v')"),
              "");
    // All three pointers are borrowed: the script deletes the binding at the end, and the records
    // of x and v go with it.
    auto* binding = held<ShaderBinding>("b");
    auto* x = held<LocalShaderParam>("x");
    auto* v = held<LocalShaderParam>("v");
    EXPECT_EQ(eval("V.ShaderBinding_getNumLocalParams(b)"), "3");
    EXPECT_EQ(eval("V.LocalShaderParam_get_name(x)"), "x");
    // The data pointer is untyped, so the cast has to match how the parameter was added: Number
    // for x, Vector3 for v.
    EXPECT_EQ(*static_cast<Number*>(x->data), 2);
    ASSERT_EQ(run("V.LocalShaderParam_setNumber(x, 5)"), "");
    // Looking the name up again gives the same record, so a value set through the script's handle
    // is seen by whoever asks the binding.
    EXPECT_EQ(*static_cast<Number*>(binding->getLocalParamByName("x")->data), 5);

    // The Vector3 was copied in; setVector3 copies the script's vector and writes x, y, z.
    given.x = 100;
    EXPECT_TRUE(vecNear(*static_cast<Vector3*>(v->data), Vector3(1, 2, 3), 0));
    ASSERT_EQ(run("V.LocalShaderParam_setVector3(v, next)"), "");
    next.x = 100;
    // The tolerance is 0, so the match must be exact. The 100 written to next after the call must
    // not show.
    EXPECT_TRUE(vecNear(*static_cast<Vector3*>(v->data), Vector3(4, 5, 6), 0));
    // setNumber writes one Number at the start of the data, so (4, 5, 6) becomes (9, 5, 6) and y
    // and z stay.
    ASSERT_EQ(run("V.LocalShaderParam_setNumber(v, 9)"), ""); // a Vector3's x
    EXPECT_TRUE(vecNear(*static_cast<Vector3*>(v->data), Vector3(9, 5, 6), 0));
    {
        zvtest::CapturedFd err(2); // a single Number is not overrun by three
        ASSERT_EQ(run("V.LocalShaderParam_setVector3(x, next)"), "");
        EXPECT_EQ(err.text(), "Error: local parameter x holds a single Number, not a Vector3\n");
    }
    // The refused write left x as it was, with the 5 set earlier.
    EXPECT_EQ(*static_cast<Number*>(x->data), 5);
    // The caller's pointer is kept as it is, and read where it lies.
    EXPECT_EQ(binding->getLocalParamByName("raw")->data, &raw);
    ASSERT_EQ(run("V.LocalShaderParam_setNumber(V.ShaderBinding_getLocalParamByName(b, 'raw'), 7)"),
              "");
    EXPECT_EQ(raw, 7);

    // How a Lua value becomes a name: a number turns into its text, nil and a table give an empty
    // name, and an embedded zero byte ends the text, so 'a\0b' is stored as "a". The doubled
    // backslash in the C++ source reaches Lua as a single one.
    struct Name {
        const char* value;
        const char* name;
    } names[] = {{"'y'", "y"}, {"nil", ""}, {"5", "5"}, {"'a\\0b'", "a"}, {"{}", ""}};
    for (const Name& c : names) {
        // This loop renames x and leaves it with an empty name, so lookups of 'x' by name have to
        // come before it.
        ASSERT_EQ(run(std::string("V.LocalShaderParam_set_name(x, ") + c.value + ")"), "");
        EXPECT_EQ(eval("V.LocalShaderParam_get_name(x)"), c.name) << c.value;
    }
    EXPECT_EQ(eval("V.ShaderBinding_getLocalParamByName(b, 'missing')"), "nil");
    // Three parameters were added, so the valid indices are 0 to 2 and 3 is the first one past the
    // end.
    EXPECT_EQ(eval("V.ShaderBinding_getLocalParam(b, 3)"), "nil");
    // This row wants a real number: the string '2' is refused as argument 3, unlike the texture
    // type above, where '0' was accepted.
    EXPECT_TRUE(argumentError(run("V.ShaderBinding_addLocalParamNumber(b, 'n', '2')"), 3));

    // A record of its own, made outside any binding: its delete_ row frees the record and
    // leaves the value, which here lives on the stack.
    Number standalone = 1;
    // The record must come from new, since the script's delete_ row frees it.
    auto* record = new LocalShaderParam();
    record->name = "own";
    record->data = &standalone;
    record->type = LocalShaderParam::PARAM_NUMBER;
    lua.setPointer("own", record);
    EXPECT_EQ(run("V.LocalShaderParam_setNumber(own, 3); V.delete_LocalShaderParam(own)"), "");
    EXPECT_EQ(standalone, 3);
    // The binding goes before the shader it was made for. The raw parameter points to a stack
    // variable, so the binding must not free a pointer given through addLocalParam;
    // AddressSanitizer would stop the test if it did.
    EXPECT_EQ(run("V.delete_ShaderBinding(b); V.delete_FixedShader(sh)"), "");
}

// A binding can be made through the base Shader row or through the FixedShader row. Both have to
// reach the shader's own override, so that the general ShaderBinding rows then act on a
// FixedShaderBinding.
TEST_F(MaterialRows, BindingRowsRunTheShadersOwnBindingClass) {
    Texture* texture = renderer.createTexture(1, 1, nullptr, false, false, 1);
    // One texture serves as all six faces, which is enough here because only the number of
    // cubemaps is checked.
    Cubemap cubemap(texture, texture, texture, texture, texture, texture);
    lua.setPointer("tex", texture);
    lua.setPointer("env", &cubemap);
    ASSERT_EQ(run("sh = V.FixedShader(); b = V.Shader_createBinding(sh); b2 = "
                  "V.FixedShader_createBinding(sh); "
                  "V.ShaderBinding_addTexture(b, 'diffuse', tex); V.ShaderBinding_addCubemap(b, "
                  "'env', env); "
                  "V.ShaderBinding_addParam(b, 'Number', 'x', '1'); "
                  "V.ShaderBinding_clearTexture(b, 'diffuse')"),
              "");
    // The cast gives null if a plain ShaderBinding was created, so it is the real test of the
    // override.
    auto* fixed = dynamic_cast<FixedShaderBinding*>(held<ShaderBinding>("b"));
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(dynamic_cast<FixedShaderBinding*>(held<ShaderBinding>("b2")), nullptr);
    // The counts are read after clearTexture ran on 'diffuse', and the texture is still listed: on
    // this binding class the call takes nothing out.
    EXPECT_EQ(fixed->textures.size(), 1u);
    EXPECT_EQ(fixed->cubemaps.size(), 1u);
    EXPECT_EQ(eval("rawequal(V.FixedShaderBinding_getDiffuseTexture(b), tex)"), "true");
    // The second binding of the same shader has no texture, so bindings do not share what is added
    // to one of them.
    EXPECT_EQ(eval("V.FixedShaderBinding_getDiffuseTexture(b2)"), "nil");
    EXPECT_EQ(eval("V.Shader_getType(sh)"), std::to_string(Shader::FIXED_SHADER));
    ASSERT_EQ(run("V.Shader_set_numSpotLights(sh, 2.5); V.Shader_set_numAreaLights(sh, '3'); "
                  "V.Shader_reload(sh)"),
              "");
    // The light counts are whole numbers: 2.5 is kept as 2 and the string '3' as 3, which join to
    // "23".
    EXPECT_EQ(eval("V.Shader_get_numSpotLights(sh) .. V.Shader_get_numAreaLights(sh)"), "23");
    ASSERT_EQ(
        run("V.Shader_setName(sh, 'plain'); n1 = V.Shader_getName(sh); n2 = V.Shader_getName(sh)"),
        "");
    // Each getName call returns a new String that the caller owns. Both must be deleted below, or
    // LeakSanitizer reports them.
    EXPECT_EQ(eval("rawequal(n1, n2)"), "false");
    EXPECT_EQ(held<String>("n1")->contents, "plain");
    lua.deleteHeld<String>("n1");
    lua.deleteHeld<String>("n2");

    // A material owns the bindings of its passes; the shader stays the script's.
    ASSERT_EQ(run("mat = V.Material('stone'); V.Material_addShader(mat, sh, b2); "
                  "name1 = V.Material_getName(mat); name2 = V.Material_getName(mat)"),
              "");
    EXPECT_EQ(eval("rawequal(name1, name2)"), "false");
    EXPECT_EQ(held<String>("name1")->contents, "stone");
    lua.deleteHeld<String>("name1");
    lua.deleteHeld<String>("name2");
    EXPECT_EQ(eval("V.Material_getNumShaders(mat)"), "1");
    // The material stores the pointers it was given, so the script gets back the same shader and
    // the same binding, not copies.
    EXPECT_EQ(eval("rawequal(V.Material_getShader(mat, 0), sh)"), "true");
    EXPECT_EQ(eval("rawequal(V.Material_getShaderBinding(mat, 0), b2)"), "true");
    EXPECT_EQ(eval("V.Material_get_specularValue(mat)"), "75");
    ASSERT_EQ(run("V.Material_set_fp16RenderTargets(mat, 1); c = V.Material_get_diffuseColor(mat)"),
              "");
    // Setting this flag to the number 1 makes it true, unlike the optional booleans of the texture
    // rows, where 1 is passed over for the default.
    EXPECT_TRUE(held<Material>("mat")->fp16RenderTargets);
    // The get_ row returns the address of the member, so c must not be used once the material is
    // gone.
    EXPECT_EQ(lua.pointer("c"), &held<Material>("mat")->diffuseColor);
    zvtest::CapturedFd out(1), err(2); // the material's farewell
    // The script must not delete b2, since the material frees it with its pass and a second delete
    // would free it twice. Binding b was never given to the material and so needs its own delete.
    // The shader goes last, after everything that refers to it.
    EXPECT_EQ(run("V.delete_Material(mat); V.delete_ShaderBinding(b); V.delete_FixedShader(sh)"),
              "");
}

// Each container is left empty, except for the polygon's one vertex, so the index asked for is the
// first one past the end. That is where a bound that is off by one would show.
TEST_F(MaterialRows, IndicesPastTheirCountsGiveNil) {
    ASSERT_EQ(run("mat = V.Material('m'); m = V.Mesh(1); p = V.Polygon(); v = V.Vertex(); "
                  "b = V.ShaderBinding(null); V.Polygon_addVertex(p, 1, 2, 3)"),
              "");
    const char* nils[] = {
        "V.Material_getShader(mat, 0)",
        "V.Material_getShaderBinding(mat, 0)",
        "V.Material_getShaderRenderTarget(mat, 0)",
        "V.Polygon_getVertex(p, 1)",
        "V.Vertex_getBoneAssignment(v, 0)",
        "V.ShaderBinding_getRenderTargetBinding(b, 0)",
        "V.ShaderBinding_getInTargetBinding(b, 0)",
        "V.ShaderBinding_getOutTargetBinding(b, 0)",
        "V.ShaderBinding_getLocalParam(b, 0)",
        "V.Material_getShader(mat, -1)", // an unsigned index: 4294967295
    };
    for (const char* call : nils) EXPECT_EQ(eval(call), "nil") << call;
    {
        // Anything printed for the bad index is kept out of the test's output; its text is not
        // compared.
        zvtest::CapturedFd err(2);
        EXPECT_EQ(eval("V.Mesh_getPolygon(m, 0)"), "nil");
    }
    // Removing at an index past the end is no error and takes nothing away, so the one vertex
    // stays.
    ASSERT_EQ(run("V.Polygon_removeVertex(p, 5)"), "");
    EXPECT_EQ(eval("V.Polygon_getVertexCount(p)"), "1");
    ASSERT_EQ(run("V.Vertex_addBoneAssignment(v, 3, 0.5); V.Vertex_addBoneAssignment(v, 4, 1.5)"),
              "");
    EXPECT_EQ(eval("V.Vertex_getNumBoneAssignments(v)"), "2");
    // With two assignments the valid indices are 0 and 1. Asking for 2 and then for 1 checks both
    // sides of the limit.
    EXPECT_EQ(eval("V.Vertex_getBoneAssignment(v, 2)"), "nil");
    EXPECT_NE(eval("V.Vertex_getBoneAssignment(v, 1)"), "nil");
    zvtest::CapturedFd out(1), err(2);
    EXPECT_EQ(
        run("V.delete_Material(mat); V.delete_Mesh(m); V.delete_Polygon(p); V.delete_Vertex(v); "
            "V.delete_ShaderBinding(b)"),
        "");
}

// Two kinds of getter are told apart. The get_ rows return the address of a member, which the
// owner frees, while getBounds2D, getTexCoord and getFaceNormal return new objects that the caller
// must delete.
TEST_F(MaterialRows, CopiesAndAddressesOfGeometry) {
    ASSERT_EQ(run("p = V.Polygon(); a = V.Polygon_addVertex(p, 1, 2, 0); V.Polygon_addVertex(p, 4, "
                  "6, 0); "
                  "r1 = V.Polygon_getBounds2D(p); r2 = V.Polygon_getBounds2D(p)"),
              "");
    EXPECT_EQ(eval("rawequal(r1, r2)"), "false");
    const Rectangle* r1 = held<Rectangle>("r1");
    // The corners are (1, 2) and (4, 6), so the width is 4 - 1 = 3 and the height 6 - 2 = 4.
    EXPECT_EQ(r1->w, 3);
    EXPECT_EQ(r1->h, 4);
    lua.deleteHeld<Rectangle>("r1");
    lua.deleteHeld<Rectangle>("r2");
    Vertex* a = held<Vertex>("a");
    // The addresses n and t are taken before the setters run; only uv is fetched afterwards, as a
    // copy.
    ASSERT_EQ(run("n = V.Vertex_get_normal(a); t = V.Vertex_get_texCoord(a); "
                  "V.Vertex_setTexCoord(a, 0.25, 0.75); V.Vertex_setNormal(a, 0, 0, 1); "
                  "uv = V.Vertex_getTexCoord(a)"),
              "");
    EXPECT_EQ(lua.pointer("n"), &a->normal);
    EXPECT_EQ(eval("rawequal(n, V.Vertex_get_normal(a))"), "true");
    EXPECT_EQ(lua.pointer("t"), &a->texCoord);
    EXPECT_EQ(a->normal.z, 1);
    Vector2* uv = held<Vector2>("uv");
    EXPECT_NE(uv, &a->texCoord);
    EXPECT_EQ(uv->y, 0.75);
    lua.deleteHeld<Vector2>("uv");

    Vector3 normal(0, 1, 0);
    lua.setPointer("up", &normal);
    ASSERT_EQ(run("V.Polygon_setNormal(p, up); f = V.Polygon_getFaceNormal(p)"), "");
    // The script's vector changes after f was taken. If any step had passed on its address instead
    // of its values, f would now show 5 in y.
    normal.y = 5;
    EXPECT_TRUE(vecNear(*held<Vector3>("f"), Vector3(0, 1, 0), 0));
    lua.deleteHeld<Vector3>("f");
    // The vertices belong to the polygon and go with it, so a, n and t may not be used after this.
    EXPECT_EQ(run("V.delete_Polygon(p)"), "");
}

TEST_F(MaterialRows, MeshFileRowsReportWhetherTheyWorked) {
    const std::string saved = dir.file("box.mesh");
    // A box has six faces, the number that the counts below build on.
    ASSERT_EQ(run("m = V.Mesh(0); V.Mesh_createBox(m, 1, 2, 3)"), "");
    zvtest::CapturedFd err(2);
    EXPECT_EQ(eval("V.Mesh_saveToFile(m, '" + saved + "')"), "true");
    // The folder does not exist, so the file cannot be opened for writing, and the row reports
    // that by false and not by a Lua error.
    EXPECT_EQ(eval("V.Mesh_saveToFile(m, '" + dir.file("no/such/folder/box.mesh") + "')"), "false");
    EXPECT_EQ(eval("V.Mesh_loadMesh(m, '" + dir.file("missing.mesh") + "')"), "false");
    // The mesh is emptied first, so the 6 polygons counted after loading can only have come from
    // the file.
    ASSERT_EQ(run("V.Mesh_clearMesh(m)"), "");
    EXPECT_EQ(eval("V.Mesh_loadMesh(m, '" + saved + "')"), "true");
    EXPECT_EQ(eval("V.Mesh_getPolygonCount(m)"), "6");
    OSFILE* file = OSBasics::open(saved, "rb");
    ASSERT_NE(file, nullptr);
    lua.setPointer("file", file);
    // This row reads from an open file at its current position and adds to the mesh, so 6 faces
    // and 6 more make 12. It leaves the file at the end, which is why the next call finds nothing,
    // and leaves it open for the test to close.
    EXPECT_EQ(eval("V.Mesh_loadFromFile(m, file)"), "true"); // appends the record's faces
    EXPECT_EQ(eval("V.Mesh_getPolygonCount(m)"), "12");
    EXPECT_EQ(eval("V.Mesh_loadFromFile(m, file)"), "false"); // nothing left to read
    OSBasics::close(file);
    EXPECT_EQ(run("V.delete_Mesh(m)"), "");
}

TEST_F(MaterialRows, ARenderTargetBindingHasOneOwner) {
    // Both bindings live on the stack, so their destructors run when the test ends; Lua only
    // borrows them.
    ShaderBinding first(nullptr), second(nullptr);
    // The record must come from new because the binding that takes it will delete it.
    auto* record = new RenderTargetBinding();
    record->id = "glow";
    // The mode decides which list the record joins besides the general one: MODE_IN gives one in
    // target and no out target, read below as "10".
    record->mode = RenderTargetBinding::MODE_IN;
    {
        zvtest::CapturedFd out(1);
        first.addRenderTargetBinding(record);
    }
    lua.setPointer("first", &first);
    lua.setPointer("second", &second);
    ASSERT_EQ(run("rt = V.ShaderBinding_getRenderTargetBinding(first, 0)"), "");
    EXPECT_EQ(lua.pointer("rt"), record);
    EXPECT_EQ(eval("V.ShaderBinding_getNumInTargetBindings(first) .. "
                   "V.ShaderBinding_getNumOutTargetBindings(first)"),
              "10");
    // The general list and the in list hold the same record, so the binding's destructor may free
    // it through one of them only.
    EXPECT_EQ(eval("rawequal(V.ShaderBinding_getInTargetBinding(first, 0), rt)"), "true");
    // Taken from one binding and given to another, or to the same one again: both would
    // delete it. The one that holds it keeps it; the other is left as it was.
    for (const char* target : {"second", "first"}) {
        // A new capture for each pass means that the text compared is exactly one message.
        zvtest::CapturedFd err(2);
        ASSERT_EQ(run(std::string("V.ShaderBinding_addRenderTargetBinding(") + target + ", rt)"),
                  "");
        EXPECT_EQ(err.text(),
                  "Error: render target binding [glow] already belongs to a shader binding\n");
    }
    EXPECT_EQ(eval("V.ShaderBinding_getNumRenderTargetBindings(second)"), "0");
    EXPECT_EQ(eval("V.ShaderBinding_getNumRenderTargetBindings(first)"), "1");
    // Deleting both bindings at the end of the test frees the record once.
}

// A material's render-target record owns the target's textures: given to a second material,
// or to its own again, both would delete them. The one that holds it keeps it, once.
TEST_F(MaterialRows, ARenderTargetRecordHasOneOwner) {
    auto* record = new ShaderRenderTarget();
    record->id = "glow";
    Texture* depth = nullptr;
    Texture* colour = nullptr;
    // This call fills both pointers with new textures, which become the record's own below.
    renderer.createRenderTextures(&colour, &depth, 4, 4, false);
    record->texture = Watched<Texture>(colour);
    record->depthTexture = depth;
    ASSERT_EQ(run("a = V.Material('a'); b = V.Material('b')"), "");
    // The first owner takes the record directly in C++; the script then tries to pass it on.
    held<Material>("a")->addShaderRenderTarget(record);
    ASSERT_EQ(run("rt = V.Material_getShaderRenderTarget(a, 0)"), "");
    EXPECT_EQ(lua.pointer("rt"), record);
    for (const char* material : {"b", "a"}) {
        zvtest::CapturedFd err(2);
        ASSERT_EQ(run(std::string("V.Material_addShaderRenderTarget(") + material + ", rt)"), "");
        EXPECT_EQ(err.text(), "Error: render target glow already belongs to a material\n");
    }
    EXPECT_EQ(eval("V.Material_getNumShaderRenderTargets(a) .. "
                   "V.Material_getNumShaderRenderTargets(b)"),
              "10");
    const size_t live = renderer.liveTextures().size();
    // Material b goes first: had it kept the refused record, it would free the textures while a
    // still held them.
    ASSERT_EQ(run("V.delete_Material(b); V.delete_Material(a)"), "");
    EXPECT_EQ(renderer.liveTextures().size(), live - 2); // the record's colour and depth, once
}

TEST_F(MaterialRows, ANullShaderModuleIsRefused) {
    {
        zvtest::CapturedFd err(2);
        ASSERT_EQ(run("mm = V.MaterialManager(); V.MaterialManager_addShaderModule(mm, null)"), "");
        EXPECT_EQ(err.text(), "MaterialManager: refused a null shader module\n");
    }
    // The refusal has to leave the list empty and not merely print, because reloadPrograms below
    // walks that list and would reach the null.
    EXPECT_TRUE(held<MaterialManager>("mm")->shaderModules.empty());
    zvtest::CapturedFd quiet(2);
    ASSERT_EQ(run("V.MaterialManager_reloadPrograms(mm)"), ""); // asks every module listed
    EXPECT_EQ(run("V.delete_MaterialManager(mm)"), "");
}
