// A WAVE file from the mounted content, loaded as a Sound (the chunk walk, the format checks
// and the buffer OpenAL is given).
#include "SoundTarget.h"

void zvfuzz::prepareTarget() { startSound(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::loadSound("input.wav", data, size);
    return 0;
}
