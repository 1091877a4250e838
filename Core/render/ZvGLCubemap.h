// OpenGLCubemap, a Cubemap's OpenGL form: one cube-map texture object, owned and deleted with
// it. GL headers stay in the source.
#pragma once

#include "render/ZvCubemap.h"

namespace Zivuvuri {

class OpenGLCubemap : public Cubemap {
public:
    // Uploads each face's CPU copy (RGB or RGBA, as the face holds it) to the cube map in the
    // order +X, -X, +Y, -Y, +Z, -Z; clamp-to-edge wrapping, linear filtering. The six faces
    // must be present, square and of one size with their CPU copies: otherwise "Error:
    // cubemap faces must be six square textures of one size\n" is logged and no GL texture is
    // made (getTextureID() stays 0).
    OpenGLCubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4, Texture* t5);
    // Deletes the cube-map texture.
    ~OpenGLCubemap() override;

    unsigned int getTextureID() const { return textureID; }

private:
    unsigned int textureID = 0; // owned GL texture name; 0 for none
};

} // namespace Zivuvuri
