// MaterialManager: the managed textures, the shader modules, and the readers of the
// "shaders", "cubemaps" and "materials" elements of material files.
#include "render/ZvMaterialManager.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvModule.h"
#include "foundation/ZvResourceManager.h"
#include "foundation/ZvXmlFile.h"
#include "render/ZvCoreServices.h"
#include "render/ZvCubemap.h"
#include "render/ZvImage.h"
#include "render/ZvMaterial.h"
#include "render/ZvRenderer.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Zivuvuri {

namespace {

// Fetched anew on each call and possibly null, so callers test the result before using it.
Renderer* renderer() { return CoreServices::getInstance()->getRenderer(); }
ResourceManager* resources() { return CoreServices::getInstance()->getResourceManager(); }

// The renderer that makes a texture of that size; null, logged, for a size no renderer makes
// (a negative side, or one past the renderer's largest) or when there is no renderer yet.
Renderer* rendererForTexture(int width, int height) {
    Renderer* r = renderer();
    // Without a renderer the size is still judged, against the default limit, so an unusable size
    // is refused before the missing renderer is reported.
    const int largest = r ? r->maxTextureSize : Renderer::DefaultMaxTextureSize;
    if (!Renderer::acceptsTextureSize(width, height, largest)) return nullptr;
    if (!r) Logger::log("Error: no renderer to create a texture\n");
    return r;
}

String text(const TiXmlElement* element) {
    // TinyXML gives null for an element that is empty or whose first child is not text; that
    // becomes an empty string here, so callers need no null test.
    const char* value = element->GetText();
    return String(value ? value : "");
}

// An exact, case-sensitive match: "Shader" is not taken for "shader".
bool named(const TiXmlElement* element, const char* name) { return element->ValueStr() == name; }

// Four numbers separated by single spaces; any other count is logged with `what` and the
// colour stays.
void readColor(const TiXmlElement* element, Color* color, const char* what) {
    std::vector<String> values = text(element).split(" ");
    // The count is checked before any index is used and before the colour is touched, so a bad
    // element can neither read past the list nor leave a half-set colour.
    if (values.size() != 4) {
        Logger::log("Error: Incorrect number of values for %s (%d provided)!\n", what,
                    static_cast<int>(values.size()));
        return;
    }
    color->setColor(
        String::StringToNumber(values[0].c_str()), String::StringToNumber(values[1].c_str()),
        String::StringToNumber(values[2].c_str()), String::StringToNumber(values[3].c_str()));
}

// An element without text keeps the value it had.
void readNumber(const TiXmlElement* element, Number* value) {
    if (element->GetText()) *value = String::StringToNumber(element->GetText());
}

// A texture size the renderer can make: a value that is not a number becomes the renderer's
// size, and the result lies within 1 .. the renderer's largest side (which also keeps it
// inside an int before the renderer sees it).
Number usableSize(Number value, int full, int largest) {
    // A NaN has to go before the clamp: every comparison with it is false, so std::max and
    // std::min would hand it back unchanged, and casting it to int is undefined. Infinities are
    // replaced here too, so they give the full size and not the largest one.
    if (!std::isfinite(value)) value = full;
    // With a largest side of 4096, 0.25 becomes 1, 5000 becomes 4096 and 300.5 stays 300.5; the
    // fraction is dropped only by the casts in the caller. A full size of 0, as when there is no
    // renderer, also ends as 1.
    return std::min(std::max(value, Number(1)), Number(largest));
}

// Settles the size in three steps: the screen size, then the attributes if both are given, then
// the clamp. A record comes back even when no texture could be made, so that passes still find its
// id and size. The caller owns the result until a material takes it.
ShaderRenderTarget* readRenderTarget(const TiXmlElement* element, bool floatingPoint) {
    Renderer* r = renderer();
    const int xRes = r ? r->getXRes() : 0;
    const int yRes = r ? r->getYRes() : 0;
    const int largest = r ? r->maxTextureSize : Renderer::DefaultMaxTextureSize;

    ShaderRenderTarget* target = new ShaderRenderTarget();
    target->id = xmlAttribute(element, "id");
    Number width = xRes;
    Number height = yRes;
    const char* widthText = element->Attribute("width");
    const char* heightText = element->Attribute("height");
    // Both attributes are needed: a width alone is ignored, and the target keeps the full screen
    // size.
    if (widthText && heightText) {
        width = String::StringToNumber(widthText);
        height = String::StringToNumber(heightText);
        if (xmlAttribute(element, "sizeMode") == "normalized") {
            // Normalized sizes are fractions of the screen, capped at the whole of it: on a screen
            // 1280 wide, 0.5 gives 640 and 2 gives 1280. Only the upper end is capped here; zero
            // or a negative fraction is raised to 1 pixel by usableSize.
            width = std::min(width, Number(1)) * xRes;
            height = std::min(height, Number(1)) * yRes;
        }
    }
    const Number usableWidth = usableSize(width, xRes, largest);
    const Number usableHeight = usableSize(height, yRes, largest);
    // Compared as not-equal so that a NaN counts as changed.
    if (!(usableWidth == width && usableHeight == height)) {
        // Without a renderer the screen counts as 0 x 0, so a target without its own size is
        // reported here as well and becomes 1 x 1.
        Logger::log("Error: render target %s has an unusable size (%g x %g), using %d x %d\n",
                    target->id.c_str(), width, height, static_cast<int>(usableWidth),
                    static_cast<int>(usableHeight));
    }
    target->width = usableWidth;
    target->height = usableHeight;

    // Both start as null because the branch without a renderer leaves them untouched, and the
    // record must then hold null, not a stray pointer, for its destructor to delete.
    Texture* color = nullptr;
    Texture* depth = nullptr; // made so the target has a depth buffer
    if (r) {
        r->createRenderTextures(&color, &depth, static_cast<int>(usableWidth),
                                static_cast<int>(usableHeight), floatingPoint);
    } else {
        Logger::log("Error: no renderer to create render target %s\n", target->id.c_str());
    }
    if (color) color->setResourceName(target->id);
    target->texture = Watched<Texture>(color);
    target->depthTexture = depth;
    return target;
}

void readTargetTexture(const TiXmlElement* element, ShaderBinding* binding,
                       const std::vector<ShaderRenderTarget*>& targets, const String& material) {
    RenderTargetBinding* b = new RenderTargetBinding();
    b->id = xmlAttribute(element, "id");
    b->name = xmlAttribute(element, "name");
    // Only the exact text "in" makes the pass read the target; any other value counts as drawing
    // into it.
    b->mode = xmlAttribute(element, "mode") == "in" ? RenderTargetBinding::MODE_IN
                                                    : RenderTargetBinding::MODE_OUT;
    binding->addRenderTargetBinding(b);
    bool matched = false;
    // The search does not stop at the first match: if two targets share an id, the last one listed
    // supplies the texture and the size.
    for (ShaderRenderTarget* t : targets) {
        if (t->id != b->id) continue;
        std::printf("Assigning texture to %s\n", b->id.c_str());
        b->texture = t->texture;
        b->width = t->width;
        b->height = t->height;
        matched = true;
    }
    if (!matched) {
        Logger::log("Error: material %s has no render target %s\n", material.c_str(),
                    b->id.c_str());
    }
    // A target that is read must also be reachable as a texture under the name the shader uses;
    // one that is drawn into needs no such entry. The texture handed on is null when the matching
    // record has none.
    if (b->mode == RenderTargetBinding::MODE_IN) binding->addTexture(b->name, b->texture.get());
}

// Fills the binding of one pass from the children of its "shader" element, in document order.
// Several blocks of the same kind add up, and elements with other names are skipped without a log
// line. The targets must have been read already, since target textures are matched against that
// list by id.
void readPassChildren(const TiXmlElement* shaderElement, ShaderBinding* binding,
                      const std::vector<ShaderRenderTarget*>& targets, const String& material) {
    ResourceManager* rm = resources();
    for (const TiXmlElement* child = shaderElement->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (named(child, "params")) {
            for (const TiXmlElement* p = child->FirstChildElement("param"); p;
                 p = p->NextSiblingElement("param")) {
                binding->addParam(xmlAttribute(p, "type"), xmlAttribute(p, "name"),
                                  xmlAttribute(p, "value"));
            }
        } else if (named(child, "targettextures")) {
            for (const TiXmlElement* t = child->FirstChildElement("targettexture"); t;
                 t = t->NextSiblingElement("targettexture")) {
                readTargetTexture(t, binding, targets, material);
            }
        } else if (named(child, "textures")) {
            for (const TiXmlElement* t = child->FirstChildElement(); t;
                 t = t->NextSiblingElement()) {
                if (named(t, "texture")) {
                    // The text of the element is the resource name and its "name" attribute is the
                    // name in the shader. The downcast is unchecked and relies on the resource
                    // type asked for here, so the two must change together. Without a resource
                    // manager the name is still added, with a null texture.
                    Resource* found =
                        rm ? rm->getResource(Resource::RESOURCE_TEXTURE, text(t)) : nullptr;
                    binding->addTexture(xmlAttribute(t, "name"), static_cast<Texture*>(found));
                } else if (named(t, "cubemap")) {
                    // The same pairing holds here: RESOURCE_CUBEMAP must go with the cast to
                    // Cubemap.
                    Resource* found =
                        rm ? rm->getResource(Resource::RESOURCE_CUBEMAP, text(t)) : nullptr;
                    binding->addCubemap(xmlAttribute(t, "name"), static_cast<Cubemap*>(found));
                }
            }
        }
    }
}

} // namespace

MaterialManager::MaterialManager() {}

MaterialManager::~MaterialManager() {
    // The textures can outlive the manager. Clearing the back pointer keeps one deleted later from
    // reaching for a manager that is gone.
    for (Texture* t : textures) t->manager = nullptr;
}

// ---- Managed textures ------------------------------------------------------------------

Texture* MaterialManager::createTexture(int width, int height, char* imageData, bool clamp,
                                        bool createMipmaps, int type) {
    // The size is checked while still signed; the casts below would turn a negative side into a
    // huge unsigned one.
    Renderer* r = rendererForTexture(width, height);
    if (!r) return nullptr;
    Texture* texture =
        r->createTexture(static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                         imageData, clamp, createMipmaps, type);
    // If the renderer returns null, addTexture ignores it and the caller receives the null.
    addTexture(texture);
    return texture;
}

Texture* MaterialManager::createTextureFromImage(Image* image, bool clamp, bool createMipmaps) {
    if (!image) return nullptr;
    // The image's own type goes along so that the renderer reads the pixels in the layout they
    // were stored in.
    return createTexture(static_cast<int>(image->getWidth()), static_cast<int>(image->getHeight()),
                         image->getPixels(), clamp, createMipmaps, image->getType());
}

Texture* MaterialManager::createNewTexture(int width, int height, bool clamp, bool createMipmaps,
                                           int type) {
    // Asked before the white image is made: it is as large as the texture.
    if (!rendererForTexture(width, height)) return nullptr;
    Image image(static_cast<unsigned int>(width), static_cast<unsigned int>(height), type);
    image.fill(1, 1, 1, 1);
    return createTextureFromImage(&image, clamp, createMipmaps);
}

Texture* MaterialManager::createTextureFromFile(const String& fileName, bool clamp,
                                                bool createMipmaps) {
    bool made;
    return createTextureFromFile(fileName, clamp, createMipmaps, made);
}

Texture* MaterialManager::createTextureFromFile(const String& fileName, bool clamp,
                                                bool createMipmaps, bool& made) {
    // Set before the first return, so that every early exit reports that nothing was made.
    made = false;
    if (Texture* shared = getTextureByResourcePath(fileName)) return shared;

    Image image(fileName);
    if (!image.isLoaded()) {
        Logger::log("Error loading image, using default texture.\n");
        // The fallback is only looked up, never loaded through this method, so a missing
        // "default.png" cannot make it call itself without end.
        if (Texture* fallback = getTextureByResourcePath("default.png")) return fallback;
        // The hub's manager makes its fallback again once a script deleted the shared one.
        ResourceManager* rm = resources();
        return rm ? rm->remakeFallbackTexture() : nullptr;
    }
    Texture* texture =
        createTexture(static_cast<int>(image.getWidth()), static_cast<int>(image.getHeight()),
                      image.getPixels(), clamp, createMipmaps, Image::IMAGE_RGBA);
    // The image loaded but no texture came of it, for instance because its size was refused; the
    // default texture is not used in this case.
    if (!texture) return nullptr;
    made = true;
    // Stored as the bare file name, so a later request by that name finds it again.
    const size_t slash = fileName.rfind("/");
    // For "textures/rock.png" the last slash is at 8, so substr(9) stores "rock.png"; a name
    // without a slash is stored whole.
    texture->setResourcePath(slash == String::npos ? fileName : fileName.substr(slash + 1));
    return texture;
}

Texture* MaterialManager::getTextureByResourcePath(const String& path) const {
    for (Texture* t : textures)
        if (t->getResourcePath() == path) return t;
    return nullptr;
}

// The caller gets a list of its own and may delete textures while walking it, but the pointers are
// plain: one whose texture has been deleted must not be used again.
std::vector<Texture*> MaterialManager::getTextures() const { return textures; }

void MaterialManager::addTexture(Texture* texture) {
    // The manager pointer doubles as the mark of being listed. Testing it keeps a texture from
    // being listed twice, or by two managers at once.
    if (!texture || texture->manager) return;
    textures.push_back(texture);
    texture->manager = this;
}

void MaterialManager::deleteTexture(Texture* texture) {
    if (!texture || texture->manager != this) return;
    // Taken off the list first, while the texture still exists. Its manager is null from then on,
    // so when the texture leaves by itself on deletion there is nothing more to do.
    forgetTexture(texture);
    if (Renderer* r = renderer()) r->destroyTexture(texture);
}

void MaterialManager::forgetTexture(Texture* texture) {
    if (!texture || texture->manager != this) return;
    textures.removeFirst(texture);
    // Cleared together with the removal, so that the pointer is set only while the texture is
    // listed and addTexture can list it again.
    texture->manager = nullptr;
}

Texture* MaterialManager::createFramebufferTexture(int width, int height, int) {
    // The size check is shared with managed textures, but the result is not passed to addTexture,
    // so scrolling, reloading and lookup by path do not touch it.
    Renderer* r = rendererForTexture(width, height);
    if (!r) return nullptr;
    return r->createFramebufferTexture(static_cast<unsigned int>(width),
                                       static_cast<unsigned int>(height));
}

// Slot by slot: nothing these call changes the list.
void MaterialManager::Update(int elapsedMilliseconds) {
    // The bound counts slots, not textures: a slot may be empty, hence the null test.
    for (std::size_t s = 0; s < textures.slotCount(); ++s)
        if (Texture* t = textures.slot(s)) t->updateScroll(elapsedMilliseconds);
}

void MaterialManager::reloadTextures() {
    // Walks the slots as Update does, so recreateFromImageData must not add or remove managed
    // textures.
    for (std::size_t s = 0; s < textures.slotCount(); ++s)
        if (Texture* t = textures.slot(s)) t->recreateFromImageData();
}

void MaterialManager::reloadPrograms() {
    // Modules go first, because a shader that relinked before its programs were recompiled would
    // pick up the old ones. Without a resource manager only this half is done.
    for (ZivuvuriShaderModule* m : shaderModules) m->reloadPrograms();
    ResourceManager* rm = resources();
    if (!rm) return;
    // The cast is valid only because the list is asked for by RESOURCE_SHADER.
    for (Resource* r : rm->getResources(Resource::RESOURCE_SHADER))
        static_cast<Shader*>(r)->reload();
}

void MaterialManager::reloadProgramsAndTextures() {
    reloadTextures();
    reloadPrograms();
}

void MaterialManager::addShaderModule(ZivuvuriShaderModule* module) {
    if (!module) {
        Logger::log("MaterialManager: refused a null shader module\n");
        return;
    }
    shaderModules.push_back(module);
}

// ---- Material-file readers -------------------------------------------------------------

Shader* MaterialManager::createShaderFromXMLNode(TiXmlNode* node) {
    // TinyXML's ToElement gives null for comments and text, so a caller can pass any child node
    // and gets null for those that are not elements.
    TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element) return nullptr;
    const char* type = element->Attribute("type");
    if (!type) return nullptr;

    Shader* shader = nullptr;
    for (ZivuvuriShaderModule* m : shaderModules) {
        if (m->getShaderType() == type) shader = m->createShader(node);
    }
    if (!shader) return nullptr;

    // atoi gives 0 for text that does not begin with a number, so such a count means no lights and
    // is not reported.
    int areaLights = std::atoi(xmlAttribute(element, "numAreaLights").c_str());
    int spotLights = std::atoi(xmlAttribute(element, "numSpotLights").c_str());
    // Each light is a fixed-function light of its own, and there are only so many.
    if (areaLights < 0 || spotLights < 0 || areaLights > Shader::MaxLights ||
        spotLights > Shader::MaxLights - areaLights) {
        // Area lights are served first and spot lights get what is left: if the limit were 8, 6
        // and 5 would become 6 and 2, and -1 and 9 would become 0 and 8. The test above subtracts
        // instead of adding, so two huge counts cannot overflow an int.
        const int usableArea = std::min(std::max(areaLights, 0), Shader::MaxLights);
        const int usableSpot = std::min(std::max(spotLights, 0), Shader::MaxLights - usableArea);
        Logger::log(
            "Error: shader %s asks for %d area and %d spot lights; %d lights at most, "
            "using %d and %d\n",
            shader->getName().c_str(), areaLights, spotLights, Shader::MaxLights, usableArea,
            usableSpot);
        areaLights = usableArea;
        spotLights = usableSpot;
    }
    // Stored only after the limits are applied, so the two counts are never negative and together
    // never exceed MaxLights.
    shader->numAreaLights = areaLights;
    shader->numSpotLights = spotLights;
    return shader;
}

Cubemap* MaterialManager::cubemapFromXMLNode(TiXmlNode* node) {
    TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element) return nullptr;
    // Nothing is trimmed: every byte between two commas belongs to the name.
    std::vector<String> names = text(element).split(",");
    if (names.size() != 6) {
        Logger::log("Error: A cubemap must contain 6 images \n");
        return nullptr;
    }
    // Both services are needed, one to find the faces and the other to join them, so they are
    // checked together before any face is looked up.
    ResourceManager* rm = resources();
    Renderer* r = renderer();
    if (!rm || !r) {
        Logger::log("Error: no renderer to create cubemap %s\n",
                    xmlAttribute(element, "name").c_str());
        return nullptr;
    }
    Texture* faces[6];
    for (int i = 0; i < 6; i++) {
        faces[i] = static_cast<Texture*>(rm->getResource(Resource::RESOURCE_TEXTURE, names[i]));
        // Only when not even "default.png" is registered; the renderer needs all six faces.
        if (!faces[i]) {
            Logger::log("Error: cubemap %s has no texture for %s\n",
                        xmlAttribute(element, "name").c_str(), names[i].c_str());
            return nullptr;
        }
    }
    // The faces are passed on in the order in which the element names them; nothing here sorts
    // them or compares their sizes.
    Cubemap* cubemap = r->createCubemap(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    if (cubemap) cubemap->setResourceName(xmlAttribute(element, "name"));
    return cubemap;
}

// Ownership depends on the branch: a shader made for a "type" belongs to the caller, while one
// found by "name" stays with the resource manager. The caller tells them apart by the presence of
// "type", as materialFromXMLNode does.
Shader* MaterialManager::setShaderFromXMLNode(TiXmlNode* node) {
    TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element) return nullptr;
    // A module's shader cannot be made inside a material: only "fixed" makes one here.
    if (const char* type = element->Attribute("type")) {
        // Any other type gives null even if a "name" is present, since the lookup below is reached
        // only without a "type".
        return String(type) == "fixed" ? new FixedShader() : nullptr;
    }
    ResourceManager* rm = resources();
    if (!rm) return nullptr;
    return static_cast<Shader*>(
        rm->getResource(Resource::RESOURCE_SHADER, xmlAttribute(element, "name")));
}

// Works in two walks over the children: the first makes the render targets, the second reads the
// values and passes. Targets and passes are gathered in local lists and handed to the material at
// the end, each in document order.
Material* MaterialManager::materialFromXMLNode(TiXmlNode* node) {
    TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element) return nullptr;
    Material* material = new Material(xmlAttribute(element, "name"));

    // First every render target, so passes written before their targets still find them.
    std::vector<ShaderRenderTarget*> targets;
    for (const TiXmlElement* child = element->FirstChildElement("rendertargets"); child;
         child = child->NextSiblingElement("rendertargets")) {
        // The flag is never set back, so it also covers later blocks: with a plain block, an
        // "rgba_fp16" block and another plain one, the targets of the second and third are
        // floating-point, those of the first are not.
        if (xmlAttribute(child, "type") == "rgba_fp16") material->fp16RenderTargets = true;
        for (const TiXmlElement* t = child->FirstChildElement("rendertarget"); t;
             t = t->NextSiblingElement("rendertarget")) {
            targets.push_back(readRenderTarget(t, material->fp16RenderTargets));
        }
    }

    // Keeps a shader and its binding together until both are appended, as the material stores them
    // in parallel lists.
    struct Pass {
        Shader* shader;
        ShaderBinding* binding;
    };
    std::vector<Pass> passes;
    for (TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        // If a value element is repeated, the last one that can be read wins, because the readers
        // leave the old value in place when they cannot use an element.
        if (named(child, "specularValue")) {
            readNumber(child, &material->specularValue);
        } else if (named(child, "specularStrength")) {
            readNumber(child, &material->specularStrength);
        } else if (named(child, "specularColor")) {
            readColor(child, &material->specularColor, "specularColor");
        } else if (named(child, "diffuseColor")) {
            readColor(child, &material->diffuseColor, "diffuseColor");
        } else if (named(child, "shader")) {
            Shader* shader = setShaderFromXMLNode(child);
            // The whole pass is dropped, so pass indices count only the passes made: of three
            // "shader" elements with an unknown second one, the third becomes pass 1.
            if (!shader) continue;
            // A shader made by the element (not one found by name) is the material's own.
            if (child->Attribute("type")) material->adoptShader(shader);
            ShaderBinding* binding = shader->createBinding();
            // A shader made for this element was adopted just above, before this exit, so it is
            // still deleted with the material although its pass is dropped.
            if (!binding) continue;
            // The local target list is passed because the material holds no targets yet at this
            // point.
            readPassChildren(child, binding, targets, material->getName());
            passes.push_back({shader, binding});
        }
    }

    // Each record was made above and has no owner yet, so none is refused; from here on the
    // material deletes them.
    for (ShaderRenderTarget* t : targets) material->addShaderRenderTarget(t);
    for (const Pass& p : passes) material->addShader(p.shader, p.binding);
    return material;
}

void MaterialManager::loadMaterialsFromFile(String) {}

} // namespace Zivuvuri
