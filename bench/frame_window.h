// The window's side of a frame, for the whole-frame benchmarks: the frame's
// steps brought up to date, then what changed drawn straight into the
// window's own image (as the window draws into its backing store; showing
// that image on the screen is the display server's work). With `whole`,
// every frame is drawn in full, as after a resize: what a frame costs when
// everything must be redrawn.
#pragma once

#include <QImage>
#include <cmath>
#include <cstdint>

#include "platform/display/stage.h"
#include "platform/render/frame.h"

namespace saltlab::benchmarks {

struct FrameWindow {
  double scale;
  bool whole;
  StageFrame frame;
  QImage backing;
  explicit FrameWindow(double s, bool everything = false)
      : scale(s), whole(everything), backing(int(std::ceil(640 * s)), int(std::ceil(400 * s)), QImage::Format_RGB32) {}
  void present(const Stage& stage) {
    if (whole) frame.invalidate();
    const auto& areas = frame.prepare(stage, backing.width(), backing.height(), scale);
    if (areas.empty()) return;
    frame.draw(reinterpret_cast<uint32_t*>(backing.bits()), backing.bytesPerLine(),
               {0, 0, backing.width(), backing.height()}, areas);
  }
  // What the window does at idle moments between frames (text rasterised
  // ahead), done to the end; never timed.
  void idle() {
    while (renderAhead(100)) {
    }
  }
};

}  // namespace saltlab::benchmarks
