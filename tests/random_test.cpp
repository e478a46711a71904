// Random integers come from our own mapping of the engine's output, so one
// seed gives one sequence with every standard library (the browser build's
// included); it is the sequence GCC's library gave before.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/random.h"

namespace saltlab {
namespace {

TEST(Random, SeedGivesTheSameIntegersAsBefore) {
  setRandomSeed(42);
  std::vector<uint32_t> got;
  for (uint32_t n : {1u, 2u, 3u, 7u, 10u, 100u, 1000u, 65536u, 4000000000u, 0xFFFFFFFFu}) got.push_back(randomBelow(n));
  EXPECT_EQ(got, (std::vector<uint32_t>{0, 1, 2, 0, 9, 9, 574, 24437, 1095496406, 1676200671}));
}

TEST(Random, MatchesGccLibraryAndStaysInRange) {
  for (uint64_t seed : {1ull, 7ull, 12345ull}) {
    std::mt19937_64 ours(seed), theirs(seed);
    for (uint64_t n : {1ull, 2ull, 3ull, 6ull, 255ull, 1000ull, 0x80000001ull, 0xFFFFFFFFull, 0x8000000000000001ull,
                       0xFFFFFFFFFFFFFFFFull}) {
      for (int i = 0; i < 200; ++i) {
        const uint64_t v = uniformBelow(ours, n);
        ASSERT_LT(v, n);
#if defined(__GLIBCXX__)
        ASSERT_EQ(v, std::uniform_int_distribution<uint64_t>(0, n - 1)(theirs)) << "n " << n << " draw " << i;
#endif
      }
    }
  }
  std::mt19937_64 e(3);
  EXPECT_EQ(uniformBelow(e, 0), 0u);
}

}  // namespace
}  // namespace saltlab
