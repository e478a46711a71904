#include "platform/display/media_display.h"

#include <QByteArray>
#include <QLinearGradient>
#include <QSvgRenderer>
#include <map>
#include <mutex>

#include "platform/qt/paint_context.h"
#include "platform/text/text.h"
#include "platform/toolkit.h"

namespace saltlab {

// ---- BitmapView ----

BitmapView::BitmapView(SurfacePtr surface, bool smoothing) : surface_(std::move(surface)), smoothing_(smoothing) {}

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
  std::unique_ptr<QSvgRenderer> renderer;
  Rect box;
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
  std::lock_guard lock(g_docsMutex);
  auto& slot = docs()[*svg];
  doc_ = slot.lock();
  if (!doc_) {
    doc_ = std::make_shared<Doc>();
    doc_->text = svg;
    doc_->renderer = std::make_unique<QSvgRenderer>(QByteArray::fromStdString(*svg));
    QRectF vb = doc_->renderer->viewBoxF();
    doc_->box = {vb.x(), vb.y(), vb.width(), vb.height()};
    slot = doc_;
  }
}

std::shared_ptr<SvgPicture> SvgPicture::fromText(std::string_view svg) {
  return std::make_shared<SvgPicture>(std::make_shared<const std::string>(svg));
}

bool SvgPicture::valid() const { return doc_->renderer->isValid(); }
const std::string& SvgPicture::source() const { return *doc_->text; }
Rect SvgPicture::viewBox() const { return doc_->box; }
Rect SvgPicture::contentBounds() const { return valid() ? doc_->box : Rect{}; }

void SvgPicture::paintContent(PaintContext& ctx) const {
  if (!valid()) return;
  Rect b = doc_->box;
  ctx.paintLeaf(
      *this, b, [&](QPainter& p) { doc_->renderer->render(&p, QRectF(b.x, b.y, b.width, b.height)); }, nullptr,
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
  if (!h) pressed_ = false;
  contentChanged();
}

static QColor mix(QColor a, QColor b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

void PushButton::paintContent(PaintContext& ctx) const {
  ctx.paintLeaf(*this, contentBounds(), [&](QPainter& p) {
    QRectF r(0.5, 0.5, w_ - 1, h_ - 1);
    QColor face = toQColor(look_.face), top = toQColor(look_.faceTop);
    if (hovered_) top = mix(top, QColor(255, 255, 255), 0.15);  // lit, its caption as legible
    QLinearGradient g(0, 0, 0, h_);
    if (pressed_) {
      g.setColorAt(0, mix(face, QColor(0, 0, 0), 0.15));
      g.setColorAt(1, face);
    } else {
      g.setColorAt(0, top);
      g.setColorAt(1, face);
    }
    p.setPen(QPen(toQColor(look_.edge), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, look_.radius, look_.radius);
    QFont f(QString::fromStdString(resolveFontFamily(look_.font)));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(look_.fontSize))));
    f.setBold(look_.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(f);
    p.setPen(toQColor(look_.text));
    QRectF tr = r.translated(pressed_ ? 0.5 : 0, pressed_ ? 0.5 : 0);
    p.drawText(tr, Qt::AlignCenter, QString::fromStdString(caption_));
  });
}

// ---- VideoDisplay ----

VideoDisplay::VideoDisplay(double width, double height) : w_(width), h_(height) {}

void VideoDisplay::paintContent(PaintContext& ctx) const {
  if (frame_ && !frame_->disposed() && frame_->width() > 0) {
    ctx.drawSurface(*frame_, contentBounds(), true);
    return;
  }
  ctx.paintLeaf(*this, contentBounds(), [&](QPainter& p) { p.fillRect(QRectF(0, 0, w_, h_), QColor(24, 24, 28)); });
}

}  // namespace saltlab
