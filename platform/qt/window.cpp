#include "platform/qt/window.h"

#include <QAccessible>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/diagnostics.h"
#include "platform/qt/qt_image.h"
#include "platform/qt/stage_accessible.h"

namespace saltlab {

StageWindow::StageWindow(Stage& stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMinimumSize(160, 100);
  setWindowTitle("saltlab");
  setFocusPolicy(Qt::StrongFocus);
  installStageAccessibility();
  stage_.focus().onChange = [this] { focusMoved(); };
  stage_.onAnnounce = [this](const std::string& text) {
    if (auto* a = dynamic_cast<StageWindowAccessible*>(QAccessible::queryAccessibleInterface(this))) a->queue(text);
    // Said with whatever else this moment changes, once it is handled.
    if (QAccessible::isActive()) QTimer::singleShot(0, this, [this] { syncAccessibility(); });
  };
  resize(960, 600);
  stage_.clock().setMaxLateFrames(3);
  elapsed_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &StageWindow::tick);
  soon_.setSingleShot(true);
  connect(&soon_, &QTimer::timeout, this, &StageWindow::renderNow);
  ahead_.setSingleShot(true);
  connect(&ahead_, &QTimer::timeout, this, &StageWindow::workAhead);
  sleepUntilDue();
}

StageWindow::~StageWindow() {
  stage_.focus().onChange = nullptr;
  stage_.onAnnounce = nullptr;
}

void StageWindow::tick() {
  if (marks_) marks_->beginWork();
  stage_.clock().advanceTo(static_cast<double>(elapsed_.nsecsElapsed()) / 1e6);
  renderNow();
  if (marks_) marks_->endWork();
  workAhead();
  sleepUntilDue();
}

void StageWindow::workAhead() {
  // Only in the time left before the next frame is due; what remains goes
  // on at the next idle moment, and then nothing more is done.
  double now = static_cast<double>(elapsed_.nsecsElapsed()) / 1e6;
  double gap = stage_.clock().nextEventTime() - now;
  if (gap < 6) {
    if (!ahead_.isActive()) ahead_.start(10);
    return;
  }
  if (renderAhead(std::min(4.0, gap - 4)) && !ahead_.isActive()) ahead_.start(10);
}

void StageWindow::sleepUntilDue() {
  // The next frame tick or timer event, whichever comes first; a frame in
  // which nothing changed costs only this wake-up.
  double now = static_cast<double>(elapsed_.nsecsElapsed()) / 1e6;
  double wait = std::ceil(stage_.clock().nextEventTime() - now);
  timer_.start(static_cast<int>(std::clamp(wait, 0.0, 1000.0)));
}

void StageWindow::renderSoon() {
  if (!soon_.isActive()) soon_.start(0);
}

const StageLayout& StageWindow::refreshLayout(bool announce) {
  const double reported = devicePixelRatioF();
  layout_ = saltlab::layoutStage(width(), height(), reported, stage_.stageWidth(), stage_.stageHeight());
  if (!layout_.ratioTaken && !ratioNoted_) {
    ratioNoted_ = true;
    diag("display: device pixel ratio " + std::to_string(reported) + " drawn as " + std::to_string(layout_.ratio));
  }
  if (layout_.capped && !capNoted_) {
    capNoted_ = true;
    diag("display: the stage is drawn at most " + std::to_string(int(kMostStageScale)) +
         " device pixels a unit, in the middle of a window of " + std::to_string(width()) + "x" + std::to_string(height()));
  }
  if (layout_.scale != scale_ || layout_.offsetX != offset_.x() || layout_.offsetY != offset_.y()) {
    scale_ = layout_.scale;
    offset_ = QPointF(layout_.offsetX, layout_.offsetY);
    if (announce) emit stageGeometryChanged();
  }
  return layout_;
}

const std::vector<IntRect>& StageWindow::prepareFrame() {
  const StageLayout& l = refreshLayout();
  return frame_.prepare(stage_, l.frame.width, l.frame.height, scale_ * l.ratio,
                        {offset_.x() * l.ratio - l.frame.x, offset_.y() * l.ratio - l.frame.y});
}

namespace {

// Frame pixels to widget units, rounded outwards (the frame's top left at
// `frame` in the window's device pixels).
QRect toWidget(const IntRect& r, double dpr, const IntRect& frame) {
  const double x0 = r.x + frame.x, y0 = r.y + frame.y, x1 = r.right() + frame.x, y1 = r.bottom() + frame.y;
  int l = static_cast<int>(std::floor(x0 / dpr)), t = static_cast<int>(std::floor(y0 / dpr));
  return QRect(l, t, static_cast<int>(std::ceil(x1 / dpr)) - l, static_cast<int>(std::ceil(y1 / dpr)) - t);
}

// Widget units to frame pixels, rounded outwards.
IntRect toFrame(const QRect& r, double dpr, const IntRect& frame) {
  int l = static_cast<int>(std::floor(r.x() * dpr)), t = static_cast<int>(std::floor(r.y() * dpr));
  return {l - frame.x, t - frame.y, static_cast<int>(std::ceil((r.x() + r.width()) * dpr)) - l,
          static_cast<int>(std::ceil((r.y() + r.height()) * dpr)) - t};
}

}  // namespace

void StageWindow::paintBeyondFrame(const QRegion& asked) {
  const double dpr = layout_.ratio;
  const IntRect& f = layout_.frame;
  // The frame's inner widget units: whatever is outside them is background.
  const int l = static_cast<int>(std::ceil(f.x / dpr)), t = static_cast<int>(std::ceil(f.y / dpr));
  const QRect inner(l, t, static_cast<int>(std::floor(f.right() / dpr)) - l, static_cast<int>(std::floor(f.bottom() / dpr)) - t);
  if (inner.contains(rect())) return;
  const QRegion beyond = asked.subtracted(QRegion(inner));
  if (beyond.isEmpty()) return;
  QPainter p(this);
  const QColor background = QColor::fromRgb(stage_.backgroundColor() | 0xFF000000u);
  for (const QRect& r : beyond) p.fillRect(r, background);
}

void StageWindow::renderNow() {
  const auto& areas = prepareFrame();
  if (areas.empty()) return;
  ++painted_;
  syncAccessibility();
  for (const IntRect& r : areas) update(toWidget(r, layout_.ratio, layout_.frame));
}

BitmapSurface StageWindow::presented() const {
  // The raster backing store is the window's pixels on screen.
  QBackingStore* store = const_cast<StageWindow*>(this)->backingStore();
  auto* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
  const double dpr = layout_.ratio;
  const IntRect& f = layout_.frame;
  BitmapSurface out(std::max(1, f.width), std::max(1, f.height), false, 0xFF000000);
  if (!image || image->isNull()) return out;
  QPoint at = mapTo(window(), QPoint(0, 0));
  int ox = static_cast<int>(std::lround(at.x() * dpr)) + f.x, oy = static_cast<int>(std::lround(at.y() * dpr)) + f.y;
  for (int y = 0; y < f.height && y + oy < image->height(); ++y) {
    if (y + oy < 0) continue;
    auto* row = reinterpret_cast<const uint32_t*>(image->constScanLine(y + oy));
    for (int x = 0; x < f.width && x + ox < image->width(); ++x)
      if (x + ox >= 0) out.row(y)[x] = row[x + ox] | 0xFF000000u;
  }
  out.touch();
  return out;
}

BitmapSurface StageWindow::wholeRedraw() const {
  const double dpr = layout_.ratio;
  const IntRect& f = layout_.frame;
  StageFrame whole;
  whole.update(stage_, f.width, f.height, scale_ * dpr, {offset_.x() * dpr - f.x, offset_.y() * dpr - f.y});
  return whole.snapshot();
}

void StageWindow::layoutStage() {
  refreshLayout(false);
  emit stageGeometryChanged();
}

void StageWindow::resizeEvent(QResizeEvent*) {
  layoutStage();
  frame_.invalidate();
  renderNow();
}

QRectF StageWindow::stageToWidget(const Rect& r) const {
  return QRectF(offset_.x() + r.x * scale_, offset_.y() + r.y * scale_, r.width * scale_, r.height * scale_);
}

Point StageWindow::widgetToStage(QPointF p) const {
  return {(p.x() - offset_.x()) / scale_, (p.y() - offset_.y()) / scale_};
}

void StageWindow::paintEvent(QPaintEvent* e) {
  // The frame is drawn at device pixels so text and shapes stay sharp on
  // any screen, straight into the window's own pixels where they are a
  // plain image (the raster path): only the asked-for parts, and no copy.
  // Anything that changed since the last frame was prepared is drawn now
  // too (its parts outside this paint are shown by the next one).
  if (marks_) marks_->beginWork();
  const std::vector<IntRect> changed = prepareFrame();
  const double dpr = layout_.ratio;
  const IntRect frameAt = layout_.frame;
  std::vector<IntRect> areas = changed;
  for (const QRect& r : e->region()) areas.push_back(toFrame(r, dpr, frameAt));
  QRegion asked = e->region();
  for (const IntRect& r : changed)
    if (QRect w = toWidget(r, dpr, frameAt); !asked.contains(w)) update(w);

  QBackingStore* store = backingStore();
  auto* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
  const bool direct = image && !image->isNull() && std::abs(image->devicePixelRatio() - dpr) < 1e-9 &&
                      (image->format() == QImage::Format_RGB32 ||
                       image->format() == QImage::Format_ARGB32_Premultiplied);
  if (direct) {
    QPoint at = mapTo(window(), QPoint(0, 0));
    int ox = static_cast<int>(std::lround(at.x() * dpr)), oy = static_cast<int>(std::lround(at.y() * dpr));
    // Frame pixel (x, y) is image pixel (x + ox, y + oy).
    Image pixels = Image::over(image->bits(), image->width(), image->height(), image->bytesPerLine(),
                               Image::Format::Opaque);
    frame_.draw(pixels, {-ox - frameAt.x, -oy - frameAt.y, image->width(), image->height()}, areas);
    paintBeyondFrame(asked);
    if (marks_) marks_->endWork();
    markPresented();
    return;
  }
  // Elsewhere: each part drawn on its own, then painted on.
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : e->region()) {
    IntRect f = toFrame(r, dpr, frameAt).intersected({0, 0, frame_.width(), frame_.height()});
    if (f.empty()) continue;
    Image pixels(f.width, f.height, Image::Format::Opaque);
    frame_.draw(pixels, f, {f});
    QImage part = qtImage(pixels);
    part.setDevicePixelRatio(dpr);
    p.drawImage(QPointF((f.x + frameAt.x) / dpr, (f.y + frameAt.y) / dpr), part);
  }
  p.end();
  paintBeyondFrame(asked);
  if (marks_) marks_->endWork();
  markPresented();
}

void StageWindow::markPresented() {
  // The toolkit hands the painted parts to the display right after this
  // paint returns: the mark goes in once that is done.
  if (marks_) QTimer::singleShot(0, this, [this] { marks_->presented(); });
}

void StageWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  stage_.pointerDown(widgetToStage(e->position()));
  renderSoon();
}

void StageWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  stage_.pointerUp(widgetToStage(e->position()));
  renderSoon();
}

void StageWindow::mouseMoveEvent(QMouseEvent* e) {
  Point p = widgetToStage(e->position());
  stage_.pointerMove(p);
  setCursor(stage_.handCursorAt(p) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  renderSoon();
}

void StageWindow::syncAccessibility() {
  if (!QAccessible::isActive()) return;
  if (auto* a = dynamic_cast<StageWindowAccessible*>(QAccessible::queryAccessibleInterface(this))) a->sync();
}

void StageWindow::focusMoved() {
  renderSoon();
  if (!QAccessible::isActive()) return;
  if (auto* a = dynamic_cast<StageWindowAccessible*>(QAccessible::queryAccessibleInterface(this))) a->focusMoved();
}

void StageWindow::leaveNativeView(QWidget* view, bool forward) {
  activateWindow();
  setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  stage_.focus().leaveNative(view, forward);
  renderSoon();
}

bool StageWindow::focusNextPrevChild(bool next) {
  QWidget* f = focusWidget();
  if (!f || f == this) return false;  // the stage's own Tab: keyPressEvent
  // A native view ran out of elements: the stage goes on from it.
  while (f->parentWidget() && f->parentWidget() != this) f = f->parentWidget();
  setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  stage_.focus().leaveNative(f, next);
  renderSoon();
  return true;
}

namespace {

std::optional<Key> stageKey(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: return Key::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_N: return Key::Next;
    default: return std::nullopt;
  }
}

}  // namespace

void StageWindow::keyPressEvent(QKeyEvent* e) {
  if (auto k = stageKey(*e)) {
    // Held keys repeat moves and Tab, not presses.
    bool repeats = *k == Key::Tab || *k == Key::Left || *k == Key::Right || *k == Key::Up || *k == Key::Down;
    bool shift = (e->modifiers() & Qt::ShiftModifier) || e->key() == Qt::Key_Backtab;
    if (e->isAutoRepeat() && !repeats) return;
    if (stage_.keyDown(*k, shift)) {
      renderSoon();
      return;
    }
  }
  if (e->key() == Qt::Key_F11) {
    isFullScreen() ? showNormal() : showFullScreen();
  } else if (e->key() == Qt::Key_Escape && isFullScreen()) {
    showNormal();
  } else {
    QWidget::keyPressEvent(e);
  }
}

}  // namespace saltlab
