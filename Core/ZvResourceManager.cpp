// ResourceManager over PhysicsFS. Scripts can make and delete managers of their own, and the
// virtual file system is one per process, so it is counted: the first manager starts it and
// only the last one stops it (and only if a manager started it), never under the game's feet.
#include "ZvResourceManager.h"

#include "ZvLogger.h"
#include "ZvResource.h"

#include <physfs.h>

#include <cstdio>

namespace Zivuvuri {

namespace {

int liveManagers = 0;
bool startedFileSystem = false;

const char* lastPhysfsError() {
    const char* text = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return text ? text : "";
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
    for (Resource* r : resources) delete r;
    resources.clear();
}

void ResourceManager::addArchive(const String& path) {
    // PhysicsFS 3.0 crashes when used before it starts.
    if (!PHYSFS_isInit()) {
        Logger::log("Error adding archive to resource manager... %s\n",
                    PHYSFS_getErrorByCode(PHYSFS_ERR_NOT_INITIALIZED));
        return;
    }
    if (PHYSFS_mount(path.c_str(), nullptr, 1))
        Logger::log("Added archive: %s\n", path.c_str());
    else
        Logger::log("Error adding archive to resource manager... %s\n", lastPhysfsError());
}

void ResourceManager::addResource(Resource* resource) {
    // Scripts can hand in nil; every lookup walks this list.
    if (resource) resources.push_back(resource);
}

void ResourceManager::addShaderModule(ZivuvuriShaderModule* module) {
    shaderModules.push_back(module);
}

Resource* ResourceManager::getResource(int resourceType, const String& resourceName) {
    Logger::log("requested %s\n", resourceName.c_str());
    for (Resource* r : resources) {
        if (r->getResourceType() == resourceType && r->getResourceName() == resourceName) return r;
    }
    if (resourceType == Resource::RESOURCE_TEXTURE && resourceName != "default.png")
        return getResource(Resource::RESOURCE_TEXTURE, "default.png");
    Logger::log("return NULL\n");
    return nullptr;
}

std::vector<Resource*> ResourceManager::getResources(int resourceType) {
    Logger::log("requested all of type %d\n", resourceType);
    std::vector<Resource*> out;
    for (Resource* r : resources)
        if (r->getResourceType() == resourceType) out.push_back(r);
    return out;
}

bool ResourceManager::readFile(const String&) {
    return false;
}

} // namespace Zivuvuri
