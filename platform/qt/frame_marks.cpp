/*
 * Appends timing marks in nanoseconds to the file that SALTLAB_FRAME_MARKS names: one line for the
 * first frame presented, then one at every 24th. beginWork() and endWork() sum CPU time between
 * them, and presented() writes that running total.
 */
#include "platform/qt/frame_marks.h"

#include <time.h>

#include <cstdlib>

#include "platform/diagnostics.h"

namespace saltlab {

namespace {

uint64_t nanoseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace

std::unique_ptr<FrameMarks> FrameMarks::fromEnvironment() {
  const char* path = std::getenv("SALTLAB_FRAME_MARKS");
  // Null also when the file cannot be opened, so callers must test the result.
  if (!path || !*path) return nullptr;
  std::FILE* out = std::fopen(path, "a");
  if (!out) {
    diag("display: frame marks cannot be written to " + logLine(path));
    return nullptr;
  }
  return std::unique_ptr<FrameMarks>(new FrameMarks(out));
}

FrameMarks::~FrameMarks() { std::fclose(out_); }

void FrameMarks::presented() {
  ++frames_;
  if (frames_ == 1) {
    std::fprintf(out_, "first %llu %llu\n", static_cast<unsigned long long>(nanoseconds(CLOCK_MONOTONIC)),
                 static_cast<unsigned long long>(nanoseconds(CLOCK_PROCESS_CPUTIME_ID)));
  } else if (frames_ % 24 == 0) {
    std::fprintf(out_, "frames %llu %llu %llu %llu\n", static_cast<unsigned long long>(frames_),
                 static_cast<unsigned long long>(nanoseconds(CLOCK_PROCESS_CPUTIME_ID)),
                 static_cast<unsigned long long>(nanoseconds(CLOCK_MONOTONIC)), static_cast<unsigned long long>(work_));
  } else {
    return;
  }
  // Flushed so that the mark is not lost in the buffer if the process is killed.
  std::fflush(out_);
}

void FrameMarks::beginWork() {
  // Only the outermost pair is timed, so nested work is not counted twice. Both ends must run on
  // one thread, whose clock this is.
  if (depth_++ == 0) workSince_ = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

void FrameMarks::endWork() {
  if (depth_ > 0 && --depth_ == 0) work_ += nanoseconds(CLOCK_THREAD_CPUTIME_ID) - workSince_;
}

}  // namespace saltlab
