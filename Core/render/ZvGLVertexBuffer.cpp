// OpenGLVertexBuffer: collecting a mesh's attributes and uploading them as buffer objects.
#include "render/ZvGLVertexBuffer.h"

#include "render/ZvRenderer.h"

#include <GL/glew.h>

namespace Zivuvuri {

namespace {

// The attributes in the order of the buffer names below.
constexpr int AttributeTypes[5] = {
    RenderDataArray::VERTEX_DATA_ARRAY, RenderDataArray::TEXCOORD_DATA_ARRAY,
    RenderDataArray::NORMAL_DATA_ARRAY, RenderDataArray::TANGENT_DATA_ARRAY,
    RenderDataArray::COLOR_DATA_ARRAY};

} // namespace

OpenGLVertexBuffer::OpenGLVertexBuffer(Mesh* mesh) {
    meshType = mesh->getMeshType();
    verticesPerFace = meshType == Mesh::MESH_QUADS ? 4 : 3;
    // Every attribute is collected (polygon by polygon, as the client arrays are) before any
    // buffer is made, and the five are then made and filled in one run: the driver's objects
    // for one mesh, and their storage, come out side by side instead of between the
    // collecting's own blocks. A draw reads three of them, and one scattered over the heap
    // costs it cache and page misses at every draw.
    RenderDataArray data[5];
    for (int i = 0; i < 5; i++) {
        data[i].arrayType = AttributeTypes[i];
        data[i].size = RenderDataArray::sizeForType(AttributeTypes[i]);
        data[i].fillFromMesh(*mesh);
    }
    GLuint names[5] = {};
    glGenBuffersARB(5, names);
    for (int i = 0; i < 5; i++) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, names[i]);
        const size_t floats = static_cast<size_t>(data[i].count) * data[i].size;
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(floats * sizeof(float)),
                        floats == 0 ? nullptr : data[i].arrayPtr, GL_STATIC_DRAW_ARB);
    }
    vertexBufferID = names[0];
    texCoordBufferID = names[1];
    normalBufferID = names[2];
    tangentBufferID = names[3];
    colorBufferID = names[4];
    uploadedVertexCount = data[0].count;
    vertexCount = uploadedVertexCount;
}

OpenGLVertexBuffer::~OpenGLVertexBuffer() {
    const GLuint names[5] = {vertexBufferID, texCoordBufferID, normalBufferID, colorBufferID,
                             tangentBufferID};
    glDeleteBuffersARB(5, names);
}

} // namespace Zivuvuri
