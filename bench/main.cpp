// The benchmarks' start: a private X display of 3840 x 2400 (the largest
// frame, scale 6) is started on a display no server holds, so that each
// frame's present hands its pixels to a real display server as the
// window's does (bench/frame_window.h). It inherits the benchmark's CPU
// affinity: under `taskset -c N` the server's copy runs on the same core.
// SALTLAB_BENCH_DISPLAY=none, or no Xvfb, leaves the toolkit's offscreen
// platform (said on stderr): the present then ends at the backing store.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/virtual_display.h"

namespace {

// Kept past main so that exit() stops the server (also on Ctrl-C).
std::unique_ptr<testproc::VirtualDisplay> display;

}  // namespace

int main(int argc, char** argv) {
  for (int sig : {SIGINT, SIGTERM}) std::signal(sig, [](int) { std::exit(130); });
  const char* want = std::getenv("SALTLAB_BENCH_DISPLAY");
  const std::string xvfb = testproc::findOnPath("Xvfb");
  if ((!want || std::strcmp(want, "none") != 0) && !xvfb.empty()) {
    display = std::make_unique<testproc::VirtualDisplay>(xvfb, 3840, 2400);
    if (!display->name().empty()) {
      setenv("DISPLAY", display->name().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      setenv("QT_SCALE_FACTOR", "1", 1);
      unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
      std::fprintf(stderr, "saltlab_bench: frames presented to Xvfb on %s\n", display->name().c_str());
    }
  }
  if (!display || display->name().empty()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::fprintf(stderr, "saltlab_bench: no X display: frames presented to the offscreen backing store only\n");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
