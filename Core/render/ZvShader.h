// The shader side of a material pass: Shader (a resource, fixed-function or made by a shader
// module), ShaderBinding (the values one pass or one draw gives its shader: local parameters
// and render-target bindings), LocalShaderParam, RenderTargetBinding, and the fixed-function
// FixedShader with its FixedShaderBinding. No graphics-library call here.
#pragma once

#include "foundation/ZvBorrowedBytes.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <vector>

namespace Zivuvuri {

class Cubemap;
class ShaderBinding;
class Texture;

class Shader : public Resource {
public:
    enum { FIXED_SHADER = 0, MODULE_SHADER = 1 };
    // Fixed-function lights a shader may use in all: the eight every OpenGL offers.
    static constexpr int MaxLights = 8;

    // Resource type 2; `type` 0 is the fixed function, 1 a shader module's.
    explicit Shader(int type);
    ~Shader() override;

    // A new, empty binding for this shader, owned by the caller.
    virtual ShaderBinding* createBinding() = 0;
    // Rebuilds the GPU objects from the shader's programs; nothing in the base.
    virtual void reload();

    int getType() const { return type; }
    const String& getName() const { return name; }
    // Sets only `name`; the resource name is set by whoever registers the shader.
    void setName(const String& name) { this->name = name; }

    // Fixed-function lights the shader uses: lights 0 .. numAreaLights - 1 are area lights,
    // the next numSpotLights spot lights. Scripts may write them; the drawing code keeps to
    // the lights the graphics library has.
    int numSpotLights = 0;
    int numAreaLights = 0;

protected:
    String name;
    int type;
};

// One named value of a binding that overrides a program parameter's default. `type` says
// what `data` points to; a value of another kind than the parameter's is never read.
class LocalShaderParam final : private BytesBorrower {
public:
    enum {
        PARAM_UNKNOWN = -1, // a caller's pointer of unstated kind (addLocalParam): trusted
        PARAM_NONE = 0,     // no value; data is null
        PARAM_NUMBER = 1,   // data points to one Number
        PARAM_NUMBER3 = 2   // data points to a Vector3
    };

    // Frees a value of that kind made with new: a Number or a Vector3; other kinds own
    // nothing. Program parameter defaults, which use the same codes, are freed here too.
    static void freeValue(int type, void* data);

    // Copies x into the value (the x of a Vector3 value); nothing without a value.
    void setNumber(Number x);
    // Copies v into a Vector3 value or one of unknown kind; a single Number value is not
    // overrun: "Error: local parameter %s holds a single Number, not a Vector3\n" is logged
    // and nothing is written.
    void setVector3(Vector3 v);
    // The caller's value, of unstated kind (PARAM_UNKNOWN), borrowed: once an object holding
    // it is freed first (a script's Vector3, an entity whose colour it is), the parameter has
    // no value (PARAM_NONE) and nothing reads the freed bytes. Null gives no value at once.
    void borrowValue(void* value);

    String name;
    void* data = nullptr; // the value; owned by the binding only when ownsData is set
    int type = PARAM_UNKNOWN;
    bool ownsData = false;       // the binding that holds the record frees the value with it
    bool mismatchLogged = false; // a kind mismatch with a program parameter was reported

private:
    void bytesFreed(const void* at) override;
};

// How one pass uses one render target of its material. texture, width and height are
// copied from the matching target when the material is read; without a match they stay
// null and 0.
class RenderTargetBinding {
public:
    enum { MODE_IN = 0, MODE_OUT = 1 };

    String id;           // the id of a render target of the material
    String name;         // the name the texture is bound under in the pass
    int mode = MODE_OUT; // MODE_IN: the pass reads the target; MODE_OUT: draws into it
    // Borrowed: the target's texture, which goes with its material, or with a script's
    // delete; it then reads as null.
    Watched<Texture> texture;
    Number width = 0; // pixels
    Number height = 0;
    // The one binding that took the record over and deletes it; null until one does.
    ShaderBinding* owner = nullptr;
};

class ShaderBinding {
public:
    explicit ShaderBinding(Shader* shader);
    // Deletes the parameter records (with the values the binding allocated: those of
    // addLocalParamNumber, addLocalParamVector3 and addParam, never a caller's pointer) and
    // the render-target binding records. Textures and cubemaps are not deleted.
    virtual ~ShaderBinding();

    ShaderBinding(const ShaderBinding&) = delete;
    ShaderBinding& operator=(const ShaderBinding&) = delete;

    // All four do nothing here; each kind of shader's binding gives them their meaning.
    virtual void clearTexture(const String& name);
    virtual void addTexture(const String& name, Texture* texture);
    virtual void addParam(const String& type, const String& name, const String& value);
    virtual void addCubemap(const String& name, Cubemap* cubemap);

    // Index getters return null at or past the count.
    unsigned int getNumLocalParams() const { return static_cast<unsigned int>(localParams.size()); }
    LocalShaderParam* getLocalParam(unsigned int index) const;
    // The first parameter of that name (exact bytes), else null.
    LocalShaderParam* getLocalParamByName(const String& name) const;

    // A parameter pointing at the caller's value (borrowed; it must outlive the binding and
    // hold what the program declares under that name).
    void addLocalParam(const String& name, void* data);
    // A parameter holding a new copy of the value, freed with the binding.
    void addLocalParamNumber(const String& name, Number x);
    void addLocalParamVector3(const String& name, Vector3 v);

    // The binding takes the record over. Appended to renderTargetBindings, then to
    // inTargetBindings (mode 0; prints "Adding in target binding [%s] [%s]\n" with its id and
    // name) or outTargetBindings (any other mode; prints "Adding out target binding [%s]\n"),
    // both on standard output. Null is ignored. A record has one owner: one that a binding
    // (this one or another) already holds is refused with "Error: render target binding
    // [%s] already belongs to a shader binding\n", as two owners would delete it twice.
    void addRenderTargetBinding(RenderTargetBinding* binding);
    unsigned int getNumRenderTargetBindings() const {
        return static_cast<unsigned int>(renderTargetBindings.size());
    }
    RenderTargetBinding* getRenderTargetBinding(unsigned int index) const;
    unsigned int getNumInTargetBindings() const {
        return static_cast<unsigned int>(inTargetBindings.size());
    }
    RenderTargetBinding* getInTargetBinding(unsigned int index) const;
    unsigned int getNumOutTargetBindings() const {
        return static_cast<unsigned int>(outTargetBindings.size());
    }
    RenderTargetBinding* getOutTargetBinding(unsigned int index) const;

    Watched<Shader> shader; // borrowed: the shader it belongs to, which a script may delete
    std::vector<LocalShaderParam*> localParams;             // owned records, in order added
    std::vector<RenderTargetBinding*> renderTargetBindings; // owned records, in order added
    std::vector<RenderTargetBinding*> inTargetBindings;     // the mode-0 ones of the above
    std::vector<RenderTargetBinding*> outTargetBindings;    // the others

protected:
    // Appends a record that owns `data` (of LocalShaderParam kind `type`).
    void addOwnedLocalParam(const String& name, int type, void* data);
};

class FixedShader : public Shader {
public:
    FixedShader();
    ~FixedShader() override;
    // A new FixedShaderBinding.
    ShaderBinding* createBinding() override;
};

class FixedShaderBinding : public ShaderBinding {
public:
    explicit FixedShaderBinding(FixedShader* shader);
    ~FixedShaderBinding() override;

    // Appends the texture (or cubemap); the name is not kept. A texture already listed is
    // not listed again. Parameters are ignored, and clearTexture is the base's (nothing).
    void addTexture(const String& name, Texture* texture) override;
    void addCubemap(const String& name, Cubemap* cubemap) override;
    void addParam(const String& type, const String& name, const String& value) override;

    // The first texture added, or null when none was or it has been deleted since (the
    // binding then draws untextured, as with none).
    Texture* getDiffuseTexture() const;

    // Borrowed, in order added; each reads as null once deleted, keeping its place.
    std::vector<Watched<Texture>> textures;
    std::vector<Watched<Cubemap>> cubemaps;
    Watched<FixedShader> fixedShader; // borrowed, as `shader`
};

} // namespace Zivuvuri
