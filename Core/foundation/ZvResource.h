// Resource: the base of everything the engine finds by type and name (textures, materials,
// shaders, programs, cubemaps). Holds only its type code, name and path; the ResourceManager
// owns every registered resource.
#pragma once

#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"

#include <memory>

namespace Zivuvuri {

class Resource {
public:
    // Type codes; no other values exist.
    enum {
        RESOURCE_TEXTURE = 0,
        RESOURCE_MATERIAL = 1,
        RESOURCE_SHADER = 2,
        RESOURCE_PROGRAM = 3,
        RESOURCE_CUBEMAP = 6
    };

    explicit Resource(int type);
    virtual ~Resource();

    int getResourceType() const { return resourceType; }
    String& getResourceName() { return resourceName; }
    String& getResourcePath() { return resourcePath; }
    void setResourceName(const String& name) { resourceName = name; }
    void setResourcePath(const String& path) { resourcePath = path; }

    // True until the resource is destroyed, for whoever lists a resource it does not own and
    // may outlive it (a shader module the programs and shaders a script's resource manager
    // deletes). Made on the first request: most resources are never asked.
    std::shared_ptr<const bool> getAliveFlag() const;

protected:
    int resourceType;
    String resourcePath; // the file it came from; empty unless set
    String resourceName; // the name it is found by; empty unless set

private:
    AliveFlag alive; // made at the first getAliveFlag
};

} // namespace Zivuvuri
