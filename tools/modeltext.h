// A skinned model described as text and the three files the engine reads it from: a column
// turned about the vertical axis (a lathe) whose rings are weighted to the bones of a
// skeleton, and one looping animation that turns those bones. The mesh is built as an engine
// Mesh, which writes its own file; the skeleton and animation files have no writer in the
// engine and are written here byte for byte as the skeleton reads them. Lines starting with
// ";" and blank lines are ignored; the others are
//   sides <n>                          the column's sides, 3 to 64 (8 without it), before any ring
//   bone <name> <parent | -> <x> <y> <z>
//                                      a bone at its place relative to its parent bone, or to
//                                      the model's origin for "-"; a parent comes before its
//                                      children
//   ring <height> <radius> <bone> <weight> [<bone> <weight> ...]
//                                      a ring of the column, from the bottom up (a radius of 0
//                                      closes the column in a point); each bone named moves it
//                                      by its share of the weights
//   animation <seconds>                the length of the animation, which loops
//   turn <bone> <x | y | z> <degrees> <degrees> ...
//                                      the bone's turn about that axis of its own, at keys spread
//                                      evenly over the animation, the first at its start and the
//                                      last at its end (write the first again last for a loop
//                                      without a jump); the turn goes at an even pace between keys
// No file access here.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zivuvuri {
class Mesh;
}

namespace modeltext {

struct Bone {
    std::string name;
    int parent;   // an index of an earlier bone, -1 for a root
    double at[3]; // relative to the parent
};

struct Ring {
    double height, radius;
    std::vector<std::pair<int, double>> weights; // (bone index, weight)
};

struct Turn {
    int bone;
    int axis; // 0 x, 1 y, 2 z
    std::vector<double> degrees;
};

struct Model {
    int sides = 8;
    std::vector<Bone> bones;
    std::vector<Ring> rings;
    double seconds = 0; // 0: no animation line yet
    std::vector<Turn> turns;
};

// Reads the text into `model`. On the first fault (an unknown word, a missing or extra
// number, sides outside 3 to 64 or after a ring, a bone named twice or whose parent is not
// an earlier bone, a ring no higher than the one below it or of a negative radius, a weight
// not above 0 or for a bone not yet named, a turn before the animation line or of a bone not
// named or turned already, an axis other than x, y or z, fewer than 2 keys, an animation
// length not above 0 or given twice; at the end: no bone, fewer than 2 rings, no animation)
// false, and `error` holds "<name>:<line>: <what>".
bool parse(const std::string& text, const std::string& name, Model* model, std::string* error);

// The column as a quad mesh: one quad a side between each ring and the next, facing out,
// every vertex bearing its ring's bone weights (bone ids are the bones' indices in the
// skeleton file), with smooth normals.
std::unique_ptr<Zivuvuri::Mesh> mesh(const Model& model);

// The skeleton file: each bone at its place relative to its parent, unturned and unscaled,
// with the inverse of its place in the model as its rest transform, so that the mesh,
// skinned at the bones' base pose, stands where it was built.
std::string skeletonFile(const Model& model);

// The animation file: one track a turned bone, holding its four rotation curves (w, x, y, z,
// as (value, time) keys at even times).
std::string animationFile(const Model& model);

} // namespace modeltext
