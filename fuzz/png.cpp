// A PNG image from the mounted content, loaded through the Image file constructor as the
// material manager does for every texture file.
#include "FuzzSupport.h"
#include "render/ZvImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("input.png", data, size);
    Zivuvuri::Image image(zvfuzz::vfsPath("input.png"));
    return 0;
}
