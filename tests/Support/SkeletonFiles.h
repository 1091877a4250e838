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
struct BoneRecord {
    std::string name;
    uint32_t hasParent = 0; // 1: the parent index follows
    uint32_t parent = 0;
    float pos[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, rot[4] = {1, 0, 0, 0};
    float restPos[3] = {0, 0, 0}, restScale[3] = {1, 1, 1}, restRot[4] = {1, 0, 0, 0};
};

inline std::string skeletonBytes(const std::vector<BoneRecord>& bones) {
    zvtest::ByteWriter w;
    w.u32(static_cast<uint32_t>(bones.size()));
    for (const BoneRecord& b : bones) {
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
struct CurveRecord {
    uint32_t type;
    std::vector<std::pair<float, float>> points;
};
// One track of an animation file: the index of the bone it drives and its curves.
struct TrackRecord {
    uint32_t bone;
    std::vector<CurveRecord> curves;
};

inline std::string animationBytes(float duration, const std::vector<TrackRecord>& tracks) {
    zvtest::ByteWriter w;
    w.f32(duration).u32(static_cast<uint32_t>(tracks.size()));
    for (const TrackRecord& t : tracks) {
        w.u32(t.bone).u32(static_cast<uint32_t>(t.curves.size()));
        for (const CurveRecord& c : t.curves) {
            w.u32(c.type).u32(static_cast<uint32_t>(c.points.size()));
            for (auto [value, time] : c.points) w.f32(value).f32(time);
        }
    }
    return w.s;
}

} // namespace zvtest
