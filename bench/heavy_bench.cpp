// Every heavy state's frames (bench/heavy_states.h) as the window makes and
// presents them (bench/frame_window.h), at stage scales 1, 3 and 6:
//   BM_Frame<State>/ordinary   a frame's input and clock tick, what changed
//                              drawn into the window's backing store and
//                              handed to the X server;
//   BM_Frame<State>/whole      the same with the whole frame drawn, every
//                              kept picture reused (a page's full redraw);
//   BM_Frame<State>/resize     the whole frame drawn after every kept
//                              picture, layer and glyph is let go, as after
//                              a change of scale.
//   BM_Compose<State>          the laying of the whole frame alone (its steps
//                              prepared once, no tick, no present), into a
//                              plain image the size of the window.
// Every timed frame is in the state's heaviest phase: where the phase ends
// (a heating's ten seconds) the state is set up again outside the timing.
// CPU is the whole process's: the band threads and the thread pictures are
// drawn on count (the X server's copy does not; the wall time has it when
// the server shares our cores).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/frame_window.h"
#include "bench/heavy_states.h"

using namespace saltlab;
using namespace saltlab::benchmarks;

namespace {

void heavyFrames(benchmark::State& st, const HeavyStateRow& row, Redraw redraw) {
  std::unique_ptr<HeavyState> s;
  restartIfDone(s, row);
  FrameWindow w(static_cast<double>(st.range(0)), redraw);
  w.present(s->stage());
  w.idle();
  for (auto _ : st) {
    if (!s->inPhase()) {
      st.PauseTiming();
      restartIfDone(s, row);
      w.present(s->stage());
      w.idle();
      st.ResumeTiming();
    }
    s->frame();
    w.present(s->stage());
  }
  st.counters["pixels"] = static_cast<double>(w.frame.drawnPixels());
}

void composeOnly(benchmark::State& st, const HeavyStateRow& row) {
  std::unique_ptr<HeavyState> s;
  restartIfDone(s, row);
  s->frame();
  const double scale = static_cast<double>(st.range(0));
  StageFrame frame;
  const int w = static_cast<int>(std::ceil(640 * scale)), h = static_cast<int>(std::ceil(400 * scale));
  frame.prepare(s->stage(), w, h, scale);
  Image pixels(w, h, Image::Format::Opaque);
  for (auto _ : st) {
    frame.draw(pixels, pixels.rect(), {pixels.rect()});
    benchmark::ClobberMemory();
  }
}

const bool registered = [] {
  const std::pair<const char*, Redraw> redraws[] = {
      {"ordinary", Redraw::Ordinary}, {"whole", Redraw::Whole}, {"resize", Redraw::Resize}};
  for (const HeavyStateRow& row : heavyStates())
    for (auto [name, redraw] : redraws)
      benchmark::RegisterBenchmark((std::string("BM_Frame") + row.name + "/" + name).c_str(),
                                   [&row, redraw = redraw](benchmark::State& st) { heavyFrames(st, row, redraw); })
          ->ArgName("scale")
          ->Arg(1)
          ->Arg(3)
          ->Arg(6)
          ->MeasureProcessCPUTime()
          ->Unit(benchmark::kMillisecond);
  for (const HeavyStateRow& row : heavyStates())
    benchmark::RegisterBenchmark((std::string("BM_Compose") + row.name).c_str(),
                                 [&row](benchmark::State& st) { composeOnly(st, row); })
        ->ArgName("scale")
        ->Arg(1)
        ->Arg(3)
        ->Arg(6)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
