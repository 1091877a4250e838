// An Ogg Vorbis file from the mounted content, loaded as a Sound: vorbisfile reads it through
// the file layer's read, seek and tell, and the whole stream is decoded into one buffer.
#include "SoundTarget.h"

void zvfuzz::prepareTarget() { startSound(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::loadSound("input.ogg", data, size);
    return 0;
}
