// Mesh, the geometry every drawn shape is made of (owned polygons, the renderer's cached
// float arrays with their dirty flags, an optional GPU copy), its primitive builders, normal
// passes and the mesh file; and VertexBuffer, the base of that GPU copy.
// No drawing here: the renderer builds the arrays and buffers (Renderer::pushDataArrayForMesh,
// Renderer::createVertexBufferForMesh).
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvPrefetch.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <memory>
#include <vector>

class OSFILE;

namespace Zivuvuri {

class Polygon;
class RenderDataArray;
class Vertex;

// A mesh's copy on the graphics card, made by the renderer from the mesh as it was at that
// moment and never refreshed. Only the renderer's own kind is ever drawn.
class VertexBuffer {
public:
    VertexBuffer() = default;
    virtual ~VertexBuffer() = default;

    int getVertexCount() const { return vertexCount; }

    int verticesPerFace = 0; // 4 for a quad mesh, 3 for any other type
    int meshType = 0;        // the mesh's type when the buffer was made
    int vertexCount = 0;     // vertices uploaded
};

class Mesh {
public:
    // Mesh types. Any other code is accepted, drawn as triangles and stored with one
    // vertex per face.
    enum {
        MESH_QUADS = 0,
        MESH_TRIANGLES = 1,
        MESH_TRIANGLE_FAN = 2,
        MESH_SOLID_TRIANGLES = 3, // filled even in wireframe mode
        MESH_LINES = 4,
        MESH_POINTS = 5
    };
    // Render-array slots; slot i holds the array of RenderDataArray type i (0 to 4 are used).
    enum { RENDER_ARRAY_SLOTS = 16 };

    // An empty mesh of that type: no polygons, no buffer, every array null and clean.
    explicit Mesh(int meshType);
    // An empty triangle mesh into which loadMesh(fileName) reads; the file's type replaces
    // the triangles. A file that does not open or read leaves it empty (logged).
    explicit Mesh(const String& fileName);
    // Does what clearMesh does.
    virtual ~Mesh();

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    int getMeshType() const { return meshType; }
    // Changes the type only (no flag, no buffer).
    void setMeshType(int type) { meshType = type; }

    // Appends the polygon, which then belongs to the mesh, and sets flags 0 to 4.
    void addPolygon(Polygon* polygon);
    unsigned int getPolygonCount() const { return static_cast<unsigned int>(polygons.size()); }
    // Null (logged) when index is not below the count.
    Polygon* getPolygon(unsigned int index) const;
    // The sum of the polygons' vertex counts.
    unsigned int getVertexCount() const;

    // Sets useVertexNormals of every polygon, and flag 2.
    void useVertexNormals(bool flag);
    // Polygon::calculateTangent on every polygon, then flag 4.
    void calculateTangents();
    // (2 max|x|, 2 max|y|, 2 max|z|) over every vertex: the size of a box centred on the
    // origin that holds the mesh, not its tight bounds. (0, 0, 0) when empty.
    Vector3 calculateBBox() const;

    VertexBuffer* getVertexBuffer() const { return vertexBuffer; }
    // Links the buffer, which then belongs to the mesh. A buffer linked before is not
    // deleted: link one only to a mesh that has none.
    void setVertexBuffer(VertexBuffer* buffer);
    bool hasVertexBuffer() const { return vertexBufferLinked; }

    // Deletes every polygon (and so every vertex), the vertex buffer and every render array;
    // clears vertexBufferLinked and useVertexColors. The type and the dirty flags stay.
    void clearMesh();

    // The mesh record, little-endian, no header: int32 mesh type, uint32 face count, then
    // per face 4 (type 0), 3 (type 1) or 1 (any other type) vertex records of float32
    // position (3), normal (3), colour (4) and texture coordinate (2), a uint32 bone count
    // and that many (uint32 bone id, float32 weight) pairs. Scene files embed it unchanged.
    //
    // Reads one record at the file's position and appends its faces; the type replaces the
    // mesh's. Each vertex takes the stored normal as normal and restNormal, its weights
    // clamped to 0..1 and divided by their sum (unless it is 0); every polygon's tangent is
    // then computed and flags 0 to 4 set. Face normals stay zero. Every count is checked
    // against the bytes left in the file: a truncated or damaged record (a face or bone
    // count the file cannot hold) is refused whole with one log line, the mesh unchanged,
    // and false returned.
    bool loadFromFile(OSFILE* file);
    // Opens the file ("rb") and reads it as above. A file that does not open logs
    // "Error opening mesh file <name>" (no line break) and returns false.
    bool loadMesh(const String& fileName);
    // Writes the record at the file's position. Faces are written in the shape the reader
    // takes: for types other than 0 and 1 every vertex is a face of its own (drawn the same);
    // a quad mesh with a face that is not 4 vertices, or a triangle mesh with one that is not
    // 3, cannot be stored and is refused with a log line, nothing written. False on refusal
    // or a failed write.
    bool saveToFile(OSFILE* file) const;
    // Opens the disk file ("wb") and writes the record. A file that does not open logs
    // "Error opening mesh file for saving: <name>" (no line break); a refused mesh is logged
    // before the file is opened, so an existing file stays as it was.
    bool saveToFile(const String& fileName) const;

    // The most faces one call of a primitive builder adds: a face costs about 800 bytes of
    // mesh, so a script's stray count would otherwise allocate until the machine gives out.
    // The limit holds one call to some 200 MB (a sphere of 257 rings by 512 segments).
    static constexpr long long MaxPrimitiveFaces = 262144;
    // The faces the counted builders add for these counts, in 64 bits so that no product
    // overflows: cone 2 s, cylinder 4 s, sphere 2 s (r - 1), torus 2 r t; 0 when a count adds
    // no face.
    static long long coneFaces(long long segments);
    static long long cylinderFaces(long long segments);
    static long long sphereFaces(long long rings, long long segments);
    static long long torusFaces(long long rings, long long tubeSegments);

    // Primitive builders. Each appends its faces with a separate vertex for every corner of
    // every face, then smooths the normals of the whole mesh (calculateNormals(true, 90)),
    // recomputes every tangent and sets flags 0 to 4. The plane, upright plane, box, cone and
    // cylinder then move every vertex of the mesh (older polygons too, restPosition never)
    // so that the new primitive is centred. The three quad builders keep the mesh type; the
    // others set it to MESH_TRIANGLES. Counts of 0 or less add no face. Counts that would add
    // more than MaxPrimitiveFaces faces change nothing and log "Error: <kind> of <n> faces
    // refused, 262144 at most\n" (kind "cone", "cylinder", "sphere" or "torus").
    void createPlane(Number width, Number depth);   // one quad in the x-z plane, facing +y
    void createVPlane(Number width, Number height); // one quad in the x-y plane, facing -z
    void createBox(Number width, Number height, Number depth);       // 6 quads, rounded shading
    void createCone(Number height, Number radius, int segments);     // around the y axis
    void createCylinder(Number height, Number radius, int segments); // capped, around y
    void createSphere(Number radius, int rings, int segments);       // centred on the origin
    void createTorus(Number radius, Number tubeRadius, int rings, int tubeSegments); // in x-z

    // Face normals for every polygon (copied into its vertices); with smooth, every vertex
    // normal then becomes the normalised mean of the face normals of every polygon that has
    // a vertex at exactly its position, summed in mesh order (getConnectedFaces's), zero at a
    // NaN position. Time linear in the vertices, however many faces share a position. Sets
    // flag 2. The angle has no effect (callers pass 90).
    void calculateNormals(bool smooth, Number angle);
    // The polygons, in mesh order and each once, that have a vertex at exactly the position
    // of the given one (no tolerance).
    std::vector<Polygon*> getConnectedFaces(Vertex* vertex) const;
    // The largest distance of a vertex from the origin; 0 for an empty mesh.
    Number getRadius() const;
    // Moves every vertex so that the centre of the bounds (taken with the origin included)
    // lies at the origin; returns the amount subtracted. Sets flag 0.
    Vector3 recenterMesh();

    // Sets flags 0 to 4 (position, colour, normal, texture coordinate, tangent): for a change
    // that gives every vertex array a new length.
    void setAttributesDirty();
    // Starts loading, without waiting, what a draw of the mesh reads of it: its fields below
    // up to the five attributes' slots (ZvPrefetch.h).
    void prefetchDrawFields() const {
        const char* start = reinterpret_cast<const char*>(this);
        prefetchBlock(start, reinterpret_cast<const char*>(renderArrays + 5) - start);
    }

    // True until the mesh is destroyed, for whoever draws a mesh it does not own (the bodies
    // of a particle emitter share the script's mesh, which the script may delete first).
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

    // The type and the colour flag first: a draw reads them with the array slots, all in
    // one cache line.
    int meshType;
    bool useVertexColors = false;              // drawing pushes the colour array only when set
    bool renderArrayDirty[RENDER_ARRAY_SLOTS]; // set by whoever changes an attribute
    RenderDataArray* renderArrays[RENDER_ARRAY_SLOTS]; // owned; null until the first push
    VertexBuffer* vertexBuffer = nullptr;              // owned, or null
    bool vertexBufferLinked = false;                   // what hasVertexBuffer returns
    std::vector<Polygon*> polygons;                    // owned, in drawing order

private:
    // The record's bytes in the reader's shape; false (logged) when it cannot be stored.
    bool encodeRecord(std::vector<unsigned char>& out) const;
    // Reads one record; `source` names it in the log line ("record" or "file <name>").
    bool readRecord(OSFILE* file, const String& source);
    // The builders' common ending: smooth normals, tangents, flags 0 to 4.
    void finishPrimitive();
    // False, after the builders' log line, when `faces` passes MaxPrimitiveFaces.
    static bool primitiveFits(const char* kind, long long faces);
    // Adds the offset to x, y and z of every vertex (restPosition stays).
    void translateVertices(Number dx, Number dy, Number dz);

    AliveFlag alive; // made at the first getAliveFlag
};

} // namespace Zivuvuri
