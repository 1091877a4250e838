// GLSLShaderModule, the shader module of GLSL programs: compiles ".vert" and ".frag" files
// read through the file layer, builds GLSLShaders from the "glsl" shader elements of material
// files, and applies their materials for each draw (fixed-function lights from the frame's
// lights, the program, its uniforms and texture units). Owns nothing it lists: programs and
// shaders are resources. Main thread only, with the GL context current; GL stays in the source.
#pragma once

#include "foundation/ZvModule.h"
#include "foundation/ZvString.h"

#include <vector>

class TiXmlElement;
class TiXmlNode;

namespace Zivuvuri {

class GLSLProgram;
class GLSLProgramParam;
class Color;
class GLSLShader;
class LightInfo;
class Matrix4;
class Renderer;
class ShaderBinding;

class GLSLShaderModule : public ZivuvuriShaderModule {
public:
    // Made once the GL context is current. Without OpenGL 2.0 it logs "GLSL shaders need
    // OpenGL 2.0, which this context lacks; GLSL materials draw with the fixed function\n"
    // and makes no program and no shader.
    GLSLShaderModule();
    ~GLSLShaderModule() override;

    // True exactly for "vert" and "frag".
    bool acceptsExtension(const String& extension) override;
    // Logs "Adding GLSL vertex program %s\n" or "Adding GLSL fragment program %s\n" with the
    // path and returns the new program compiled from the file (a compile error prints
    // "GLSL ERROR: %s\n" with the driver's log to standard output, and the program is still
    // returned). Null for any other extension, and, logged, for a file that cannot be read.
    Resource* createProgramFromFile(const String& extension, const String& fullPath) override;
    // "glsl".
    String getShaderType() override;
    // A new linked shader from a "glsl" shader element, named by its "name"; null when its
    // "vp" or "fp" names no registered program, and when the program does not link (printed
    // as "GLSL ERROR: shader %s does not link: %s\n" to standard output).
    Shader* createShader(TiXmlNode* node) override;
    // Applies pass `pass` of the material with the draw's binding (null or another kind of
    // binding counts as an empty one). False, drawing nothing special, when the pass's shader
    // is not one of this module's.
    bool applyShaderMaterial(Renderer* renderer, Material* material, ShaderBinding* binding,
                             unsigned int pass) override;
    // No program in use afterwards.
    void clearShader() override;
    // Leaves the program in use and marks the module released: a program switch costs the
    // driver more than a draw, and the draws of one material follow one another.
    void releaseShader() override;
    // Recompiles every program from its resource path; a file that cannot be read keeps the
    // program's shader object.
    void reloadPrograms() override;
    // True: programs, uniforms, lights and texture units are all it sets.
    bool changesOnlyShaderState() const override { return true; }
    // True when the last apply's shader uses no lights and no auto parameters, and its
    // program draws the same joined as one by one (GLSLShader::joinable).
    bool lastApplyJoinable() const override { return lastApply.joinable; }
    // True when the last apply was joinable, its program is still in use (released), and
    // this draw's pass is the same material's same pass, giving every parameter the same
    // value and binding the same textures under the same names.
    bool joinsLastApply(Renderer* renderer, Material* material, ShaderBinding* binding,
                        unsigned int pass) override;

    // Compiles the file into the program's new shader object (vertex for type 0, fragment
    // otherwise). False, logged, when the file cannot be read: the program is unchanged.
    bool recreateGLSLProgram(GLSLProgram* program, const String& fileName, int type);
    // A new program compiled from the file and listed in `programs`, without a log line;
    // null when the file cannot be read or GLSL is not available.
    GLSLProgram* createGLSLProgram(const String& fileName, int type);
    // Appends the parameter of one "param" element to the program.
    void addParamToProgram(GLSLProgram* program, TiXmlElement* param);
    // Sets one program parameter for a draw: the draw's binding wins over the material's,
    // which wins over the program's default; a value of another kind than the parameter's
    // is ignored (logged once per value).
    void updateGLSLParam(Renderer* renderer, GLSLShader* shader, GLSLProgramParam& param,
                         ShaderBinding* materialOptions, ShaderBinding* localOptions);

    // The auto parameters that set fixed-function light n from the renderer's n-th light.
    void setGLSLAreaLightPositionParameter(Renderer* renderer, GLSLProgramParam& param, int n);
    void setGLSLAreaLightColorParameter(Renderer* renderer, GLSLProgramParam& param, int n);
    // These set nothing.
    void setGLSLSpotLightPositionParameter(Renderer* renderer, GLSLProgramParam& param, int n);
    void setGLSLSpotLightColorParameter(Renderer* renderer, GLSLProgramParam& param, int n);
    void setGLSLSpotLightDirectionParameter(Renderer* renderer, GLSLProgramParam& param, int n);
    void setGLSLSpotLightTextureMatrixParameter(Renderer* renderer, GLSLProgramParam& param, int n);

    // The auto parameter id of an "id" text ("ZV_MODELVIEW_MATRIX" is 2, ...); -1 when the
    // text names none.
    static int autoParamID(const String& name);

    bool isSupported() const { return supported; }

    // Borrowed: the programs made here, in order, each forgotten once it is deleted (with the
    // resource manager that held it, or by a script).
    WatchedList<GLSLProgram> programs;

private:
    // The values one fixed-function light is given; all floats, so two compare byte for byte.
    struct LightValues {
        float diffuse[4], specular[4], ambient[4], position[4]; // position in camera space
        float attenuation[3];                                   // constant, linear, quadratic
        float cutoff;                                           // degrees
    };
    struct SpotValues {
        float exponent;
        float direction[3]; // camera space
    };
    // What this module last sent to one light; unknown until it sent it.
    struct SentLight {
        bool known = false;
        LightValues light;
        bool spotKnown = false;
        SpotValues spot;
    };
    // A light the shader uses when the frame has none for it.
    static LightValues unlitValues();
    static LightValues litValues(const LightInfo& info, const Color& ambient, const Matrix4& view);
    // Sends the light's values (and a spot light's cone) unless the light already holds
    // them: the draws of a frame share one set of lights, so only the first sends them.
    void sendLight(int index, const LightValues& wanted, const SpotValues* spot);
    // Restores the model-view matrix sendLight replaced, if it did.
    void finishLights();
    // The floats a number parameter is given for a draw (1 or 3; 0 for another kind, or no
    // value): the draw's binding wins over the material's, which wins over the program's
    // default. A value of another kind than the parameter's is skipped, and reported once
    // with `reportMismatch`.
    static int paramValue(GLSLShader* shader, GLSLProgramParam& param,
                          ShaderBinding* materialOptions, ShaderBinding* localOptions,
                          bool reportMismatch, float out[3]);
    // What an apply of the shader with these bindings gives its program besides lights: each
    // number parameter's floats to `value(float)`, in order, then forEachBoundTexture.
    template <typename Texture2D, typename Value>
    static void forEachApplied(GLSLShader* shader, ShaderBinding* materialOptions,
                               ShaderBinding* binding, Texture2D&& texture, Value&& value);
    // Each texture an apply with these bindings binds, to `texture(sampler, target, name)` in
    // the order they take units: the material's textures, its cubemaps, the draw's textures.
    template <typename Texture2D>
    static void forEachBoundTexture(ShaderBinding* materialOptions, ShaderBinding* binding,
                                    Texture2D&& texture);
    // Whether draws of the shader may be joined at all (see lastApplyJoinable).
    bool joinableShader(GLSLShader* shader) const;
    // Keeps what the apply just made set, for joinsLastApply.
    void noteApplied(GLSLShader* shader, Material* material, ShaderBinding* materialOptions,
                     ShaderBinding* binding, unsigned int pass);

    bool supported = false;            // OpenGL 2.0 is present
    int maxLights = 8;                 // fixed-function lights of the context
    int maxTextureUnits = 8;           // texture units a program can sample from
    std::vector<SentLight> sentLights; // one per fixed-function light
    bool lightsPushed = false;         // sendLight pushed the model-view matrix
    // The program this module last put in use and has not cleared since (0 for none): a
    // released program drawn again is not put in use again. Only this module's own calls
    // change it; a program in use cannot lose its name, so the value cannot come to stand
    // for another program.
    unsigned int programInUse = 0;
    // The last apply, as joinsLastApply compares the next draw with it.
    struct AppliedTexture {
        String sampler;
        unsigned int target; // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
        unsigned int name;   // the GL name bound, 0 for none
    };
    struct Applied {
        bool joinable = false;              // cleared with the program
        const Material* material = nullptr; // compared, never read
        unsigned int pass = 0;
        GLSLShader* shader = nullptr; // borrowed; read only while its program is in use
        std::vector<AppliedTexture> textures;
        std::vector<float> values; // every number parameter's floats, in order
    };
    Applied lastApply;
};

} // namespace Zivuvuri
