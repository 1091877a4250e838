// OpenGLVertexBuffer: a mesh's copy on the graphics card in five buffer objects (positions,
// texture coordinates, normals, tangents, colours), made by OpenGLRenderer from the mesh as it
// is at that moment and owned by the mesh it is linked to. It never reads the mesh again.
// GL headers stay in the source; made and deleted on the main thread with the context current.
#pragma once

#include "render/ZvMesh.h"

namespace Zivuvuri {

class OpenGLVertexBuffer : public VertexBuffer {
public:
    // Uploads every vertex of every polygon, in order, as static single-precision data:
    // normals are the polygon's face normal where its useVertexNormals is false. The array
    // buffer binding is left on the colour buffer. Needs buffer objects (the renderer checks).
    explicit OpenGLVertexBuffer(Mesh* mesh);
    // Deletes the five buffer objects.
    ~OpenGLVertexBuffer() override;

    OpenGLVertexBuffer(const OpenGLVertexBuffer&) = delete;
    OpenGLVertexBuffer& operator=(const OpenGLVertexBuffer&) = delete;

    unsigned int getVertexBufferID() const { return vertexBufferID; }
    unsigned int getTextCoordBufferID() const { return texCoordBufferID; }
    unsigned int getNormalBufferID() const { return normalBufferID; }
    unsigned int getColorBufferID() const { return colorBufferID; }
    unsigned int getTangentBufferID() const { return tangentBufferID; }
    // The vertices each buffer holds; vertexCount (public) may be changed, this may not.
    int getUploadedVertexCount() const { return uploadedVertexCount; }

private:
    unsigned int vertexBufferID = 0; // owned buffer object names
    unsigned int texCoordBufferID = 0;
    unsigned int normalBufferID = 0;
    unsigned int colorBufferID = 0;
    unsigned int tangentBufferID = 0;
    int uploadedVertexCount = 0;
};

} // namespace Zivuvuri
