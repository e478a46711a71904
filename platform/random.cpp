#include "platform/random.h"

#include <random>

namespace saltlab {

namespace {
std::mt19937_64& engine() {
  static std::mt19937_64 e{std::random_device{}()};
  return e;
}

// The high and low 64 bits of a x b, without a 128-bit type.
void multiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32, bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  low = (mid << 32) | (ll & 0xFFFFFFFFu);
  high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
}
}  // namespace

double random01() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine()); }

uint64_t uniformBelow(std::mt19937_64& e, uint64_t n) {
  if (n == 0) return 0;
  // The engine's 64 bits times n, its high word the number: a draw whose low
  // word falls below 2^64 mod n is taken again, so every number in [0, n) is
  // equally likely. (The same numbers as GCC's library gives for one seed.)
  uint64_t high, low;
  multiplyWide(e(), n, high, low);
  if (low < n) {
    const uint64_t threshold = (0 - n) % n;
    while (low < threshold) multiplyWide(e(), n, high, low);
  }
  return high;
}

uint32_t randomBelow(uint32_t n) { return static_cast<uint32_t>(uniformBelow(engine(), n)); }

void setRandomSeed(uint64_t seed) { engine().seed(seed); }

}  // namespace saltlab
