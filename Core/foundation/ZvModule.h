// ZivuvuriModule, the base of plug-in modules, and ZivuvuriShaderModule, the interface of
// shader back-ends through which the resource manager loads programs, the material manager
// builds shaders and the renderer applies materials. Interfaces only: nothing here draws.
#pragma once

#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"

#include <vector>

class TiXmlNode;

namespace Zivuvuri {

class Material;
class Renderer;
class Resource;
class Shader;
class ShaderBinding;

class ZivuvuriModule {
public:
    // The only module type: shader modules.
    enum { TYPE_SHADER = 0 };

    ZivuvuriModule() = default;
    virtual ~ZivuvuriModule() { alive.clear(); }

    int getType() const { return type; }
    // The hub lists installed modules by it: a script may delete its own module.
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

    int type = TYPE_SHADER;

private:
    AliveFlag alive; // made at installation
};

// Installed modules are never deleted by the managers that hold them.
class ZivuvuriShaderModule : public ZivuvuriModule {
public:
    ZivuvuriShaderModule() = default;
    // Frees only the list; the shaders belong to the resource manager. A module still
    // released is forgotten (a module that keeps a shader in use clears it first).
    ~ZivuvuriShaderModule() override {
        if (released == this) released = nullptr;
    }

    // Whether the module makes programs from files with this extension (no dot).
    virtual bool acceptsExtension(const String& extension) = 0;
    // A new program resource (type 3) compiled from the file, or null; the caller names and
    // registers it.
    virtual Resource* createProgramFromFile(const String& extension, const String& fullPath) = 0;
    // The value of a shader element's "type" attribute this module serves.
    virtual String getShaderType() = 0;
    // A new shader (type 1) from a shader element of a material file, or null; the module
    // appends it to `shaders`.
    virtual Shader* createShader(TiXmlNode* node) = 0;
    // Applies one pass of a material's shader for one draw, with the draw's own binding.
    virtual bool applyShaderMaterial(Renderer* renderer, Material* material, ShaderBinding* binding,
                                     unsigned int pass) = 0;
    // Leaves no module shader in use.
    virtual void clearShader() = 0;
    // Ends one material draw, for the renderer's clearShader: clearShader here. A module
    // whose shader costs the driver more to put in use again than a draw costs may instead
    // leave it in use and mark itself released: the next material of the same module then
    // finds it there, and the renderer settles the release (settleReleased) before anything
    // else draws, so nothing is ever drawn with a shader it did not ask for.
    virtual void releaseShader() { clearShader(); }
    // Recompiles every program the module made.
    virtual void reloadPrograms() = 0;
    // True when applyShaderMaterial, clearShader and releaseShader change no GL state but the
    // program in use and its uniforms, the fixed-function lights, texture bindings, texturing
    // and the active texture unit, and leave the matrix mode and matrices as they found them:
    // the renderer then keeps what it knows of everything else (switches, client arrays, the
    // model-view matrix) instead of setting it all again for every draw of a material.
    virtual bool changesOnlyShaderState() const { return false; }

    // Joined draws: the renderer may draw the draws of one material as one, their vertices
    // moved and coloured on the CPU and drawn under the identity model-view matrix, as it
    // draws small fixed-function draws. Whether the program the last applyShaderMaterial put
    // in use reads of a draw only what such a batch gives it (its positions through the
    // model-view-projection matrix, its colour, its first texture coordinates) and nothing
    // set for each draw (its model matrix, lights placed for it): drawn joined, its draws
    // then give what they give one by one. A module that says so keeps that program in use
    // at releaseShader and changes only shader state. False here.
    virtual bool lastApplyJoinable() const { return false; }
    // Whether applying the pass for the next draw (of a material whose draws are joined, while
    // lastApplyJoinable holds and the program is still in use) would leave GL as the last
    // apply left it: same program, values, textures. The renderer then joins the draw without
    // applying the pass. False here.
    virtual bool joinsLastApply(Renderer* renderer, Material* material, ShaderBinding* binding,
                                unsigned int pass) {
        return false;
    }

    // The module whose shader was released but is still in use; null when there is none.
    static ZivuvuriShaderModule* releasedModule() { return released; }
    // The released module's clearShader now, if there is one.
    static void settleReleased() {
        if (!released) return;
        ZivuvuriShaderModule* module = released;
        released = nullptr;
        module->clearShader();
    }

    // Borrowed: the shaders this module created, in order, each forgotten once it is deleted
    // (with the resource manager that held it, or by a script).
    WatchedList<Shader> shaders;

protected:
    static inline ZivuvuriShaderModule* released = nullptr; // borrowed
};

} // namespace Zivuvuri
