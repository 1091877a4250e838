// zvtest::FilterMaterials: the GLSL shader module installed on the services hub, with a
// temporary folder of shader programs, for GL tests that draw through filter materials.
// add() writes a fragment program (beside the pass-through vertex program, which hands the
// clip-space corners of the screen quad on as they are), builds its shader and registers a
// one-pass material of that name with the resource manager; addWithVertex() does the same
// with a vertex program of its own, for materials drawn on meshes. The module's, the managers' and
// the material reader's lines are kept off the terminal. Needs a current GL context and the
// hub (make it after both, so it goes before them); header-only; needs zivuvuri_core,
// zv::tinyxml.
//
//   zvtest::FilterMaterials filters;
//   filters.add("negative", zvtest::FilterMaterials::invertFragment);
//   screen.setScreenShader("negative");
#pragma once

#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvGLSLShaderModule.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvShader.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace zvtest {

class FilterMaterials {
public:
    // The negative of the colour texture bound as "screenColorBuffer".
    static constexpr const char* invertFragment =
        "#version 120\nuniform sampler2D screenColorBuffer;\nvoid main() {\n"
        "  vec4 c = texture2D(screenColorBuffer, gl_TexCoord[0].st);\n"
        "  gl_FragColor = vec4(1.0 - c.rgb, 1.0);\n}\n";

    FilterMaterials() {
        CapturedFd out(1), err(2);
        dir.write("pass.vert",
                  "#version 120\nvoid main() { gl_TexCoord[0] = gl_MultiTexCoord0; "
                  "gl_Position = gl_Vertex; }\n");
        module = std::make_unique<Zivuvuri::GLSLShaderModule>();
        Zivuvuri::CoreServices::getInstance()->installModule(module.get());
        resources()->addArchive(dir.path());
        program("pass.vert");
    }

    // The material, registered under `name`; null (with a test failure) when the program
    // does not build. `params` is the fragment program's <param> elements, if any.
    Zivuvuri::Material* add(const std::string& name, const std::string& fragment,
                            const std::string& params = "") {
        return addWithVertex(name, "", fragment, params);
    }
    // The same over a vertex program of its own (none: the pass-through one), with more
    // attributes for the shader element (light counts such as "numAreaLights='1'").
    Zivuvuri::Material* addWithVertex(const std::string& name, const std::string& vertex,
                                      const std::string& fragment, const std::string& params = "",
                                      const std::string& shaderAttributes = "") {
        CapturedFd out(1), err(2);
        const std::string frag = name + ".frag";
        const std::string vert = vertex.empty() ? "pass.vert" : name + ".vert";
        if (!vertex.empty()) {
            dir.write(vert, vertex);
            if (!program(vert)) return nullptr;
        }
        dir.write(frag, fragment);
        if (!program(frag)) return nullptr;
        Zivuvuri::MaterialManager* mm = Zivuvuri::CoreServices::getInstance()->getMaterialManager();
        TiXmlDocument shaderDoc, materialDoc;
        shaderDoc.Parse(("<shader type='glsl' name='" + name + "' " + shaderAttributes +
                         "><vp source='" + vert + "'/><fp source='" + frag + "'><params>" + params +
                         "</params></fp></shader>")
                            .c_str());
        Zivuvuri::Shader* shader = mm->createShaderFromXMLNode(shaderDoc.RootElement());
        EXPECT_NE(shader, nullptr) << name;
        if (!shader) return nullptr;
        shader->setResourceName(name);
        resources()->addResource(shader);
        materialDoc.Parse(
            ("<material name='" + name + "'><shader name='" + name + "'/></material>").c_str());
        Zivuvuri::Material* material = mm->materialFromXMLNode(materialDoc.RootElement());
        material->setResourceName(name);
        resources()->addResource(material);
        return material;
    }

private:
    static Zivuvuri::ResourceManager* resources() {
        return Zivuvuri::CoreServices::getInstance()->getResourceManager();
    }
    // Builds and registers the program of a file in the folder.
    bool program(const std::string& file) {
        Zivuvuri::Resource* p =
            module->createProgramFromFile(file.substr(file.rfind('.') + 1), Zivuvuri::String(file));
        EXPECT_NE(p, nullptr) << file;
        if (!p) return false;
        p->setResourceName(file);
        p->setResourcePath(file);
        resources()->addResource(p);
        return true;
    }

    TempDir dir;
    std::unique_ptr<Zivuvuri::GLSLShaderModule> module;
};

} // namespace zvtest
