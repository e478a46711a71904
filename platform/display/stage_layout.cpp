/*
 * Derives the pixel ratio, the frame and the letterboxed scale from a window size that is first
 * forced into a finite range.
 */
#include "platform/display/stage_layout.h"

#include <algorithm>
#include <cmath>

namespace saltlab {

StageLayout layoutStage(double ww, double wh, double deviceRatio, double sw, double sh) {
  StageLayout l;
  ww = std::isfinite(ww) ? std::clamp(ww, 1.0, 1e6) : 1;
  wh = std::isfinite(wh) ? std::clamp(wh, 1.0, 1e6) : 1;
  l.ratio = std::isfinite(deviceRatio) && deviceRatio > 0 ? std::clamp(deviceRatio, kLeastDeviceRatio, kMostDeviceRatio) : 1;
  l.ratioTaken = l.ratio == deviceRatio;
  const int w = std::max(1, static_cast<int>(std::ceil(ww * l.ratio)));
  const int h = std::max(1, static_cast<int>(std::ceil(wh * l.ratio)));
  const int fw = std::min(w, kMostFramePixels), fh = std::min(h, kMostFramePixels);
  l.frame = {(w - fw) / 2, (h - fh) / 2, fw, fh};
  const double fits = std::min(ww / sw, wh / sh);
  // The tightest limit wins: at ratio 1 a 6400 by 4000 window would fit a 640 by 400 stage at 10,
  // but kMostStageScale holds it to 8.
  l.scale = std::min({fits, kMostStageScale / l.ratio, fw / (l.ratio * sw), fh / (l.ratio * sh)});
  l.capped = l.scale < fits;
  l.offsetX = (ww - sw * l.scale) / 2;
  l.offsetY = (wh - sh * l.scale) / 2;
  return l;
}

}  // namespace saltlab
