/*
 * Paints the stage objects that show a surface, an SVG, a button or a video frame, each through
 * paintContent. Surfaces and video frames go to drawSurface once they are known to be still there;
 * the SVG, the button and the empty video box draw on a Canvas through paintLeaf. SVG pictures of
 * equal text share one parsed document, found in a table of weak pointers that keeps none of them
 * alive. The button's handlers just set flags and call contentChanged(); painting works out the
 * look from those flags.
 */
#include "platform/display/media_display.h"

#include <map>
#include <mutex>

#include "platform/backend.h"
#include "platform/render/paint_context.h"
#include "platform/text/text.h"
#include "platform/toolkit.h"

namespace saltlab {

// ---- BitmapView ----

BitmapView::BitmapView(SurfacePtr surface, bool smoothing) : surface_(std::move(surface)), smoothing_(smoothing) {}

// A surface can be disposed while the view still holds it; the box is then empty, and hitContent,
// which asks this box, follows.
Rect BitmapView::contentBounds() const {
  if (!surface_ || surface_->disposed()) return {};
  return {0, 0, double(surface_->width()), double(surface_->height())};
}

void BitmapView::paintContent(PaintContext& ctx) const {
  if (!surface_ || surface_->disposed() || surface_->width() == 0) return;
  ctx.drawSurface(*surface_, contentBounds(), smoothing_ || ctx.smoothBitmaps);
}

// ---- SvgPicture ----

struct SvgPicture::Doc {
  std::shared_ptr<const std::string> text;
  std::shared_ptr<SvgDocument> renderer;
  Rect box;
  // paintLeaf gets the address of this slot, so what one instance's painting leaves here serves
  // the others.
  std::shared_ptr<void> picture;  // the renderer's, shared by every instance
};

namespace {
std::mutex g_docsMutex;
std::map<std::string, std::weak_ptr<SvgPicture::Doc>>& docs() {
  static std::map<std::string, std::weak_ptr<SvgPicture::Doc>> d;
  return d;
}
}  // namespace

SvgPicture::SvgPicture(std::shared_ptr<const std::string> svg) {
  ensureToolkit();
  // Held through the parse, so two threads asking for the same text cannot both parse it.
  std::lock_guard lock(g_docsMutex);
  auto& slot = docs()[*svg];
  // Null for a new text and for one whose last picture is gone; both are parsed afresh.
  doc_ = slot.lock();
  if (!doc_) {
    doc_ = std::make_shared<Doc>();
    doc_->text = svg;
    doc_->renderer = backend().parseSvg(*svg);
    doc_->box = doc_->renderer->viewBox();
    slot = doc_;
  }
}

std::shared_ptr<SvgPicture> SvgPicture::fromText(std::string_view svg) {
  return std::make_shared<SvgPicture>(std::make_shared<const std::string>(svg));
}

bool SvgPicture::valid() const { return doc_->renderer->valid(); }
const std::string& SvgPicture::source() const { return *doc_->text; }
Rect SvgPicture::viewBox() const { return doc_->box; }
Rect SvgPicture::contentBounds() const { return valid() ? doc_->box : Rect{}; }

void SvgPicture::paintContent(PaintContext& ctx) const {
  if (!valid()) return;
  Rect b = doc_->box;
  ctx.paintLeaf(
      *this, b, [&](Canvas& p) { p.drawSvg(*doc_->renderer, b); }, nullptr,
      &doc_->picture);
}

// ---- PushButton ----

PushButton::PushButton(std::string caption, double width, double height, Look look)
    : caption_(std::move(caption)), w_(width), h_(height), look_(std::move(look)) {
  ensureToolkit();
  setHandCursor(true);
  setChildrenTakePointer(false);
  on(PointerEventType::Press, "pushbutton.press", [this](const PointerEvent&) {
    pressed_ = true;
    contentChanged();
  });
  on(PointerEventType::Release, "pushbutton.release", [this](const PointerEvent&) {
    pressed_ = false;
    contentChanged();
  });
}

void PushButton::setHovered(bool h) {
  if (h == hovered_) return;
  hovered_ = h;
  // A press does not outlast the hover: coming back with the button still held shows it lit, not
  // pressed in.
  if (!h) pressed_ = false;
  contentChanged();
}

// `a` moved towards `b` by `t`, worked out in floats as the toolkit's colours are.
static Colour64 mix(Colour64 a, Colour64 b, double t) {
  auto along = [t](uint16_t x, uint16_t y) {
    const float fx = channelF(x), fy = channelF(y);
    return static_cast<float>(fx + (fy - fx) * t);
  };
  return colour64F(along(a.r, b.r), along(a.g, b.g), along(a.b, b.b));
}

void PushButton::paintContent(PaintContext& ctx) const {
  ctx.paintLeaf(*this, contentBounds(), [&](Canvas& p) {
    // The outline straddles this edge: at width 100 the rectangle runs from 0.5 to 99.5 and the
    // 1-unit pen covers 0 to 100, staying within the box.
    const Rect r{0.5, 0.5, w_ - 1, h_ - 1};
    const Colour64 white = colour64(0xFFFFFF), black = colour64(0);
    Colour64 face = colour64(look_.face), top = colour64(look_.faceTop);
    if (hovered_) top = mix(top, white, 0.15);  // lit, its caption as legible
    Paint g;
    g.kind = Paint::Linear;
    g.y1 = h_;
    // Pressed wins over hovered, as the lit top colour is then unused.
    g.stops = {{0, pressed_ ? mix(face, black, 0.15) : top}, {1, face}};
    p.drawRoundRect(r, look_.radius, g, Pen{.colour = colour64(look_.edge), .width = 1, .round = false});
    Font f;
    f.family = resolveFontFamily(look_.font);
    // Whole pixels, at least 1: 12.6 gives 13, 0.3 gives 1.
    f.pixelSize = std::max(1, static_cast<int>(std::lround(look_.fontSize)));
    f.bold = look_.bold;
    const Rect tr{r.x + (pressed_ ? 0.5 : 0), r.y + (pressed_ ? 0.5 : 0), r.width, r.height};
    p.drawTextCentred(f, tr, caption_, colour64(look_.text));
  });
}

// ---- VideoDisplay ----

VideoDisplay::VideoDisplay(double width, double height) : w_(width), h_(height) {}

void VideoDisplay::paintContent(PaintContext& ctx) const {
  if (frame_ && !frame_->disposed() && frame_->width() > 0) {
    ctx.drawSurface(*frame_, contentBounds(), true);
    return;
  }
  ctx.paintLeaf(*this, contentBounds(), [&](Canvas& p) { p.fillRect({0, 0, w_, h_}, colour64(0x18181C)); });
}

}  // namespace saltlab
