// OpenGLVertexBuffer: collecting a mesh's attributes and uploading them as buffer objects.
#include "ZvGLVertexBuffer.h"

#include "ZvPolygon.h"
#include "ZvVertex.h"

#include <GL/glew.h>

#include <vector>

namespace Zivuvuri {

namespace {

enum Attribute { POSITIONS, TEXCOORDS, NORMALS, TANGENTS, COLORS };

void append(std::vector<float>& out, const Polygon& polygon, const Vertex& v, Attribute what) {
    switch (what) {
    case POSITIONS:
        out.insert(out.end(), {static_cast<float>(v.x), static_cast<float>(v.y),
                               static_cast<float>(v.z)});
        break;
    case TEXCOORDS:
        out.insert(out.end(), {static_cast<float>(v.texCoord.x), static_cast<float>(v.texCoord.y)});
        break;
    case NORMALS: {
        const Vector3 n = polygon.useVertexNormals ? v.normal : polygon.getFaceNormal();
        out.insert(out.end(), {static_cast<float>(n.x), static_cast<float>(n.y),
                               static_cast<float>(n.z)});
        break;
    }
    case TANGENTS:
        out.insert(out.end(), {static_cast<float>(v.tangent.x), static_cast<float>(v.tangent.y),
                               static_cast<float>(v.tangent.z)});
        break;
    case COLORS:
        out.insert(out.end(), {static_cast<float>(v.vertexColor.r), static_cast<float>(v.vertexColor.g),
                               static_cast<float>(v.vertexColor.b), static_cast<float>(v.vertexColor.a)});
        break;
    }
}

// One buffer object with the attribute of every vertex, polygon by polygon; left bound.
unsigned int upload(const Mesh& mesh, Attribute what, int* vertices) {
    std::vector<float> data;
    int count = 0;
    for (const Polygon* polygon : mesh.polygons) {
        if (!polygon) continue;
        for (const Vertex* v : polygon->vertices) {
            if (!v) continue;
            append(data, *polygon, *v, what);
            count++;
        }
    }
    GLuint name = 0;
    glGenBuffersARB(1, &name);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(data.size() * sizeof(float)),
                    data.empty() ? nullptr : data.data(), GL_STATIC_DRAW_ARB);
    if (vertices) *vertices = count;
    return name;
}

} // namespace

OpenGLVertexBuffer::OpenGLVertexBuffer(Mesh* mesh) {
    meshType = mesh->getMeshType();
    verticesPerFace = meshType == Mesh::MESH_QUADS ? 4 : 3;
    vertexBufferID = upload(*mesh, POSITIONS, &uploadedVertexCount);
    texCoordBufferID = upload(*mesh, TEXCOORDS, nullptr);
    normalBufferID = upload(*mesh, NORMALS, nullptr);
    tangentBufferID = upload(*mesh, TANGENTS, nullptr);
    colorBufferID = upload(*mesh, COLORS, nullptr);
    vertexCount = uploadedVertexCount;
}

OpenGLVertexBuffer::~OpenGLVertexBuffer() {
    const GLuint names[5] = {vertexBufferID, texCoordBufferID, normalBufferID, colorBufferID,
                             tangentBufferID};
    glDeleteBuffersARB(5, names);
}

} // namespace Zivuvuri
