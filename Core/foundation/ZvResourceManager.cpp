// ResourceManager over PhysicsFS, and the loading of resource folders. Scripts can make and
// delete managers of their own, and the virtual file system is one per process, so it is
// counted: the first manager starts it and only the last one stops it (and only if a manager
// started it), never under the game's feet.
#include "foundation/ZvResourceManager.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvModule.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvXmlFile.h"
#include "render/ZvCoreServices.h"
#include "render/ZvCubemap.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "screens/ZvFontManager.h"

#include <physfs.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace Zivuvuri {

namespace {

int liveManagers = 0;
bool startedFileSystem = false;

const char* lastPhysfsError() {
    const char* text = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return text ? text : "";
}

// Every file of the folder in listing order, each subfolder's files (with `recursive`) at the
// subfolder's place in the listing. The listing reports a symbolic link as a file, so a link
// back up the tree ends the walk instead of looping.
void forEachFile(const String& folderPath, bool recursive,
                 const std::function<void(const OSFileEntry&)>& visit) {
    for (const OSFileEntry& entry : OSBasics::parseFolder(folderPath, false)) {
        if (entry.type == OSBasics::FOLDER_ENTRY) {
            if (recursive) forEachFile(entry.fullPath, true, visit);
        } else {
            visit(entry);
        }
    }
}

// Every "mat" file of the walk: logs "Adding <section> from <name>\n", reads the file anew and
// hands each child element of the root's first `section` element to `make`, in document
// order. A file that does not parse is logged and skipped.
void forEachMaterialElement(const String& folderPath, bool recursive, const char* section,
                            const std::function<void(TiXmlNode*)>& make) {
    forEachFile(folderPath, recursive, [&](const OSFileEntry& entry) {
        if (entry.extension != "mat") return;
        Logger::log("Adding %s from %s\n", section, entry.nameWithoutExtension.c_str());
        TiXmlDocument document;
        if (!xmlLoadFile(document, entry.fullPath)) {
            Logger::log("XML Error: %s\n", document.ErrorDesc());
            return;
        }
        TiXmlElement* root = document.FirstChildElement();
        TiXmlElement* group = root ? root->FirstChildElement(section) : nullptr;
        if (!group) return;
        for (TiXmlElement* child = group->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            make(child);
        }
    });
}

} // namespace

ResourceManager::ResourceManager() {
    if (liveManagers++ == 0 && !PHYSFS_isInit()) startedFileSystem = PHYSFS_init(nullptr) != 0;
}

ResourceManager::~ResourceManager() {
    std::printf("Shutting down resource manager...\n");
    std::fflush(stdout);
    if (--liveManagers == 0 && startedFileSystem) {
        PHYSFS_deinit();
        startedFileSystem = false;
    }
    // A texture takes itself off the material manager's list as it goes. Each entry is read
    // only as its turn comes: one resource may be listed twice, and whatever a deletion takes
    // along reads as gone.
    for (const Watched<Resource>& entry : resources) delete entry.get();
    resources.clear();
}

void ResourceManager::addArchive(const String& path) {
    // PhysicsFS 3.0 crashes when used before it starts.
    if (!PHYSFS_isInit()) {
        Logger::log("Error adding archive to resource manager... %s\n",
                    PHYSFS_getErrorByCode(PHYSFS_ERR_NOT_INITIALIZED));
        return;
    }
    if (PHYSFS_mount(path.c_str(), nullptr, 1)) Logger::log("Added archive: %s\n", path.c_str());
    else Logger::log("Error adding archive to resource manager... %s\n", lastPhysfsError());
}

void ResourceManager::addResource(Resource* resource) {
    // Scripts can hand in nil; every lookup walks this list.
    if (resource) list(resource);
}

void ResourceManager::list(Resource* resource) {
    if (resources.size() >= 2 * listedAtLastDrop + 16) {
        resources.erase(std::remove_if(resources.begin(), resources.end(),
                                       [](const Watched<Resource>& entry) { return entry.lost(); }),
                        resources.end());
        listedAtLastDrop = resources.size();
    }
    resources.emplace_back(resource);
}

Resource* ResourceManager::find(int resourceType, const String& resourceName) const {
    for (const Watched<Resource>& entry : resources) {
        Resource* r = entry.get();
        if (r && r->getResourceType() == resourceType && r->getResourceName() == resourceName)
            return r;
    }
    return nullptr;
}

void ResourceManager::addShaderModule(ZivuvuriShaderModule* module) {
    if (!module) {
        Logger::log("ResourceManager: refused a null shader module\n");
        return;
    }
    shaderModules.push_back(module);
}

Resource* ResourceManager::getResource(int resourceType, const String& resourceName) {
    Logger::log("requested %s\n", resourceName.c_str());
    if (Resource* r = find(resourceType, resourceName)) return r;
    if (resourceType == Resource::RESOURCE_TEXTURE) {
        if (resourceName != "default.png")
            return getResource(Resource::RESOURCE_TEXTURE, "default.png");
        if (Texture* fallback = remakeFallbackTexture()) return fallback;
    }
    Logger::log("return NULL\n");
    return nullptr;
}

Texture* ResourceManager::remakeFallbackTexture() {
    if (fallbackFile.size() == 0 || find(Resource::RESOURCE_TEXTURE, "default.png")) return nullptr;
    // Cleared first: a file that no longer loads asks for the fallback in turn, and must
    // then find none rather than try again.
    const String file = fallbackFile;
    fallbackFile = String();
    bool made = false;
    Texture* texture = CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(
        file, false, true, made);
    if (!made) return nullptr;
    texture->setResourceName("default.png");
    list(texture);
    fallbackFile = file;
    return texture;
}

std::vector<Resource*> ResourceManager::getResources(int resourceType) {
    Logger::log("requested all of type %d\n", resourceType);
    std::vector<Resource*> out;
    for (const Watched<Resource>& entry : resources) {
        Resource* r = entry.get();
        if (r && r->getResourceType() == resourceType) out.push_back(r);
    }
    return out;
}

bool ResourceManager::readFile(const String&) { return false; }

// ---- Resource folders ------------------------------------------------------------------------

void ResourceManager::addDirResource(const String& folderPath, bool recursive) {
    parseTextures(folderPath, recursive);
    parsePrograms(folderPath, recursive);
    parseShaders(folderPath, recursive);
    parseCubemaps(folderPath, recursive);
    parseMaterials(folderPath, recursive);
    parseOthers(folderPath, recursive);
}

void ResourceManager::parseTextures(const String& folderPath, bool recursive) {
    MaterialManager* materials = CoreServices::getInstance()->getMaterialManager();
    forEachFile(folderPath, recursive, [&](const OSFileEntry& entry) {
        if (entry.extension != "png") return;
        Logger::log("Adding texture %s\n", entry.nameWithoutExtension.c_str());
        bool made = false;
        Texture* texture = materials->createTextureFromFile(entry.fullPath, false, true, made);
        // Only a texture made from this file now is registered. What else can come back (the
        // shared "default.png" fallback of a file that did not load, or a texture shared under
        // the same name) is registered already or not at all, and must not get a second owner
        // nor lose its own name.
        if (!made) return;
        texture->setResourceName(entry.name);
        // The first file of the fallback's name is the one it is made again from.
        if (entry.name == "default.png" && fallbackFile.size() == 0) fallbackFile = entry.fullPath;
        list(texture);
    });
}

void ResourceManager::parsePrograms(const String& folderPath, bool recursive) {
    forEachFile(folderPath, recursive, [&](const OSFileEntry& entry) {
        // Every module that takes the extension makes its own program of the file.
        for (ZivuvuriShaderModule* module : shaderModules) {
            if (!module->acceptsExtension(entry.extension)) continue;
            Resource* program = module->createProgramFromFile(entry.extension, entry.fullPath);
            if (!program) continue;
            program->setResourceName(entry.name);
            program->setResourcePath(entry.fullPath);
            list(program);
        }
    });
}

void ResourceManager::parseShaders(const String& folderPath, bool recursive) {
    MaterialManager* materials = CoreServices::getInstance()->getMaterialManager();
    forEachMaterialElement(folderPath, recursive, "shaders", [&](TiXmlNode* node) {
        Shader* shader = materials->createShaderFromXMLNode(node);
        if (!shader) return;
        Logger::log("Adding shader %s\n", shader->getName().c_str());
        shader->setResourceName(shader->getName());
        list(shader);
    });
}

void ResourceManager::parseCubemaps(const String& folderPath, bool recursive) {
    MaterialManager* materials = CoreServices::getInstance()->getMaterialManager();
    forEachMaterialElement(folderPath, recursive, "cubemaps", [&](TiXmlNode* node) {
        if (Cubemap* cubemap = materials->cubemapFromXMLNode(node)) list(cubemap);
    });
}

void ResourceManager::parseMaterials(const String& folderPath, bool recursive) {
    MaterialManager* materials = CoreServices::getInstance()->getMaterialManager();
    forEachMaterialElement(folderPath, recursive, "materials", [&](TiXmlNode* node) {
        Material* material = materials->materialFromXMLNode(node);
        if (!material) return;
        material->setResourceName(material->getName());
        list(material);
    });
}

void ResourceManager::parseOthers(const String& folderPath, bool recursive) {
    FontManager* fonts = CoreServices::getInstance()->getFontManager();
    forEachFile(folderPath, recursive, [&](const OSFileEntry& entry) {
        if (entry.extension != "ttf") return;
        Logger::log("Registering font: %s\n", entry.nameWithoutExtension.c_str());
        fonts->registerFont(entry.nameWithoutExtension, entry.fullPath);
    });
}

} // namespace Zivuvuri
