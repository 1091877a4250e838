// Material, a named resource listing the shader passes of a surface (each a Shader with the
// ShaderBinding holding that pass's values), its specular and diffuse values and the
// ShaderRenderTarget records its passes draw into or read from. Owns the bindings and the
// target records (with the textures made for the targets), never other textures; no
// graphics-library call here.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"

#include <vector>

namespace Zivuvuri {

class Material;
class Shader;
class ShaderBinding;
class Texture;

// One render target of a material. Owns the textures made for it, which go with the record
// (and so with the material that holds it).
class ShaderRenderTarget {
public:
    ShaderRenderTarget() = default;
    // Deletes the colour texture, unless a script deleted it first, and the depth texture.
    ~ShaderRenderTarget();
    ShaderRenderTarget(const ShaderRenderTarget&) = delete;
    ShaderRenderTarget& operator=(const ShaderRenderTarget&) = delete;

    String id;        // also the resource name of its texture
    Number width = 0; // pixels; the texture has the size with fractions dropped
    Number height = 0;
    int sizeMode = 0; // always 0 as the material manager builds them
    // Owned: the colour texture made for the target, or null. Watched, as a script reaches
    // it through the binding of a pass that reads the target, and may delete it.
    Watched<Texture> texture;
    Texture* depthTexture = nullptr; // owned: the depth buffer the colour texture draws with
    // The one material that took the record over and deletes it; null until one does.
    Material* owner = nullptr;
};

class Material : public Resource {
public:
    // Resource type 1 with the defaults: specular value 75, strength 1, white specular and
    // diffuse colours, no floating-point targets, no passes, no targets.
    explicit Material(const String& name);
    // Logs "deleting material (%s)\n" with its name; deletes every binding, every target
    // record (with its textures) and the shaders it adopted; no other texture and no other
    // shader.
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
    // The record becomes the material's, and its textures with it. Null is ignored; a record
    // that a material (this one or another) already holds is refused with "Error: render
    // target %s already belongs to a material\n", as two owners would delete it twice.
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
    std::vector<ShaderRenderTarget*> renderTargets; // owned records, with their textures
    std::vector<Shader*> ownShaders;                // owned: the adopted shaders
    String name;
};

} // namespace Zivuvuri
