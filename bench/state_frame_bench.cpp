// Frames of the states tools/window-figures plays on the real window, for
// comparing its CPU per frame with the frame's own work: the state reached
// by the same script of tools/states (its pointer steps and time; the
// pointer stays where the script leaves it), then, after the same settling
// time, one clock tick and what changed drawn into a window-sized image for
// each timed frame, as many frames as the window is measured over (so a
// state that plays out, like a heating, is timed over the same stretch).
// The hand-over to the display is not timed here: that is the window's.
// "paced" waits a frame's interval between timed frames (not timed), as the
// window does at 24 frames a second: a frame after an idle moment starts
// with cold caches and costs about twice one of a tight loop, so that is
// the figure to hold the window's CPU per frame against. CPU is the whole
// process's (every thread's), as the window figures take it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <chrono>

#include "app/mobileapp.h"
#include "bench/frame_window.h"
#include "bench/lessons.h"
#include "platform/testing/state_script.h"

using namespace saltlab;

namespace {

// The steps of a state script the window plays too (it writes no pictures
// and sets no seed).
void play(benchmarks::Lessons& l, const std::string& state) {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "tools" / "states" / (state + ".txt");
  std::ifstream in(path);
  if (!in) throw std::runtime_error("no state script " + path.string());
  std::string why;
  for (std::string line; std::getline(in, line);) {
    const std::string verb = stateStepVerb(line);
    if (verb == "png" || verb == "seed") continue;
    if (!playStateStep(line, l.driver, l.services, why)) throw std::runtime_error(state + ": '" + line + "': " + why);
  }
}

struct StateRow {
  const char* state;
  double settleMs;  // as tools/window-figures --settle
  int frames;       // as its --seconds, at 24 frames a second
};

// The defaults of tools/window-figures (1 s, 5 s); the heating measured
// while every tube still heats (--settle 0.5 --seconds 3).
constexpr StateRow kStates[] = {
    {.state = "gas-chlorine", .settleMs = 1000, .frames = 120},
    {.state = "intro-explorer-white", .settleMs = 1000, .frames = 120},
    {.state = "heating-sulphates-all-heating", .settleMs = 500, .frames = 72},
};

void BM_StateFrame(benchmark::State& state, StateRow row) {
  benchmarks::Lessons l;
  play(l, row.state);
  l.driver.advance(row.settleMs);
  benchmarks::FrameWindow w(state.range(0));
  w.present(*l.app);
  w.idle();
  const bool paced = state.range(1) != 0;
  for (auto _ : state) {
    if (paced) {
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 24));
      state.ResumeTiming();
    }
    l.driver.frames(1);
    w.present(*l.app);
  }
}

[[maybe_unused]] const bool registered = [] {
  for (const StateRow& row : kStates)
    benchmark::RegisterBenchmark((std::string("BM_StateFrame/") + row.state).c_str(), BM_StateFrame, row)
        ->ArgNames({"scale", "paced"})
        ->ArgsProduct({{3, 6}, {0, 1}})
        ->Iterations(row.frames)
        ->MeasureProcessCPUTime()  // all threads, as the window's figure
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
