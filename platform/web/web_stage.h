// The stage in a browser page: drawn by our renderer into a frame of our
// own pixels, presented on the page's canvas (only the areas that changed,
// see page_library.js), letterboxed as the desktop window is, with the
// pointer and the keys passed on to the stage's own entry points and the
// clock driven from the page's time; what the stage announces goes to the
// page's live region for screen readers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/stage.h"
#include "platform/display/stage_layout.h"
#include "platform/render/frame.h"

namespace saltlab {

class WebStage {
 public:
  explicit WebStage(Stage& stage);
  ~WebStage();
  WebStage(const WebStage&) = delete;
  WebStage& operator=(const WebStage&) = delete;
  Stage& stage() { return stage_; }

  // The page's viewport in CSS pixels and its device pixel ratio.
  void resize(double cssWidth, double cssHeight, double devicePixelRatio);
  // Time moves on to `nowMs`, then what changed is drawn and presented.
  // Returns what the page does next: 0 ask for an animation frame, a
  // positive number wait that many ms (a timer is due, nothing animates),
  // -1 wait for input (nothing is due at all).
  double pump(double nowMs);
  // The canvas lost its pixels (a lost context, a new canvas): the next
  // frame draws and presents everything.
  void invalidate();

  // Pointer input at CSS pixels of the page. A finger's press (touch, pen)
  // near a small control goes to it (touch_target.h: at least
  // kLeastTouchTarget CSS pixels each way), and the rest of its gesture
  // keeps the same shift.
  static constexpr double kLeastTouchTarget = 24;
  enum class PointerAction { Down, Up, Move };
  void pointer(PointerAction action, double cssX, double cssY, bool finger = false);
  bool handCursorAt(double cssX, double cssY);
  // A key as the desktop window takes it; whether the stage used it.
  bool key(Key k, bool shift, bool autoRepeat);

  // A rectangle in stage units, in CSS pixels of the page.
  Rect stageToCss(const Rect& r) const;
  Point cssToStage(double x, double y) const;
  const StageLayout& layout() const { return layout_; }
  // Called when the stage moves or is rescaled in the page (overlays follow).
  std::function<void()> onGeometryChanged;

 private:
  void present();
  // Texts that are to be read out as they appear or change, said once each.
  void sayNewTexts(double nowMs);

  Stage& stage_;
  Point fingerShift_{0, 0};  // of the gesture under way
  StageFrame frame_;
  StageLayout layout_;
  double cssWidth_ = 0, cssHeight_ = 0, ratio_ = 1;
  // The frame's pixels as the canvas takes them (bytes R, G, B, A).
  std::vector<uint32_t> pixels_;
  int width_ = 0, height_ = 0;
  std::vector<int> rects_;  // the presented areas: x, y, width, height each
  struct Heard {
    std::weak_ptr<DisplayObject> object;
    std::string text;
  };
  std::vector<Heard> heard_;  // the spoken texts shown when last looked
  double lookedAt_ = -1e9;
  bool textsChanged_ = false;
  bool ratioNoted_ = false, capNoted_ = false;
};

// Frame pixels 0xFFRRGGBB to the canvas's byte order R, G, B, A, in place,
// over `area` of rows `width` pixels long.
void toCanvasOrder(uint32_t* pixels, int width, const IntRect& area);

}  // namespace saltlab
