// Marks of the frames the window presents, for the start-up and per-frame
// figures (tools/window-figures): with SALTLAB_FRAME_MARKS=FILE in the
// environment the window appends to FILE
//   "first MONOTONIC_NS CPU_NS"        once, when the first frame is shown
//   "frames N CPU_NS MONOTONIC_NS WORK_NS"  after every 24th frame shown
// (CLOCK_MONOTONIC; the process's CPU time over all its threads; and of
// that, the CPU time the window's thread spent on the frames' own work:
// the clock's ticks, the frame's steps and drawing them, what a frame
// benchmark times).
// Without it nothing is written and nothing is done.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace saltlab {

class FrameMarks {
 public:
  // The marks the environment asks for; null when it asks for none (or
  // the file cannot be opened, which is said once).
  static std::unique_ptr<FrameMarks> fromEnvironment();
  ~FrameMarks();
  // A frame has reached the display (its pixels handed to the server).
  void presented();
  // Around the frames' own work (may nest).
  void beginWork();
  void endWork();

 private:
  explicit FrameMarks(std::FILE* out) : out_(out) {}
  std::FILE* out_;
  uint64_t frames_ = 0;
  uint64_t work_ = 0, workSince_ = 0;
  int depth_ = 0;
};

}  // namespace saltlab
