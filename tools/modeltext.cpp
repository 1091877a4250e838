// The model description reader, its mesh and its skeleton and animation files.
#include "modeltext.h"

#include "descriptiontext.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace modeltext {

namespace {

// Curve types of an animation track: the rotation's w, x, y and z.
constexpr uint32_t QuatW = 3;

using descriptiontext::number;
using descriptiontext::words;

int boneIndex(const Model& model, const std::string& name) {
    for (size_t i = 0; i < model.bones.size(); ++i)
        if (model.bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// The bone's place in the model: its own offset and those of its parents.
void placeInModel(const Model& model, int bone, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    // Adding the offsets is enough because bones are unturned in the base pose. A root at height 1
    // with a child 2 above it puts the child at 3. The walk ends because a parent's index is
    // always below its child's.
    for (int b = bone; b >= 0; b = model.bones[b].parent)
        for (int i = 0; i < 3; ++i) out[i] += model.bones[b].at[i];
}

// Collects a file's bytes with the lowest byte of each number first, whatever the byte order of
// the machine: u32(3) appends 03 00 00 00.
struct Bytes {
    std::string s;
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    }
    void f32(double value) {
        const float f = static_cast<float>(value);
        uint32_t bits;
        // Copies the float's bit pattern instead of converting its value, so 1.0 goes out as
        // 0x3f800000.
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
};

} // namespace

// The model is emptied first, so nothing of an earlier parse survives. After a fault it keeps what
// the lines before the faulty one gave.
bool parse(const std::string& text, const std::string& name, Model* model, std::string* error) {
    *model = Model();
    int lineNumber = 0;
    // Reads the line number when called, so the checks after the loop name the last line.
    auto fail = [&](const std::string& what) {
        *error = name + ":" + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    // Succeeds with an empty list when no words are left from `from` on, so callers check the word
    // count first, before they use n[0] and the rest.
    auto numbers = [&](const std::vector<std::string>& w, size_t from, std::vector<double>* out) {
        out->clear();
        for (size_t i = from; i < w.size(); ++i) {
            double v;
            if (!number(w[i], &v)) return false;
            out->push_back(v);
        }
        return true;
    };

    std::istringstream in(text);
    std::string line;
    std::vector<double> n;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == ';') continue;
        const std::string& word = w[0];

        if (word == "sides") {
            if (w.size() != 2 || !numbers(w, 1, &n)) return fail("sides takes one number");
            if (!model->rings.empty()) return fail("the sides come before the rings");
            // Tested while still a double, so 3.5 is refused and a huge number never reaches the
            // cast to int.
            if (n[0] != std::floor(n[0]) || n[0] < 3 || n[0] > 64)
                return fail("a column has 3 to 64 sides");
            model->sides = static_cast<int>(n[0]);
        } else if (word == "bone") {
            if (w.size() != 6 || !numbers(w, 3, &n))
                return fail("bone takes a name, a parent (or -) and three numbers");
            if (boneIndex(*model, w[1]) >= 0) return fail("bone \"" + w[1] + "\" again");
            // Looked up before this bone is added, so a bone cannot be its own parent and each
            // parent has a lower index. placeInModel relies on that to end.
            const int parent = w[2] == "-" ? -1 : boneIndex(*model, w[2]);
            if (w[2] != "-" && parent < 0)
                return fail("the parent \"" + w[2] + "\" is no earlier bone");
            model->bones.push_back({w[1], parent, {n[0], n[1], n[2]}});
        } else if (word == "ring") {
            // The word, height and radius make three and each pair adds two, so a valid line has
            // an odd count, 5 at least.
            if (w.size() < 5 || w.size() % 2 != 1)
                return fail("ring takes a height, a radius and pairs of a bone and a weight");
            Ring ring;
            if (!number(w[1], &ring.height) || !number(w[2], &ring.radius))
                return fail("a ring's height and radius are numbers");
            if (!model->rings.empty() && ring.height <= model->rings.back().height)
                return fail("each ring is higher than the one below it");
            if (ring.radius < 0) return fail("a ring's radius cannot be negative");
            for (size_t i = 3; i < w.size(); i += 2) {
                const int bone = boneIndex(*model, w[i]);
                double weight;
                if (bone < 0) return fail("\"" + w[i] + "\" is no bone named before");
                // With every weight above 0 and one pair at least, the ring's total that mesh()
                // divides by is never 0.
                if (!number(w[i + 1], &weight) || weight <= 0)
                    return fail("a weight is a number above 0");
                ring.weights.emplace_back(bone, weight);
            }
            model->rings.push_back(ring);
        } else if (word == "animation") {
            if (w.size() != 2 || !numbers(w, 1, &n))
                return fail("animation takes one number, its seconds");
            // The length doubles as the mark that the line was seen, which works because 0 and
            // below are refused.
            if (model->seconds > 0) return fail("one animation a model");
            if (n[0] <= 0) return fail("an animation lasts more than 0 s");
            model->seconds = n[0];
        } else if (word == "turn") {
            // Five words are the turn, bone, axis and two keys. The second key matters to
            // animationFile, which divides by the number of keys less one.
            if (w.size() < 5) return fail("turn takes a bone, an axis and at least 2 keys");
            if (model->seconds <= 0) return fail("turns come after the animation line");
            Turn turn;
            turn.bone = boneIndex(*model, w[1]);
            if (turn.bone < 0) return fail("\"" + w[1] + "\" is no bone named before");
            for (const Turn& t : model->turns)
                if (t.bone == turn.bone) return fail("bone \"" + w[1] + "\" is turned already");
            turn.axis = w[2] == "x" ? 0 : w[2] == "y" ? 1 : w[2] == "z" ? 2 : -1;
            if (turn.axis < 0) return fail("an axis is x, y or z, not \"" + w[2] + "\"");
            if (!numbers(w, 3, &turn.degrees)) return fail("a turn's keys are numbers of degrees");
            model->turns.push_back(turn);
        } else {
            return fail("neither sides, a bone, a ring, the animation nor a turn: \"" + line +
                        "\"");
        }
    }
    if (model->bones.empty()) return fail("no bone");
    // One ring would give no quads, and mesh() divides by the number of rings less one.
    if (model->rings.size() < 2) return fail("a column needs 2 rings at least");
    if (model->seconds <= 0) return fail("no animation");
    return true;
}

std::unique_ptr<Zivuvuri::Mesh> mesh(const Model& model) {
    auto out = std::make_unique<Zivuvuri::Mesh>(Zivuvuri::Mesh::MESH_QUADS);
    const int sides = model.sides;
    const size_t rings = model.rings.size();
    // Corner k of ring j; angles are taken from k mod sides, so the seam's corners are the
    // same numbers on both sides and the smooth normals meet there.
    auto corner = [&](Zivuvuri::Polygon* quad, size_t j, int k) {
        const Ring& ring = model.rings[j];
        const double angle = 2 * M_PI * (k % sides) / sides;
        // The texture's u uses k unwrapped: with 8 sides, corner 8 stands where corner 0 does but
        // has u 1 instead of 0, so the last quad does not run the texture backwards. The v goes by
        // the ring's index, not its height.
        Zivuvuri::Vertex* v = quad->addVertex(ring.radius * std::cos(angle), ring.height,
                                              ring.radius * std::sin(angle), double(k) / sides,
                                              double(j) / double(rings - 1));
        // Shares of the ring's total: a vertex takes weights from 0 to 1 only.
        double total = 0;
        // Weights of 1 and 3, for example, become 0.25 and 0.75.
        for (const auto& w : ring.weights) total += w.second;
        for (const auto& [bone, weight] : ring.weights)
            v->addBoneAssignment(static_cast<unsigned>(bone), weight / total);
    };
    // Each pair of neighbouring rings makes one band of quads: 3 rings of 8 sides give 16.
    for (size_t j = 0; j + 1 < rings; ++j)
        for (int k = 0; k < sides; ++k) {
            // Counter-clockwise seen from outside: the angle grows to the viewer's left.
            auto* quad = new Zivuvuri::Polygon();
            corner(quad, j, k + 1);
            corner(quad, j, k);
            corner(quad, j + 1, k);
            corner(quad, j + 1, k + 1);
            out->addPolygon(quad);
        }
    // Comes after the last quad, since a smooth normal depends on the quads that meet at the
    // corner.
    out->calculateNormals(true, 90);
    return out;
}

std::string skeletonFile(const Model& model) {
    Bytes b;
    b.u32(static_cast<uint32_t>(model.bones.size()));
    for (size_t i = 0; i < model.bones.size(); ++i) {
        const Bone& bone = model.bones[i];
        // The name is its length and then its bytes, with no terminator.
        b.u32(static_cast<uint32_t>(bone.name.size()));
        b.s += bone.name;
        // A flag says whether a parent index follows; a root writes 0 and no index, so records
        // differ in length.
        b.u32(bone.parent >= 0 ? 1 : 0);
        if (bone.parent >= 0) b.u32(static_cast<uint32_t>(bone.parent));
        double place[3];
        placeInModel(model, static_cast<int>(i), place);
        // The base pose: position, scale, rotation (w, x, y, z); then the rest transform.
        for (double v : bone.at) b.f32(v);
        for (int k = 0; k < 3; ++k) b.f32(1);
        for (double v : {1.0, 0.0, 0.0, 0.0}) b.f32(v);
        // With no turn or scale, the inverse of a place is just its negative: a bone standing 3 up
        // in the model gets -3, which cancels its base pose.
        for (double v : place) b.f32(-v);
        for (int k = 0; k < 3; ++k) b.f32(1);
        for (double v : {1.0, 0.0, 0.0, 0.0}) b.f32(v);
    }
    return b.s;
}

std::string animationFile(const Model& model) {
    Bytes b;
    b.f32(model.seconds);
    b.u32(static_cast<uint32_t>(model.turns.size()));
    for (const Turn& turn : model.turns) {
        b.u32(static_cast<uint32_t>(turn.bone));
        b.u32(4);
        const size_t keys = turn.degrees.size();
        for (uint32_t part = 0; part < 4; ++part) { // w, x, y, z
            // The curve types run on from QuatW, so x, y and z are 4, 5 and 6.
            b.u32(QuatW + part);
            b.u32(static_cast<uint32_t>(keys));
            for (size_t k = 0; k < keys; ++k) {
                // A quaternion holds half the angle, so degrees are multiplied by pi / 360. A turn
                // of 90 about y gives w and y of about 0.707, and x and z of 0.
                const double half = turn.degrees[k] * M_PI / 360;
                const double value = part == 0                    ? std::cos(half)
                                     : int(part) - 1 == turn.axis ? std::sin(half)
                                                                  : 0.0;
                b.f32(value);
                // Five keys over 2 seconds fall at 0, 0.5, 1, 1.5 and 2.
                b.f32(model.seconds * double(k) / double(keys - 1));
            }
        }
    }
    return b.s;
}

} // namespace modeltext
