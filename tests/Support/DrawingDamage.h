// zvtest::DrawingDamage: random damage to a drawing's text for bad-input tables. Each call
// replaces 1 to 4 bytes, half of them with bytes that make numbers and markup (so the damage
// reaches the parsers behind the XML), half with any byte. Seeded: a run is repeatable.
// Header-only.
#pragma once

#include <random>
#include <string>

namespace zvtest {

class DrawingDamage {
public:
    explicit DrawingDamage(unsigned seed = 20240613) : random_(seed) {}

    std::string operator()(std::string text) {
        static const std::string telling = "0123456789.-+eEinfaINFAN<>/\"'=:;#,() x";
        if (text.empty()) return text;
        const int flips = 1 + static_cast<int>(random_() % 4);
        for (int f = 0; f < flips; ++f) {
            const size_t at = random_() % text.size();
            text[at] = (random_() & 1) ? telling[random_() % telling.size()]
                                       : static_cast<char>(random_() & 0xff);
        }
        return text;
    }

private:
    std::mt19937 random_;
};

} // namespace zvtest
