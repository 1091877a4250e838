// GLSLShader (building, linking and relinking the GL program) and GLSLShaderBinding.
#include "render/ZvGLSLShader.h"

#include "render/ZvCubemap.h"
#include "render/ZvGLSLJoinRule.h"
#include "render/ZvGLSLProgram.h"
#include "render/ZvTexture.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Zivuvuri {

// ---- GLSLShaderBinding -----------------------------------------------------------------

GLSLShaderBinding::GLSLShaderBinding(GLSLShader* shader)
    : ShaderBinding(shader), glslShader(shader) {}

GLSLShaderBinding::~GLSLShaderBinding() {}

void GLSLShaderBinding::clearTexture(const String& name) {
    for (auto it = textures.begin(); it != textures.end(); ++it) {
        if (it->name == name) {
            textures.erase(it);
            return;
        }
    }
}

void GLSLShaderBinding::addTexture(const String& name, Texture* texture) {
    textures.push_back({Watched<Texture>(texture), name});
}

void GLSLShaderBinding::addCubemap(const String& name, Cubemap* cubemap) {
    cubemaps.push_back({Watched<Cubemap>(cubemap), name});
}

void GLSLShaderBinding::addParam(const String& type, const String& name, const String& value) {
    int paramType = GLSLProgramParam::PARAM_NONE;
    void* data = GLSLProgramParam::createParamData(&paramType, type, value);
    // The kind is kept with the value, so a value of the wrong kind is never read as another.
    addOwnedLocalParam(name, paramType, data);
}

// ---- GLSLShader ------------------------------------------------------------------------

GLSLShader::GLSLShader(GLSLProgram* vertexProgram, GLSLProgram* fragmentProgram)
    : Shader(MODULE_SHADER), vertexProgram(vertexProgram), fragmentProgram(fragmentProgram) {
    adopt(buildProgram());
}

GLSLShader::~GLSLShader() {
    // Deleting the program detaches its shader objects. The programs themselves are not
    // read here: the resource manager deletes them first (they were registered first).
    if (programID) glDeleteProgram(programID);
}

ShaderBinding* GLSLShader::createBinding() { return new GLSLShaderBinding(this); }

unsigned int GLSLShader::buildProgram() {
    GLuint program = glCreateProgram();
    glAttachShader(program, fragmentProgram->shaderID);
    glAttachShader(program, vertexProgram->shaderID);
    glBindAttribLocation(program, TangentAttribute, "vTangent");
    glLinkProgram(program);

    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    linked = status == GL_TRUE;
    linkLog = String();
    if (!linked) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        // One byte more than asked for, so a driver reporting 0 still gives a terminated text.
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        linkLog = String(log.data());
    }
    return program;
}

GLSLShader::Uniform& GLSLShader::uniformSlot(const String& name) {
    auto it = uniforms.find(name.contents);
    if (it == uniforms.end()) {
        it = uniforms.emplace(name.contents, Uniform()).first;
        it->second.location = glGetUniformLocation(programID, name.c_str());
    }
    return it->second;
}

namespace {

// The names of the program's active attributes (kind GL_ACTIVE_ATTRIBUTES) or uniforms.
std::vector<std::string> activeNames(GLuint program, bool attributes) {
    GLint count = 0, longest = 0;
    glGetProgramiv(program, attributes ? GL_ACTIVE_ATTRIBUTES : GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program,
                   attributes ? GL_ACTIVE_ATTRIBUTE_MAX_LENGTH : GL_ACTIVE_UNIFORM_MAX_LENGTH,
                   &longest);
    std::vector<std::string> names;
    std::vector<char> name(static_cast<size_t>(longest > 0 ? longest : 0) + 1, '\0');
    for (GLint i = 0; i < count; i++) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        if (attributes)
            glGetActiveAttrib(program, static_cast<GLuint>(i), longest, &length, &size, &type,
                              name.data());
        else
            glGetActiveUniform(program, static_cast<GLuint>(i), longest, &length, &size, &type,
                               name.data());
        names.emplace_back(name.data(), static_cast<size_t>(length > 0 ? length : 0));
    }
    return names;
}

// Whether draws under the linked program may be joined (GLSLShader::joinable). The driver
// lists the built-in attributes and uniforms a program reads among its active ones, under
// their "gl_" names, and its user attributes (which the batch does not carry; one may even be
// given the position, generic attribute 0) and uniforms; how it uses them, only its sources
// say (joinsUnchanged). With no vertex or no fragment shader attached the fixed function does
// that stage's work, reading the model-view matrices, lights, fog and texturing.
bool joinableProgram(GLuint program) {
    bool position = false, placed = false;
    for (const std::string& attribute : activeNames(program, true)) {
        if (attribute == "gl_Vertex") position = true;
        else if (attribute != "gl_Color" && attribute != "gl_MultiTexCoord0") return false;
    }
    for (const std::string& uniform : activeNames(program, false)) {
        // The module sets "modelMatrix" for each draw: a matrix, or an array's first element.
        if (uniform.compare(0, 11, "modelMatrix") == 0) return false;
        if (uniform == "gl_ModelViewProjectionMatrix") placed = true;
        else if (uniform.compare(0, 3, "gl_") == 0) return false;
    }
    if (!position || !placed) return false;
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    std::vector<GLuint> shaders(static_cast<size_t>(count > 0 ? count : 0));
    GLsizei got = 0;
    if (count > 0) glGetAttachedShaders(program, count, &got, shaders.data());
    bool vertex = false, fragment = false;
    shaders.resize(static_cast<size_t>(got > 0 ? got : 0));
    for (GLuint shader : shaders) {
        GLint type = 0, length = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
        if (type != GL_VERTEX_SHADER && type != GL_FRAGMENT_SHADER) return false;
        // The source the object was compiled from, read as what the object is, whichever
        // element of the material file named its program.
        std::vector<char> source(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
        glGetShaderSource(shader, length, nullptr, source.data());
        if (!joinsUnchanged(type == GL_VERTEX_SHADER, source.data())) return false;
        (type == GL_VERTEX_SHADER ? vertex : fragment) = true;
    }
    return vertex && fragment;
}

} // namespace

void GLSLShader::adopt(unsigned int program) {
    programID = program;
    // A new program object's uniforms hold their defaults, and their locations may differ.
    uniforms.clear();
    tangentsRead = linked && glGetAttribLocation(program, "vTangent") >= 0;
    joins = linked && joinableProgram(program);
}

void GLSLShader::setUniformInt(const String& name, int value) {
    Uniform& u = uniformSlot(name);
    if (u.location < 0 || (u.isInt && u.intValue == value)) return;
    glUniform1i(u.location, value);
    u.isInt = true;
    u.intValue = value;
}

void GLSLShader::setUniformFloats(const String& name, const float* values, int count) {
    Uniform& u = uniformSlot(name);
    if (u.location < 0 || (count != 1 && count != 3 && count != 16)) return;
    if (!u.isInt && u.count == count &&
        std::memcmp(u.values, values, sizeof(float) * static_cast<size_t>(count)) == 0)
        return;
    if (count == 16) glUniformMatrix4fv(u.location, 1, GL_FALSE, values);
    else if (count == 3) glUniform3f(u.location, values[0], values[1], values[2]);
    else glUniform1f(u.location, values[0]);
    u.isInt = false;
    u.count = count;
    std::memcpy(u.values, values, sizeof(float) * static_cast<size_t>(count));
}

bool GLSLShader::linkProgram() {
    adopt(buildProgram());
    return linked;
}

void GLSLShader::reload() {
    const GLuint old = programID;
    const bool oldLinked = linked;
    const GLuint fresh = buildProgram();
    if (!linked) {
        std::printf("GLSL ERROR: shader %s does not link: %s\n", name.c_str(), linkLog.c_str());
        glDeleteProgram(fresh);
        // The program that worked before goes on drawing.
        linked = oldLinked;
        return;
    }
    if (old) glDeleteProgram(old);
    adopt(fresh);
}

} // namespace Zivuvuri
