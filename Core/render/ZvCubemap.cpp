// Cubemap: the resource of six faces, whose GPU form the renderer's backend makes.
#include "render/ZvCubemap.h"

namespace Zivuvuri {

Cubemap::Cubemap(Texture*, Texture*, Texture*, Texture*, Texture*, Texture*)
    : Resource(RESOURCE_CUBEMAP) {}

Cubemap::~Cubemap() {}

} // namespace Zivuvuri
