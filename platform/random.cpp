#include "platform/random.h"

#include <random>

namespace saltlab {

namespace {
std::mt19937_64& engine() {
  static std::mt19937_64 e{std::random_device{}()};
  return e;
}
}  // namespace

double random01() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine()); }

uint32_t randomBelow(uint32_t n) {
  if (n == 0) return 0;
  return std::uniform_int_distribution<uint32_t>(0, n - 1)(engine());
}

void setRandomSeed(uint64_t seed) { engine().seed(seed); }

}  // namespace saltlab
