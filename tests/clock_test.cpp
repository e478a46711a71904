// Timers and frame ticks: delivery in time order, the never-reset timer,
// subscriptions changed from inside handlers, and what cannot be scheduled.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/diagnostics.h"

// GCC 12 reports -Wrestrict inside the std::string concatenations inlined
// into these tests: a false positive of that compiler's optimiser.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

using namespace saltlab;

namespace {

struct Recorder {
  Clock& clock;
  std::vector<std::string> events;
  void tick(Timer& t) { events.push_back("tick" + std::to_string(t.currentCount()) + "@" + std::to_string(int(clock.now()))); }
  void done() { events.push_back("done@" + std::to_string(int(clock.now()))); }
};

void watch(Timer& t, Recorder& r) {
  t.onTick("tick", [&] { r.tick(t); });
  t.onComplete("done", [&] { r.done(); });
}

}  // namespace

TEST(Timer, RepeatCountsGiveThatManyTicksThenOneCompletion) {
  for (int repeats = 5; repeats <= 20; ++repeats) {
    Clock clock(1000);  // frames do not matter here
    Recorder r{clock};
    Timer t(clock, 1000, repeats);
    watch(t, r);
    t.start();
    clock.advance(repeats * 1000 + 5000);
    ASSERT_EQ(r.events.size(), size_t(repeats + 1)) << repeats;
    EXPECT_EQ(r.events.front(), "tick1@1000");
    EXPECT_EQ(r.events[repeats - 1], "tick" + std::to_string(repeats) + "@" + std::to_string(repeats * 1000));
    EXPECT_EQ(r.events.back(), "done@" + std::to_string(repeats * 1000));
    EXPECT_FALSE(t.running());
  }
}

struct RestartCase {
  const char* name;
  double startAgainAt;  // ms after the first start
  std::vector<std::string> expected;
};

class TimerRestart : public testing::TestWithParam<RestartCase> {};

TEST_P(TimerRestart, NeverResets) {
  const auto& c = GetParam();
  Clock clock(1000);
  Recorder r{clock};
  Timer t(clock, 1000, 5);
  watch(t, r);
  t.start();
  clock.advance(c.startAgainAt);
  t.start();
  clock.advance(20000);
  EXPECT_EQ(r.events, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerRestart,
    testing::Values(
        // Starting a running timer changes nothing: same ticks, same times.
        RestartCase{"running", 2500,
                    {"tick1@1000", "tick2@2000", "tick3@3000", "tick4@4000", "tick5@5000", "done@5000"}},
        // Starting a completed one gives one more tick and its completion one delay later.
        RestartCase{"completed", 7000,
                    {"tick1@1000", "tick2@2000", "tick3@3000", "tick4@4000", "tick5@5000", "done@5000",
                     "tick6@8000", "done@8000"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Timer, StopKeepsTheCountAndAStartGoesOnFromIt) {
  Clock clock(1000);
  Recorder r{clock};
  Timer t(clock, 1000, 3);
  watch(t, r);
  t.start();
  clock.advance(1500);
  t.stop();
  clock.advance(5000);  // nothing while stopped
  t.start();            // at 6500
  clock.advance(5000);
  EXPECT_EQ(r.events, (std::vector<std::string>{"tick1@1000", "tick2@7500", "tick3@8500", "done@8500"}));
}

TEST(Timer, AHeldTimerThatWaitsForThePupilKeepsWhatWasLeftAndOthersGoOn) {
  Clock clock(1000);
  Recorder waiting{clock}, other{clock}, later{clock};
  Timer w(clock, 1000, 3), o(clock, 1000, 2), l(clock, 1000, 1);
  w.setWaitsForPupil(true);
  l.setWaitsForPupil(true);
  watch(w, waiting);
  watch(o, other);
  watch(l, later);
  w.start();
  o.start();
  clock.advance(1300);
  clock.holdWaitingTimers(true);  // 700 ms left of w's second tick
  l.start();                      // started while held: its whole delay waits
  clock.advance(4000);            // at 5300
  EXPECT_TRUE(w.running());
  clock.holdWaitingTimers(false);
  clock.advance(5000);
  EXPECT_EQ(waiting.events, (std::vector<std::string>{"tick1@1000", "tick2@6000", "tick3@7000", "done@7000"}));
  EXPECT_EQ(other.events, (std::vector<std::string>{"tick1@1000", "tick2@2000", "done@2000"}));
  EXPECT_EQ(later.events, (std::vector<std::string>{"tick1@6300", "done@6300"}));
}

// What a driver that draws only while frames are subscribed sleeps until:
// the earliest timer, never the frame ticks, never a held timer.
TEST(Clock, NextTimerTimeIsTheEarliestTimerNotHeldAndInfiniteWithoutOne) {
  const double none = std::numeric_limits<double>::infinity();
  Clock clock(24);
  EXPECT_EQ(clock.nextTimerTime(), none);
  Timer soon(clock, 300, 1), late(clock, 900, 1);
  late.start();
  soon.start();
  EXPECT_EQ(clock.nextTimerTime(), 300);
  clock.advance(400);  // soon completed
  EXPECT_EQ(clock.nextTimerTime(), 900);
  late.setWaitsForPupil(true);
  clock.holdWaitingTimers(true);
  EXPECT_EQ(clock.nextTimerTime(), none);
  clock.holdWaitingTimers(false);
  EXPECT_EQ(clock.nextTimerTime(), 900);
}

TEST(Timer, CompletionHandlerRemovedByATickDoesNotRunAndARestartShowsIt) {
  Clock clock(1000);
  Recorder r{clock};
  Timer t(clock, 1000, 2);
  watch(t, r);
  t.onTick("unhook", [&] {
    if (t.currentCount() == 2) t.removeComplete("done");
  });
  t.start();
  clock.advance(10000);
  t.start();
  clock.advance(10000);
  EXPECT_EQ(r.events, (std::vector<std::string>{"tick1@1000", "tick2@2000", "tick3@11000"}));
}

TEST(Timer, NamedHandlersAreAddedOnce) {
  Clock clock(1000);
  Timer t(clock, 1000, 1);
  int n = 0;
  t.onTick("h", [&] { ++n; });
  t.onTick("h", [&] { n += 100; });
  t.start();
  clock.advance(1000);
  EXPECT_EQ(n, 1);
}

TEST(Timer, DestroyedFromItsOwnTickIsSafe) {
  Clock clock(1000);
  auto t = std::make_unique<Timer>(clock, 1000, 5);
  int ticks = 0;
  t->onTick("kill", [&] {
    ++ticks;
    t.reset();
  });
  t->start();
  clock.advance(10000);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(clock.runningTimers(), 0u);
}

TEST(FrameHandler, StartingTwiceIsOnce) {
  Clock clock(24);
  int n = 0;
  FrameHandler h(clock, [&] { ++n; });
  h.start();
  h.start();
  clock.advance(1000);
  EXPECT_EQ(n, 24);
  EXPECT_EQ(clock.frameSubscribers(), 1u);
}

TEST(FrameHandler, ChangesDuringATickTakeEffectSafely) {
  Clock clock(10);
  std::vector<std::string> log;
  auto late = std::make_unique<FrameHandler>(clock, [&] { log.push_back("late"); });
  std::unique_ptr<FrameHandler> victim;
  FrameHandler starter(clock, [&] {
    log.push_back("starter");
    late->start();  // first runs on the next tick
    if (victim) victim.reset();  // destroyed before its turn in this tick
  });
  FrameHandler selfStop(clock, [&] {});
  victim = std::make_unique<FrameHandler>(clock, [&] { log.push_back("victim"); });
  starter.start();
  victim->start();
  clock.advance(100);  // one tick
  EXPECT_EQ(log, (std::vector<std::string>{"starter"}));
  clock.advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"starter", "starter", "late"}));
}

TEST(FrameHandler, StopsItselfAndDestroysItselfFromItsStep) {
  Clock clock(10);
  int n = 0;
  std::unique_ptr<FrameHandler> h;
  h = std::make_unique<FrameHandler>(clock, [&] {
    if (++n == 3) h.reset();
  });
  h->start();
  clock.advance(1000);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(clock.frameSubscribers(), 0u);
}

TEST(Clock, FramesAndTimersInterleaveInTimeOrder) {
  Clock clock(4);  // a frame every 250 ms
  std::vector<std::string> log;
  FrameHandler f(clock, [&] { log.push_back("f" + std::to_string(int(clock.now()))); });
  Timer t(clock, 600, 2);
  t.onTick("t", [&] { log.push_back("t" + std::to_string(int(clock.now()))); });
  f.start();
  t.start();
  clock.advance(1300);
  EXPECT_EQ(log, (std::vector<std::string>{"f250", "f500", "t600", "f750", "f1000", "t1200", "f1250"}));
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

// What the clock cannot schedule is refused with a diagnostic and changes
// nothing: time, frames and the timers under way go on as before.
TEST(Clock, RefusesStepsItCouldNeverFinish) {
  for (double step : {nan, inf, 1e300}) {
    SCOPED_TRACE(step);
    Clock clock(24);
    Timer t(clock, 1000, 0);
    int ticks = 0;
    t.onTick("t", [&] { ++ticks; });
    t.start();
    clock.advance(500);
    std::vector<std::string> log;
    DiagnosticCapture capture([&](const std::string& l) { log.push_back(l); });
    clock.advance(step);
    EXPECT_EQ(clock.now(), 500);
    EXPECT_EQ(log.size(), 1u);
    clock.advance(500);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clock.frames(), 24u);
  }
}

TEST(Timer, RefusesADelayOrRepeatsItCannotSchedule) {
  struct Case {
    double delay;
    int repeats;
  };
  const Case cases[] = {{0, 0}, {0, 5}, {1e-300, 0}, {-1000, 3}, {nan, 0}, {inf, 1}, {1000, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.delay) + " ms, " + std::to_string(c.repeats) + " repeats");
    Clock clock(24);
    Timer t(clock, c.delay, c.repeats);
    int ticks = 0;
    t.onTick("t", [&] { ++ticks; });
    std::vector<std::string> log;
    DiagnosticCapture capture([&](const std::string& l) { log.push_back(l); });
    t.start();
    EXPECT_FALSE(t.running());
    EXPECT_EQ(log.size(), 1u);
    clock.advance(5000);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(clock.runningTimers(), 0u);
  }
}

TEST(Clock, RefusesFrameRatesItCannotRun) {
  for (double fps : {0.0, -24.0, nan, inf, 1e9}) {
    SCOPED_TRACE(fps);
    std::vector<std::string> log;
    DiagnosticCapture capture([&](const std::string& l) { log.push_back(l); });
    Clock made(fps);
    EXPECT_EQ(made.frameRate(), 24);
    Clock clock(10);
    clock.setFrameRate(fps);
    EXPECT_EQ(clock.frameRate(), 10);
    EXPECT_EQ(log.size(), 2u);
    clock.advance(1000);
    EXPECT_EQ(clock.frames(), 10u);
  }
}
