// ScreenLine: a ScreenMesh of one line, either between two fixed points or from one entity
// to another, followed every frame. The followed entities are borrowed and never deleted,
// and watched: once either goes the line stays as it was last placed. No graphics-library
// call here.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvWatched.h"
#include "screens/ZvScreenMesh.h"

namespace Zivuvuri {

class ScreenEntity;
class Vector2;
class Polygon;
class Vertex;

class ScreenLine : public ScreenMesh {
public:
    // A line that follows the two entities (borrowed; either may be deleted first). The
    // entities and the line are expected to share a parent: their own positions are used.
    ScreenLine(ScreenEntity* target1, ScreenEntity* target2);
    // A fixed line from start to end in the line's own coordinates (both copied; a null
    // point counts as the origin).
    ScreenLine(Vector2* start, Vector2* end);
    ~ScreenLine() override;

    // Following lines: the line moves to the first entity's position and its end to the
    // second's relative to it. Nothing for fixed lines or when a target is missing or
    // deleted.
    void Update() override;
    // The line size, then the mesh as ScreenMesh draws it.
    void Render() override;

    void setLineWidth(Number width) { lineWidth = width; }

    Number lineWidth = 1; // pixels

protected:
    // The end point, the mesh's first polygon's second vertex, looked up each time: a script
    // may clear the mesh; null once it holds none.
    Vertex* endVertex() const;
    Watched<ScreenEntity> target1; // borrowed; null for a fixed line
    Watched<ScreenEntity> target2; // borrowed

private:
    // The one polygon of two vertices at the origin.
    Polygon* buildLine();
};

} // namespace Zivuvuri
