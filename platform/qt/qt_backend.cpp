// The toolkit's side of the backend: its raster painter on our images, its
// fonts, SVG renderer, PNG codec and log.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRawFont>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QSvgRenderer>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <tuple>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/backend.h"
#include "platform/qt/outline_text.h"
#include "platform/qt/qt_image.h"
#include "platform/render/paint_context.h"
#include "platform/services/real_services.h"

// The handler in log_handler.cpp compares this name: lines under "saltlab" are rate-limited by the
// text before their first colon, so "media: x" counts against "saltlab/media". The default level
// must stay at info or below, as log() writes with qCInfo and its lines would otherwise be
// dropped.
Q_LOGGING_CATEGORY(saltlabLog, "saltlab", QtInfoMsg)

namespace saltlab {

// Affine only, in the toolkit's order: x' = a*x + c*y + tx and y' = b*x + d*y + ty.
// QtCanvas::transform() reads the six values back in the same order.
QTransform toQt(const Matrix& m) { return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty); }

// The result borrows the pixels, so it must not outlive `img` or any change of its buffer. A null
// picture gives a null QImage, since there is no buffer to wrap.
QImage qtImage(Image& img) {
  if (img.null()) return {};
  return QImage(img.bits(), img.width(), img.height(), img.stride(),
                img.opaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

// Over const pixels the toolkit treats the buffer as read-only and copies it before any write, so
// this one serves as a source and not as a paint target.
QImage qtImage(const Image& img) {
  if (img.null()) return {};
  return QImage(img.bits(), img.width(), img.height(), img.stride(),
                img.opaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

namespace {

// Channels run from 0 to 65535 and are not premultiplied by alpha.
QColor qtColour(Colour64 c) { return QColor::fromRgba64(c.r, c.g, c.b, c.a); }

QFont qtFont(const Font& f) {
  QFont q(QString::fromStdString(f.family));
  // The toolkit refuses a pixel size of zero or less, so the smallest asked for is 1.
  q.setPixelSize(std::max(1, f.pixelSize));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  // Unhinted glyphs keep their shape and advances in proportion at any scale, so text measured at
  // one size still fits when the stage is scaled.
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setKerning(true);
  return q;
}

// Filling, stroking, hit tests and bounds all build their path here, so a point that tests as
// inside is one the fill covers.
QPainterPath pathOf(const Drawing::Figure& f) {
  QPainterPath p;
  // Overlapping contours cut holes: a point inside two nested rectangles is enclosed twice, which
  // is even, and stays empty. contains() follows the same rule.
  p.setFillRule(Qt::OddEvenFill);
  switch (f.kind) {
    case Drawing::Figure::Rectangle: p.addRect(QRectF(f.x, f.y, f.w, f.h)); break;
    case Drawing::Figure::RoundRect: p.addRoundedRect(QRectF(f.x, f.y, f.w, f.h), f.radius, f.radius); break;
    case Drawing::Figure::Ellipse: p.addEllipse(QRectF(f.x, f.y, f.w, f.h)); break;
    case Drawing::Figure::Path:
      // A path that does not begin with a Move starts from (0, 0), as the toolkit's path does.
      for (auto& s : f.path) {
        if (s.kind == Drawing::Segment::Move) p.moveTo(s.x, s.y);
        else if (s.kind == Drawing::Segment::Line) p.lineTo(s.x, s.y);
        else p.quadTo(s.cx, s.cy, s.x, s.y);
      }
      break;
  }
  return p;
}

QBrush brushOf(const Paint& paint) {
  if (paint.kind == Paint::Solid) return QBrush(qtColour(paint.colour));
  // The toolkit takes stop positions from 0 to 1.
  QGradientStops stops;
  for (const GradientStop& s : paint.stops) stops.push_back({s.at, qtColour(s.colour)});
  QGradient::Spread spread = paint.spread == SpreadMethod::Reflect  ? QGradient::ReflectSpread
                             : paint.spread == SpreadMethod::Repeat ? QGradient::RepeatSpread
                                                                    : QGradient::PadSpread;
  QBrush brush;
  if (paint.kind == Paint::Linear) {
    QLinearGradient lg(paint.x0, paint.y0, paint.x1, paint.y1);
    lg.setStops(stops);
    lg.setSpread(spread);
    brush = QBrush(lg);
  } else {
    // The same fields mean different things by kind: here x0, y0 is the centre and x1, y1 the
    // focal point, while the linear gradient takes them as its start and end.
    QRadialGradient rg(QPointF(paint.x0, paint.y0), paint.radius, QPointF(paint.x1, paint.y1));
    rg.setStops(stops);
    rg.setSpread(spread);
    brush = QBrush(rg);
  }
  // Places the gradient in the figure's space; the painter's own transform is applied after it. A
  // solid colour looks the same everywhere and has returned before this.
  brush.setTransform(toQt(paint.matrix));
  return brush;
}

QPen penOf(const Pen& p) {
  QPen pen(qtColour(p.colour));
  // A cosmetic pen stays one target pixel wide whatever the transform; a pen with a width grows
  // with it.
  if (p.hairline) {
    pen.setWidthF(1);
    pen.setCosmetic(true);
  } else {
    pen.setWidthF(p.width);
  }
  // Otherwise the toolkit's defaults hold: square caps and bevelled joins.
  if (p.round) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  return pen;
}

class SvgDoc : public SvgDocument {
 public:
  explicit SvgDoc(const std::string& text) : renderer(QByteArray::fromStdString(text)) {
    QRectF vb = renderer.viewBoxF();
    box = {vb.x(), vb.y(), vb.width(), vb.height()};
  }
  bool valid() const override { return renderer.isValid(); }
  Rect viewBox() const override { return box; }
  // Mutable because render() is not const, while drawSvg() receives a const document.
  mutable QSvgRenderer renderer;
  Rect box;
};

// The painter stays open on the target from construction to destruction, so the target must
// outlive the canvas and keep its buffer until then.
class QtCanvas : public Canvas {
 public:
  explicit QtCanvas(Image& target) : target_(target), image_(qtImage(target)), p_(&image_) {}
  Image& target() override { return target_; }
  void save() override { p_.save(); }
  void restore() override { p_.restore(); }
  // Replaces the transform rather than multiplying onto it; nesting is done with save() and
  // restore(), or by the caller. setOpacity() replaces likewise.
  void setTransform(const Matrix& m) override { p_.setTransform(toQt(m)); }
  Matrix transform() const override {
    const QTransform& t = p_.worldTransform();
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
  }
  void setOpacity(double o) override { p_.setOpacity(o); }
  double opacity() const override { return p_.opacity(); }
  void setAntialiasing(bool on) override { p_.setRenderHint(QPainter::Antialiasing, on); }
  void setSmoothPictures(bool on) override { p_.setRenderHint(QPainter::SmoothPixmapTransform, on); }
  void setTextAntialiasing(bool on) override { p_.setRenderHint(QPainter::TextAntialiasing, on); }
  // Narrows the clip already in force, so nested clips can only shrink.
  void clipTo(const Rect& r) override { p_.setClipRect(QRectF(r.x, r.y, r.width, r.height), Qt::IntersectClip); }
  // Replaces the clip, unlike clipTo(); restore() brings back the one from before save().
  void clipToPixels(const IntRect& r) override { p_.setClipRect(QRect(r.x, r.y, r.width, r.height)); }
  bool clipped() const override { return p_.hasClipping(); }

  void fill(const Drawing::Figure& f, const Paint& paint) override { p_.fillPath(pathOf(f), brushOf(paint)); }
  void stroke(const Drawing::Figure& f, const Pen& pen) override { p_.strokePath(pathOf(f), penOf(pen)); }
  // The pen and brush set here stay on the painter. The drawing calls that depend on them set
  // their own first.
  void drawRoundRect(const Rect& r, double radius, const Paint& paint, const Pen& pen) override {
    p_.setPen(penOf(pen));
    p_.setBrush(brushOf(paint));
    p_.drawRoundedRect(QRectF(r.x, r.y, r.width, r.height), radius, radius);
  }
  void fillRect(const Rect& r, Colour64 c) override { p_.fillRect(QRectF(r.x, r.y, r.width, r.height), qtColour(c)); }
  void fillPixels(const IntRect& r, Colour64 c) override {
    p_.fillRect(QRect(r.x, r.y, r.width, r.height), qtColour(c));
  }
  void fillPolygon(const std::vector<Point>& corners, Colour64 c) override {
    QPolygonF poly;
    for (const Point& q : corners) poly << QPointF(q.x, q.y);
    p_.setPen(Qt::NoPen);
    p_.setBrush(qtColour(c));
    p_.drawPolygon(poly);
  }
  void drawPicture(const Image& img) override { p_.drawImage(0, 0, qtImage(img)); }
  // Places the picture in target pixels by dropping the transform for this one call. Clip and
  // opacity still apply.
  void drawPictureAt(const Image& img, int x, int y) override {
    p_.save();
    p_.resetTransform();
    p_.drawImage(QPoint(x, y), qtImage(img));
    p_.restore();
  }
  void drawText(const Font& font, Point origin, const std::string& text, Colour64 c) override {
    const QPointF at(origin.x, origin.y);
    // Both ways are meant to give the same pixels: drawOutlineText() only cuts very large glyph
    // outlines into pieces, and hands smaller text to the painter's drawText as well.
    if (plainComposition()) {
      p_.setFont(qtFont(font));
      p_.setPen(qtColour(c));
      p_.drawText(at, QString::fromStdString(text));
      return;
    }
    drawOutlineText(p_, qtFont(font), at, QString::fromStdString(text), qtColour(c));
  }
  void drawTextCentred(const Font& font, const Rect& box, const std::string& text, Colour64 c) override {
    QFont f(QString::fromStdString(font.family));
    f.setPixelSize(std::max(1, font.pixelSize));
    f.setBold(font.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    const QRectF in(box.x, box.y, box.width, box.height);
    if (plainComposition()) {
      p_.setFont(f);
      p_.setPen(qtColour(c));
      p_.drawText(in, Qt::AlignCenter, QString::fromStdString(text));
      return;
    }
    drawOutlineTextCentred(p_, f, in, QString::fromStdString(text), qtColour(c));
  }
  void drawSvg(const SvgDocument& doc, const Rect& box) override {
    // The cast is unchecked: `doc` must come from this backend's parseSvg(). The view box is
    // stretched to fill `box`.
    static_cast<const SvgDoc&>(doc).renderer.render(&p_, QRectF(box.x, box.y, box.width, box.height));
  }

 private:
  Image& target_;
  // Declared before the painter on purpose: members are destroyed in reverse order, so the painter
  // ends before its image goes.
  QImage image_;
  QPainter p_;
};

// The faces text is laid in, by family, style, weight and slant.
struct Faces {
  // Held for every access to the three containers below.
  std::mutex mutex;
  std::map<std::tuple<QString, QString, int, int>, uint64_t> ids;
  std::vector<QRawFont> fonts;  // by id - 1
  uint64_t idOf(const QRawFont& f) {
    std::lock_guard lock(mutex);
    // The pixel size is left out, so one face met at 12 and at 40 pixels has one id. Italic and
    // oblique count as the same slant.
    auto key = std::make_tuple(f.familyName(), f.styleName(), f.weight(), f.style() != QFont::StyleNormal ? 1 : 0);
    // Ids start at 1, leaving 0 for no face. With two faces known, a new one gets 2 + 1 = 3 and is
    // then stored at index 2. Faces are not removed, so an id stays good.
    auto [it, added] = ids.try_emplace(key, fonts.size() + 1);
    if (added) fonts.push_back(f);
    return it->second;
  }
  // Returns a copy, usable once the lock is released, at whatever size the face was first met. An
  // unknown id gives an invalid font.
  QRawFont font(uint64_t id) {
    std::lock_guard lock(mutex);
    return id && id <= fonts.size() ? fonts[id - 1] : QRawFont();
  }
  // The face at `pixelSize`, kept: a face sized anew is a font engine made
  // anew (the font's set-up program run again) for every glyph.
  QRawFont sized(uint64_t id, double pixelSize) {
    std::lock_guard lock(mutex);
    if (!id || id > fonts.size()) return QRawFont();
    auto [it, added] = bySize.try_emplace({id, pixelSize});
    if (added) {
      // Checked after inserting, so the 65th entry triggers it. Clearing drops the new entry too
      // and invalidates `it`, hence the second insertion. `fonts` is untouched, so ids survive.
      if (bySize.size() > kMostSized) {
        bySize.clear();
        it = bySize.try_emplace({id, pixelSize}).first;
      }
      it->second = fonts[id - 1];
      it->second.setPixelSize(pixelSize);
    }
    return it->second;
  }
  static constexpr size_t kMostSized = 64;
  std::map<std::pair<uint64_t, double>, QRawFont> bySize;
};

Faces& faces() {
  static Faces f;
  return f;
}

class QtBackend : public Backend {
 public:
  void start() override {
    // Where the window's program has already made its application, that one is used.
    if (QCoreApplication::instance()) return;
    // With no display to connect to, the toolkit would abort at start; offscreen still draws into
    // images. This has to be set before the application is constructed.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "saltlab";
    static char* argv[] = {name, nullptr};
    // A widget application, so the web panel can be shown here too.
    prepareWebEngine();
    // Not deleted: it lasts until the process ends.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
  }

  std::unique_ptr<Canvas> canvas(Image& target) override { return std::make_unique<QtCanvas>(target); }

  bool fillContains(const Drawing::Figure& f, Point p) override { return pathOf(f).contains(QPointF(p.x, p.y)); }
  bool strokeContains(const Drawing::Figure& f, double width, Point p) override {
    QPainterPathStroker st;
    st.setWidth(width);
    return st.createStroke(pathOf(f)).contains(QPointF(p.x, p.y));
  }
  // The figure alone; a pen's width is not included.
  Rect outlineBounds(const Drawing::Figure& f) override {
    QRectF b = pathOf(f).boundingRect();
    return {b.x(), b.y(), b.width(), b.height()};
  }

  FontMetrics metrics(const Font& font) override {
    QFontMetricsF fm(qtFont(font));
    return {fm.ascent(), fm.descent(), fm.leading()};
  }
  double advance(const Font& font, const std::string& text) override {
    return QFontMetricsF(qtFont(font)).horizontalAdvance(QString::fromStdString(text));
  }
  TextLine layoutLine(const Font& font, const std::string& text) override {
    TextLine out;
    QTextLayout layout(QString::fromStdString(text), qtFont(font));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return out;
    out.valid = true;
    out.ascent = line.ascent();
    // Characters the font lacks are set from fallback fonts, and each font gives its own run, so
    // one line can bring several faces.
    for (const QGlyphRun& run : layout.glyphRuns()) {
      GlyphRun r;
      QRawFont raw = run.rawFont();
      r.face = faces().idOf(raw);
      // Kept beside the id because the id says nothing of size.
      r.pixelSize = raw.pixelSize();
      for (quint32 g : run.glyphIndexes()) r.glyphs.push_back(g);
      for (const QPointF& q : run.positions()) r.positions.push_back({q.x(), q.y()});
      out.runs.push_back(std::move(r));
    }
    return out;
  }
  uint64_t faceOf(const Font& font) override {
    QRawFont raw = QRawFont::fromFont(qtFont(font));
    // 0 is the id that font() and sized() answer with an invalid font, so later calls for it come
    // back empty.
    return raw.isValid() ? faces().idOf(raw) : 0;
  }
  // Maps characters to glyphs directly, without the shaping or kerning of layoutLine().
  std::vector<uint32_t> glyphsOf(uint64_t face, const std::string& text) override {
    QRawFont raw = faces().font(face);
    std::vector<uint32_t> out;
    if (!raw.isValid()) return out;
    for (quint32 g : raw.glyphIndexesForString(QString::fromStdString(text))) out.push_back(g);
    return out;
  }
  GlyphPicture rasteriseGlyph(uint64_t face, double pixelSize, uint32_t glyph) override {
    GlyphPicture g;
    QRawFont raw = faces().sized(face, pixelSize);
    if (!raw.isValid()) return g;
    QPainterPath path = raw.pathForGlyph(glyph);
    QRectF b = path.boundingRect();
    // A space has no outline and returns a picture without pixels. Written as !(x > 0), the test
    // catches NaN too.
    if (path.isEmpty() || !(b.width() > 0) || !(b.height() > 0)) return g;
    // One spare pixel on each side holds the antialiased edge. An outline from 0.3 to 7.6 across
    // gives dx = 0 - 1 = -1 and w = 8 + 1 + 1 = 10. dx and dy are the picture's corner relative to
    // the glyph's origin.
    g.dx = static_cast<int>(std::floor(b.left())) - 1;
    g.dy = static_cast<int>(std::floor(b.top())) - 1;
    g.w = static_cast<int>(std::ceil(b.right())) + 1 - g.dx;
    g.h = static_cast<int>(std::ceil(b.bottom())) + 1 - g.dy;
    // Filled on premultiplied pixels, whose blending the raster engine does
    // fastest (a third of the time on a byte a pixel), and the coverage read
    // from their alpha: the same bytes.
    QImage img(g.w, g.h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels.
    img.fill(0);
    {
      // The inner block ends the painter before the pixels are read.
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.translate(-g.dx, -g.dy);
      p.fillPath(path, Qt::black);
    }
    g.alpha.resize(static_cast<size_t>(g.w) * g.h);
    for (int y = 0; y < g.h; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
      uint8_t* to = g.alpha.data() + static_cast<size_t>(y) * g.w;
      // Black premultiplied leaves only the alpha byte set, which is the coverage from 0 to 255.
      for (int x = 0; x < g.w; ++x) to[x] = static_cast<uint8_t>(from[x] >> 24);
    }
    return g;
  }

  std::shared_ptr<SvgDocument> parseSvg(const std::string& text) override { return std::make_shared<SvgDoc>(text); }

  bool savePng(const Image& img, const std::string& path) override {
    // Callers need not have started the toolkit; start() returns at once if the application
    // exists.
    start();
    // PNG stores colour that is not premultiplied, so it is divided out here. The result is false
    // if the file cannot be written.
    return qtImage(img).convertToFormat(QImage::Format_ARGB32).save(QString::fromStdString(path), "PNG");
  }
  Image loadPng(const std::string& path, bool& hasAlpha) override {
    start();
    QImage img(QString::fromStdString(path));
    hasAlpha = false;
    if (img.isNull()) return {};
    // Whatever the file's format, this gives four bytes a pixel, which the row copy below relies
    // on. Rows go one by one because the two strides may differ.
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    hasAlpha = img.hasAlphaChannel();
    Image out(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
      std::memcpy(out.row(y), img.constScanLine(y), static_cast<size_t>(img.width()) * 4);
    return out;
  }

  // The raster engine hands each large fill to the global thread pool in
  // pieces and waits for them, unless it is drawing on one of the pool's own
  // threads. That costs more than it gains (measured: a resize redraw on two
  // cores took longer than on one): the same pixels, drawn after switches of
  // threads for every fill. Drawing on a pool thread instead costs one
  // switch for the whole of `work`.
  void runDrawing(const std::function<void()>& work) override {
    QThreadPool* pool = QThreadPool::globalInstance();
    // Already on a pool thread, the work runs in place: queueing it and waiting could block for
    // good if every pool thread did the same.
    if (!pool || pool->contains(QThread::currentThread())) {
      work();
      return;
    }
    // An exception may not leave a pool thread, so it is carried back and thrown again in the
    // caller's.
    std::exception_ptr thrown;
    QSemaphore done;
    pool->start([&] {
      try {
        work();
      } catch (...) {
        thrown = std::current_exception();
      }
      // Reached after an exception too, or the caller would wait for ever.
      done.release();
    });
    // The lambda holds this function's locals by reference, so the function must not return before
    // it has finished.
    done.acquire();
    if (thrown) std::rethrow_exception(thrown);
  }

  void log(const std::string& line) override { qCInfo(saltlabLog).noquote() << QString::fromStdString(line); }

  void reclaimMemory() override {
#if defined(__GLIBC__)
    // Hands freed heap pages back to the system; with other C libraries the call does nothing.
    malloc_trim(0);
#endif
  }
};

}  // namespace

Backend& backend() {
  static QtBackend b;
  return b;
}

}  // namespace saltlab
