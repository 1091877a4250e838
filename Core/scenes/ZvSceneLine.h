// SceneLine: one line segment in a scene, between two fixed points or between the world
// positions of two entities it follows at every draw. Drawn in world coordinates whatever
// the entities above it do (ignoreParentMatrix). Owns its two-vertex mesh; borrows the
// entities, watching them: once either is deleted the line is drawn between its fixed points.
// Draws through Renderer.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"
#include "scenes/ZvSceneEntity.h"

namespace Zivuvuri {

class Mesh;

class SceneLine : public SceneEntity {
public:
    // A line from the first entity's world position to the second's; start and end (0, 0, 0).
    SceneLine(SceneEntity* first, SceneEntity* second);
    // A line between two fixed points, following no entity.
    SceneLine(Vector3 start, Vector3 end);
    // Deletes the mesh.
    ~SceneLine() override;

    // Replace the fixed points; a line that follows two entities keeps following them.
    void setStart(Vector3 point) { start = point; }
    void setEnd(Vector3 point) { end = point; }
    Vector3 getStart() const { return start; }
    Vector3 getEnd() const { return end; }
    Mesh* getMesh() const { return mesh; }

    // The two points (the entities' world translations while both are set and alive, else
    // start and end) into the mesh, then untextured: the position, texture-coordinate and
    // normal arrays pushed and drawn as lines. Nothing without a renderer.
    void Render() override;

protected:
    Mesh* mesh; // owned: type lines, one polygon of two vertices
    Vector3 start;
    Vector3 end;
    Watched<SceneEntity> firstEntity;  // borrowed; may be null, and a script may delete it
    Watched<SceneEntity> secondEntity; // borrowed, likewise

private:
    void makeMesh();
};

} // namespace Zivuvuri
