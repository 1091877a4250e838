// A mesh file from the mounted content, loaded as the game loads one: Mesh::loadMesh into an
// empty triangle mesh, which is then freed.
#include "FuzzSupport.h"
#include "render/ZvMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("input.mesh", data, size);
    Zivuvuri::Mesh mesh(zvfuzz::vfsPath("input.mesh"));
    return 0;
}
