// OpenGLCubemap: six checked faces uploaded to one cube-map texture.
#include "render/ZvGLCubemap.h"

#include "foundation/ZvLogger.h"
#include "render/ZvGLTexture.h"

#include <GL/glew.h>

namespace Zivuvuri {

OpenGLCubemap::OpenGLCubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4,
                             Texture* t5)
    : Cubemap(t0, t1, t2, t3, t4, t5) {
    Texture* faces[6] = {t0, t1, t2, t3, t4, t5};
    // GL refuses faces that are not square or differ in size and then samples the whole cube
    // as black without a word; a missing face or CPU copy would be read through null.
    const int size = t0 ? t0->getWidth() : 0;
    for (Texture* face : faces) {
        if (!face || size <= 0 || face->getWidth() != size || face->getHeight() != size ||
            !face->getTextureData()) {
            Logger::log("Error: cubemap faces must be six square textures of one size\n");
            return;
        }
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    textureID = name;
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);

    {
        TightUnpack unpack;
        for (int i = 0; i < 6; i++) {
            GLenum format = faces[i]->getPixelSize() == 4 ? GL_RGBA : GL_RGB;
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGBA, size, size, 0, format,
                         GL_UNSIGNED_BYTE, faces[i]->getTextureData());
        }
    }

    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

OpenGLCubemap::~OpenGLCubemap() {
    if (textureID != 0) {
        GLuint name = textureID;
        glDeleteTextures(1, &name);
    }
}

} // namespace Zivuvuri
