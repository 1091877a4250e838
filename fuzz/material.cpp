// A material file in a resource folder of the mounted content, loaded as the game loads its
// folders: ResourceManager::addDirResource over a fresh services hub, whose shaders, cubemaps
// and materials passes read the file, then the hub and everything it registered are freed.
// The folder also holds two small textures the file can name ("default.png", "wall.png").
//
// Textures come from a CPU-only renderer, so no graphics context is needed. The GLSL module
// cannot build its shaders without one; a stand-in module of the same type ("glsl") makes
// shaders whose bindings are the GLSL module's own, so the "param" elements of a material's
// passes are read by the real parameter reader.
#include "FuzzSupport.h"
#include "foundation/ZvModule.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvGLSLShader.h"
#include "render/ZvImage.h"
#include "render/ZvShader.h"

#include "Support/StubShaderModule.h"
#include "Support/TextureRenderer.h"

#include <tinyxml.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace Zivuvuri;

class StandInShader : public Shader {
public:
    StandInShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new GLSLShaderBinding(nullptr); }
};

class StandInModule : public zvtest::StubShaderModule {
public:
    StandInModule() : StubShaderModule("glsl") {}
    Shader* createShader(TiXmlNode* node) override { return keepNamed(new StandInShader(), node); }
};

void writeTexture(const char* path, Number red) {
    Image image(2, 2, Image::IMAGE_RGBA);
    image.fill(red, 0.5, 0.25, 1);
    if (!image.savePNG(path)) std::abort();
}

} // namespace

void zvfuzz::prepareTarget() {
    // Every hub would open an audio device, which costs more than the whole parse; with no
    // audio backend at all the sound manager logs its missing device and the hub goes on.
    setenv("ALSOFT_DRIVERS", "none", 1);
    zvfuzz::makeFolder("folder");
    writeTexture(zvfuzz::diskPath("folder/default.png").c_str(), 1);
    writeTexture(zvfuzz::diskPath("folder/wall.png").c_str(), 0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("folder/input.mat", data, size);
    // Declared before the hub, so they outlive everything it registered.
    zvtest::TextureRenderer renderer;
    StandInModule module;
    CoreServices* services = CoreServices::getInstance();
    services->setRenderer(&renderer);
    services->installModule(&module);
    services->getResourceManager()->addDirResource(zvfuzz::vfsPath("folder"), false);
    delete services;
    return 0;
}
