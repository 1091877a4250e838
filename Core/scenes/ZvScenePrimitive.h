// ScenePrimitive: a scene mesh whose geometry one of Mesh's primitive builders makes (box,
// plane, sphere, cylinder, cone, upright plane, torus), with its bounding box as the kind's
// size. Owns its mesh through SceneMesh; adds nothing else.
#pragma once

#include "foundation/ZvGlobals.h"
#include "scenes/ZvSceneMesh.h"

namespace Zivuvuri {

class ScenePrimitive : public SceneMesh {
public:
    // PrimitiveType.
    enum {
        TYPE_BOX = 0,
        TYPE_PLANE = 1,
        TYPE_SPHERE = 2,
        TYPE_CYLINDER = 3,
        TYPE_CONE = 4,
        TYPE_VPLANE = 5,
        TYPE_TORUS = 6
    };
    // A new empty quad mesh, then the kind's builder with these values:
    //   box: sizes along x, y, z (value1, value2, value3);      bBox (v1, v2, v3)
    //   plane in x-z: sizes along x, z (value1, value2);         bBox (v1, 0, v2)
    //   sphere: radius, rings, segments (value1, 2, 3);          bBox (2 v1, 2 v1, 2 v1)
    //   cylinder, cone: height, radius, segments (value1, 2, 3); bBox (2 v2, v1, 2 v2)
    //   upright plane in x-y: sizes along x, y (value1, value2); bBox (v1, v2, 0)
    //   torus: radius, tube radius, rings, tube segments (value1, 2, 3, 4); bBox (2 v1, v2, 2 v1)
    // Counts are the values truncated toward zero, held to int's range (not a number: 0).
    // value5 is used by no kind. Any other type, and a kind that would have more than
    // Mesh::MaxPrimitiveFaces faces (logged), leaves the mesh empty with bBox (0, 0, 0).
    // bBoxRadius stays 0 whatever is built, so primitives are never culled.
    ScenePrimitive(int type, Number value1 = 1, Number value2 = 1, Number value3 = 1,
                   Number value4 = 0, Number value5 = 0);
    ~ScenePrimitive() override;

    // A number from a script as a count or a pixel size: truncated toward zero, held to int's
    // range, 0 for not a number.
    static int countOf(Number value);
};

} // namespace Zivuvuri
