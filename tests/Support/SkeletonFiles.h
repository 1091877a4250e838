// zvtest's skeleton and animation file fixtures: the bytes of a skeleton file from bone
// records and of an animation file from tracks of curves, as the skeleton reads them.
// Header-only.
#pragma once

#include "Support/ByteWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

// One bone record of a skeleton file.
struct BoneSpec {
    std::string name;
    uint32_t hasParent = 0; // 1: the parent index follows
    uint32_t parent = 0;
    float pos[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, rot[4] = {1, 0, 0, 0};
    float restPos[3] = {0, 0, 0}, restScale[3] = {1, 1, 1}, restRot[4] = {1, 0, 0, 0};
};

inline std::string skeletonBytes(const std::vector<BoneSpec>& bones) {
    zvtest::ByteWriter w;
    w.u32(static_cast<uint32_t>(bones.size()));
    for (const BoneSpec& b : bones) {
        w.str(b.name).u32(b.hasParent);
        if (b.hasParent == 1) w.u32(b.parent);
        for (float v : b.pos) w.f32(v);
        for (float v : b.scale) w.f32(v);
        for (float v : b.rot) w.f32(v);
        for (float v : b.restPos) w.f32(v);
        for (float v : b.restScale) w.f32(v);
        for (float v : b.restRot) w.f32(v);
    }
    return w.s;
}

// One curve of an animation file: its type and (value, time) pairs.
struct CurveSpec {
    uint32_t type;
    std::vector<std::pair<float, float>> points;
};
struct TrackSpec {
    uint32_t bone;
    std::vector<CurveSpec> curves;
};

inline std::string animationBytes(float duration, const std::vector<TrackSpec>& tracks) {
    zvtest::ByteWriter w;
    w.f32(duration).u32(static_cast<uint32_t>(tracks.size()));
    for (const TrackSpec& t : tracks) {
        w.u32(t.bone).u32(static_cast<uint32_t>(t.curves.size()));
        for (const CurveSpec& c : t.curves) {
            w.u32(c.type).u32(static_cast<uint32_t>(c.points.size()));
            for (auto [value, time] : c.points) w.f32(value).f32(time);
        }
    }
    return w.s;
}

} // namespace zvtest
