// Where a window shows the stage: scaled to fit and centred (letterboxed),
// at a device scale the renderer can draw. The window reports its size in
// its own units and its device pixel ratio as the toolkit gives it; what
// the stage is drawn at stays within bounds whatever those are.
#pragma once

#include "platform/surface/surface.h"

namespace saltlab {

// Device pixels per window unit, as drawn: the toolkit's ratio taken
// within these bounds (one that is not a positive number: 1).
inline constexpr double kLeastDeviceRatio = 0.25, kMostDeviceRatio = 8;
// Device pixels per stage unit at most: a larger window shows the stage at
// this scale in the middle, the rest in the background colour.
inline constexpr double kMostStageScale = 8;
// The widest and tallest frame drawn, in device pixels (the renderer's
// layers go up to this); a window larger than this shows the frame in its
// middle and the background colour around it.
inline constexpr int kMostFramePixels = 8192;

struct StageLayout {
  double ratio = 1;             // device pixels per window unit
  bool ratioTaken = true;       // the toolkit's ratio stood as it was
  double scale = 1;             // window units per stage unit
  double offsetX = 0, offsetY = 0;  // the stage's origin, in window units
  IntRect frame;                // what the frame covers, in the window's device pixels
  bool capped = false;          // the stage is shown smaller than the window would fit
};

StageLayout layoutStage(double windowWidth, double windowHeight, double deviceRatio, double stageWidth,
                        double stageHeight);

}  // namespace saltlab
