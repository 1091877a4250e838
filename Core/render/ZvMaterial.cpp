// Material: its passes, bindings and render-target records.
#include "render/ZvMaterial.h"

#include "foundation/ZvLogger.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"

namespace Zivuvuri {

ShaderRenderTarget::~ShaderRenderTarget() {
    // A texture tells the renderer as it goes, which sends what it holds back first.
    delete texture.get();
    delete depthTexture;
}

Material::Material(const String& name) : Resource(RESOURCE_MATERIAL), name(name) {}

Material::~Material() {
    Logger::log("deleting material (%s)\n", name.c_str());
    // The pass list is emptied before anything is deleted, so no entry still refers to an adopted
    // shader when the last loop deletes it.
    shaders.clear();
    for (ShaderBinding* b : shaderBindings) delete b;
    for (ShaderRenderTarget* t : renderTargets) delete t;
    for (Shader* s : ownShaders) delete s;
}

Shader* Material::getShader(unsigned int index) const {
    // The index is unsigned, so a negative int passed by a caller arrives as a huge value and
    // gives null too.
    return index < shaders.size() ? shaders[index].get() : nullptr;
}

ShaderBinding* Material::getShaderBinding(unsigned int index) const {
    return index < shaderBindings.size() ? shaderBindings[index] : nullptr;
}

void Material::addShader(Shader* shader, ShaderBinding* binding) {
    // Both lists grow by one on each call, even for a null shader, so one index always names the
    // shader and the binding of the same pass.
    shaders.emplace_back(shader);
    shaderBindings.push_back(binding);
}

void Material::adoptShader(Shader* shader) {
    if (shader) ownShaders.push_back(shader);
}

ShaderRenderTarget* Material::getShaderRenderTarget(unsigned int index) const {
    return index < renderTargets.size() ? renderTargets[index] : nullptr;
}

void Material::addShaderRenderTarget(ShaderRenderTarget* target) {
    if (!target) return;
    if (target->owner) {
        Logger::log("Error: render target %s already belongs to a material\n", target->id.c_str());
        // A refused record stays with whoever holds it already; it is neither listed here nor
        // deleted.
        return;
    }
    target->owner = this;
    renderTargets.push_back(target);
}

void Material::loadMaterial(const String&) {}

} // namespace Zivuvuri
