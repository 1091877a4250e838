// Shader, ShaderBinding, LocalShaderParam and the fixed-function shader and binding.
#include "render/ZvShader.h"

#include "foundation/ZvLogger.h"
#include "render/ZvCubemap.h"
#include "render/ZvTexture.h"

#include <cstdio>

namespace Zivuvuri {

namespace {

// Backs all four index getters. The index is unsigned, so the one comparison is enough: with two
// entries, index 2 gives null, and so does a -1 that was converted to a huge value.
template <typename T> T* at(const std::vector<T*>& list, unsigned int index) {
    return index < list.size() ? list[index] : nullptr;
}

} // namespace

// ---- Shader ----------------------------------------------------------------------------

Shader::Shader(int type) : Resource(RESOURCE_SHADER), type(type) {}

Shader::~Shader() {}

void Shader::reload() {}

// ---- LocalShaderParam ------------------------------------------------------------------

void LocalShaderParam::freeValue(int type, void* data) {
    // A void pointer can't be deleted as it stands, so the kind code picks the real type and must
    // match what was allocated. PARAM_UNKNOWN and PARAM_NONE match neither branch and free
    // nothing.
    if (type == PARAM_NUMBER) delete static_cast<Number*>(data);
    else if (type == PARAM_NUMBER3) delete static_cast<Vector3*>(data);
}

void LocalShaderParam::borrowValue(void* value) {
    data = value;
    // A void pointer says nothing of its kind, so the value is marked unknown, which both setters
    // accept.
    type = value ? PARAM_UNKNOWN : PARAM_NONE;
    // Its first Number is the least any program reads of it.
    if (value) borrowBytes(value, sizeof(Number));
}

// Both fields are reset together: the setters then return early instead of writing into freed
// memory.
void LocalShaderParam::bytesFreed(const void*) {
    data = nullptr;
    type = PARAM_NONE;
}

void LocalShaderParam::setNumber(Number x) {
    if (!data || type == PARAM_NONE) return;
    // A Vector3 starts with its x, so this writes the x of a vector value.
    *static_cast<Number*>(data) = x;
}

void LocalShaderParam::setVector3(Vector3 v) {
    if (!data || type == PARAM_NONE) return;
    // PARAM_UNKNOWN gets past this test, so a caller's pointer must have room for a whole Vector3
    // before this is called on it.
    if (type == PARAM_NUMBER) {
        Logger::log("Error: local parameter %s holds a single Number, not a Vector3\n",
                    name.c_str());
        return;
    }
    *static_cast<Vector3*>(data) = v;
}

// ---- ShaderBinding ---------------------------------------------------------------------

ShaderBinding::ShaderBinding(Shader* shader) : shader(shader) {}

ShaderBinding::~ShaderBinding() {
    for (LocalShaderParam* p : localParams) {
        // The value goes before its record, because the record holds the pointer and the kind
        // needed to free it.
        if (p->ownsData) LocalShaderParam::freeValue(p->type, p->data);
        delete p;
    }
    // The in and out lists hold the same pointers as this list, so records are deleted through
    // this one alone; deleting through the others too would free them twice.
    for (RenderTargetBinding* b : renderTargetBindings) delete b;
}

void ShaderBinding::clearTexture(const String&) {}
void ShaderBinding::addTexture(const String&, Texture*) {}
void ShaderBinding::addParam(const String&, const String&, const String&) {}
void ShaderBinding::addCubemap(const String&, Cubemap*) {}

LocalShaderParam* ShaderBinding::getLocalParam(unsigned int index) const {
    return at(localParams, index);
}

// Names are not checked for duplicates when added. If two parameters share a name, this finds the
// earlier one and the later is reachable only by index.
LocalShaderParam* ShaderBinding::getLocalParamByName(const String& name) const {
    for (LocalShaderParam* p : localParams) {
        if (p->name == name) return p;
    }
    return nullptr;
}

// ownsData keeps its default of false, so the destructor deletes the record but leaves the
// caller's value alone.
void ShaderBinding::addLocalParam(const String& name, void* data) {
    LocalShaderParam* p = new LocalShaderParam();
    p->name = name;
    p->borrowValue(data);
    localParams.push_back(p);
}

// Takes over data, which must come from new and be of the given kind, since the destructor frees
// it by that kind. Null data gives a record with no value that owns nothing.
void ShaderBinding::addOwnedLocalParam(const String& name, int type, void* data) {
    LocalShaderParam* p = new LocalShaderParam();
    p->name = name;
    p->data = data;
    p->type = data ? type : LocalShaderParam::PARAM_NONE;
    p->ownsData = data != nullptr;
    localParams.push_back(p);
}

void ShaderBinding::addLocalParamNumber(const String& name, Number x) {
    addOwnedLocalParam(name, LocalShaderParam::PARAM_NUMBER, new Number(x));
}

void ShaderBinding::addLocalParamVector3(const String& name, Vector3 v) {
    addOwnedLocalParam(name, LocalShaderParam::PARAM_NUMBER3, new Vector3(v));
}

void ShaderBinding::addRenderTargetBinding(RenderTargetBinding* binding) {
    if (!binding) return;
    // Tested before any list changes, so a refused record leaves this binding as it was and stays
    // with its present owner.
    if (binding->owner) {
        Logger::log("Error: render target binding [%s] already belongs to a shader binding\n",
                    binding->id.c_str());
        return;
    }
    binding->owner = this;
    renderTargetBindings.push_back(binding);
    // The mode is read once, here; changing it later does not move the record. Adding in, out, in
    // gives three entries in the full list, with the in list holding its entries 0 and 2 and the
    // out list its entry 1.
    if (binding->mode != RenderTargetBinding::MODE_IN) {
        outTargetBindings.push_back(binding);
        std::printf("Adding out target binding [%s]\n", binding->id.c_str());
    } else {
        inTargetBindings.push_back(binding);
        std::printf("Adding in target binding [%s] [%s]\n", binding->id.c_str(),
                    binding->name.c_str());
    }
}

RenderTargetBinding* ShaderBinding::getRenderTargetBinding(unsigned int index) const {
    return at(renderTargetBindings, index);
}

RenderTargetBinding* ShaderBinding::getInTargetBinding(unsigned int index) const {
    return at(inTargetBindings, index);
}

RenderTargetBinding* ShaderBinding::getOutTargetBinding(unsigned int index) const {
    return at(outTargetBindings, index);
}

// ---- FixedShader -----------------------------------------------------------------------

FixedShader::FixedShader() : Shader(FIXED_SHADER) {}

FixedShader::~FixedShader() {}

ShaderBinding* FixedShader::createBinding() { return new FixedShaderBinding(this); }

// Both members refer to the same shader; this one keeps the derived type.
FixedShaderBinding::FixedShaderBinding(FixedShader* shader)
    : ShaderBinding(shader), fixedShader(shader) {}

FixedShaderBinding::~FixedShaderBinding() {}

// A camera's filter hands its first pass the scene's buffers again before every frame's
// draw, and clearTexture takes nothing out here: listing each texture once keeps that list
// from growing with every frame, and the first texture (the one drawn) stays the first.
void FixedShaderBinding::addTexture(const String&, Texture* texture) {
    for (const Watched<Texture>& listed : textures) {
        // A null texture never counts as listed, so each null call appends an entry. Adding A, B,
        // A leaves A, B.
        if (texture && listed.get() == texture) return;
    }
    textures.emplace_back(texture);
}

void FixedShaderBinding::addCubemap(const String&, Cubemap* cubemap) {
    cubemaps.emplace_back(cubemap);
}

void FixedShaderBinding::addParam(const String&, const String&, const String&) {}

Texture* FixedShaderBinding::getDiffuseTexture() const {
    // Only entry 0 is looked at. If A and B were added and A has been deleted, the result is null,
    // not B.
    return textures.empty() ? nullptr : textures[0].get();
}

} // namespace Zivuvuri
