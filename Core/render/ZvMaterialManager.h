// MaterialManager: makes every texture built from files, images or raw pixels (the
// "managed" textures, scrolled every frame and rebuilt on request), keeps the installed shader
// modules and reloads their programs, and builds shaders, cubemaps and materials from the
// elements of material files. Reaches the renderer and the resource manager through
// CoreServices; owns neither the textures nor the modules (a texture deleted by whoever owns
// it leaves the list itself). No graphics-library call here.
#pragma once

#include "foundation/ZvSlotList.h"
#include "foundation/ZvString.h"
#include "render/ZvTexture.h"

#include <vector>

class TiXmlNode;

namespace Zivuvuri {

class Cubemap;
class Image;
class Material;
class Shader;
class ZivuvuriShaderModule;

class MaterialManager {
public:
    MaterialManager();
    // Frees the lists only: no texture and no module is deleted; the textures listed are
    // told they are managed no longer.
    ~MaterialManager();

    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;

    // A new managed texture from the renderer (type 0 RGB, 1 RGBA pixels, borrowed). Null,
    // logged, without a renderer or for a size it refuses (Renderer::acceptsTextureSize: a
    // negative side or one past its maxTextureSize); this and every maker below ask before
    // anything is allocated.
    Texture* createTexture(int width, int height, char* imageData, bool clamp, bool createMipmaps,
                           int type);
    // As createTexture with the image's size, pixels and type; null for a null image.
    Texture* createTextureFromImage(Image* image, bool clamp, bool createMipmaps);
    // A managed texture of opaque white pixels (the size checked before the pixels are made).
    Texture* createNewTexture(int width, int height, bool clamp, bool createMipmaps, int type);
    // The shared texture of an image file: the managed texture whose resource path is the
    // name exactly as given, else a new RGBA texture from the file whose resource path is the
    // bare file name (after the last "/"). A file that does not load logs "Error loading
    // image, using default texture.\n" and gives the texture whose path is "default.png"
    // (when there is none, the one the hub's resource manager makes again, else null).
    Texture* createTextureFromFile(const String& fileName, bool clamp, bool createMipmaps);
    // The same, and `made` tells whether this call made the texture (false for a shared one,
    // the default texture or none).
    Texture* createTextureFromFile(const String& fileName, bool clamp, bool createMipmaps,
                                   bool& made);
    // The first managed texture with that resource path (exact bytes), else null.
    Texture* getTextureByResourcePath(const String& path) const;
    // A copy of the managed textures, in the order they were listed.
    std::vector<Texture*> getTextures() const;
    // Lists a texture made elsewhere as managed (scrolled, rebuilt, found by path); one a
    // manager lists already, or null, is left alone.
    void addTexture(Texture* texture);
    // Removes a managed texture from the list and has the renderer destroy it; a texture
    // that is not managed is left alone.
    void deleteTexture(Texture* texture);
    // Takes the texture off the list without destroying it: its owner (a resource manager, a
    // script) is deleting it. Every texture does so itself as it goes.
    void forgetTexture(Texture* texture);
    // A render-target texture from the renderer, not managed; the third argument is unused.
    Texture* createFramebufferTexture(int width, int height, int type);

    // Scrolls every managed texture by the frame's milliseconds, in list order.
    void Update(int elapsedMilliseconds);
    // Each managed texture rebuilds its GPU object from its CPU copy.
    void reloadTextures();
    // The modules recompile their programs, then every registered shader relinks.
    void reloadPrograms();
    void reloadProgramsAndTextures();

    // Appends the module (borrowed). Null is refused with "MaterialManager: refused a null
    // shader module\n": every reload and material reader calls each module listed.
    void addShaderModule(ZivuvuriShaderModule* module);

    // The readers of material-file elements. Each result is new and belongs to the caller
    // (the resource manager registers it).
    // A shader from a "shaders" child: made by the last installed module whose shader type
    // is the element's "type", with its light counts; null when none makes one. Light counts
    // that are negative, or together above Shader's limit, are refused with a log line.
    Shader* createShaderFromXMLNode(TiXmlNode* node);
    // A cubemap from a "cubemaps" child named by its "name": six texture names separated by
    // ","; null, logged, for any other count or a face with no texture.
    Cubemap* cubemapFromXMLNode(TiXmlNode* node);
    // A material from a "materials" child; never null for an element.
    Material* materialFromXMLNode(TiXmlNode* node);
    // The shader of one material pass: a new FixedShader for "type" "fixed", the registered
    // shader named by "name" when there is no "type", else null.
    Shader* setShaderFromXMLNode(TiXmlNode* node);

    // Does nothing.
    void loadMaterialsFromFile(String fileName);

    std::vector<ZivuvuriShaderModule*> shaderModules; // borrowed, in order added

private:
    // Listed: the managed textures in the order listed, each of which leaves the list as it
    // is deleted, so that every frame's scrolling and every lookup meets only live ones; a
    // game deletes them by the thousand, and leaving costs the same however many others are
    // listed.
    SlotList<Texture, MemberListing<Texture, &Texture::managerListing>> textures;
};

} // namespace Zivuvuri
