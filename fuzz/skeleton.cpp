// A skeleton file from the mounted content, read into a new Skeleton as the game reads one
// (its bones counted, as the scripts ask), then deleted with its bones.
#include "FuzzSupport.h"
#include "scenes/ZvSkeleton.h"

#include "Support/TestCore.h"

#include <cstdlib>

void zvfuzz::prepareTarget() {
    // No audio device: opening one would cost more than the parse.
    setenv("ALSOFT_DRIVERS", "none", 1);
    new zvtest::TestCore(); // lives for the run: the bones' labels are made through its hub
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("input.skeleton", data, size);
    Zivuvuri::Skeleton skeleton(zvfuzz::vfsPath("input.skeleton"));
    if (skeleton.getNumBones() > 0x7fffffff) std::abort(); // read, so it is not optimised away
    return 0;
}
