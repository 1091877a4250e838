// ScreenMesh: a 2D entity that draws one Mesh, laid around the entity's origin, with an
// optional texture. It owns its mesh and deletes it with itself; the texture belongs to the
// material manager or to whoever made it, and may go first (the mesh then has none). No
// graphics-library call here: it draws through Renderer.
#pragma once

#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"
#include "screens/ZvScreenEntity.h"

namespace Zivuvuri {

class Image;
class Mesh;
class Polygon;
class Texture;

class ScreenMesh : public ScreenEntity {
public:
    // A new empty mesh of that type (Mesh's type codes). Size 1 x 1, top-left mode.
    explicit ScreenMesh(int meshType);
    // The mesh read from a mesh file; a file that does not load leaves it empty (the mesh
    // reader logs why).
    explicit ScreenMesh(const String& fileName);
    // Deletes the mesh (and with it its polygons); the texture is left to its manager.
    ~ScreenMesh() override;

    // Binds the texture (none: untextured), pushes the colour array when the mesh uses vertex
    // colours, then the vertex and texture-coordinate arrays, and draws with the mesh's type.
    // Nothing without a renderer.
    void Render() override;
    // Stage 0 adds the fields drawing reads after the first group, 1 the mesh's draw fields
    // and the texture's name.
    void prefetchDrawData(int stage) const override;

    Mesh* getMesh() const { return mesh; }
    // Null without a texture and once it is deleted.
    Texture* getTexture() const { return texture.get(); }
    // Borrowed; null draws untextured, and so does a texture deleted while it is set.
    void setTexture(Texture* texture);
    // The material manager's shared texture of the image file, clamped and without mipmaps,
    // which becomes this mesh's texture. A file that does not load gives the manager's
    // fallback texture (null when there is none).
    Texture* loadTexture(const String& fileName);
    // A new managed texture from the image (borrowed), clamped and without mipmaps, which
    // becomes this mesh's texture; null for a null image or without a renderer.
    Texture* loadTexture(Image* image);

protected:
    // The first polygon of the mesh, when there is one with at least `vertices` vertices:
    // looked up each time, since a script may clear or refill the mesh.
    Polygon* firstPolygon(unsigned int vertices) const;

    Mesh* mesh;               // owned; never null
    Watched<Texture> texture; // borrowed from the material manager or the texture's maker
};

} // namespace Zivuvuri
