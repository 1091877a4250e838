// Material, a named resource listing the shader passes of a surface (each a Shader with the
// ShaderBinding holding that pass's values), its specular and diffuse values and the
// ShaderRenderTarget records its passes draw into or read from. Owns the bindings and the
// target records, never the textures; no graphics-library call here.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"

#include <vector>

namespace Zivuvuri {

class Shader;
class ShaderBinding;
class Texture;

// One render target of a material.
class ShaderRenderTarget {
public:
    String id;        // also the resource name of its texture
    Number width = 0; // pixels; the texture has the size with fractions dropped
    Number height = 0;
    int sizeMode = 0;           // always 0 as the material manager builds them
    Texture* texture = nullptr; // borrowed: the colour texture made for the target, or null
};

class Material : public Resource {
public:
    // Resource type 1 with the defaults: specular value 75, strength 1, white specular and
    // diffuse colours, no floating-point targets, no passes, no targets.
    explicit Material(const String& name);
    // Logs "deleting material (%s)\n" with its name; deletes every binding, every target
    // record and the shaders it adopted; no texture and no other shader.
    ~Material() override;
    // Whoever borrows bytes of a deleted material (a tween its colours) lets go of them
    // first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    const String& getName() const { return name; }

    unsigned int getNumShaders() const { return static_cast<unsigned int>(shaders.size()); }
    // The pass's shader or binding; null at or past the count. A pass whose shader has been
    // deleted since (a script's own, or one of a resource manager that went) keeps its place
    // and its binding, with a null shader: it draws as a pass without a shader does.
    Shader* getShader(unsigned int index) const;
    ShaderBinding* getShaderBinding(unsigned int index) const;
    // Appends a pass; the binding becomes the material's, the shader stays its owner's.
    void addShader(Shader* shader, ShaderBinding* binding);
    // The material deletes this shader with itself (a fixed-function shader made for it).
    void adoptShader(Shader* shader);

    unsigned int getNumShaderRenderTargets() const {
        return static_cast<unsigned int>(renderTargets.size());
    }
    // Null at or past the count.
    ShaderRenderTarget* getShaderRenderTarget(unsigned int index) const;
    // The record becomes the material's; its texture does not.
    void addShaderRenderTarget(ShaderRenderTarget* target);

    // Does nothing.
    void loadMaterial(const String& fileName);

    Number specularValue = 75; // specular exponent
    Number specularStrength = 1;
    Color specularColor;            // opaque white
    Color diffuseColor;             // opaque white
    bool fp16RenderTargets = false; // targets are made with 16-bit floating-point channels

protected:
    std::vector<Watched<Shader>> shaders;           // borrowed (but see adoptShader), one a pass
    std::vector<ShaderBinding*> shaderBindings;     // owned, parallel to shaders
    std::vector<ShaderRenderTarget*> renderTargets; // owned records
    std::vector<Shader*> ownShaders;                // owned: the adopted shaders
    String name;
};

} // namespace Zivuvuri
