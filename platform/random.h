// The one source of randomness of the lessons (drop positions, colours,
// layouts). Seedable, so tests and tools can repeat a run.
#pragma once

#include <cstdint>
#include <random>

namespace saltlab {

// Uniform in [0, 1).
double random01();
// Uniform integer in [0, n).
uint32_t randomBelow(uint32_t n);
void setRandomSeed(uint64_t seed);

// Uniform integer in [0, n) from `e`, by our own mapping of its output, so
// that a seed gives the same numbers with every standard library.
uint64_t uniformBelow(std::mt19937_64& e, uint64_t n);

}  // namespace saltlab
