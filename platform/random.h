// The one source of randomness of the lessons (drop positions, colours,
// layouts). Seedable, so tests and tools can repeat a run.
#pragma once

#include <cstdint>

namespace saltlab {

// Uniform in [0, 1).
double random01();
// Uniform integer in [0, n).
uint32_t randomBelow(uint32_t n);
void setRandomSeed(uint64_t seed);

}  // namespace saltlab
