// GLSLShaderModule: compiling program files, shaders from material-file elements, and the
// per-draw application of a GLSL material (lights, program, uniforms, texture units).
#include "render/ZvGLSLShaderModule.h"

#include "ZvWinGL.h"
#include "foundation/OSBasics.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvResourceManager.h"
#include "foundation/ZvXmlFile.h"
#include "render/ZvCoreServices.h"
#include "render/ZvCubemap.h"
#include "render/ZvGLCubemap.h"
#include "render/ZvGLSLProgram.h"
#include "render/ZvGLSLShader.h"
#include "render/ZvGLTexture.h"
#include "render/ZvMaterial.h"
#include "render/ZvRenderer.h"
#include "render/ZvTexture.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace Zivuvuri {

namespace {

// Auto parameter ids: the engine value each "id" text names.
enum {
    // These ranges must agree with the numbers autoParamID builds and with the divisions in
    // updateGLSLParam that take an id apart again.
    AREA_LIGHT_FIRST = 12, // 12 + 2n position, 13 + 2n colour, n 0..7
    AREA_LIGHT_LAST = 27,
    SPOT_LIGHT_FIRST = 30, // 30 + 3n position, 31 + 3n colour, 32 + 3n direction, n 0..3
    SPOT_LIGHT_LAST = 41,
    SPOT_MATRIX_FIRST = 42, // 42 + n texture matrix, n 0..3
    SPOT_MATRIX_LAST = 45
};

// Narrows each element and keeps the stored order, so nothing is transposed on the way to
// setUniformFloats.
void toFloats(const Matrix4& m, GLfloat out[16]) {
    for (int i = 0; i < 16; i++) out[i] = static_cast<GLfloat>(m.m[i]);
}

// These run for every draw of a material, where a dynamic_cast costs more than the rest of
// the work; the engine makes no subclass of either class, so the exact type is the test.
GLuint textureName(Texture* texture) {
    // The null test has to come first, because typeid on a dereferenced null pointer throws. A
    // result of 0 binds no texture, so the sampler's unit is emptied rather than left with an
    // earlier draw's texture.
    if (!texture || typeid(*texture) != typeid(OpenGLTexture)) return 0;
    return static_cast<OpenGLTexture*>(texture)->getTextureID();
}

GLSLShaderBinding* glslBinding(ShaderBinding* binding) {
    // A binding of another kind comes back as null, which forEachBoundTexture takes as a binding
    // without textures.
    if (!binding || typeid(*binding) != typeid(GLSLShaderBinding)) return nullptr;
    return static_cast<GLSLShaderBinding*>(binding);
}

GLuint cubemapName(Cubemap* cubemap) {
    // dynamic_cast passes null through, so a missing cubemap and one of another class both end as
    // name 0.
    OpenGLCubemap* c = dynamic_cast<OpenGLCubemap*>(cubemap);
    return c ? c->getTextureID() : 0;
}

void setLight4(GLenum light, GLenum what, float a, float b, float c, float d) {
    const GLfloat v[4] = {a, b, c, d};
    glLightfv(light, what, v);
}

// Kept at namespace scope so that the text is not built again for each draw.
const String kModelMatrix("modelMatrix");

// The module whose values the context's fixed-function lights hold, so that a second module
// in the same context makes the first send its lights again.
const GLSLShaderModule* lightsWrittenBy = nullptr;

// Two answers are enough: paramValue, the caller, has already turned away parameters of other
// kinds.
const char* kindName(int paramType) {
    return paramType == GLSLProgramParam::PARAM_NUMBER ? "Number" : "Number3";
}

// Whether a local value may stand for a parameter of that kind.
bool usableFor(const LocalShaderParam* local, int paramType) {
    // The caller reads the data by the parameter's kind, not the value's own. A value marked
    // PARAM_UNKNOWN is therefore read as a Number or as a Vector3, depending on which parameter
    // asks for it.
    return local->data &&
           (local->type == paramType || local->type == LocalShaderParam::PARAM_UNKNOWN);
}

// Texture units handed out during one application of a material.
class UnitCounter {
public:
    UnitCounter(GLSLShader* shader, int limit) : shader(shader), limit(limit) {}

    // Gives the sampler the next unit and binds the texture there; past the context's last
    // unit the binding is dropped (logged once per shader), since a bind there would land on
    // another unit and draw the wrong texture.
    void bind(const String& sampler, GLenum target, GLuint texture) {
        // With a limit of 8 the units are 0 to 7: the ninth call finds next at 8 and is dropped.
        if (next >= limit) {
            if (!shader->unitLimitReported) {
                Logger::log(
                    "Error: shader %s binds more textures than the %d texture units; "
                    "%s and the ones after it are left out\n",
                    shader->getName().c_str(), limit, sampler.c_str());
                shader->unitLimitReported = true;
            }
            return;
        }
        // The sampler uniform takes the unit's index, not the texture's name. glBindTexture acts
        // on the active unit, so glActiveTexture must come between choosing the unit and binding.
        // A texture name of 0 uses up a unit like any other.
        shader->setUniformInt(sampler, next);
        glActiveTexture(GL_TEXTURE0 + next);
        glBindTexture(target, texture);
        next++;
    }

private:
    GLSLShader* shader;
    int limit;
    int next = 0;
};

} // namespace

GLSLShaderModule::GLSLShaderModule() {
    // When this is false the constructor leaves sentLights empty, so methods that touch lights
    // must be reached only after a check of supported, as applyShaderMaterial does.
    supported = zvwin::IsGLExtensionSupported("GL_VERSION_2_0");
    if (!supported) {
        Logger::log(
            "GLSL shaders need OpenGL 2.0, which this context lacks; GLSL materials "
            "draw with the fixed function\n");
        return;
    }
    // The variable is zeroed before each query, so a query that writes nothing keeps the default
    // from the class.
    GLint value = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &value);
    if (value > 0) maxLights = value;
    value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    if (value > 0) maxTextureUnits = value;
    // sendLight indexes this without a check, so each light index handed to it has to stay below
    // maxLights.
    sentLights.resize(static_cast<size_t>(maxLights));
}

GLSLShaderModule::~GLSLShaderModule() {
    // The pointer is only compared, but it must not go on naming a destroyed module.
    if (lightsWrittenBy == this) lightsWrittenBy = nullptr;
    // Its program must not go on drawing what comes after the module.
    if (released == this) clearShader();
}

bool GLSLShaderModule::acceptsExtension(const String& extension) {
    return extension == "vert" || extension == "frag";
}

String GLSLShaderModule::getShaderType() { return "glsl"; }

int GLSLShaderModule::autoParamID(const String& name) {
    static const struct {
        const char* name;
        int id;
    } fixed[] = {{"ZV_MODELVIEWPROJ_MATRIX", 0},
                 {"ZV_MODELVIEW_MATRIX", 2},
                 {"ZV_MODELVIEW_INVERSE_MATRIX", 3},
                 {"ZV_EXPOSURE_LEVEL", 7},
                 {"ZV_CLEARCOLOR", 10},
                 {"ZV_AMBIENTCOLOR", 11}};
    // Whole names are tried first and the numbered families after them. For example,
    // ZV_SPOT_LIGHT_COLOR_2 matches no fixed name, then gives 31 + 3 * 2 = 37.
    for (const auto& f : fixed) {
        if (name == f.name) return f.id;
    }
    // The numbered families: a prefix, then exactly one digit within the family's range.
    static const struct {
        const char* prefix;
        int first;
        int step;
        int count;
    } numbered[] = {
        {"ZV_AREA_LIGHT_POSITION_", 12, 2, 8},  {"ZV_AREA_LIGHT_COLOR_", 13, 2, 8},
        {"ZV_SPOT_LIGHT_POSITION_", 30, 3, 4},  {"ZV_SPOT_LIGHT_COLOR_", 31, 3, 4},
        {"ZV_SPOT_LIGHT_DIRECTION_", 32, 3, 4}, {"ZV_SPOT_LIGHT_TEXTUREMATRIX_", 42, 1, 4}};
    for (const auto& f : numbered) {
        const size_t length = std::strlen(f.prefix);
        // The length test guarantees that the character at index length exists, and it refuses a
        // two-digit ending such as 10 before the digit is looked at.
        if (name.size() != length + 1 || name.contents.compare(0, length, f.prefix) != 0) continue;
        // A character below '0' gives a negative n and a letter gives a large one, so the single
        // range test refuses both. ZV_AREA_LIGHT_POSITION_8 gives n = 8, which is not below the
        // count of 8, and ends as -1.
        const int n = name.contents[length] - '0';
        if (n >= 0 && n < f.count) return f.first + f.step * n;
    }
    return -1;
}

// ---- Programs --------------------------------------------------------------------------

bool GLSLShaderModule::recreateGLSLProgram(GLSLProgram* program, const String& fileName, int type) {
    if (!supported || !program) return false;
    OSFILE* file = OSBasics::open(fileName, "r");
    if (!file) {
        Logger::log("Error: cannot open GLSL program %s\n", fileName.c_str());
        return false;
    }
    // The length is the offset at the end of the file. It stays -1 when the seek fails, so a
    // failed seek and a failed tell share the error path below.
    long length = -1;
    if (OSBasics::seek(file, 0, 2) == 0) length = OSBasics::tell(file);
    if (length < 0 || OSBasics::seek(file, 0, 0) != 0) {
        OSBasics::close(file);
        Logger::log("Error: cannot read GLSL program %s\n", fileName.c_str());
        return false;
    }
    // Zero-filled with one byte more, so the text is terminated however much is read.
    std::vector<char> source(static_cast<size_t>(length) + 1, '\0');
    OSBasics::read(source.data(), 1, static_cast<size_t>(length), file);
    OSBasics::close(file);

    const GLuint shader =
        glCreateShader(type == GLSLProgram::VERTEX_PROGRAM ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const GLchar* text = source.data();
    // The null length array makes GL read up to the terminating zero, which is why the buffer has
    // one byte more than the file.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    // A failed compile is reported but does not stop the replacement below. It takes effect later,
    // when a shader built from this program fails to link and createShader refuses it.
    GLint status = GL_TRUE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        GLint logLength = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
        // The extra byte keeps the buffer non-empty and terminated: a log length of 0 gives one
        // zero byte and prints an empty message.
        std::vector<char> log(static_cast<size_t>(logLength > 0 ? logLength : 0) + 1, '\0');
        glGetShaderInfoLog(shader, logLength, nullptr, log.data());
        std::printf("GLSL ERROR: %s\n", log.data());
    }
    // Programs linked with the old object keep it until they are deleted themselves.
    if (program->shaderID) glDeleteShader(program->shaderID);
    program->shaderID = shader;
    return true;
}

GLSLProgram* GLSLShaderModule::createGLSLProgram(const String& fileName, int type) {
    if (!supported) return nullptr;
    GLSLProgram* program = new GLSLProgram(type);
    if (!recreateGLSLProgram(program, fileName, type)) {
        delete program;
        return nullptr;
    }
    // Listed only after the file was read, so the program deleted on failure above was not in the
    // list.
    programs.push_back(program);
    return program;
}

Resource* GLSLShaderModule::createProgramFromFile(const String& extension, const String& fullPath) {
    if (!supported) return nullptr;
    int type;
    if (extension == "vert") {
        Logger::log("Adding GLSL vertex program %s\n", fullPath.c_str());
        type = GLSLProgram::VERTEX_PROGRAM;
    } else if (extension == "frag") {
        Logger::log("Adding GLSL fragment program %s\n", fullPath.c_str());
        type = GLSLProgram::FRAGMENT_PROGRAM;
    } else {
        return nullptr;
    }
    return createGLSLProgram(fullPath, type);
}

void GLSLShaderModule::reloadPrograms() {
    // The path comes from the program's resource path, not from the file name createGLSLProgram
    // was given, which is not stored there.
    for (GLSLProgram* p : programs.live()) recreateGLSLProgram(p, p->getResourcePath(), p->type);
}

// ---- Shaders from material files -------------------------------------------------------

void GLSLShaderModule::addParamToProgram(GLSLProgram* program, TiXmlElement* param) {
    if (!program || !param) return;
    const String type = xmlAttribute(param, "type");
    if (type == "auto") {
        // An id text that names nothing gives -1. The parameter is still added, but as a non-auto
        // one of kind PARAM_NONE with id 0. paramValue returns 0 floats for that kind, so it sets
        // no uniform, and it does not count as an auto parameter in joinableShader.
        const int id = autoParamID(xmlAttribute(param, "id"));
        program->addParam(xmlAttribute(param, "name"), id >= 0, id >= 0 ? id : 0,
                          GLSLProgramParam::PARAM_NONE, nullptr);
        return;
    }
    int paramType = GLSLProgramParam::PARAM_NONE;
    // The call writes the kind through its first argument, so it has to finish before addParam
    // reads paramType.
    void* data =
        GLSLProgramParam::createParamData(&paramType, type, xmlAttribute(param, "default"));
    program->addParam(xmlAttribute(param, "name"), false, 0, paramType, data);
}

Shader* GLSLShaderModule::createShader(TiXmlNode* node) {
    TiXmlElement* element = node ? node->ToElement() : nullptr;
    ResourceManager* rm = CoreServices::getInstance()->getResourceManager();
    if (!supported || !element || !rm) return nullptr;

    GLSLProgram* vertexProgram = nullptr;
    GLSLProgram* fragmentProgram = nullptr;
    // Elements only: a comment whose text is "vp" is not a program reference.
    for (TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        // When an element has several "vp" or several "fp" children, the last one decides, even if
        // its source is not found and it puts null over an earlier program.
        const bool vp = child->ValueStr() == "vp";
        if (!vp && child->ValueStr() != "fp") continue;
        // A missing resource and a resource of another class both become null here, and the shader
        // is refused after the loop.
        GLSLProgram* program = dynamic_cast<GLSLProgram*>(
            rm->getResource(Resource::RESOURCE_PROGRAM, xmlAttribute(child, "source")));
        if (program) {
            for (TiXmlElement* params = child->FirstChildElement("params"); params;
                 params = params->NextSiblingElement("params")) {
                for (TiXmlElement* p = params->FirstChildElement("param"); p;
                     p = p->NextSiblingElement("param")) {
                    // The parameters are put on the program resource, not on the shader, so
                    // shaders that name the same program share them.
                    addParamToProgram(program, p);
                }
            }
        }
        (vp ? vertexProgram : fragmentProgram) = program;
    }
    if (!vertexProgram || !fragmentProgram) return nullptr;

    const String name = xmlAttribute(element, "name");
    GLSLShader* shader = new GLSLShader(vertexProgram, fragmentProgram);
    if (!shader->isLinked()) {
        // Refused rather than registered: a material naming it gets no pass and draws with
        // the fixed function.
        std::printf("GLSL ERROR: shader %s does not link: %s\n", name.c_str(),
                    shader->getLinkLog().c_str());
        delete shader;
        return nullptr;
    }
    shader->setName(name);
    // Being in this list is what lets applyShaderMaterial cast a pass's shader to GLSLShader, so
    // nothing of another class may be added to it.
    shaders.push_back(shader);
    return shader;
}

// ---- Applying a material ---------------------------------------------------------------

GLSLShaderModule::LightValues GLSLShaderModule::unlitValues() {
    // Everything starts at zero, so the light adds no colour. The constant attenuation of 1 keeps
    // GL's attenuation divisor from being zero, and a cutoff of 180 means no cone.
    LightValues v{};
    v.attenuation[0] = 1;
    v.cutoff = 180;
    return v;
}

GLSLShaderModule::LightValues GLSLShaderModule::litValues(const LightInfo& info,
                                                          const Color& ambient,
                                                          const Matrix4& view) {
    LightValues v{};
    // Intensity scales the diffuse colour but not its alpha, and the specular colour with its
    // alpha. The ambient part is the renderer's ambient colour, unscaled. A red of 0.5 at
    // intensity 2 is sent as diffuse red 1.
    const float i = static_cast<float>(info.intensity);
    const float diffuse[4] = {float(info.color.x) * i, float(info.color.y) * i,
                              float(info.color.z) * i, 1};
    const float specular[4] = {float(info.specularColor.r) * i, float(info.specularColor.g) * i,
                               float(info.specularColor.b) * i, float(info.specularColor.a) * i};
    const float ambientColor[4] = {float(ambient.r), float(ambient.g), float(ambient.b), 1};
    const Vector3 p = view * info.position;
    // The fourth component of 1 makes this a positional light; GL treats 0 there as a direction.
    const float position[4] = {float(p.x), float(p.y), float(p.z), 1};
    std::copy(diffuse, diffuse + 4, v.diffuse);
    std::copy(specular, specular + 4, v.specular);
    std::copy(ambientColor, ambientColor + 4, v.ambient);
    std::copy(position, position + 4, v.position);
    v.attenuation[0] = float(info.constantAttenuation);
    v.attenuation[1] = float(info.linearAttenuation);
    v.attenuation[2] = float(info.quadraticAttenuation);
    // Right for an area light, which shines all round; applyShaderMaterial puts a spot light's own
    // cutoff over it.
    v.cutoff = 180;
    return v;
}

void GLSLShaderModule::sendLight(int index, const LightValues& wanted, const SpotValues* spot) {
    SentLight& sent = sentLights[static_cast<size_t>(index)];
    // Comparing bytes errs towards sending: 0 and -0 are equal numbers with different bytes, which
    // costs one more send and nothing else.
    const bool lightSame = sent.known && std::memcmp(&sent.light, &wanted, sizeof wanted) == 0;
    // Without a spot the light's exponent and direction stay as they are. They have no effect at a
    // cutoff of 180, and sent.spot still matches what the light holds, so a later spot light can
    // be compared with it.
    const bool spotSame =
        !spot || (sent.spotKnown && std::memcmp(&sent.spot, spot, sizeof *spot) == 0);
    if (lightSame && spotSame) return;
    // Positions and directions are taken through the model-view matrix when they are set,
    // and these are in camera space already.
    if (!lightsPushed) {
        // Pushed at most once for a run of lights, on the first that differs. The matrix mode must
        // stay GL_MODELVIEW until finishLights, because glPopMatrix works on the current mode's
        // stack.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        lightsPushed = true;
    }
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(index);
    if (!lightSame) {
        glLightfv(light, GL_DIFFUSE, wanted.diffuse);
        glLightfv(light, GL_SPECULAR, wanted.specular);
        glLightfv(light, GL_AMBIENT, wanted.ambient);
        glLightfv(light, GL_POSITION, wanted.position);
        glLightf(light, GL_CONSTANT_ATTENUATION, wanted.attenuation[0]);
        glLightf(light, GL_LINEAR_ATTENUATION, wanted.attenuation[1]);
        glLightf(light, GL_QUADRATIC_ATTENUATION, wanted.attenuation[2]);
        glLightf(light, GL_SPOT_CUTOFF, wanted.cutoff);
        sent.light = wanted;
        sent.known = true;
    }
    // spot is not null here, since spotSame is true for a null spot.
    if (!spotSame) {
        glLightf(light, GL_SPOT_EXPONENT, spot->exponent);
        glLightfv(light, GL_SPOT_DIRECTION, spot->direction);
        sent.spot = *spot;
        sent.spotKnown = true;
    }
}

void GLSLShaderModule::finishLights() {
    // When no light had to be sent nothing was pushed, and a pop would remove a matrix belonging
    // to the caller.
    if (!lightsPushed) return;
    glPopMatrix();
    lightsPushed = false;
}

void GLSLShaderModule::setGLSLAreaLightPositionParameter(Renderer* renderer, GLSLProgramParam&,
                                                         int n) {
    // The renderer's count and its list are checked separately because either may be the smaller.
    // The maxLights test keeps n inside sentLights.
    if (n >= renderer->numAreaLights || n >= static_cast<int>(renderer->areaLights.size()) ||
        n >= maxLights)
        return;
    const LightInfo& l = renderer->areaLights[n];
    // Under the model-view matrix now current, which is the drawn entity's.
    setLight4(GL_LIGHT0 + n, GL_POSITION, float(l.position.x), float(l.position.y),
              float(l.position.z), 1);
    // The light no longer holds what sendLight recorded. Forgetting the record makes the next
    // apply that uses this light send it again, even with unchanged values.
    sentLights[static_cast<size_t>(n)].known = false;
}

void GLSLShaderModule::setGLSLAreaLightColorParameter(Renderer* renderer, GLSLProgramParam&,
                                                      int n) {
    if (n >= renderer->numAreaLights || n >= static_cast<int>(renderer->areaLights.size()) ||
        n >= maxLights)
        return;
    const LightInfo& l = renderer->areaLights[n];
    // This is the plain colour, without the intensity that litValues multiplies in.
    setLight4(GL_LIGHT0 + n, GL_DIFFUSE, float(l.color.x), float(l.color.y), float(l.color.z), 1);
    // Only the diffuse colour changed, but the record covers the light's values together, so the
    // next sendLight sends them all.
    sentLights[static_cast<size_t>(n)].known = false;
}

void GLSLShaderModule::setGLSLSpotLightPositionParameter(Renderer*, GLSLProgramParam&, int) {}
void GLSLShaderModule::setGLSLSpotLightColorParameter(Renderer*, GLSLProgramParam&, int) {}
void GLSLShaderModule::setGLSLSpotLightDirectionParameter(Renderer*, GLSLProgramParam&, int) {}
void GLSLShaderModule::setGLSLSpotLightTextureMatrixParameter(Renderer*, GLSLProgramParam&, int) {}

int GLSLShaderModule::paramValue(GLSLShader* shader, GLSLProgramParam& param,
                                 ShaderBinding* materialOptions, ShaderBinding* localOptions,
                                 bool reportMismatch, float out[3]) {
    if (param.paramType != GLSLProgramParam::PARAM_NUMBER &&
        param.paramType != GLSLProgramParam::PARAM_NUMBER3)
        return 0;
    // The program's default, then the material's value, then the draw's.
    const void* value = param.defaultData;
    // The order of this list is the precedence, since each usable value replaces the one before.
    // With a default of 1, a material value of 2 and no value from the draw, the result is 2.
    for (ShaderBinding* options : {materialOptions, localOptions}) {
        LocalShaderParam* local = options ? options->getLocalParamByName(param.name) : nullptr;
        if (!local) continue;
        // A value that is not usable leaves the previous one standing, so a wrong kind in the
        // draw's binding falls back to the material's value and then to the default.
        if (usableFor(local, param.paramType)) {
            value = local->data;
        } else if (reportMismatch && !local->mismatchLogged) {
            Logger::log(
                "Error: local parameter %s of shader %s holds no %s; using the "
                "program's value\n",
                param.name.c_str(), shader->getName().c_str(), kindName(param.paramType));
            // The mark sits on the value itself, so the message does not come back with each draw.
            local->mismatchLogged = true;
        }
    }
    if (!value) return 0;
    if (param.paramType == GLSLProgramParam::PARAM_NUMBER) {
        // Only the first float is written, so callers must read no more of the array than the
        // returned count.
        out[0] = static_cast<GLfloat>(*static_cast<const Number*>(value));
        return 1;
    }
    const Vector3* v = static_cast<const Vector3*>(value);
    out[0] = static_cast<GLfloat>(v->x);
    out[1] = static_cast<GLfloat>(v->y);
    out[2] = static_cast<GLfloat>(v->z);
    return 3;
}

void GLSLShaderModule::updateGLSLParam(Renderer* renderer, GLSLShader* shader,
                                       GLSLProgramParam& param, ShaderBinding* materialOptions,
                                       ShaderBinding* localOptions) {
    if (param.isAuto) {
        const int id = param.autoID;
        if (id >= AREA_LIGHT_FIRST && id <= AREA_LIGHT_LAST) {
            // For id 17, 17 - 12 = 5: half of that is 2 and the remainder is 1, so it is the
            // colour of area light 2.
            const int n = (id - AREA_LIGHT_FIRST) / 2;
            if ((id - AREA_LIGHT_FIRST) % 2 == 0)
                setGLSLAreaLightPositionParameter(renderer, param, n);
            else setGLSLAreaLightColorParameter(renderer, param, n);
        } else if (id >= SPOT_LIGHT_FIRST && id <= SPOT_LIGHT_LAST) {
            // For id 37, 37 - 30 = 7: a third of that is 2 and the remainder is 1, so it is the
            // colour of spot light 2.
            const int n = (id - SPOT_LIGHT_FIRST) / 3;
            switch ((id - SPOT_LIGHT_FIRST) % 3) {
            case 0: setGLSLSpotLightPositionParameter(renderer, param, n); break;
            case 1: setGLSLSpotLightColorParameter(renderer, param, n); break;
            default: setGLSLSpotLightDirectionParameter(renderer, param, n); break;
            }
        } else if (id >= SPOT_MATRIX_FIRST && id <= SPOT_MATRIX_LAST) {
            setGLSLSpotLightTextureMatrixParameter(renderer, param, id - SPOT_MATRIX_FIRST);
        }
        return;
    }
    GLfloat values[3];
    // Mismatches are reported from here and not from forEachApplied, which walks the same
    // parameters just to note or compare them.
    const int count = paramValue(shader, param, materialOptions, localOptions, true, values);
    if (count > 0) shader->setUniformFloats(param.name, values, count);
}

template <typename Texture2D, typename Value>
void GLSLShaderModule::forEachApplied(GLSLShader* shader, ShaderBinding* materialOptions,
                                      ShaderBinding* binding, Texture2D&& texture, Value&& value) {
    // noteApplied and joinsLastApply both use this walk, so their lists line up by position.
    // Changing the order here changes both sides together; changing it in just one of them would
    // break the comparison.
    for (GLSLProgram* program : {shader->vertexProgram, shader->fragmentProgram}) {
        for (GLSLProgramParam& param : program->params) {
            GLfloat values[3];
            const int count = paramValue(shader, param, materialOptions, binding, false, values);
            // The floats are passed on flat: a Number followed by a Number3 adds four entries.
            for (int i = 0; i < count; i++) value(values[i]);
        }
    }
    forEachBoundTexture(materialOptions, binding, texture);
}

template <typename Texture2D>
void GLSLShaderModule::forEachBoundTexture(ShaderBinding* materialOptions, ShaderBinding* binding,
                                           Texture2D&& texture) {
    // The order fixes the units. With two textures and one cubemap in the material and no shadow
    // maps, these take units 0 to 2 and the draw's first texture takes unit 3.
    if (GLSLShaderBinding* materialBinding = glslBinding(materialOptions)) {
        for (const auto& t : materialBinding->textures)
            texture(t.name, GL_TEXTURE_2D, textureName(t.texture.get()));
        for (const auto& c : materialBinding->cubemaps)
            texture(c.name, GL_TEXTURE_CUBE_MAP, cubemapName(c.cubemap.get()));
    }
    // The draw's own cubemaps are not bound; only its textures.
    if (GLSLShaderBinding* drawBinding = glslBinding(binding)) {
        // These come last so that the draw wins: if both bindings name the same sampler, each
        // texture takes a unit, but the sampler uniform ends up with the later one.
        for (const auto& t : drawBinding->textures)
            texture(t.name, GL_TEXTURE_2D, textureName(t.texture.get()));
    }
}

bool GLSLShaderModule::joinableShader(GLSLShader* shader) const {
    // Lights are placed for each draw (their order follows the drawn entity) and shadow
    // maps come with them; auto parameters set lights under the draw's own matrix.
    if (std::min(std::max(shader->numAreaLights, 0), maxLights) > 0) return false;
    // Clamped as in applyShaderMaterial, so a negative count set by a script means no lights here
    // too.
    if (std::min(std::max(shader->numSpotLights, 0), maxLights) > 0) return false;
    for (GLSLProgram* program : {shader->vertexProgram, shader->fragmentProgram}) {
        for (const GLSLProgramParam& param : program->params)
            if (param.isAuto) return false;
    }
    return shader->joinable();
}

bool GLSLShaderModule::joinsLastApply(Renderer*, Material* material, ShaderBinding* binding,
                                      unsigned int pass) {
    // The stored pointers are compared before anything is read through them, because the material
    // or shader of the last apply may be gone by now.
    if (!lastApply.joinable || !material || material != lastApply.material ||
        pass != lastApply.pass || released != this)
        return false;
    // The material's own shader: only once it is the one last applied is it read.
    if (!material->getShader(pass) || material->getShader(pass) != lastApply.shader) return false;
    GLSLShader* shader = lastApply.shader;
    // The remembered values belong to that program, so they say nothing about this draw once
    // another program is in use.
    if (programInUse != shader->programID) return false;
    // The two counters are positions in the remembered lists. They go on advancing after a
    // mismatch, while same stays false.
    size_t texture = 0, value = 0;
    bool same = true;
    forEachApplied(
        shader, material->getShaderBinding(pass), binding,
        [&](const String& sampler, unsigned int target, unsigned int name) {
            // Null when this draw binds more textures than the last one did, which counts as a
            // difference.
            const AppliedTexture* last =
                texture < lastApply.textures.size() ? &lastApply.textures[texture] : nullptr;
            same = same && last && last->target == target && last->name == name &&
                   last->sampler == sampler;
            texture++;
        },
        [&](float v) {
            // A NaN is unequal to itself, so a draw with one is applied in full rather than
            // joined.
            same = same && value < lastApply.values.size() && lastApply.values[value] == v;
            value++;
        });
    // The sizes catch a draw that gives less than the last: with three textures remembered and two
    // walked, the counter stops at 2 although both matched.
    return same && texture == lastApply.textures.size() && value == lastApply.values.size();
}

void GLSLShaderModule::noteApplied(GLSLShader* shader, Material* material,
                                   ShaderBinding* materialOptions, ShaderBinding* binding,
                                   unsigned int pass) {
    lastApply.joinable = joinableShader(shader);
    lastApply.material = material;
    lastApply.pass = pass;
    lastApply.shader = shader;
    lastApply.textures.clear();
    lastApply.values.clear();
    // The lists stay empty for such a shader, and joinsLastApply returns on the joinable flag
    // before it looks at them.
    if (!lastApply.joinable) return;
    forEachApplied(
        shader, materialOptions, binding,
        [&](const String& sampler, unsigned int target, unsigned int name) {
            lastApply.textures.push_back({sampler, target, name});
        },
        [&](float v) { lastApply.values.push_back(v); });
}

bool GLSLShaderModule::applyShaderMaterial(Renderer* renderer, Material* material,
                                           ShaderBinding* binding, unsigned int pass) {
    if (!supported || !renderer || !material) return false;
    Shader* passShader = material->getShader(pass);
    // This test is what makes the cast below valid: the list holds the shaders createShader made.
    if (!passShader || !shaders.contains(passShader)) return false;
    GLSLShader* shader = static_cast<GLSLShader*>(passShader);
    // Another module's released shader goes; this module's own is replaced just below.
    if (released != this) settleReleased();
    // While a material is being applied the module does not count as released; releaseShader marks
    // it again afterwards, and joinsLastApply requires that mark.
    released = nullptr;
    ShaderBinding* materialOptions = material->getShaderBinding(pass);

    // Must come before the light lists and the view matrix are read, as both depend on the sort
    // for this draw.
    renderer->sortLights();
    // The sort has just inverted the camera matrix; its result is the view matrix.
    const Matrix4& view = renderer->sorter.viewMatrix;

    // Scripts can set any light counts: keep to the lights the context has.
    const int areaLights = std::min(std::max(shader->numAreaLights, 0), maxLights);
    // Spot lights get what the area lights leave over. With 8 lights, 6 area and 4 spot lights
    // asked for become 6 and 2, and the spots use lights 6 and 7.
    const int spotLights = std::min(std::max(shader->numSpotLights, 0), maxLights - areaLights);
    // How many lights the frame can really supply. Where the shader wants more, the loops below
    // send unlit values, so no light keeps colours from an earlier draw.
    const int rendererArea =
        std::min(renderer->numAreaLights, static_cast<int>(renderer->areaLights.size()));
    const int rendererSpot =
        std::min(renderer->numSpotLights, static_cast<int>(renderer->spotLights.size()));
    if (lightsWrittenBy != this) {
        // Another module may have changed the lights, or none has written them yet, so nothing
        // recorded can be relied on and the lights used below are sent in full.
        for (SentLight& sent : sentLights) sent.known = sent.spotKnown = false;
        lightsWrittenBy = this;
    }
    for (int i = 0; i < areaLights; i++) {
        if (i < rendererArea)
            sendLight(i, litValues(renderer->areaLights[i], renderer->ambientColor, view), nullptr);
        else sendLight(i, unlitValues(), nullptr);
    }
    for (int j = 0; j < spotLights; j++) {
        if (j >= rendererSpot) {
            sendLight(areaLights + j, unlitValues(), nullptr);
            continue;
        }
        const LightInfo& info = renderer->spotLights[j];
        LightValues wanted = litValues(info, renderer->ambientColor, view);
        wanted.cutoff = float(info.spotlightCutoff);
        // A direction is only rotated; the view's translation applies to the position, not to
        // where the light points.
        const Vector3 dir = view.rotateVector(info.dir);
        const SpotValues spot = {float(info.spotlightExponent),
                                 {float(dir.x), float(dir.y), float(dir.z)}};
        sendLight(areaLights + j, wanted, &spot);
    }
    // Has to follow the last sendLight and come before the parameters: the auto light position is
    // meant to be taken through the entity's matrix, not the identity loaded for sending.
    finishLights();

    // The draws of one material follow one another with its program kept in use; putting
    // the same program in use again still costs the driver a lookup and a revalidation.
    if (programInUse != shader->programID) {
        glUseProgram(shader->programID);
        programInUse = shader->programID;
    }

    // Units are counted afresh for each apply. Shadow maps take the first ones, and the bindings'
    // textures continue after them.
    UnitCounter units(shader, maxTextureUnits);
    int shadows = 0;
    for (int j = 0; j < spotLights && j < rendererSpot; j++) {
        const LightInfo& info = renderer->spotLights[j];
        // Lights without shadows use up no number: if spots 0 and 2 cast shadows, they become
        // shadowMap0 and shadowMap1.
        if (!info.shadowsEnabled) continue;
        // Programs sample at most four shadow maps; later shadowed lights set none.
        if (shadows <= 3) {
            const String digit = String::IntToString(shadows);
            units.bind(String("shadowMap") + digit, GL_TEXTURE_2D,
                       textureName(info.shadowMapTexture));
            GLfloat matrix[16];
            toFloats(info.textureMatrix, matrix);
            shader->setUniformFloats(String("shadowMatrix") + digit, matrix, 16);
        }
        shadows++;
    }

    glEnable(GL_TEXTURE_2D);

    GLfloat model[16];
    toFloats(renderer->getCurrentModelMatrix(), model);
    shader->setUniformFloats(kModelMatrix, model, 16);

    // Runs after the program is put in use and after the frame's lights are sent, so an auto
    // parameter's light values replace those from sendLight.
    for (GLSLProgram* program : {shader->vertexProgram, shader->fragmentProgram}) {
        for (GLSLProgramParam& param : program->params)
            updateGLSLParam(renderer, shader, param, materialOptions, binding);
    }

    forEachBoundTexture(materialOptions, binding,
                        [&](const String& sampler, GLenum target, GLuint name) {
                            units.bind(sampler, target, name);
                        });
    // Noted at the end, when the program, uniforms and textures it describes have been set.
    noteApplied(shader, material, materialOptions, binding, pass);
    return true;
}

void GLSLShaderModule::clearShader() {
    if (supported) glUseProgram(0);
    // Zero makes the next apply call glUseProgram again, and clearing joinable stops a later draw
    // from being joined to an apply whose program is gone.
    programInUse = 0;
    lastApply.joinable = false;
    if (released == this) released = nullptr;
}

void GLSLShaderModule::releaseShader() {
    // No GL call is made: the program stays until this module applies again, clearShader runs, or
    // another module settles it.
    if (supported) released = this;
}

} // namespace Zivuvuri
