// Cubemap, six face images for environment lookups (a Resource of type 6), made through the
// renderer, whose backend gives it its GPU form (OpenGLCubemap, render/ZvGLCubemap.h). The
// face textures are only read while the cubemap is built, never kept.
#pragma once

#include "foundation/ZvResource.h"

namespace Zivuvuri {

class Texture;

class Cubemap : public Resource {
public:
    // Resource type 6; the faces (+X, -X, +Y, -Y, +Z, -Z) are not kept.
    Cubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4, Texture* t5);
    ~Cubemap() override;
};

} // namespace Zivuvuri
