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
    // Whether the program now linked reads "vTangent", asked of the driver once per linked
    // program: the renderer passes no tangents to one that does not.
    bool readsTangents();
    // Whether the program now linked reads nothing of a draw but what a batch of joined draws
    // gives it: its positions through gl_ModelViewProjectionMatrix, its colour and its first
    // texture coordinates, besides uniforms of its own other than "modelMatrix". Drawn from vertices the renderer moved itself, under the identity
    // model-view matrix, such a program gives what it gives drawn one draw at a time; one
    // that reads the model-view matrix, the projection alone, the normal matrix, normals,
    // tangents, other texture coordinates or the draw's own model matrix does not. Asked of the driver once per
    // linked program (its active attributes and uniforms); false while nothing is linked.
    bool readsOnlyJoinedInputs();

    unsigned int programID = 0;     // owned GL program object
    GLSLProgram* vertexProgram;     // borrowed
    GLSLProgram* fragmentProgram;   // borrowed
    bool unitLimitReported = false; // the texture-unit limit was logged once already

private:
    // A new program object with both shader objects attached and "vTangent" bound to
    // TangentAttribute, linked; sets linked and linkLog.
    unsigned int buildProgram();
    // One uniform: its location in the program, asked of the driver once per linked
    // program (-1 when the program has none), and the value last set.
    struct Uniform {
        int location = -1;
        int count = 0; // floats held in `values`; 0 with nothing sent yet
        bool isInt = false;
        int intValue = 0;
        float values[16] = {};
    };
    // The cached uniform of that name, the cache emptied first when the program changed.
    Uniform& uniformSlot(const String& name);

    bool linked = false;
    String linkLog;
    std::unordered_map<std::string, Uniform> uniforms; // by name, for uniformsOf
    unsigned int uniformsOf = 0;                       // the program the cache describes
    bool tangentsRead = false;                         // readsTangents, for tangentsOf
    unsigned int tangentsOf = 0;
    bool onlyJoinedInputs = false; // readsOnlyJoinedInputs, for joinedInputsOf
    unsigned int joinedInputsOf = 0;
};

} // namespace Zivuvuri
