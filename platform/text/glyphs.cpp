#include "platform/text/glyphs.h"

#include <QElapsedTimer>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "platform/qt/paint_context.h"
#include "platform/surface/pixel_ops.h"

namespace saltlab {

namespace {

// One glyph of one face at one pixel size: its coverage, a byte a pixel,
// with its top left at (dx, dy) from the glyph's origin on the baseline.
struct Glyph {
  int dx = 0, dy = 0, w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

struct FaceKey {
  QString family, style;
  int weight;
  int italic;
  int size64;  // pixel size in 1/64 pixel
  auto tie() const { return std::tie(family, style, weight, italic, size64); }
  bool operator<(const FaceKey& o) const { return tie() < o.tie(); }
};

FaceKey keyOf(const QRawFont& f) {
  return {f.familyName(), f.styleName(), f.weight(), f.style() != QFont::StyleNormal ? 1 : 0,
          static_cast<int>(std::lround(f.pixelSize() * 64))};
}

struct Face {
  QRawFont font;  // at the glyphs' pixel size
  std::map<quint32, std::shared_ptr<const Glyph>> glyphs;
};

struct Cache {
  std::map<FaceKey, Face> faces;
  size_t bytes = 0;
  size_t made = 0;
  std::set<double> scales;
  std::vector<QFont> fonts;  // fonts in use, as noted
  std::set<std::tuple<QString, int, int, int>> fontsSeen;
  std::deque<std::pair<QRawFont, quint32>> pending;  // glyphs to rasterise ahead
  std::set<FaceKey> queued;
};

Cache& cache() {
  static Cache c;
  return c;
}

// Past this the pictures are let go and made again as needed.
constexpr size_t kMaxBytes = 48u << 20;

Face& faceFor(const QRawFont& sized) {
  Cache& c = cache();
  auto [it, added] = c.faces.try_emplace(keyOf(sized));
  if (added) it->second.font = sized;
  return it->second;
}

std::shared_ptr<const Glyph> rasterise(Face& face, quint32 index) {
  auto g = std::make_shared<Glyph>();
  QPainterPath path = face.font.pathForGlyph(index);
  QRectF b = path.boundingRect();
  if (!path.isEmpty() && b.width() > 0 && b.height() > 0) {
    g->dx = static_cast<int>(std::floor(b.left())) - 1;
    g->dy = static_cast<int>(std::floor(b.top())) - 1;
    g->w = static_cast<int>(std::ceil(b.right())) + 1 - g->dx;
    g->h = static_cast<int>(std::ceil(b.bottom())) + 1 - g->dy;
    QImage img(g->w, g->h, QImage::Format_Alpha8);
    img.fill(0);
    {
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.translate(-g->dx, -g->dy);
      p.fillPath(path, Qt::black);
    }
    g->alpha.resize(static_cast<size_t>(g->w) * g->h);
    for (int y = 0; y < g->h; ++y) std::memcpy(g->alpha.data() + static_cast<size_t>(y) * g->w, img.constScanLine(y), g->w);
  }
  Cache& c = cache();
  c.bytes += g->alpha.size() + 64;
  ++c.made;
  return face.glyphs[index] = g;
}

std::shared_ptr<const Glyph> glyphOf(Face& face, quint32 index) {
  auto it = face.glyphs.find(index);
  if (it != face.glyphs.end()) return it->second;
  return rasterise(face, index);
}

void trim() {
  Cache& c = cache();
  if (c.bytes <= kMaxBytes) return;
  c.faces.clear();
  c.queued.clear();
  c.bytes = 0;
}

// Lays the coverage of `g` in `rgb` over the premultiplied `target` with its
// top left at (x, y), within `clip`.
void lay(QImage& target, const Glyph& g, int x, int y, uint32_t rgb, uint32_t alpha, const QRect& clip) {
  QRect r = QRect(x, y, g.w, g.h).intersected(clip).intersected(target.rect());
  if (r.isEmpty()) return;
  const uint32_t solid = 0xFF000000u | rgb;
  for (int yy = r.top(); yy <= r.bottom(); ++yy) {
    auto* d = reinterpret_cast<uint32_t*>(target.scanLine(yy));
    const uint8_t* a = g.alpha.data() + static_cast<size_t>(yy - y) * g.w - x;
    for (int xx = r.left(); xx <= r.right(); ++xx) {
      uint32_t cover = a[xx];
      if (!cover) continue;
      if (alpha != 255) cover = (cover * alpha + 127) / 255;
      d[xx] = px::over(px::scale(solid, cover), d[xx]);
    }
  }
}

// The common characters of a lesson's text.
const QString& commonCharacters() {
  static const QString s = [] {
    QString t;
    for (char16_t c = 0x20; c < 0x7F; ++c) t += QChar(c);
    t += QString::fromUtf8("°→←↑↓⇌₀₁₂₃₄₅₆₇₈₉⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻");
    return t;
  }();
  return s;
}

void queueAhead(const QFont& font, double scale) {
  Cache& c = cache();
  if (font.pixelSize() * scale < kLargeGlyphPixels) return;
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return;
  raw.setPixelSize(font.pixelSize() * scale);
  if (!c.queued.insert(keyOf(raw)).second) return;
  for (quint32 index : raw.glyphIndexesForString(commonCharacters()))
    if (index) c.pending.emplace_back(raw, index);
}

}  // namespace

void drawTextRun(QPainter& p, const QFont& font, QPointF origin, const QString& text, const QColor& colour,
                 const QRectF& clip) {
  const QTransform t = p.worldTransform();
  auto* target = dynamic_cast<QImage*>(p.device());
  const double scale = t.m11();
  const bool large = !plainComposition() && t.type() <= QTransform::TxScale && scale > 0 && std::abs(t.m22() - scale) < 1e-9 &&
                     font.pixelSize() * scale >= kLargeGlyphPixels && target &&
                     target->format() == QImage::Format_ARGB32_Premultiplied;
  if (!large) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(origin, text);
    return;
  }
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return;
  const QRect box = t.mapRect(clip).toAlignedRect();
  const uint32_t rgb = colour.rgb() & 0xFFFFFF, alpha = static_cast<uint32_t>(colour.alpha());
  for (const QGlyphRun& run : layout.glyphRuns()) {
    QRawFont sized = run.rawFont();
    sized.setPixelSize(sized.pixelSize() * scale);
    Face& face = faceFor(sized);
    const auto indexes = run.glyphIndexes();
    const auto positions = run.positions();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      auto g = glyphOf(face, indexes[i]);
      if (g->alpha.empty()) continue;
      QPointF at = t.map(origin + QPointF(positions[i].x(), positions[i].y() - line.ascent()));
      lay(*target, *g, static_cast<int>(std::lround(at.x())) + g->dx, static_cast<int>(std::lround(at.y())) + g->dy,
          rgb, alpha, box);
    }
  }
  trim();
}

void noteOutputScale(double pixelsPerUnit) {
  Cache& c = cache();
  if (!(pixelsPerUnit > 0) || c.scales.count(pixelsPerUnit)) return;
  if (c.scales.size() > 4) c.scales.clear();
  c.scales.insert(pixelsPerUnit);
  for (const QFont& f : c.fonts) queueAhead(f, pixelsPerUnit);
}

void noteFontInUse(const QFont& font) {
  Cache& c = cache();
  if (!c.fontsSeen.insert({font.family(), font.pixelSize(), font.bold() ? 1 : 0, font.italic() ? 1 : 0}).second)
    return;
  c.fonts.push_back(font);
  for (double s : c.scales) queueAhead(font, s);
}

bool rasteriseGlyphsAhead(double budgetMs) {
  Cache& c = cache();
  QElapsedTimer clock;
  clock.start();
  while (!c.pending.empty() && clock.nsecsElapsed() < budgetMs * 1e6) {
    auto [font, index] = c.pending.front();
    c.pending.pop_front();
    Face& face = faceFor(font);
    if (!face.glyphs.count(index)) rasterise(face, index);
  }
  trim();
  return !c.pending.empty();
}

size_t glyphPicturesMade() { return cache().made; }

}  // namespace saltlab
