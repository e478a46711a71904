// The window's side of a frame, for the whole-frame benchmarks: the kept
// frame brought up to date, then what changed copied onto the window's own
// image. With `whole`, every frame is drawn and presented in full, as after a
// resize: what a frame costs when everything must be redrawn.
#pragma once

#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/display/stage.h"
#include "platform/qt/paint_context.h"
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
    const auto& areas = frame.update(stage, backing.width(), backing.height(), scale);
    if (areas.empty()) return;
    QImage pixels = frameImage(frame);
    QPainter p(&backing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const IntRect& r : areas) p.drawImage(QPoint(r.x, r.y), pixels, QRect(r.x, r.y, r.width, r.height));
  }
};

}  // namespace saltlab::benchmarks
