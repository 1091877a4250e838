// A sound described as text, the samples it stands for and the two files the game reads
// them from: a 16-bit mono RIFF WAVE file and an Ogg Vorbis file (through oggencode). Lines
// starting with ";" and blank lines are ignored; the others are
//   rate <Hz>                                   once, before the first tone (22050 without it)
//   tone <start s> <length s> <frequency Hz> <level>
// A tone is a sine that starts at <start> seconds, rises to <level> (a fraction of full
// scale) in its first 5 ms and fades linearly to silence over the rest of <length>; tones
// that overlap add up, the sum clipped at full scale. No file access here.
#pragma once

#include <string>
#include <vector>

namespace soundtext {

constexpr int DefaultRate = 22050;
constexpr double LongestSound = 10; // seconds, every tone's end included

struct Tone {
    double start, length, frequency, level;
};

struct Sound {
    int rate = DefaultRate;
    std::vector<Tone> tones;
};

// Reads the text into `sound`. On the first fault (an unknown word, a missing or extra
// number, a rate outside 8000 to 48000 Hz or after a tone, a negative start, a length not
// above 0, a frequency not above 0 or from half the rate up, a level outside 0 to 1, a tone
// ending after 10 s, no tone at all) false, and `error` holds "<name>:<line>: <what>".
bool parse(const std::string& text, const std::string& name, Sound* sound, std::string* error);

// The sound's mono samples, from -1 to 1, up to the end of its last tone.
std::vector<float> samples(const Sound& sound);

// A canonical 44-byte-header WAVE file of 16-bit mono PCM at `rate`.
std::string wavFile(const std::vector<float>& samples, int rate);

// An Ogg Vorbis file of the mono samples at `rate` (VBR, quality 0.4); empty when the
// encoder refuses the rate.
std::string oggFile(const std::vector<float>& samples, int rate);

} // namespace soundtext
