// OpenGLVertexBuffer: collecting a mesh's attributes and uploading them as buffer objects.
#include "ZvGLVertexBuffer.h"

#include "ZvRenderer.h"

#include <GL/glew.h>

namespace Zivuvuri {

namespace {

// One buffer object with the attribute of that RenderDataArray type of every vertex, polygon
// by polygon, filled as the client arrays are; left bound. *vertices gets the vertex count.
unsigned int upload(const Mesh& mesh, int arrayType, int* vertices) {
    RenderDataArray data;
    data.arrayType = arrayType;
    data.size = RenderDataArray::sizeForType(arrayType);
    data.fillFromMesh(mesh);
    GLuint name = 0;
    glGenBuffersARB(1, &name);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    const size_t floats = static_cast<size_t>(data.count) * data.size;
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(floats * sizeof(float)),
                    floats == 0 ? nullptr : data.arrayPtr, GL_STATIC_DRAW_ARB);
    if (vertices) *vertices = data.count;
    return name;
}

} // namespace

OpenGLVertexBuffer::OpenGLVertexBuffer(Mesh* mesh) {
    meshType = mesh->getMeshType();
    verticesPerFace = meshType == Mesh::MESH_QUADS ? 4 : 3;
    vertexBufferID = upload(*mesh, RenderDataArray::VERTEX_DATA_ARRAY, &uploadedVertexCount);
    texCoordBufferID = upload(*mesh, RenderDataArray::TEXCOORD_DATA_ARRAY, nullptr);
    normalBufferID = upload(*mesh, RenderDataArray::NORMAL_DATA_ARRAY, nullptr);
    tangentBufferID = upload(*mesh, RenderDataArray::TANGENT_DATA_ARRAY, nullptr);
    colorBufferID = upload(*mesh, RenderDataArray::COLOR_DATA_ARRAY, nullptr);
    vertexCount = uploadedVertexCount;
}

OpenGLVertexBuffer::~OpenGLVertexBuffer() {
    const GLuint names[5] = {vertexBufferID, texCoordBufferID, normalBufferID, colorBufferID,
                             tangentBufferID};
    glDeleteBuffersARB(5, names);
}

} // namespace Zivuvuri
