// A frame drawn in bands on several threads has exactly the pixels of the
// same frame drawn on one, whole and in part.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "bench/heavy_states.h"
#include "platform/render/bands.h"
#include "platform/render/frame.h"

using namespace saltlab;
using namespace saltlab::benchmarks;

namespace {

struct Threads {
  int before = renderThreads();
  ~Threads() { setRenderThreads(before); }
};

TEST(RenderBands, ManyThreadsDrawTheSamePixelsAsOne) {
  Threads keep;
  for (const char* name : {"ChlorideHeating", "SulphatesAllHeating", "IonCopperPanel"}) {
    SCOPED_TRACE(name);
    for (auto& row : heavyStates()) {
      if (std::string(row.name) != name) continue;
      auto s = row.make();
      StageFrame one, many;
      for (int frame = 0; frame < 3; ++frame) {
        s->frame();
        setRenderThreads(1);
        one.update(s->stage(), 1920, 1200, 3);
        setRenderThreads(3);
        many.update(s->stage(), 1920, 1200, 3);
        ASSERT_EQ(0, std::memcmp(one.pixels(), many.pixels(), size_t(1920) * 1200 * 4)) << "frame " << frame;
      }
    }
  }
}

TEST(RenderBands, EveryBandRunsOnceWhateverTheThreads) {
  Threads keep;
  for (int threads : {1, 2, 5}) {
    setRenderThreads(threads);
    for (int count : {0, 1, 7, 300}) {
      std::vector<std::atomic<int>> ran(static_cast<size_t>(count));
      inBands(count, [&](int i) { ran[static_cast<size_t>(i)]++; });
      for (int i = 0; i < count; ++i) EXPECT_EQ(1, ran[static_cast<size_t>(i)].load()) << threads << " " << count;
    }
  }
}

TEST(RenderBands, ManySetsOfQuickBandsInARowAllEnd) {
  // A helper that is done before the others are woken must not leave a set
  // of bands waiting for a helper that never comes.
  Threads keep;
  setRenderThreads(8);
  std::atomic<int> ran{0};
  int expected = 0;
  for (int round = 0; round < 20000; ++round) {
    const int count = 2 * kBandsPerThread + round % 25;
    inBands(count, [&](int) { ran++; });
    expected += count;
  }
  EXPECT_EQ(expected, ran.load());
}

TEST(RenderBands, AFewBandsStayOnTheCallersThread) {
  // Waking a thread for a small frame costs more than it saves.
  Threads keep;
  setRenderThreads(4);
  std::mutex m;
  std::set<std::thread::id> seen;
  inBands(2 * kBandsPerThread - 1, [&](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> l(m);
    seen.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(std::set<std::thread::id>{std::this_thread::get_id()}, seen);
}

}  // namespace
