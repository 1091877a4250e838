// StubShaderModule: a shader module for tests that serves one type name and answers the rest of
// the interface plainly (no extensions, no programs, no shaders, no pass applied), counting the
// clearShader and reloadPrograms calls. A test overrides only the calls it looks at; createShader
// overrides name and keep their shaders with keepNamed. Header-only, for tests and fuzz targets.
#pragma once

#include "foundation/ZvModule.h"
#include "foundation/ZvString.h"
#include "render/ZvShader.h"

#include <tinyxml.h>

namespace zvtest {

class StubShaderModule : public Zivuvuri::ZivuvuriShaderModule {
public:
    using String = Zivuvuri::String;

    explicit StubShaderModule(const char* shaderType = "stub") : shaderType(shaderType) {}

    bool acceptsExtension(const String&) override { return false; }
    Zivuvuri::Resource* createProgramFromFile(const String&, const String&) override {
        return nullptr;
    }
    String getShaderType() override { return shaderType; }
    Zivuvuri::Shader* createShader(TiXmlNode*) override { return nullptr; }
    bool applyShaderMaterial(Zivuvuri::Renderer*, Zivuvuri::Material*, Zivuvuri::ShaderBinding*,
                             unsigned int) override {
        return false;
    }
    void clearShader() override { ++cleared; }
    void reloadPrograms() override { ++reloads; }

    String shaderType;
    int cleared = 0;
    int reloads = 0;

protected:
    // Names the new shader after the element's "name" attribute (empty without one or without
    // an element), keeps it in the module's list, as a module appends what it makes, and
    // returns it.
    Zivuvuri::Shader* keepNamed(Zivuvuri::Shader* shader, TiXmlNode* node) {
        const TiXmlElement* element = node ? node->ToElement() : nullptr;
        const char* name = element ? element->Attribute("name") : nullptr;
        shader->setName(name ? name : "");
        shaders.push_back(shader);
        return shader;
    }
};

} // namespace zvtest
