// soundmaker <sound.txt> <out.wav | out.ogg>: writes one of the game's sounds from its text
// description, as a 16-bit mono WAVE file or an Ogg Vorbis file by the output's extension. A
// fault in the description is printed as "<description>:<line>: <what>" and ends the run
// with status 1, so the build stops there.
#include "descriptiontext.h"
#include "soundtext.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string output = argc == 3 ? argv[2] : "";
    const bool wav = endsWith(output, ".wav"), ogg = endsWith(output, ".ogg");
    if (argc != 3 || (!wav && !ogg)) {
        std::fprintf(stderr, "usage: soundmaker <sound.txt> <out.wav | out.ogg>\n");
        return 2;
    }
    std::string text;
    if (!descriptiontext::readDescription(argv[1], &text)) return 1;

    soundtext::Sound sound;
    std::string error;
    if (!soundtext::parse(text, argv[1], &sound, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::vector<float> samples = soundtext::samples(sound);
    const std::string bytes =
        wav ? soundtext::wavFile(samples, sound.rate) : soundtext::oggFile(samples, sound.rate);
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: the encoder refused a rate of %d Hz\n", argv[1], sound.rate);
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
        std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
        return 1;
    }
    return 0;
}
