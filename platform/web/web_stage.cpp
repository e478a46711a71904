/*
 * Runs the stage inside the page: the page calls pump() with its time, which moves the clock,
 * draws and presents the changed areas, reads out new texts, and answers when to call again.
 * resize() works out the layout that everything else relies on, both for drawing in device pixels
 * and for turning CSS positions into stage units. Pointer and key input is adjusted here and then
 * handed to the stage. The stage is borrowed and must outlive this object, whose destructor takes
 * its callbacks off again.
 */
#include "platform/web/web_stage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/diagnostics.h"
#include "platform/display/controls.h"
#include "platform/display/focus.h"
#include "platform/display/touch_target.h"
#include "platform/web/page.h"

namespace saltlab {

// Swaps the red and blue bytes and leaves alpha and green: 0xFF112233 becomes 0xFF332211, which
// lies in little-endian memory as 11 22 33 FF. A second pass would swap them back, so pixels are
// converted once after each drawing. `area` must lie inside the buffer; nothing is clipped here.
void toCanvasOrder(uint32_t* pixels, int width, const IntRect& area) {
  for (int y = area.y; y < area.bottom(); ++y) {
    uint32_t* p = pixels + static_cast<size_t>(y) * width + area.x;
    for (int i = 0; i < area.width; ++i) {
      const uint32_t v = p[i];
      p[i] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
  }
}

namespace {
// Spoken texts are looked for after frames that changed something, at most
// this often (the page's reading order is worked out afresh each time).
constexpr double kLookEveryMs = 250;
}  // namespace

WebStage::WebStage(Stage& stage) : stage_(stage) {
  // As the desktop window: a page that fell behind drops frames, never
  // plays a burst of them.
  stage_.clock().setMaxLateFrames(3);
  // A screen reader hears what the stage announces (results, what a carried
  // object is over) and the name of each control the keyboard moves to.
  stage_.onAnnounce = [](const std::string& text) { page::say(text); };
  stage_.focus().onChange = [this] {
    if (DisplayObject* o = stage_.focus().focused()) {
      const std::string name = accessibleNameOf(*o);
      if (!name.empty()) page::say(name);
    }
  };
}

WebStage::~WebStage() {
  // The focus callback captures `this`, so it must not stay on a stage that lives longer.
  stage_.onAnnounce = nullptr;
  stage_.focus().onChange = nullptr;
}

void WebStage::resize(double cssWidth, double cssHeight, double devicePixelRatio) {
  cssWidth_ = cssWidth;
  cssHeight_ = cssHeight;
  ratio_ = devicePixelRatio;
  const StageLayout before = layout_;
  layout_ = layoutStage(cssWidth, cssHeight, devicePixelRatio, stage_.stageWidth(), stage_.stageHeight());
  if (!layout_.ratioTaken && !ratioNoted_) {
    ratioNoted_ = true;
    diag("display: device pixel ratio " + std::to_string(devicePixelRatio) + " drawn as " + std::to_string(layout_.ratio));
  }
  if (layout_.capped && !capNoted_) {
    capNoted_ = true;
    diag("display: the stage is drawn at most " + std::to_string(int(kMostStageScale)) +
         " device pixels a unit, in the middle of a page of " + std::to_string(int(cssWidth)) + "x" +
         std::to_string(int(cssHeight)));
  }
  const IntRect& f = layout_.frame;
  if (f.width != width_ || f.height != height_) {
    width_ = f.width;
    height_ = f.height;
    // The largest frame is bounded (stage_layout.h): 8192 pixels a side.
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    // assign() alone keeps the old capacity; this asks for the memory of a larger frame to be
    // given back.
    pixels_.shrink_to_fit();
  }
  // The frame is measured in device pixels and the canvas is placed in CSS pixels: a width of 1600
  // at ratio 2 takes 800 on the page, while its buffer stays 1600 wide.
  page::placeCanvas(f.x / layout_.ratio, f.y / layout_.ratio, f.width / layout_.ratio, f.height / layout_.ratio,
                    f.width, f.height, stage_.backgroundColor());
  if (before.scale != layout_.scale || before.offsetX != layout_.offsetX || before.offsetY != layout_.offsetY)
    if (onGeometryChanged) onGeometryChanged();
  frame_.invalidate();
}

void WebStage::invalidate() { frame_.invalidate(); }

double WebStage::pump(double nowMs) {
  Clock& clock = stage_.clock();
  // Time moves first so that the frame shows what the timers and frame handlers did; texts are
  // looked for last because present() is what marks them as changed.
  clock.advanceTo(nowMs);
  present();
  sayNewTexts(nowMs);
  if (clock.frameSubscribers() > 0) return 0;
  double wake = clock.nextTimerTime() - nowMs;
  if (textsChanged_) wake = std::min(wake, lookedAt_ + kLookEveryMs - nowMs);  // texts still to be said
  if (!std::isfinite(wake)) return -1;
  // Rounded up so the page does not come back before the timer is due: 10.4 ms gives 11. At least
  // 1, because 0 would ask for an animation frame.
  return std::max(1.0, std::ceil(wake));
}

void WebStage::present() {
  if (width_ <= 0 || height_ <= 0) return;
  const StageLayout& l = layout_;
  // Scale and offset go over to device pixels, with the offset counted from the frame's corner: an
  // offset of 100 at ratio 2 with the frame at 200 gives 0.
  const auto& areas = frame_.prepare(stage_, width_, height_, l.scale * l.ratio,
                                     {l.offsetX * l.ratio - l.frame.x, l.offsetY * l.ratio - l.frame.y});
  if (areas.empty()) return;
  const IntRect whole{0, 0, width_, height_};
  frame_.draw(pixels_.data(), static_cast<std::ptrdiff_t>(width_) * 4, whole, areas);
  std::vector<int>& rects = rects_;  // kept: no allocation in a frame once it has grown
  rects.clear();
  for (const IntRect& a : areas) {
    const IntRect r = a.intersected(whole);
    if (r.empty()) continue;
    toCanvasOrder(pixels_.data(), width_, r);
    rects.insert(rects.end(), {r.x, r.y, r.width, r.height});
  }
  page::present(pixels_.data(), width_, height_, rects.data(), static_cast<int>(rects.size() / 4));
  textsChanged_ = true;
}

void WebStage::sayNewTexts(double nowMs) {
  // When it is too soon the flag stays set, and pump() shortens its wait to match: looked at 1000,
  // now 1100, come back in 150 ms.
  if (!textsChanged_ || nowMs - lookedAt_ < kLookEveryMs) return;
  textsChanged_ = false;
  lookedAt_ = nowMs;
  std::vector<Heard> now;
  for (const AccessibleNode& n : stage_.focus().nodes()) {
    if (n.role != AccessibleRole::Text || !n.spoken || !n.object || n.name.empty()) continue;
    // A text counts as known only if the same object showed the same words at the last look.
    // Objects are remembered weakly, so this list keeps none alive.
    std::shared_ptr<DisplayObject> o = n.object->weak_from_this().lock();
    const bool known = std::any_of(heard_.begin(), heard_.end(),
                                   [&](const Heard& h) { return h.object.lock() == o && h.text == n.name; });
    if (!known) page::say(n.name);
    now.push_back({o, n.name});
  }
  // Only what is shown now is kept, so a text that was missing at one look is said again when it
  // returns.
  heard_ = std::move(now);
}

Point WebStage::cssToStage(double x, double y) const {
  // With an offset of 100 and a scale of 2, CSS 300 is stage 100; stageToCss() is the inverse.
  return {(x - layout_.offsetX) / layout_.scale, (y - layout_.offsetY) / layout_.scale};
}

Rect WebStage::stageToCss(const Rect& r) const {
  return {layout_.offsetX + r.x * layout_.scale, layout_.offsetY + r.y * layout_.scale, r.width * layout_.scale,
          r.height * layout_.scale};
}

void WebStage::pointer(PointerAction action, double cssX, double cssY, bool finger) {
  Point p = cssToStage(cssX, cssY);
  if (action == PointerAction::Down) {
    // The least target is in CSS pixels and the stage wants its own units: 24 at scale 2 is 12.
    const Point at = finger ? touchPoint(stage_, p, kLeastTouchTarget / layout_.scale) : p;
    fingerShift_ = {at.x - p.x, at.y - p.y};
  }
  // The shift found at the press holds for the whole gesture: a press at 50 moved to 53 makes a
  // later move to 60 arrive as 63. It is cleared after the release has used it.
  p = {p.x + fingerShift_.x, p.y + fingerShift_.y};
  switch (action) {
    case PointerAction::Down: stage_.pointerDown(p); break;
    case PointerAction::Up:
      stage_.pointerUp(p);
      fingerShift_ = {0, 0};
      break;
    case PointerAction::Move: stage_.pointerMove(p); break;
  }
}

bool WebStage::handCursorAt(double cssX, double cssY) { return stage_.handCursorAt(cssToStage(cssX, cssY)); }

bool WebStage::key(Key k, bool shift, bool autoRepeat) {
  // Held keys repeat moves and Tab, not presses (as the desktop window).
  const bool repeats = k == Key::Tab || k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down;
  // A dropped repeat still answers true, so the page treats the key as used.
  if (autoRepeat && !repeats) return true;
  return stage_.keyDown(k, shift);
}

}  // namespace saltlab
