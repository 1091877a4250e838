// SceneMesh: the scene entity that draws one Mesh, with a material and its own shader binding
// or with a plain texture, either on the CPU (skinned by a Skeleton's bones when one is bound)
// or from the mesh's vertex buffer. Owns its mesh while ownsMesh is set (particle bodies share
// one), its binding and, while ownsSkeleton is set, its skeleton; textures and materials belong
// to their managers or makers. Whatever it borrows may go first: it then draws as without it.
// Draws through the renderer the entity was given; no graphics-library call here.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"
#include "scenes/ZvSceneEntity.h"

namespace Zivuvuri {

class Material;
class Mesh;
class ShaderBinding;
class Skeleton;
class Texture;

class SceneMesh : public SceneEntity {
public:
    // Each takes or makes its mesh and sets the bounds from it: bBoxRadius the largest vertex
    // distance from the origin, bBox Mesh::calculateBBox. No texture, material, skeleton or
    // binding, every flag off.
    // The mesh (may be null: nothing is drawn) belongs to the scene mesh from now on.
    explicit SceneMesh(Mesh* mesh);
    // A new empty mesh of that type (bounds 0).
    explicit SceneMesh(int meshType);
    // The mesh of a mesh file; one that does not load gives an empty mesh (the mesh reader
    // logs why).
    explicit SceneMesh(const String& fileName);
    // Deletes the mesh (with ownsMesh), the binding and, with ownsSkeleton, the skeleton;
    // leaves a skeleton it only borrows.
    ~SceneMesh() override;

    // In order: the material's pass 0 with the binding, or the texture when there is no
    // material or it has no shader 0 (no texture: untextured); the mesh from its vertex buffer while the vertex-buffer
    // flag is set and the mesh has one, else renderMeshLocally; the material's shader cleared;
    // and with showVertexNormals no texture bound afterwards. Nothing without a renderer.
    void Render() override;
    // With a skeleton, skins every vertex first: position = the sum over its assignments
    // that have a bone of weight x (restPosition through the bone's own rest matrix, then
    // through its final matrix), normal = the same sum of restNormal rotated alike,
    // normalised (zero stays zero); weights as stored, so a vertex without a usable
    // assignment goes to the origin. Then marks the position, normal and tangent arrays
    // dirty. With or without one, pushes the colour array (only when the mesh uses vertex
    // colours), the position, normal, tangent and texture-coordinate arrays, and draws with
    // the mesh's type. Skins even without a renderer; draws only with one.
    void renderMeshLocally();
    // Stage 0 adds the scene mesh's own fields, 1 what Render reads beyond this object (the
    // binding, the mesh and its vertex buffer, each a heap block of its own). Among thousands
    // of meshes a frame, they are out of the caches by the time they are drawn, and each miss
    // would stall the draw.
    void prefetchDrawData(int stage) const override;

    // Each null when there is none, and once a borrowed one is deleted.
    Mesh* getMesh() const { return mesh.get(); }
    Texture* getTexture() const { return texture.get(); }
    Material* getMaterial() const { return material.get(); }
    Skeleton* getSkeleton() const { return skeleton; }
    ShaderBinding* getLocalShaderOptions() const { return localShaderOptions; }

    // Installs the mesh (now owned; null draws nothing) and its bounds, and clears
    // showVertexNormals, ownsSkeleton and the vertex-buffer flag. The mesh it replaces is not
    // deleted; skeleton, material, texture and binding stay.
    void setMesh(Mesh* mesh);
    // Stores the texture (borrowed) only: a binding made earlier keeps its "diffuse" one.
    void setTexture(Texture* texture);
    // The material manager's shared texture of the image file (mipmaps on; a file that does
    // not load gives the manager's fallback texture), stored as setTexture does.
    void loadTexture(const String& fileName, bool clamp = true);
    // Stores the material (borrowed; null for none) and replaces the binding (the old one is
    // deleted) by a new one of the material's shader 0 with the texture, when one is set, as
    // its "diffuse". A material without a shader 0 is stored with no binding, and the mesh
    // draws with its texture as it does without a material.
    void setMaterial(Material* material);
    // setMaterial with the material resource of that name; an unknown name changes nothing.
    void setMaterialByName(const String& name);
    // Stores the skeleton (borrowed: ownsSkeleton is cleared; the mesh leaves the skeleton it
    // had and registers with the new one) and, unless null, points every bone assignment of
    // the mesh at the skeleton's bone of its id, or at no bone for an id past the skeleton's
    // bones. Bound once: bones the skeleton gains later are not seen.
    void setSkeleton(Skeleton* skeleton);
    // Called by a skeleton this mesh is bound to as it goes: no skeleton (so no skinning),
    // and no assignment keeps a bone of it.
    void skeletonGone(Skeleton* gone);
    // A new skeleton from the file, added as a child entity (so it updates and draws with
    // the mesh), bound with setSkeleton, and owned.
    void loadSkeleton(const String& fileName);
    // True: has the hub's renderer build the mesh's vertex buffer unless it has one, and
    // draws from it from now on (unskinned: the buffer keeps the geometry it was made from).
    // False: back to the CPU path; the buffer stays with the mesh.
    void cacheToVertexBuffer(bool cache);
    bool usesVertexBuffer() const { return useVertexBuffer; }

    unsigned int lightmapIndex = 0; // written by the scene file's reader; not drawn
    bool showVertexNormals = false; // Render unbinds the texture after drawing
    bool ownsSkeleton = false;      // the destructor deletes the skeleton
    bool ownsMesh = true;           // the destructor deletes the mesh

protected:
    Watched<Mesh> mesh;                          // owned while ownsMesh, else borrowed; may be null
    Watched<Texture> texture;                    // borrowed from the material manager
    Watched<Material> material;                  // borrowed from the resource manager
    Skeleton* skeleton = nullptr;                // owned only while ownsSkeleton
    ShaderBinding* localShaderOptions = nullptr; // owned: made by setMaterial
    bool useVertexBuffer = false;

private:
    // bBoxRadius and bBox from the mesh (0 without one).
    void takeBoundsFromMesh();
    // Points every bone assignment at the skeleton's bone of its id (none without a skeleton
    // or past its bones).
    void bindAssignments();
    // Skins every vertex from the skeleton's bones (see renderMeshLocally).
    void skinMesh();
};

} // namespace Zivuvuri
