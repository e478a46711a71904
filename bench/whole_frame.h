// The window's side of a whole frame, for the frame benchmarks of every
// page: the kept frame brought up to date, then what changed copied onto the
// window's own image.
#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>

#include "platform/display/stage.h"
#include "platform/qt/paint_context.h"
#include "platform/render/frame.h"

namespace saltlab::bench {

// With `whole`, every frame is drawn and presented in full, as after a
// resize: what a frame costs when everything must be redrawn.
struct Window {
  double scale;
  bool whole;
  StageFrame frame;
  QImage backing;
  explicit Window(double s, bool everything = false)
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

inline void scales(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond); }
// Scale, and whether each frame is redrawn whole.
inline void frames(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scale", "whole"});
  for (int whole : {0, 1})
    for (int s : {1, 3, 6}) b->Args({s, whole});
  b->Unit(benchmark::kMillisecond);
}

// Times one step (for manual time), so set-up and tidying stay outside.
template <class F>
double timed(F&& step) {
  auto t0 = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace saltlab::bench
