// The sound description reader, the samples it makes and their WAVE and Ogg Vorbis files.
#include "soundtext.h"

#include "descriptiontext.h"
#include "oggencode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace soundtext {

namespace {

// In samples() a tone shorter than this uses its own length as the rise time instead.
constexpr double Attack = 0.005; // seconds

using descriptiontext::number;
using descriptiontext::words;

// Shifting picks the low byte first whatever the host's byte order: 22050 (0x5622) in 2 bytes goes
// out as 22 56.
void appendLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

// On a fault, `sound` keeps the rate and tones read before it, so use it only after true; `error`
// is written only on failure.
bool parse(const std::string& text, const std::string& name, Sound* sound, std::string* error) {
    *sound = Sound();
    int lineNumber = 0;
    bool rateGiven = false;
    // Captures lineNumber by reference, so a fault names the line being read at the time of the
    // call.
    auto fail = [&](const std::string& what) {
        *error = name + ":" + std::to_string(lineNumber) + ": " + what;
        return false;
    };

    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == ';') continue;

        // Numbers are converted before the word is looked at, so an unknown word followed by text
        // is reported as a bad number.
        std::vector<double> n(w.size() - 1);
        for (size_t i = 1; i < w.size(); ++i)
            if (!number(w[i], &n[i - 1])) return fail("\"" + w[i] + "\" is not a number");

        if (w[0] == "rate") {
            if (n.size() != 1) return fail("rate takes one number, the samples a second");
            // Tones are checked against half the rate as they are read, so a later change of rate
            // could invalidate accepted ones.
            if (rateGiven || !sound->tones.empty())
                return fail("the rate comes once, before the tones");
            if (n[0] != std::floor(n[0]) || n[0] < 8000 || n[0] > 48000)
                return fail("a rate is a whole number from 8000 to 48000");
            sound->rate = static_cast<int>(n[0]);
            rateGiven = true;
        } else if (w[0] == "tone") {
            if (n.size() != 4)
                return fail("tone takes four numbers: start, length, frequency, level");
            const Tone t{n[0], n[1], n[2], n[3]};
            if (t.start < 0) return fail("a tone cannot start before 0 s");
            if (t.length <= 0) return fail("a tone's length must be above 0 s");
            if (t.frequency <= 0 || t.frequency >= sound->rate / 2.0)
                return fail("a tone's frequency must be above 0 and below half the rate");
            if (t.level < 0 || t.level > 1) return fail("a tone's level is from 0 to 1");
            // Together with the rate limit this bounds the buffer in samples() to 10 * 48000 =
            // 480000 samples.
            if (t.start + t.length > LongestSound) return fail("a sound ends by 10 s");
            sound->tones.push_back(t);
        } else {
            return fail("neither a rate nor a tone: \"" + line + "\"");
        }
    }
    if (sound->tones.empty()) {
        lineNumber = std::max(lineNumber, 1);
        return fail("no tone");
    }
    return true;
}

std::vector<float> samples(const Sound& sound) {
    double end = 0;
    for (const Tone& t : sound.tones) end = std::max(end, t.start + t.length);
    std::vector<double> mix(static_cast<size_t>(std::ceil(end * sound.rate)), 0.0);
    for (const Tone& t : sound.tones) {
        // Rounding up gives the first sample not before the start: 0.0001 s at 22050 Hz is 2.205,
        // so sample 3.
        const size_t first = static_cast<size_t>(std::ceil(t.start * sound.rate));
        for (size_t i = first; i < mix.size(); ++i) {
            const double age = double(i) / sound.rate - t.start;
            if (age >= t.length) break;
            // The lower of rise and fade wins, so the peak lies where they cross: a 0.1 s tone
            // peaks after about 4.8 ms at 0.95 of its level, one of 5 ms or less halfway at 0.5.
            const double rise = std::min(1.0, age / std::min(Attack, t.length));
            const double fade = 1 - age / t.length;
            mix[i] += t.level * std::min(rise, fade) * std::sin(2 * M_PI * t.frequency * age);
        }
    }
    std::vector<float> out(mix.size());
    // Clipping waits until all tones are summed, so opposite phases can still cancel: 0.8 + 0.8 -
    // 0.7 gives 0.9, not 0.3.
    std::transform(mix.begin(), mix.end(), out.begin(),
                   [](double v) { return static_cast<float>(std::clamp(v, -1.0, 1.0)); });
    return out;
}

std::string wavFile(const std::vector<float>& samples, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    appendLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    appendLE(out, 16, 4);
    appendLE(out, 1, 2); // PCM
    appendLE(out, 1, 2); // mono
    appendLE(out, static_cast<uint32_t>(rate), 4);
    appendLE(out, static_cast<uint32_t>(rate) * 2, 4);
    appendLE(out, 2, 2);  // bytes a frame
    appendLE(out, 16, 2); // bits a sample
    out += "data";
    appendLE(out, dataBytes, 4);
    // Samples must lie within -1 to 1 to fit 16 bits; -1 becomes -32767, stored as 01 80.
    for (float s : samples)
        appendLE(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767))), 2);
    return out;
}

std::string oggFile(const std::vector<float>& samples, int rate) {
    return oggencode::encode(
        1, rate, static_cast<long>(samples.size()),
        [&samples](long frame, int) { return samples[static_cast<size_t>(frame)]; });
}

} // namespace soundtext
