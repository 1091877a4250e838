// The GLSL shader module on Mesa under Xvfb: programs compiled from files read through the
// file layer, shaders linked from material-file elements (link failures refused), uniforms
// from defaults, material and draw bindings (drawn and read back), fixed-function lights,
// texture units, reloading, and a module made without a context.
#include "render/ZvGLSLShaderModule.h"

#include "foundation/ZvResourceManager.h"
#include "foundation/ZvXmlFile.h"
#include "render/ZvCoreServices.h"
#include "render/ZvCubemap.h"
#include "render/ZvGLCubemap.h"
#include "render/ZvGLSLProgram.h"
#include "render/ZvGLSLShader.h"
#include "render/ZvGLTexture.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvTexture.h"

#include "Support/CommaLocale.h"
#include "Support/GLRendererFixture.h"
#include "Support/GLTestContext.h"
#include "Support/NullRenderer.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::CapturedFd;

namespace {

const char* passThroughVert = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
// Vertices through the fixed-function matrices, as the renderer sets them.
const char* flatVert = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
// A fragment program painting its uniform colour.
const char* colorFrag =
    "#version 120\nuniform vec3 color;\nvoid main() { gl_FragColor = vec4(color, 1.0); }\n";
// Calls a function nobody defines: compiles, does not link.
const char* unlinkableFrag = "#version 120\nvec4 g();\nvoid main() { gl_FragColor = g(); }\n";

// Mesa hands out GL names in rising order unless its option asks it to reuse them, as other
// drivers do: asked before the first context, so a program made after another was deleted
// may take its name.
const bool namesReused = setenv("force_gl_names_reuse", "true", 1) == 0;

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Program files of a mounted folder, shaders and materials, made and registered the way a
// folder scan makes them.
class Content {
protected:
    // Mounts the folder and uses the module (installed by the caller).
    void startContent(GLSLShaderModule* shaderModule) {
        module = shaderModule;
        rm = CoreServices::getInstance()->getResourceManager();
        mm = CoreServices::getInstance()->getMaterialManager();
        CapturedFd err(2);
        rm->addArchive(dir.path());
    }

    TiXmlElement* xml(const std::string& text) {
        docs.push_back(std::make_unique<TiXmlDocument>());
        docs.back()->Parse(text.c_str());
        return docs.back()->RootElement();
    }
    GLSLProgram* program(const std::string& name, const std::string& source) {
        dir.write(name, source);
        const std::string extension = name.substr(name.rfind('.') + 1);
        CapturedFd err(2);
        Resource* made = module->createProgramFromFile(extension, name);
        if (!made) return nullptr;
        made->setResourceName(name);
        made->setResourcePath(name);
        rm->addResource(made);
        return static_cast<GLSLProgram*>(made);
    }
    // A shader built and registered from a "shaders" child.
    Shader* shader(const std::string& element) {
        CapturedFd err(2);
        Shader* s = mm->createShaderFromXMLNode(xml(element));
        if (s) {
            s->setResourceName(s->getName());
            rm->addResource(s);
        }
        return s;
    }
    Material* material(const std::string& element) {
        CapturedFd out(1), err(2);
        Material* m = mm->materialFromXMLNode(xml(element));
        m->setResourceName(m->getName());
        rm->addResource(m);
        return m;
    }
    // The flat shader: the uniform colour (with `params` in the fp) over vertices moved by the
    // fixed-function matrices.
    Shader* flatShader(const std::string& params = "") {
        program("flat.vert", flatVert);
        program("flat.frag", colorFrag);
        return shader(
            "<shader type='glsl' name='flat'><vp source='flat.vert'/><fp source='flat.frag'>"
            "<params>" +
            params + "</params></fp></shader>");
    }

    zvtest::TempDir dir;
    GLSLShaderModule* module = nullptr; // borrowed
    ResourceManager* rm = nullptr;
    MaterialManager* mm = nullptr;
    std::vector<std::unique_ptr<TiXmlDocument>> docs;
};

class GLSL : public ::testing::Test, protected Content {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        CoreServices::getInstance()->setRenderer(&renderer);
        {
            CapturedFd err(2);
            ownModule = std::make_unique<GLSLShaderModule>();
        }
        ASSERT_TRUE(ownModule->isSupported());
        CoreServices::getInstance()->installModule(ownModule.get());
        startContent(ownModule.get());
    }
    void TearDown() override {
        module->clearShader();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Applies pass 0, covers the window with one quad and reads the centre back.
    std::array<std::uint8_t, 4> draw(Material* m, ShaderBinding* local = nullptr) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(module->applyShaderMaterial(&renderer, m, local, 0));
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        module->clearShader();
        return gl.pixel(32, 32);
    }
    GLuint program() const {
        GLint id = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &id);
        return static_cast<GLuint>(id);
    }
    using Content::program;
    std::array<GLfloat, 4> uniformf(GLuint prog, const char* name) {
        std::array<GLfloat, 4> v{-1, -1, -1, -1};
        glGetUniformfv(prog, glGetUniformLocation(prog, name), v.data());
        return v;
    }
    GLint uniformi(GLuint prog, const char* name) {
        GLint v = -1;
        glGetUniformiv(prog, glGetUniformLocation(prog, name), &v);
        return v;
    }
    GLint boundOnUnit(int unit, GLenum binding) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint v = -1;
        glGetIntegerv(binding, &v);
        return v;
    }
    std::unique_ptr<OpenGLTexture> texture() {
        std::vector<char> pixels(4 * 4 * 4, char(0x7f));
        return std::make_unique<OpenGLTexture>(4, 4, pixels.data(), true, false, 0, 0, 1);
    }

    zvtest::GLTestContext gl{64, 64};
    zvtest::NullRenderer renderer;
    zvtest::TestCore core; // the hub (programs and shaders are its resources)
    std::unique_ptr<GLSLShaderModule> ownModule;
};

// ---- Programs --------------------------------------------------------------------------

TEST_F(GLSL, ProgramsFromTheFilesTheModuleAccepts) {
    dir.write("a.vert", passThroughVert);
    dir.write("b.frag", colorFrag);
    dir.write("c.txt", "not a program");
    dir.write("d.VERT", passThroughVert);
    std::vector<Resource*> made;
    CapturedFd err(2);
    for (const char* name : {"a.vert", "b.frag", "c.txt", "d.VERT"}) {
        const std::string n = name;
        const String extension = n.substr(n.rfind('.') + 1);
        if (module->acceptsExtension(extension))
            made.push_back(module->createProgramFromFile(extension, name));
    }
    EXPECT_EQ(module->createProgramFromFile("txt", "c.txt"), nullptr);
    EXPECT_EQ(err.text(),
              "Adding GLSL vertex program a.vert\nAdding GLSL fragment program b.frag\n");
    ASSERT_EQ(made.size(), 2u);
    std::unique_ptr<GLSLProgram> a(static_cast<GLSLProgram*>(made[0]));
    std::unique_ptr<GLSLProgram> b(static_cast<GLSLProgram*>(made[1]));
    EXPECT_EQ(a->getResourceType(), Resource::RESOURCE_PROGRAM);
    EXPECT_EQ(a->type, GLSLProgram::VERTEX_PROGRAM);
    EXPECT_EQ(b->type, GLSLProgram::FRAGMENT_PROGRAM);
    GLint kind = 0;
    glGetShaderiv(a->shaderID, GL_SHADER_TYPE, &kind);
    EXPECT_EQ(kind, GL_VERTEX_SHADER);
    glGetShaderiv(b->shaderID, GL_SHADER_TYPE, &kind);
    EXPECT_EQ(kind, GL_FRAGMENT_SHADER);
    glGetShaderiv(b->shaderID, GL_COMPILE_STATUS, &kind);
    EXPECT_EQ(kind, GL_TRUE);
    module->programs.clear(); // deleted here, not by the hub
}

TEST_F(GLSL, ACompileErrorIsPrintedAndTheProgramKept) {
    CapturedFd out(1);
    GLSLProgram* broken =
        program("broken.frag", "#version 120\nvoid main() { gl_FragColor = nope; }\n");
    const std::string printed = out.text();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(printed.rfind("GLSL ERROR: ", 0), 0u) << printed;
    EXPECT_GT(printed.size(), std::string("GLSL ERROR: \n").size());
    EXPECT_NE(broken->shaderID, 0u);
}

TEST_F(GLSL, AProgramFileThatCannotBeReadGivesNothing) {
    CapturedFd err(2);
    EXPECT_EQ(module->createProgramFromFile("vert", "nowhere.vert"), nullptr);
    EXPECT_EQ(
        err.text(),
        "Adding GLSL vertex program nowhere.vert\nError: cannot open GLSL program nowhere.vert\n");
    EXPECT_TRUE(module->programs.empty());
}

// ---- Shaders ---------------------------------------------------------------------------

TEST_F(GLSL, ShadersLinkTheirTwoPrograms) {
    Shader* flat = flatShader();
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getName(), String("flat"));
    EXPECT_EQ(flat->getType(), Shader::MODULE_SHADER);
    ASSERT_EQ(module->shaders.size(), 1u);
    EXPECT_EQ(module->shaders[0], flat);
    GLint linked = 0;
    glGetProgramiv(static_cast<GLSLShader*>(flat)->programID, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);

    // A misspelt source, a missing "fp", a comment instead of an element: no shader, silently.
    CapturedFd out(1);
    EXPECT_EQ(shader("<shader type='glsl' name='x'><vp source='flat.vert'/><fp "
                     "source='Flat.frag'/></shader>"),
              nullptr);
    EXPECT_EQ(shader("<shader type='glsl' name='x'><vp source='flat.vert'/></shader>"), nullptr);
    EXPECT_EQ(shader("<shader type='glsl' name='x'><vp source='flat.vert'/><!--fp--></shader>"),
              nullptr);
    // A later "fp" replaces the earlier one, also with nothing.
    EXPECT_EQ(shader("<shader type='glsl' name='x'><vp source='flat.vert'/><fp source='flat.frag'/>"
                     "<fp source='none.frag'/></shader>"),
              nullptr);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(module->shaders.size(), 1u);
}

TEST_F(GLSL, AShaderThatDoesNotLinkIsRefusedAndItsMaterialDrawsWithoutIt) {
    program("flat.vert", passThroughVert);
    program("bad.frag", unlinkableFrag);
    CapturedFd out(1);
    CapturedFd err(2);
    Shader* bad = mm->createShaderFromXMLNode(xml(
        "<shader type='glsl' name='bad'><vp source='flat.vert'/><fp source='bad.frag'/></shader>"));
    const std::string printed = out.text();
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(printed.rfind("GLSL ERROR: shader bad does not link: ", 0), 0u) << printed;
    EXPECT_TRUE(module->shaders.empty());
    err.text();

    // The material naming it gets no pass: nothing of the module is applied.
    Material* m = material("<material name='uses-bad'><shader name='bad'/></material>");
    EXPECT_EQ(m->getNumShaders(), 0u);
    EXPECT_FALSE(module->applyShaderMaterial(&renderer, m, nullptr, 0));
    EXPECT_EQ(program(), 0u);
}

TEST_F(GLSL, ProgramsCollectTheParametersOfEveryShaderNamingThem) {
    program("flat.vert", passThroughVert);
    GLSLProgram* frag = program("flat.frag", colorFrag);
    ASSERT_NE(
        shader(
            "<shader type='glsl' name='one'><vp source='flat.vert'/><fp source='flat.frag'><params>"
            "<param name='color' type='Number3' default='1 0 0'/></params></fp></shader>"),
        nullptr);
    ASSERT_NE(
        shader(
            "<shader type='glsl' name='two'><vp source='flat.vert'/><fp source='flat.frag'><params>"
            "<param name='k' type='Number' default='0.5'/>"
            "<param name='m' type='auto' id='ZV_MODELVIEW_MATRIX'/>"
            "<param name='n' type='auto' id='ZV_NOTHING'/>"
            "<param name='t' type='texture'/><param name='u'/></params></fp></shader>"),
        nullptr);
    ASSERT_EQ(frag->params.size(), 6u);
    const GLSLProgramParam& color = frag->params[0];
    EXPECT_EQ(color.paramType, GLSLProgramParam::PARAM_NUMBER3);
    EXPECT_EQ(static_cast<Vector3*>(color.defaultData)->x, 1);
    EXPECT_EQ(frag->params[1].paramType, GLSLProgramParam::PARAM_NUMBER);
    EXPECT_EQ(*static_cast<Number*>(frag->params[1].defaultData), 0.5);
    EXPECT_TRUE(frag->params[2].isAuto);
    EXPECT_EQ(frag->params[2].autoID, 2);
    EXPECT_FALSE(frag->params[3].isAuto);
    EXPECT_EQ(frag->params[3].autoID, 0);
    for (int i : {2, 3, 4, 5}) {
        EXPECT_EQ(frag->params[i].paramType, GLSLProgramParam::PARAM_NONE) << i;
        EXPECT_EQ(frag->params[i].defaultData, nullptr) << i;
    }
}

// A program embedding the engine may set a comma-decimal locale: parameter values still read
// with their decimal point.
TEST_F(GLSL, ParameterValuesKeepTheirDecimalPointUnderAnyLocale) {
    zvtest::CommaLocale comma;
    if (!comma.ok()) GTEST_SKIP() << "no comma-decimal locale is installed";
    int type = 0;
    std::unique_ptr<Number> k(
        static_cast<Number*>(GLSLProgramParam::createParamData(&type, "Number", "0.5")));
    EXPECT_EQ(type, GLSLProgramParam::PARAM_NUMBER);
    EXPECT_EQ(*k, 0.5) << comma.name();
    std::unique_ptr<Vector3> v(static_cast<Vector3*>(
        GLSLProgramParam::createParamData(&type, "Number3", "0.25 1.5 -2.75")));
    EXPECT_EQ(type, GLSLProgramParam::PARAM_NUMBER3);
    EXPECT_EQ(v->x, 0.25);
    EXPECT_EQ(v->y, 1.5);
    EXPECT_EQ(v->z, -2.75);
}

TEST_F(GLSL, AutoParameterNames) {
    struct Case {
        const char* name;
        int id;
    } cases[] = {{"ZV_MODELVIEWPROJ_MATRIX", 0},
                 {"ZV_MODELVIEW_MATRIX", 2},
                 {"ZV_MODELVIEW_INVERSE_MATRIX", 3},
                 {"ZV_EXPOSURE_LEVEL", 7},
                 {"ZV_CLEARCOLOR", 10},
                 {"ZV_AMBIENTCOLOR", 11},
                 {"ZV_AREA_LIGHT_POSITION_0", 12},
                 {"ZV_AREA_LIGHT_COLOR_0", 13},
                 {"ZV_AREA_LIGHT_POSITION_7", 26},
                 {"ZV_AREA_LIGHT_COLOR_7", 27},
                 {"ZV_AREA_LIGHT_POSITION_8", -1},
                 {"ZV_SPOT_LIGHT_POSITION_0", 30},
                 {"ZV_SPOT_LIGHT_COLOR_1", 34},
                 {"ZV_SPOT_LIGHT_DIRECTION_3", 41},
                 {"ZV_SPOT_LIGHT_POSITION_4", -1},
                 {"ZV_SPOT_LIGHT_TEXTUREMATRIX_0", 42},
                 {"ZV_SPOT_LIGHT_TEXTUREMATRIX_3", 45},
                 {"ZV_AREA_LIGHT_POSITION_10", -1},
                 {"ZV_AREA_LIGHT_POSITION_", -1},
                 {"zv_modelview_matrix", -1},
                 {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(GLSLShaderModule::autoParamID(c.name), c.id) << c.name;
}

// ---- Applying materials ----------------------------------------------------------------

TEST_F(GLSL, AUniformColourPaintsExactlyThatColour) {
    ASSERT_NE(flatShader("<param name='color' type='Number3' default='0.2 0.4 0.6'/>"), nullptr);
    Material* byDefault = material("<material name='a'><shader name='flat'/></material>");
    EXPECT_EQ(draw(byDefault), (std::array<std::uint8_t, 4>{51, 102, 153, 255}));

    // The material's value wins over the program's, and the draw's over both.
    Material* own = material(
        "<material name='b'><shader name='flat'><params>"
        "<param type='Number3' name='color' value='0 1 0'/></params></shader></material>");
    EXPECT_EQ(draw(own), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    std::unique_ptr<ShaderBinding> local(own->getShader(0)->createBinding());
    local->addLocalParamVector3("color", Vector3(1, 0, 1));
    EXPECT_EQ(draw(own, local.get()), (std::array<std::uint8_t, 4>{255, 0, 255, 255}));
    // The material's own binding is untouched by the draw's.
    EXPECT_EQ(draw(own), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
}

TEST_F(GLSL, NumberParametersAndTheirOverrides) {
    program("flat.vert", passThroughVert);
    program("grey.frag",
            "#version 120\nuniform float k;\nvoid main() { gl_FragColor = vec4(k, k, k, 1.0); }\n");
    Shader* grey = shader(
        "<shader type='glsl' name='grey'><vp source='flat.vert'/><fp source='grey.frag'>"
        "<params><param name='k' type='Number' default='0.5'/></params></fp></shader>");
    ASSERT_NE(grey, nullptr);
    const GLuint prog = static_cast<GLSLShader*>(grey)->programID;
    Material* plain = material("<material name='p'><shader name='grey'/></material>");
    Material* lighter = material(
        "<material name='l'><shader name='grey'><params>"
        "<param type='Number' name='k' value='0.7'/></params></shader></material>");
    std::unique_ptr<ShaderBinding> local(grey->createBinding());
    local->addLocalParamNumber("k", 0.9);

    ASSERT_TRUE(module->applyShaderMaterial(&renderer, plain, nullptr, 0));
    EXPECT_FLOAT_EQ(uniformf(prog, "k")[0], 0.5f);
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, lighter, nullptr, 0));
    EXPECT_FLOAT_EQ(uniformf(prog, "k")[0], 0.7f);
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, lighter, local.get(), 0));
    EXPECT_FLOAT_EQ(uniformf(prog, "k")[0], 0.9f);
    // A script's pointer of unstated kind is read as the program declares it.
    Number exposure = 0.25;
    std::unique_ptr<ShaderBinding> script(grey->createBinding());
    script->addLocalParam("k", &exposure);
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, plain, script.get(), 0));
    EXPECT_FLOAT_EQ(uniformf(prog, "k")[0], 0.25f);
}

TEST_F(GLSL, ALocalValueOfTheWrongKindIsNeverRead) {
    ASSERT_NE(flatShader("<param name='color' type='Number3' default='0.2 0.4 0.6'/>"), nullptr);
    // A single Number over a three-number uniform, and a value-less parameter: both refused.
    Material* wrong = material(
        "<material name='w'><shader name='flat'><params>"
        "<param type='Number' name='color' value='1'/></params></shader></material>");
    Material* empty = material(
        "<material name='e'><shader name='flat'><params>"
        "<param type='Colour' name='color' value='1 1 1'/></params></shader></material>");
    CapturedFd err(2);
    EXPECT_EQ(draw(wrong), (std::array<std::uint8_t, 4>{51, 102, 153, 255}));
    EXPECT_EQ(draw(wrong), (std::array<std::uint8_t, 4>{51, 102, 153, 255}));
    EXPECT_EQ(draw(empty), (std::array<std::uint8_t, 4>{51, 102, 153, 255}));
    std::unique_ptr<ShaderBinding> local(wrong->getShader(0)->createBinding());
    local->addLocalParamNumber("color", 1);
    EXPECT_EQ(draw(wrong, local.get()), (std::array<std::uint8_t, 4>{51, 102, 153, 255}));
    const std::string log = err.text();
    // Once per value, not once per draw.
    EXPECT_EQ(count(log,
                    "Error: local parameter color of shader flat holds no Number3; using the "
                    "program's value\n"),
              3u)
        << log;
}

TEST_F(GLSL, ANumber3DefaultNeedsThreeValues) {
    CapturedFd err(2);
    program("flat.vert", passThroughVert);
    program("flat.frag", colorFrag);
    Shader* s = mm->createShaderFromXMLNode(
        xml("<shader type='glsl' name='two'><vp source='flat.vert'/><fp source='flat.frag'><params>"
            "<param name='color' type='Number3' default='1 2'/></params></fp></shader>"));
    ASSERT_NE(s, nullptr);
    s->setResourceName("two");
    rm->addResource(s);
    EXPECT_NE(err.text().find("Error: A Number3 must have 3 values (2 provided)!\n"),
              std::string::npos);
    Material* m = material("<material name='m'><shader name='two'/></material>");
    EXPECT_EQ(draw(m), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST_F(GLSL, AutoParametersOtherThanAreaLightsSetNothing) {
    program("flat.vert", passThroughVert);
    program("m.frag",
            "#version 120\nuniform vec3 m;\nvoid main() { gl_FragColor = vec4(m, 1.0); }\n");
    Shader* s = shader(
        "<shader type='glsl' name='auto'><vp source='flat.vert'/><fp source='m.frag'><params>"
        "<param name='m' type='auto' id='ZV_MODELVIEW_MATRIX'/>"
        "<param name='m' type='auto' id='ZV_SPOT_LIGHT_COLOR_0'/></params></fp></shader>");
    ASSERT_NE(s, nullptr);
    const GLuint prog = static_cast<GLSLShader*>(s)->programID;
    glUseProgram(prog);
    glUniform3f(glGetUniformLocation(prog, "m"), 0.25f, 0.5f, 0.75f);
    Material* mat = material("<material name='m'><shader name='auto'/></material>");
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, mat, nullptr, 0));
    const auto m = uniformf(prog, "m");
    EXPECT_FLOAT_EQ(m[0], 0.25f);
    EXPECT_FLOAT_EQ(m[2], 0.75f);
}

// A program using every fixed-function light the lights test reads, so the link keeps them.
const char* lightsFrag =
    "#version 120\nvoid main() { gl_FragColor = gl_LightSource[0].diffuse + "
    "gl_LightSource[1].diffuse"
    " + gl_LightSource[2].diffuse; }\n";

TEST_F(GLSL, FixedFunctionLightsFromTheFramesSortedLights) {
    program("flat.vert", passThroughVert);
    program("lights.frag", lightsFrag);
    ASSERT_NE(shader("<shader type='glsl' name='lit' numAreaLights='2' numSpotLights='1'>"
                     "<vp source='flat.vert'/><fp source='lights.frag'/></shader>"),
              nullptr);
    Material* m = material("<material name='lit'><shader name='lit'/></material>");

    renderer.clearLights();
    renderer.ambientColor = Color(0.1, 0.2, 0.3, 1.0);
    renderer.addLight(0, Vector3(1, 2, 3), Vector3(0, 0, -1), 0, Color(1.0, 0.5, 0.25, 1.0),
                      Color(1.0, 1.0, 1.0, 0.5), 2, 0.5, 0.25, 0.5, 180, 0, false, nullptr,
                      nullptr);
    // Two spot lights of equal importance: the nearer one (distance 3) comes first.
    renderer.addLight(0, Vector3(0, 0, -5), Vector3(0, 0, -1), 1, Color(0.0, 0.0, 1.0, 1.0),
                      Color(), 1, 0, 0, 1, 30, 2, false, nullptr, nullptr);
    renderer.addLight(0, Vector3(0, 3, 0), Vector3(1, 0, 0), 1, Color(0.0, 1.0, 0.0, 1.0), Color(),
                      1, 0, 0, 1, 45, 4, false, nullptr, nullptr);
    // The camera sits at (0, 0, 10): camera space is world space moved by (0, 0, -10).
    Matrix4 camera;
    camera.setPosition(0, 0, 10);
    renderer.setCameraMatrix(camera);

    ASSERT_TRUE(module->applyShaderMaterial(&renderer, m, nullptr, 0));
    auto light = [](GLenum l, GLenum what) {
        std::array<GLfloat, 4> v{-1, -1, -1, -1};
        glGetLightfv(l, what, v.data());
        return v;
    };
    auto single = [](GLenum l, GLenum what) {
        GLfloat v = -1;
        glGetLightfv(l, what, &v);
        return v;
    };
    // Light 0: the area light, colours times its intensity 0.5, position in camera space.
    EXPECT_EQ(light(GL_LIGHT0, GL_DIFFUSE), (std::array<GLfloat, 4>{0.5f, 0.25f, 0.125f, 1}));
    EXPECT_EQ(light(GL_LIGHT0, GL_SPECULAR), (std::array<GLfloat, 4>{0.5f, 0.5f, 0.5f, 0.25f}));
    auto ambient = light(GL_LIGHT0, GL_AMBIENT);
    EXPECT_FLOAT_EQ(ambient[0], 0.1f);
    EXPECT_FLOAT_EQ(ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(ambient[3], 1);
    EXPECT_EQ(light(GL_LIGHT0, GL_POSITION), (std::array<GLfloat, 4>{1, 2, -7, 1}));
    EXPECT_EQ(single(GL_LIGHT0, GL_CONSTANT_ATTENUATION), 2);
    EXPECT_EQ(single(GL_LIGHT0, GL_LINEAR_ATTENUATION), 0.5f);
    EXPECT_EQ(single(GL_LIGHT0, GL_QUADRATIC_ATTENUATION), 0.25f);
    // Light 1: no second area light, so it stays reset.
    EXPECT_EQ(light(GL_LIGHT1, GL_DIFFUSE), (std::array<GLfloat, 4>{0, 0, 0, 0}));
    EXPECT_EQ(single(GL_LIGHT1, GL_SPOT_CUTOFF), 180);
    EXPECT_EQ(single(GL_LIGHT1, GL_CONSTANT_ATTENUATION), 1);
    // Light 2: the first spot light after sorting, in eye space the green one is at distance
    // 10.4 and the blue one at 15, so green comes first.
    EXPECT_EQ(light(GL_LIGHT2, GL_DIFFUSE), (std::array<GLfloat, 4>{0, 1, 0, 1}));
    EXPECT_EQ(single(GL_LIGHT2, GL_SPOT_CUTOFF), 45);
    EXPECT_EQ(single(GL_LIGHT2, GL_SPOT_EXPONENT), 4);
    EXPECT_EQ(light(GL_LIGHT2, GL_POSITION), (std::array<GLfloat, 4>{0, 3, -10, 1}));
    auto dir = light(GL_LIGHT2, GL_SPOT_DIRECTION);
    EXPECT_EQ(dir[0], 1);
    EXPECT_EQ(dir[2], 0);
    // The model-view matrix is back as it was.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

TEST_F(GLSL, LightsAreSetAgainWheneverWhatTheyHoldIsNoLongerTheFramesLight) {
    program("flat.vert", passThroughVert);
    program("lights.frag", lightsFrag);
    ASSERT_NE(shader("<shader type='glsl' name='lit' numAreaLights='1'>"
                     "<vp source='flat.vert'/><fp source='lights.frag'/></shader>"),
              nullptr);
    program("placed.frag", lightsFrag); // a program of its own: parameters are per program
    ASSERT_NE(shader("<shader type='glsl' name='placed' numAreaLights='1'><vp source='flat.vert'/>"
                     "<fp source='placed.frag'><params><param name='p' type='auto' "
                     "id='ZV_AREA_LIGHT_POSITION_0'/></params></fp></shader>"),
              nullptr);
    Material* lit = material("<material name='lit'><shader name='lit'/></material>");
    Material* placed = material("<material name='placed'><shader name='placed'/></material>");
    auto diffuse = [] {
        std::array<GLfloat, 4> v{-1, -1, -1, -1};
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v.data());
        return v;
    };
    auto position = [] {
        std::array<GLfloat, 4> v{-1, -1, -1, -1};
        glGetLightfv(GL_LIGHT0, GL_POSITION, v.data());
        return v;
    };
    auto oneLight = [&](Color colour) {
        renderer.clearLights();
        renderer.addLight(0, Vector3(1, 2, 3), Vector3(0, 0, -1), 0, colour, Color(), 1, 0, 0, 1,
                          180, 0, false, nullptr, nullptr);
    };
    Matrix4 camera;
    camera.setPosition(0, 0, 10);
    renderer.setCameraMatrix(camera);

    oneLight(Color(1.0, 0.0, 0.0, 1.0));
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, lit, nullptr, 0));
    EXPECT_EQ(diffuse(), (std::array<GLfloat, 4>{1, 0, 0, 1}));
    // A changed light reaches the next draw.
    oneLight(Color(0.0, 1.0, 0.0, 1.0));
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, lit, nullptr, 0));
    EXPECT_EQ(diffuse(), (std::array<GLfloat, 4>{0, 1, 0, 1}));

    // Another module in the same context sets the light to its frame's; this one's next draw
    // sets its own again.
    std::unique_ptr<GLSLShaderModule> other;
    {
        CapturedFd err(2);
        other = std::make_unique<GLSLShaderModule>();
    }
    other->shaders.push_back(lit->getShader(0));
    oneLight(Color(0.0, 0.0, 1.0, 1.0));
    ASSERT_TRUE(other->applyShaderMaterial(&renderer, lit, nullptr, 0));
    EXPECT_EQ(diffuse(), (std::array<GLfloat, 4>{0, 0, 1, 1}));
    oneLight(Color(0.0, 1.0, 0.0, 1.0));
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, lit, nullptr, 0));
    EXPECT_EQ(diffuse(), (std::array<GLfloat, 4>{0, 1, 0, 1}));
    other.reset();

    // The position parameter places the light under the draw's own model-view matrix (the
    // identity here); a draw without it puts the light back in camera space.
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, placed, nullptr, 0));
    EXPECT_EQ(position(), (std::array<GLfloat, 4>{1, 2, 3, 1}));
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, lit, nullptr, 0));
    EXPECT_EQ(position(), (std::array<GLfloat, 4>{1, 2, -7, 1}));
}

TEST_F(GLSL, LightCountsAScriptSetStayWithinTheContextsLights) {
    program("flat.vert", passThroughVert);
    program("lights.frag", lightsFrag);
    Shader* s = shader(
        "<shader type='glsl' name='lit'><vp source='flat.vert'/><fp "
        "source='lights.frag'/></shader>");
    ASSERT_NE(s, nullptr);
    s->numAreaLights = 50;
    s->numSpotLights = -3;
    Material* m = material("<material name='lit'><shader name='lit'/></material>");
    renderer.clearLights();
    for (int i = 0; i < 12; i++)
        renderer.addLight(i, Vector3(0, 0, 0), Vector3(0, 0, -1), 0, Color(), Color(), 1, 0, 0, 1,
                          180, 0, false, nullptr, nullptr);
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, m, nullptr, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLSL, ShadowMapsTakeTheFirstUnitsThenTheMaterialsTextures) {
    program("flat.vert", passThroughVert);
    program(
        "shadow.frag",
        "#version 120\nuniform sampler2D shadowMap0, shadowMap1, shadowMap2, shadowMap3, diffuse;\n"
        "uniform mat4 shadowMatrix0, shadowMatrix1, shadowMatrix2, shadowMatrix3;\n"
        "void main() { vec2 c = vec2(0.5);\n"
        " gl_FragColor = texture2D(shadowMap0, c) + texture2D(shadowMap1, c) + "
        "texture2D(shadowMap2, c)\n"
        "  + texture2D(shadowMap3, c) + texture2D(diffuse, c)\n"
        "  + shadowMatrix0[0] + shadowMatrix1[1] + shadowMatrix2[2] + shadowMatrix3[3]; }\n");
    ASSERT_NE(
        shader("<shader type='glsl' name='shadowed' numSpotLights='5'><vp source='flat.vert'/>"
               "<fp source='shadow.frag'/></shader>"),
        nullptr);
    auto diffuseTexture = texture();
    Material* m = material("<material name='s'><shader name='shadowed'/></material>");
    m->getShaderBinding(0)->addTexture("diffuse", diffuseTexture.get());

    std::vector<std::unique_ptr<OpenGLTexture>> maps;
    renderer.clearLights();
    for (int i = 0; i < 5; i++) {
        maps.push_back(texture());
        Matrix4 shadowMatrix;
        shadowMatrix.setPosition(i, 0, 0);
        // Importance orders them: the first listed is the first sorted.
        renderer.addLight(10 - i, Vector3(0, 0, -1), Vector3(0, 0, -1), 1, Color(), Color(), 1, 0,
                          0, 1, 30, 0, true, &shadowMatrix, maps.back().get());
    }
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, m, nullptr, 0));
    const GLuint prog = program();
    for (int k = 0; k < 4; k++) {
        const std::string sampler = "shadowMap" + std::to_string(k);
        EXPECT_EQ(uniformi(prog, sampler.c_str()), k);
        EXPECT_EQ(boundOnUnit(k, GL_TEXTURE_BINDING_2D), GLint(maps[k]->getTextureID()));
        GLfloat matrix[16];
        glGetUniformfv(
            prog, glGetUniformLocation(prog, ("shadowMatrix" + std::to_string(k)).c_str()), matrix);
        EXPECT_EQ(matrix[12], k); // stored order, not transposed
    }
    EXPECT_EQ(uniformi(prog, "diffuse"), 4);
    EXPECT_EQ(boundOnUnit(4, GL_TEXTURE_BINDING_2D), GLint(diffuseTexture->getTextureID()));
    EXPECT_EQ(boundOnUnit(5, GL_TEXTURE_BINDING_2D), 0); // the fifth shadow map is not bound
}

TEST_F(GLSL, TexturesAndCubemapsOnConsecutiveUnits) {
    program("flat.vert", passThroughVert);
    program(
        "units.frag",
        "#version 120\nuniform sampler2D diffuse, normal, mask, hole;\nuniform samplerCube env;\n"
        "void main() { vec2 c = vec2(0.5); gl_FragColor = texture2D(diffuse, c) + "
        "texture2D(normal, c)"
        " + textureCube(env, vec3(1.0, 0.0, 0.0)) + texture2D(mask, c) + texture2D(hole, c); }\n");
    ASSERT_NE(shader("<shader type='glsl' name='units'><vp source='flat.vert'/><fp "
                     "source='units.frag'/></shader>"),
              nullptr);
    auto diffuse = texture(), normal = texture(), mask = texture(), face = texture();
    OpenGLCubemap env(face.get(), face.get(), face.get(), face.get(), face.get(), face.get());
    Material* m = material("<material name='u'><shader name='units'/></material>");
    ShaderBinding* own = m->getShaderBinding(0);
    own->addTexture("diffuse", diffuse.get());
    own->addTexture("normal", normal.get());
    own->addTexture("normal", diffuse.get());
    own->clearTexture("normal"); // the first "normal" only
    own->addCubemap("env", &env);
    std::unique_ptr<ShaderBinding> local(m->getShader(0)->createBinding());
    local->addTexture("mask", mask.get());
    local->addTexture("hole", nullptr); // takes its unit, binds no texture
    local->addCubemap("env", nullptr);  // the draw's cubemaps are not bound

    ASSERT_TRUE(module->applyShaderMaterial(&renderer, m, local.get(), 0));
    const GLuint prog = program();
    // diffuse, the second "normal" (now the diffuse texture), env, mask, hole.
    EXPECT_EQ(uniformi(prog, "diffuse"), 0);
    EXPECT_EQ(boundOnUnit(0, GL_TEXTURE_BINDING_2D), GLint(diffuse->getTextureID()));
    EXPECT_EQ(uniformi(prog, "normal"), 1);
    EXPECT_EQ(boundOnUnit(1, GL_TEXTURE_BINDING_2D), GLint(diffuse->getTextureID()));
    EXPECT_EQ(uniformi(prog, "env"), 2);
    EXPECT_EQ(boundOnUnit(2, GL_TEXTURE_BINDING_CUBE_MAP), GLint(env.getTextureID()));
    EXPECT_EQ(uniformi(prog, "mask"), 3);
    EXPECT_EQ(boundOnUnit(3, GL_TEXTURE_BINDING_2D), GLint(mask->getTextureID()));
    EXPECT_EQ(uniformi(prog, "hole"), 4);
    EXPECT_EQ(boundOnUnit(4, GL_TEXTURE_BINDING_2D), 0);
}

TEST_F(GLSL, TexturesPastTheLastUnitAreLeftOutWithOneLogLine) {
    Shader* flat = flatShader();
    ASSERT_NE(flat, nullptr);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    Material* m = material("<material name='many'><shader name='flat'/></material>");
    auto t = texture();
    for (int i = 0; i < units + 2; i++)
        m->getShaderBinding(0)->addTexture("t" + std::to_string(i), t.get());
    CapturedFd err(2);
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, m, nullptr, 0));
    ASSERT_TRUE(module->applyShaderMaterial(&renderer, m, nullptr, 0));
    const std::string log = err.text();
    EXPECT_EQ(count(log, "Error: shader flat binds more textures than the " +
                             std::to_string(units) + " texture units; t" + std::to_string(units) +
                             " and the ones after it are left out\n"),
              1u)
        << log;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLSL, ReloadingPicksUpChangedFilesAndKeepsAWorkingProgram) {
    ASSERT_NE(flatShader(), nullptr);
    dir.write("flat.frag",
              "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    Material* m = material("<material name='r'><shader name='flat'/></material>");
    EXPECT_EQ(draw(m), (std::array<std::uint8_t, 4>{0, 0, 0, 255})); // colour unset: black
    {
        CapturedFd err(2);
        mm->reloadPrograms();
    }
    EXPECT_EQ(draw(m), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    // A change that no longer links is reported, and the last working program draws on.
    dir.write("flat.frag", unlinkableFrag);
    CapturedFd out(1);
    CapturedFd err(2);
    mm->reloadPrograms();
    const std::string printed = out.text();
    EXPECT_NE(printed.find("GLSL ERROR: shader flat does not link: "), std::string::npos)
        << printed;
    EXPECT_EQ(draw(m), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    // A file gone at reload keeps the program's last object.
    std::remove(dir.file("flat.frag").c_str());
    mm->reloadPrograms();
    EXPECT_NE(err.text().find("Error: cannot open GLSL program flat.frag\n"), std::string::npos);
    EXPECT_EQ(draw(m), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(GLSL, ARelinkedProgramGetsItsUniformsAgain) {
    ASSERT_NE(flatShader("<param name='color' type='Number3' default='0.2 0.4 0.6'/>"), nullptr);
    Material* m = material("<material name='a'><shader name='flat'/></material>");
    EXPECT_EQ(draw(m), (std::array<std::uint8_t, 4>{51, 102, 153, 255}));
    // The new program starts from its defaults, and its uniforms may lie elsewhere: one more
    // declared before the colour.
    dir.write("flat.frag",
              "#version 120\nuniform float dim;\nuniform vec3 color;\n"
              "void main() { gl_FragColor = vec4(color * (1.0 - dim), 1.0); }\n");
    {
        CapturedFd err(2);
        mm->reloadPrograms();
    }
    EXPECT_EQ(draw(m), (std::array<std::uint8_t, 4>{51, 102, 153, 255}));
}

// What is known of a linked program goes with the program object: a relinked program that
// the driver gives the GL name of one deleted before learns its own.
TEST_F(GLSL, ARelinkedProgramUnderAFormerNameIsReadAfresh) {
    ASSERT_NE(flatShader(), nullptr);
    auto* flat = static_cast<GLSLShader*>(module->shaders[0]);
    const GLuint first = flat->programID;
    EXPECT_TRUE(flat->joinable());
    EXPECT_FALSE(flat->readsTangents());
    // Relinked, unasked, until the driver gives the first program's name again (the second
    // link's is new: the first program lives until it is made).
    dir.write("flat.vert",
              "#version 120\nattribute vec3 vTangent;\nvoid main() { gl_Position = "
              "gl_ProjectionMatrix * (gl_ModelViewMatrix * gl_Vertex) + vec4(vTangent, 0.0); }\n");
    CapturedFd err(2);
    for (int i = 0; i < 8 && (i == 0 || flat->programID != first); i++) mm->reloadPrograms();
    ASSERT_TRUE(namesReused);
    ASSERT_EQ(flat->programID, first) << "the driver gave the name to no later program";
    EXPECT_FALSE(flat->joinable());
    EXPECT_TRUE(flat->readsTangents());
}

// ---- Through the OpenGL renderer -------------------------------------------------------

class GLSLThroughRenderer : public zvtest::GLRendererFixture, protected Content {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        {
            CapturedFd err(2);
            ownModule = std::make_unique<GLSLShaderModule>();
        }
        CoreServices::getInstance()->installModule(ownModule.get());
        startContent(ownModule.get());
        renderer->setOrthoMode(0, 0);
        quad.reset(zvtest::quadMesh(0, 0, W, H));
    }
    // One frame: the material's pass 0 over the whole window, read back by the renderer.
    zvtest::RGB frame(Material* m, ShaderBinding* local = nullptr) {
        renderer->clearScreen();
        renderer->setVertexColor(0.0, 0.0, 1.0, 1.0);
        renderer->applyMaterial(m, local, 0);
        drawMesh(quad.get());
        renderer->clearShader();
        return screenPixel(W / 2, H / 2);
    }

    std::unique_ptr<GLSLShaderModule> ownModule;
    std::unique_ptr<Mesh> quad;
};

TEST_F(GLSLThroughRenderer, AUniformColourPaintsExactlyThatColour) {
    ASSERT_NE(flatShader("<param name='color' type='Number3' default='0.2 0.4 0.6'/>"), nullptr);
    Material* m = material("<material name='flat'><shader name='flat'/></material>");
    EXPECT_EQ(frame(m), (zvtest::RGB{51, 102, 153}));
    EXPECT_EQ(screenPixel(0, 0), (zvtest::RGB{51, 102, 153}));
    EXPECT_EQ(screenPixel(W - 1, H - 1), (zvtest::RGB{51, 102, 153}));
    std::unique_ptr<ShaderBinding> local(m->getShader(0)->createBinding());
    local->addLocalParamVector3("color", Vector3(1, 0.2, 0));
    EXPECT_EQ(frame(m, local.get()), (zvtest::RGB{255, 51, 0}));
    // After clearShader the fixed function draws again, in the vertex colour.
    drawMesh(quad.get());
    EXPECT_EQ(screenPixel(W / 2, H / 2), (zvtest::RGB{0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLSLThroughRenderer, WhateverDrawsAfterAMaterialDrawsWithoutItsProgram) {
    // The renderer may leave the program in use from one material draw to the next; nothing
    // else may be drawn with it.
    ASSERT_NE(flatShader("<param name='color' type='Number3' default='0 1 0'/>"), nullptr);
    program("red.frag", "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    ASSERT_NE(
        shader("<shader type='glsl' name='red'><vp source='flat.vert'/><fp source='red.frag'/>"
               "</shader>"),
        nullptr);
    Material* green = material("<material name='g'><shader name='flat'/></material>");
    Material* red = material("<material name='r'><shader name='red'/></material>");
    std::vector<char> redPixels(4 * 4 * 4, char(0xff));
    for (size_t i = 0; i < redPixels.size(); i++)
        if (i % 4 == 1 || i % 4 == 2) redPixels[i] = 0;
    auto redTexture = std::make_unique<OpenGLTexture>(4, 4, redPixels.data(), true, false, 0, 0, 1);
    Material fixed("fixed");
    auto* fixedShader = new FixedShader();
    fixed.adoptShader(fixedShader);
    ShaderBinding* fixedBinding = fixedShader->createBinding();
    fixedBinding->addTexture("diffuse", redTexture.get());
    fixed.addShader(fixedShader, fixedBinding);
    std::unique_ptr<ShaderBinding> yellow(green->getShader(0)->createBinding());
    yellow->addLocalParamVector3("color", Vector3(1, 1, 0));

    struct Case {
        const char* what;
        std::function<void()> draw;
        zvtest::RGB expected;
    };
    const Case cases[] = {
        {"a plain mesh, in the vertex colour", [&] { drawMesh(quad.get()); }, {0, 0, 255}},
        {"a plain mesh with a texture",
         [&] {
             renderer->setVertexColor(1.0, 1.0, 1.0, 1.0);
             renderer->setTexture(redTexture.get());
             drawMesh(quad.get(), true);
             renderer->setTexture(nullptr);
         },
         {255, 0, 0}},
        {"a plain mesh in fog, which turns it the fog's colour",
         [&] {
             renderer->setFogProperties(Renderer::FOG_LINEAR, Color(1.0, 0.0, 1.0, 1.0), 1, -2, -1);
             renderer->enableFog(true);
             drawMesh(quad.get());
             renderer->enableFog(false);
         },
         {255, 0, 255}},
        {"a plain mesh after a material drawn in fog, whose end turns the fog off",
         [&] {
             renderer->setFogProperties(Renderer::FOG_LINEAR, Color(1.0, 0.0, 1.0, 1.0), 1, -2, -1);
             renderer->enableFog(true);
             renderer->applyMaterial(green, nullptr, 0);
             drawMesh(quad.get());
             renderer->clearShader();
             drawMesh(quad.get());
         },
         {0, 0, 255}},
        {"the same material with the draw's own value",
         [&] {
             renderer->applyMaterial(green, yellow.get(), 0);
             drawMesh(quad.get());
             renderer->clearShader();
         },
         {255, 255, 0}},
        {"another shader of the module",
         [&] {
             renderer->applyMaterial(red, nullptr, 0);
             drawMesh(quad.get());
             renderer->clearShader();
         },
         {255, 0, 0}},
        {"a fixed-function material with its texture",
         [&] {
             renderer->setVertexColor(1.0, 1.0, 1.0, 1.0);
             renderer->applyMaterial(&fixed, nullptr, 0);
             drawMesh(quad.get(), true);
             renderer->clearShader();
         },
         {255, 0, 0}},
        {"the material while shaders are off (a depth pass)",
         [&] {
             renderer->enableShaders(false);
             renderer->applyMaterial(green, nullptr, 0);
             drawMesh(quad.get());
             renderer->clearShader();
             renderer->enableShaders(true);
         },
         {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frame(green), (zvtest::RGB{0, 255, 0}));
        renderer->clearScreen();
        renderer->setVertexColor(0.0, 0.0, 1.0, 1.0);
        c.draw();
        EXPECT_EQ(screenPixel(W / 2, H / 2), c.expected);
    }

    // A module that goes takes its program with it.
    EXPECT_EQ(frame(green), (zvtest::RGB{0, 255, 0}));
    renderer->shaderModules.clear();
    ownModule.reset();
    renderer->clearScreen();
    renderer->setVertexColor(0.0, 0.0, 1.0, 1.0);
    drawMesh(quad.get());
    EXPECT_EQ(screenPixel(W / 2, H / 2), (zvtest::RGB{0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Whether a program draws the same joined as one by one: it reads of a draw only what joined
// draws give it (its position through the model-view-projection matrix, its colour, its first
// texture coordinates, uniforms of its own), as the driver lists what it reads, and uses the
// position only through that matrix, as its sources show.
TEST_F(GLSLThroughRenderer, ProgramsThatDrawTheSameJoinedAreTold) {
    program("flat.frag", colorFrag);
    const struct {
        const char* what;
        const char* body; // of the vertex program's main
        bool joinable;
        const char* declared = "uniform mat4 modelMatrix;";
    } cases[] = {
        {"ftransform, the colour and the first coordinates",
         "gl_TexCoord[0] = gl_MultiTexCoord0; gl_FrontColor = gl_Color; gl_Position = "
         "ftransform();",
         true},
        {"the model-view-projection matrix by name",
         "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;", true},
        {"the model-view matrix",
         "gl_Position = gl_ProjectionMatrix * (gl_ModelViewMatrix * gl_Vertex);", false},
        {"the projection alone", "gl_Position = gl_ProjectionMatrix * gl_Vertex;", false},
        {"no matrix", "gl_Position = gl_Vertex;", false},
        // (Each read reaches the position: one the program drops is not read.)
        {"normals", "gl_Position = ftransform() + vec4(gl_Normal, 0.0);", false},
        {"the normal matrix", "gl_Position = ftransform() + vec4(gl_NormalMatrix[0], 0.0);", false},
        {"the draw's model matrix", "gl_Position = ftransform() + modelMatrix[3];", false},
        // (Its first element, which the module sets as "modelMatrix".)
        {"an array of model matrices", "gl_Position = ftransform() + modelMatrix[0][3];", false,
         "uniform mat4 modelMatrix[2];"},
        {"the second coordinates", "gl_Position = ftransform() + gl_MultiTexCoord1;", false},
        // What only the sources show: the position read otherwise than through the matrix.
        {"the colour from the position",
         "gl_FrontColor = vec4(gl_Vertex.xy / 8.0, 0.0, 1.0); gl_Position = ftransform();", false},
        {"a displacement in object space",
         "gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex + vec4(gl_Vertex.y, 0.0, 0.0, "
         "0.0));",
         false},
        {"texture coordinates from the position",
         "gl_TexCoord[0] = gl_Vertex / 8.0; gl_Position = ftransform();", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "v" + std::to_string(n++);
        program(name + ".vert",
                std::string("#version 120\n") + c.declared + "\nvoid main() { " + c.body + " }\n");
        Shader* made = shader("<shader type='glsl' name='" + name + "'><vp source='" + name +
                              ".vert'/><fp source='flat.frag'/></shader>");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(static_cast<GLSLShader*>(made)->joinable(), c.joinable);
    }

    // Every shader object attached is read as what it is, whichever element names it: a
    // vertex program given as "fp" is still read as one, and a program of two vertex shaders
    // leaves the fragments to the fixed function, which reads GL's fog and texturing.
    program("tint.vert",
            "#version 120\nvoid main() { gl_FrontColor = gl_Vertex; gl_Position = ftransform(); "
            "}\n");
    program("plain.vert", flatVert);
    const struct {
        const char *what, *vp, *fp;
        bool joinable;
    } attached[] = {
        {"the programs given the other way round", "flat.frag", "plain.vert", true},
        {"a vertex program that uses the position given as fp", "flat.frag", "tint.vert", false},
        {"two vertex programs", "plain.vert", "plain.vert", false},
    };
    for (const auto& c : attached) {
        SCOPED_TRACE(c.what);
        const std::string name = "a" + std::to_string(n++);
        Shader* made = shader("<shader type='glsl' name='" + name + "'><vp source='" + c.vp +
                              "'/><fp source='" + c.fp + "'/></shader>");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(static_cast<GLSLShader*>(made)->joinable(), c.joinable);
    }
}

// Draws of a material whose program reads only what joined draws give it are held and joined
// while each would apply the same values, as the particles of a scene draw (each body with
// a binding of its own, pushing normals the program does not read); a draw of other values,
// a program that reads the model-view matrix, or a draw without the material sends them
// first, and every pixel is the one drawing them one by one gives.
TEST_F(GLSLThroughRenderer, DrawsOfAJoinableMaterialAreJoinedWhileTheyApplyTheSameValues) {
    ASSERT_NE(flatShader("<param name='color' type='Number3' default='0 1 0'/>"), nullptr);
    program("eye.vert",
            "#version 120\nvoid main() { gl_Position = gl_ProjectionMatrix * "
            "(gl_ModelViewMatrix * gl_Vertex); }\n");
    program("eye.frag", colorFrag);
    ASSERT_NE(shader("<shader type='glsl' name='eye'><vp source='eye.vert'/>"
                     "<fp source='eye.frag'><params><param name='color' type='Number3' "
                     "default='1 0 1'/></params></fp></shader>"),
              nullptr);
    Material* green = material("<material name='g'><shader name='flat'/></material>");
    Material* magenta = material("<material name='m'><shader name='eye'/></material>");
    std::unique_ptr<Mesh> cell(zvtest::quadMesh(0, 0, 8, 8));
    cell->calculateNormals(false, 0);
    std::vector<std::unique_ptr<ShaderBinding>> bindings;
    // One body: its own matrix and binding (a colour of its own when given), a quad with
    // normals and coordinates.
    auto body = [&](Material* m, double x, double y, double degrees = 0,
                    const Vector3* colour = nullptr) {
        bindings.emplace_back(m->getShader(0)->createBinding());
        if (colour) bindings.back()->addLocalParamVector3("color", *colour);
        renderer->pushMatrix();
        renderer->translate2D(x, y);
        renderer->rotate2D(degrees);
        renderer->setVertexColor(1, 1, 1, 1);
        renderer->applyMaterial(m, bindings.back().get(), 0);
        renderer->pushDataArrayForMesh(cell.get(), RenderDataArray::VERTEX_DATA_ARRAY);
        renderer->pushDataArrayForMesh(cell.get(), RenderDataArray::NORMAL_DATA_ARRAY);
        renderer->pushDataArrayForMesh(cell.get(), RenderDataArray::TEXCOORD_DATA_ARRAY);
        renderer->drawArrays(cell->getMeshType());
        renderer->clearShader();
        renderer->popMatrix();
    };
    // GL's own pixel at (x, y) from the top, whatever the renderer holds back.
    auto glAt = [&](int x, int y) {
        const auto p = gl.pixel(x, H - 1 - y);
        return zvtest::RGB{p[0], p[1], p[2]};
    };
    const zvtest::RGB black{0, 0, 0}, greenPixel{0, 255, 0}, yellowPixel{255, 255, 0},
        magentaPixel{255, 0, 255}, bluePixel{0, 0, 255};
    renderer->setBatching(true); // also in the run with ZV_GL_BATCHING=0
    renderer->clearScreen();
    renderer->flush();

    body(green, 0, 0);
    body(green, 16, 0);
    EXPECT_EQ(glAt(4, 4), black) << "drawn before anything needed it";
    renderer->flush();
    EXPECT_EQ(glAt(4, 4), greenPixel);
    EXPECT_EQ(glAt(20, 4), greenPixel);

    // A value of the draw's own: the held draws go first, under the values they were made with.
    const Vector3 yellow(1, 1, 0);
    body(green, 0, 16);
    body(green, 16, 16, 0, &yellow);
    EXPECT_EQ(glAt(4, 20), greenPixel);
    renderer->flush();
    EXPECT_EQ(glAt(20, 20), yellowPixel);

    // A program that reads the model-view matrix draws each draw on its own, at once.
    body(magenta, 32, 0);
    body(magenta, 48, 0);
    EXPECT_EQ(glAt(36, 4), magentaPixel);
    EXPECT_EQ(glAt(52, 4), magentaPixel);

    // A draw without the material after joined ones: they go first, with their program; it
    // draws without it, normals and all, in the vertex colour.
    body(green, 0, 36);
    body(green, 16, 36);
    renderer->setVertexColor(0, 0, 1, 1);
    renderer->setTexture(nullptr);
    renderer->pushMatrix();
    renderer->translate2D(32, 36);
    renderer->pushDataArrayForMesh(cell.get(), RenderDataArray::VERTEX_DATA_ARRAY);
    renderer->pushDataArrayForMesh(cell.get(), RenderDataArray::NORMAL_DATA_ARRAY);
    renderer->drawArrays(cell->getMeshType());
    renderer->popMatrix();
    EXPECT_EQ(glAt(4, 40), greenPixel);
    renderer->flush();
    EXPECT_EQ(glAt(20, 40), greenPixel);
    EXPECT_EQ(glAt(36, 40), bluePixel);

    // Turned and overlapping bodies, joined and one by one: the same frame.
    std::unique_ptr<Image> drawn[2];
    for (bool batching : {true, false}) {
        renderer->setBatching(batching);
        renderer->clearScreen();
        for (int i = 0; i < 24; i++)
            body(i % 7 == 3 ? magenta : green, 3 + (i * 11) % 52, 5 + (i * 7) % 36, i * 17.5,
                 i % 5 == 4 ? &yellow : nullptr);
        drawn[batching] = capture();
    }
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            ASSERT_EQ(zvtest::imagePixel(*drawn[0], x, y), zvtest::imagePixel(*drawn[1], x, y))
                << x << ", " << y;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Three bodies of one material, at (0, 0), (24, 16) and (40, 32), drawn joined and one by one:
// every pixel the same. A program that uses the position otherwise than through the
// model-view-projection matrix is drawn one by one, as joined it would be given the moved
// positions; one the rule accepts is joined still (held back until something needs it), its
// text however it is spelt, as are the stage's sparks.
TEST_F(GLSLThroughRenderer, JoinedOrNotAMaterialDrawsTheSamePixels) {
    const std::string sparks = std::string(ZV_CONTENT_DIR) + "/media.pak/media/material/";
    const std::string head = "#version 120\nvoid main() {\n";
    const char* fromCoords =
        "#version 120\nvoid main() { gl_FragColor = vec4(gl_TexCoord[0].st, 0.5, 1.0); }\n";
    const char* fromColour = "#version 120\nvoid main() { gl_FragColor = gl_Color; }\n";
    const struct {
        const char* what;
        std::string vertex, fragment;
        bool joined;
    } cases[] = {
        {"the colour from the position",
         head + "gl_FrontColor = vec4(gl_Vertex.xy / 8.0, 0.0, 1.0); gl_Position = ftransform(); }",
         fromColour, false},
        {"a displacement in object space",
         head + "gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex + vec4(0.0, gl_Vertex.x "
                "/ 4.0, 0.0, 0.0)); gl_FrontColor = gl_Color; }",
         fromColour, false},
        {"texture coordinates from the position",
         head + "gl_TexCoord[0] = gl_Vertex / 8.0; gl_Position = ftransform(); }", fromCoords,
         false},
        {"the product, spelt out around comments that name the position",
         head +
             "// gl_FrontColor = gl_Vertex;\n vec4 p = gl_ModelViewProjectionMatrix /* .xy */ *\n"
             "  gl_Vertex;\n gl_TexCoord[0] = gl_MultiTexCoord0 + 0.01 * p;\n gl_Position = p; }",
         fromCoords, true},
        {"the stage's sparks", zvtest::fileBytes(sparks + "stage_spark.vert"),
         zvtest::fileBytes(sparks + "stage_spark.frag"), true},
    };
    std::unique_ptr<Mesh> cell(zvtest::quadMesh(0, 0, 8, 8));
    const double places[3][2] = {{0, 0}, {24, 16}, {40, 32}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "j" + std::to_string(n++);
        ASSERT_NE(program(name + ".vert", c.vertex), nullptr);
        ASSERT_NE(program(name + ".frag", c.fragment), nullptr);
        ASSERT_NE(shader("<shader type='glsl' name='" + name + "'><vp source='" + name +
                         ".vert'/><fp source='" + name + ".frag'/></shader>"),
                  nullptr);
        Material* m =
            material("<material name='" + name + "'><shader name='" + name + "'/></material>");
        std::unique_ptr<Image> drawn[2];
        for (bool batching : {true, false}) {
            renderer->setBatching(batching);
            renderer->clearScreen();
            renderer->flush();
            std::vector<std::unique_ptr<ShaderBinding>> bindings;
            for (const auto& at : places) {
                // Each body with its own matrix and binding, as a scene's particles are.
                bindings.emplace_back(m->getShader(0)->createBinding());
                renderer->pushMatrix();
                renderer->translate2D(at[0], at[1]);
                renderer->setVertexColor(1, 1, 1, 1);
                renderer->applyMaterial(m, bindings.back().get(), 0);
                renderer->pushDataArrayForMesh(cell.get(), RenderDataArray::VERTEX_DATA_ARRAY);
                renderer->pushDataArrayForMesh(cell.get(), RenderDataArray::TEXCOORD_DATA_ARRAY);
                renderer->drawArrays(cell->getMeshType());
                renderer->clearShader();
                renderer->popMatrix();
            }
            // GL's own pixel in the middle of each body: drawn at once, unless held to be joined.
            for (const auto& at : places) {
                const auto p = gl.pixel(int(at[0]) + 4, H - 1 - (int(at[1]) + 4));
                EXPECT_TRUE(!batching || (p[0] == 0 && p[1] == 0 && p[2] == 0) == c.joined)
                    << "held back: the body at " << at[0] << ", " << at[1];
            }
            drawn[batching] = capture();
        }
        for (const auto& at : places) {
            EXPECT_FALSE(zvtest::imagePixel(*drawn[0], int(at[0]) + 4, int(at[1]) + 4) ==
                         (zvtest::RGB{0, 0, 0}))
                << "a body drawn at " << at[0] << ", " << at[1];
        }
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                ASSERT_EQ(zvtest::imagePixel(*drawn[1], x, y), zvtest::imagePixel(*drawn[0], x, y))
                    << x << ", " << y;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLSLThroughRenderer, BrokenShaderAndMaterialFilesDrawWithTheFixedFunction) {
    // A fragment program that does not compile: the shader over it does not link.
    program("flat.vert", flatVert);
    {
        CapturedFd out(1);
        program("broken.frag", "#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n");
        EXPECT_NE(out.text().find("GLSL ERROR: "), std::string::npos);
    }
    {
        CapturedFd out(1);
        EXPECT_EQ(shader("<shader type='glsl' name='broken'><vp source='flat.vert'/>"
                         "<fp source='broken.frag'/></shader>"),
                  nullptr);
        EXPECT_NE(out.text().find("GLSL ERROR: shader broken does not link: "), std::string::npos);
    }
    Material* usesBroken = material("<material name='b'><shader name='broken'/></material>");
    EXPECT_EQ(frame(usesBroken), (zvtest::RGB{0, 0, 255}));

    // A material file that does not parse gives no material: drawing with none is plain.
    dir.write("broken.mat", "<root><materials><material name='m'><shader name='flat'/>");
    TiXmlDocument doc;
    {
        CapturedFd out(1);
        EXPECT_FALSE(xmlLoadFile(doc, "broken.mat"));
    }
    EXPECT_EQ(frame(nullptr), (zvtest::RGB{0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLSLWithoutContext, MakesNothingAndSaysSo) {
    zvtest::TestCore core;
    CapturedFd err(2);
    GLSLShaderModule module;
    EXPECT_EQ(err.text(),
              "GLSL shaders need OpenGL 2.0, which this context lacks; GLSL materials "
              "draw with the fixed function\n");
    EXPECT_FALSE(module.isSupported());
    EXPECT_TRUE(module.acceptsExtension("vert"));
    EXPECT_EQ(module.createProgramFromFile("vert", "a.vert"), nullptr);
    TiXmlDocument doc;
    doc.Parse("<shader type='glsl' name='x'><vp source='a.vert'/><fp source='a.frag'/></shader>");
    EXPECT_EQ(module.createShader(doc.RootElement()), nullptr);
    Material m("m");
    EXPECT_FALSE(module.applyShaderMaterial(nullptr, &m, nullptr, 0));
    module.clearShader();
    module.reloadPrograms();
}

} // namespace
