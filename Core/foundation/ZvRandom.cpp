// Random: 15-bit draws from the C runtime's shared generator.
#include "foundation/ZvRandom.h"

#include <cstdlib>

namespace Zivuvuri {

static_assert(RAND_MAX == 32767 || RAND_MAX == 2147483647,
              "draws are taken from a 15-bit or a 31-bit rand()");

int Random::draw() {
    // The high bits: the low bits of an LCG-style rand() repeat with short periods.
    if constexpr (RAND_MAX == MaxDraw) {
        return std::rand();
    } else {
        return std::rand() >> 16;
    }
}

void Random::seed(unsigned int value) { std::srand(value); }

} // namespace Zivuvuri
