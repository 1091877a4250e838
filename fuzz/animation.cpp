// An animation file from the mounted content, added to a small valid skeleton (a root and a
// child of it) and played for a frame, then deleted with the skeleton.
#include "FuzzSupport.h"
#include "scenes/ZvSkeleton.h"

#include "Support/TestCore.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void putU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void putF32(std::string& s, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(s, bits);
}

// "hip", a root, and "knee", its child, each at its identity pose.
std::string twoBones() {
    std::string s;
    putU32(s, 2);
    for (int bone = 0; bone < 2; bone++) {
        const std::string name = bone == 0 ? "hip" : "knee";
        putU32(s, static_cast<std::uint32_t>(name.size()));
        s += name;
        putU32(s, bone); // has a parent: the knee only
        if (bone == 1) putU32(s, 0);
        for (int pose = 0; pose < 2; pose++) {
            const float fields[10] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
            for (float f : fields) putF32(s, f);
        }
    }
    return s;
}

} // namespace

void zvfuzz::prepareTarget() {
    // No audio device: opening one would cost more than the parse.
    setenv("ALSOFT_DRIVERS", "none", 1);
    new zvtest::TestCore(); // lives for the run: the bones' labels are made through its hub
    const std::string bones = twoBones();
    zvfuzz::writeInput("body.skeleton", reinterpret_cast<const std::uint8_t*>(bones.data()),
                       bones.size());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("input.anim", data, size);
    Zivuvuri::Skeleton skeleton(zvfuzz::vfsPath("body.skeleton"));
    if (skeleton.getNumBones() != 2) std::abort(); // the fixture itself must load
    skeleton.addAnimation("walk", zvfuzz::vfsPath("input.anim"));
    skeleton.playAnimation("walk");
    skeleton.Update();
    return 0;
}
