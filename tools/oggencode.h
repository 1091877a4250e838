// oggencode: samples to an Ogg Vorbis file in memory through libvorbisenc, for soundmaker's
// sounds and the tests' fixtures. libvorbis stays in the .cpp. No file access here.
#pragma once

#include <functional>
#include <string>

namespace oggencode {

// An Ogg Vorbis file (VBR, quality 0.4) of `frames` frames of `channels` channels at `rate`
// Hz, each sample (-1 to 1) given by sample(frame, channel); empty when the encoder refuses the
// settings. The headers end a page of their own. Frames go to the encoder 1024 at a time;
// with pageChunks above 0 a page is also cut after every pageChunks of them, so that a
// damaged page loses only that much of the stream.
std::string encode(int channels, long rate, long frames,
                   const std::function<float(long frame, int channel)>& sample, int pageChunks = 0);

} // namespace oggencode
