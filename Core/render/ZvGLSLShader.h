// GLSLShader, a linked GL program over a vertex and a fragment GLSLProgram (a Shader of type
// 1), and GLSLShaderBinding, the textures, cubemaps and local parameters one material pass or
// one draw gives it. The shader owns its GL program object, not the programs; the binding
// owns none of its textures or cubemaps. GL headers stay in the source.
#pragma once

#include "foundation/ZvWatched.h"
#include "render/ZvShader.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Zivuvuri {

class Cubemap;
class GLSLProgram;
class GLSLShader;
class Texture;

class GLSLShaderBinding : public ShaderBinding {
public:
    // Each borrowed texture or cubemap may be null, and reads as null once deleted: bound as
    // no texture then, never as a freed one or as another born where it was.
    struct TextureBinding {
        Watched<Texture> texture; // borrowed
        String name;              // the sampler uniform's name
    };
    struct CubemapBinding {
        Watched<Cubemap> cubemap; // borrowed
        String name;
    };

    explicit GLSLShaderBinding(GLSLShader* shader);
    ~GLSLShaderBinding() override;

    // Removes the first texture bound under the name (exact bytes); nothing when none is.
    void clearTexture(const String& name) override;
    // Append one binding each; a name may occur more than once.
    void addTexture(const String& name, Texture* texture) override;
    void addCubemap(const String& name, Cubemap* cubemap) override;
    // A local parameter whose value GLSLProgramParam::createParamData makes from the type and
    // value texts, kept with its kind.
    void addParam(const String& type, const String& name, const String& value) override;

    std::vector<TextureBinding> textures;
    std::vector<CubemapBinding> cubemaps;
    Watched<GLSLShader> glslShader; // borrowed: the shader it belongs to, as `shader`
};

class GLSLShader : public Shader {
public:
    // The generic vertex attribute every program reads its "vTangent" from; the renderer
    // passes tangents there.
    static constexpr unsigned int TangentAttribute = 6;

    // Shader type 1 over the two programs (borrowed, not null): builds and links the GL
    // program. Whether the link succeeded is in isLinked() and, when not, its log in
    // getLinkLog(); the module reports it.
    GLSLShader(GLSLProgram* vertexProgram, GLSLProgram* fragmentProgram);
    // Deletes the GL program (which detaches the shader objects); the programs are not read.
    ~GLSLShader() override;

    // A new empty GLSLShaderBinding.
    ShaderBinding* createBinding() override;
    // Relinks from the programs' current shader objects. On success the new program object
    // replaces the old one; when the new link fails "GLSL ERROR: shader %s does not link: %s\n"
    // is printed to standard output with the name and the link log, and the last working
    // program stays.
    void reload() override;
    // Builds and links a fresh program object, replacing programID without deleting the old
    // one; true when it linked.
    bool linkProgram();

    bool isLinked() const { return linked; }
    const String& getLinkLog() const { return linkLog; }

    // Set the uniform of the program now linked, which must be the one in use, unless it
    // already holds exactly this value: a program keeps its uniforms from draw to draw, so
    // the many draws of one material send only what changed. A new link starts over.
    void setUniformInt(const String& name, int value);
    // `count` floats: 1 (float), 3 (vec3) or 16 (mat4, element order as stored).
    void setUniformFloats(const String& name, const float* values, int count);
    // Whether the program now linked reads "vTangent": the renderer passes no tangents to one
    // that does not.
    bool readsTangents() const { return tangentsRead; }
    // Whether the draws of a material under the program now linked may be joined: drawn from
    // vertices the renderer moved itself, under the identity model-view matrix, they give what
    // they give drawn one at a time. True only when the driver lists among what the program
    // reads the position and the model-view-projection matrix, and besides them only the
    // colour, the first texture coordinates and uniforms of its own other than "modelMatrix";
    // and a vertex and a fragment shader are attached, every attached shader's source
    // accepted by joinsUnchanged (the position used only through that matrix). Found once a
    // link; false while nothing is linked.
    bool joinable() const { return joins; }

    unsigned int programID = 0;     // owned GL program object
    GLSLProgram* vertexProgram;     // borrowed
    GLSLProgram* fragmentProgram;   // borrowed
    bool unitLimitReported = false; // the texture-unit limit was logged once already

private:
    // A new program object with both shader objects attached and "vTangent" bound to
    // TangentAttribute, linked; sets linked and linkLog.
    unsigned int buildProgram();
    // Makes `program`, just built, the one linked: what is known of a program goes with it.
    void adopt(unsigned int program);
    // One uniform: its location in the program, asked of the driver once per linked
    // program (-1 when the program has none), and the value last set.
    struct Uniform {
        int location = -1;
        int count = 0; // floats held in `values`; 0 with nothing sent yet
        bool isInt = false;
        int intValue = 0;
        float values[16] = {};
    };
    // The cached uniform of that name.
    Uniform& uniformSlot(const String& name);

    bool linked = false;
    String linkLog;
    // Of the program now linked, each set by adopt: never looked up by the program's GL name,
    // which the driver may give again to a later program once this one is deleted.
    std::unordered_map<std::string, Uniform> uniforms; // by name
    bool tangentsRead = false;
    bool joins = false;
};

} // namespace Zivuvuri
