// The benchmarks' start: a private X display of 3840 x 2400 (the largest
// frame, scale 6) is started on a display no server holds, so that each
// frame's present hands its pixels to a real display server as the
// window's does (bench/frame_window.h). It inherits the benchmark's CPU
// affinity: under `taskset -c N` the server's copy runs on the same core.
// SALTLAB_BENCH_DISPLAY=none, or no Xvfb, leaves the toolkit's offscreen
// platform (said on stderr): the present then ends at the backing store.
// SALTLAB_BENCH_SERVER_CPUS=LIST (as taskset takes it: "4", "4,5", "4-6")
// starts the server on those cores instead, so that its copy of each frame
// runs beside the benchmark rather than on its core: the wall time is then
// our frame plus the wait for the server (its copy overlaps nothing of
// ours, as the present waits for it), and the CPU time ours alone.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#if defined(__linux__)
#include <sched.h>
#endif

#include "tests/virtual_display.h"

namespace {

// Kept past main so that exit() stops the server (also on Ctrl-C).
std::unique_ptr<testproc::VirtualDisplay> display;

#if defined(__linux__)
// The cores of a list such as "4", "4,5" or "4-6"; false for anything else.
bool coresOf(const char* list, cpu_set_t& set) {
  CPU_ZERO(&set);
  const std::string s = list;
  size_t at = 0;
  while (at < s.size()) {
    size_t end = s.find(',', at);
    if (end == std::string::npos) end = s.size();
    const std::string part = s.substr(at, end - at);
    const size_t dash = part.find('-');
    char* stop = nullptr;
    const long from = std::strtol(part.c_str(), &stop, 10);
    long to = from;
    if (stop == part.c_str()) return false;
    if (dash != std::string::npos) {
      const char* upper = part.c_str() + dash + 1;
      to = std::strtol(upper, &stop, 10);
      if (stop == upper) return false;
    }
    if (*stop != '\0' || from < 0 || to < from || to >= CPU_SETSIZE) return false;
    for (long c = from; c <= to; ++c) CPU_SET(static_cast<int>(c), &set);
    at = end + 1;
  }
  return CPU_COUNT(&set) > 0;
}
#endif

// Starts the display, on the cores SALTLAB_BENCH_SERVER_CPUS names where set
// (the server inherits the affinity it is started with; ours is put back).
std::unique_ptr<testproc::VirtualDisplay> startDisplay(const std::string& xvfb) {
#if defined(__linux__)
  const char* cores = std::getenv("SALTLAB_BENCH_SERVER_CPUS");
  cpu_set_t own, server;
  if (cores && *cores && sched_getaffinity(0, sizeof own, &own) == 0) {
    if (!coresOf(cores, server) || sched_setaffinity(0, sizeof server, &server) != 0) {
      std::fprintf(stderr, "saltlab_bench: SALTLAB_BENCH_SERVER_CPUS='%s' is not a list of this machine's cores\n", cores);
      std::exit(2);
    }
    auto d = std::make_unique<testproc::VirtualDisplay>(xvfb, 3840, 2400);
    sched_setaffinity(0, sizeof own, &own);
    std::fprintf(stderr, "saltlab_bench: the X server runs on cores %s\n", cores);
    return d;
  }
#endif
  return std::make_unique<testproc::VirtualDisplay>(xvfb, 3840, 2400);
}

}  // namespace

int main(int argc, char** argv) {
  for (int sig : {SIGINT, SIGTERM}) std::signal(sig, [](int) { std::exit(130); });
  const char* want = std::getenv("SALTLAB_BENCH_DISPLAY");
  const std::string xvfb = testproc::findOnPath("Xvfb");
  if ((!want || std::strcmp(want, "none") != 0) && !xvfb.empty()) {
    display = startDisplay(xvfb);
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
