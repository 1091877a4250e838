// ResourceManager: keeps every registered resource in one list and finds them by type and
// name, holds the installed shader modules, and owns the virtual file system (starts it,
// mounts archives and folders on its search path, stops it). Loads no file itself.
#pragma once

#include "ZvString.h"

#include <vector>

namespace Zivuvuri {

class Resource;
class ZivuvuriShaderModule;

class ResourceManager {
public:
    // Starts the virtual file system unless another manager already runs it.
    ResourceManager();
    // Prints "Shutting down resource manager..." to standard output, stops the virtual file
    // system when this is the last manager alive and this process started it, then deletes
    // every resource in list order.
    virtual ~ResourceManager();

    // Appends an archive (any kind PhysicsFS recognises) or a folder, relative to the working
    // folder, to the end of the search path. Logs "Added archive: %s\n", or "Error adding
    // archive to resource manager... %s\n" with PhysicsFS's error text (the search path is
    // then unchanged).
    void addArchive(const String& path);

    // The manager takes ownership; null is ignored.
    void addResource(Resource* resource);
    // Borrowed: modules are never deleted here.
    void addShaderModule(ZivuvuriShaderModule* module);

    // Logs "requested %s\n". The first resource of that type and name; a texture (type 0)
    // that is not registered falls back to the one registered as "default.png". Otherwise
    // null after "return NULL\n".
    Resource* getResource(int resourceType, const String& resourceName);
    // Every resource of the type, in list order; logs "requested all of type %d\n".
    std::vector<Resource*> getResources(int resourceType);

    // Always false; reads nothing.
    bool readFile(const String& fileName);

protected:
    std::vector<Resource*> resources;                 // owned, in the order added
    std::vector<ZivuvuriShaderModule*> shaderModules; // borrowed, in the order added
};

} // namespace Zivuvuri
