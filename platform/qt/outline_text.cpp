#include "platform/qt/outline_text.h"

#include <QPainterPath>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/text/glyphs.h"

namespace saltlab {

namespace {

std::atomic<size_t> gPiecesFilled{0};

// The largest glyph, in device pixels a side, the painter lays from its
// glyph cache (its own default, and the variable it reads).
double largestCachedGlyph() {
  static const double size = [] {
    const int env = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
    return env > 0 ? double(env) : 64.0;
  }();
  return size;
}

// One closed contour of the outline: its elements and its extent across.
struct Contour {
  int first = 0, end = 0;
  double left = 0, right = 0;  // device pixels
};

}  // namespace

size_t outlineTextPiecesFilled() { return gPiecesFilled; }

bool drawnAsOutlines(const QPainter& p, const QFont& font) {
  const QTransform& m = p.worldTransform();
  const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
  // The painter's own test, term for term.
  const double limit = largestCachedGlyph();
  return px * px * std::abs(m.determinant()) > limit * limit;
}

namespace {

// Whether `p` fills `font`'s text as outlines in a way the pieces reproduce.
bool inPieces(const QPainter& p, const QFont& font) {
  const bool antialiased = p.testRenderHint(QPainter::Antialiasing) ||
                           (p.testRenderHint(QPainter::TextAntialiasing) && !(font.styleStrategy() & QFont::NoAntialias));
  return p.worldTransform().type() <= QTransform::TxScale && antialiased && !font.underline() && !font.strikeOut() &&
         !font.overline() && drawnAsOutlines(p, font);
}

// Fills the outline of `text` set from `origin` (its baseline's left end),
// piece by piece.
void fillInPieces(QPainter& p, const QFont& font, QPointF origin, const QString& text, const QColor& colour) {
  const QTransform m = p.worldTransform();
  // The outline the painter would fill, element for element.
  QPainterPath all;
  all.addText(origin, font, text);
  const int n = all.elementCount();
  if (n == 0) return;
  std::vector<Contour> contours;
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element& e = all.elementAt(i);
    if (e.isMoveTo() || contours.empty()) contours.push_back({.first = i, .end = i, .left = 1e300, .right = -1e300});
    Contour& c = contours.back();
    c.end = i + 1;
    const double x = m.m11() * e.x + m.dx();
    c.left = std::min(c.left, x);
    c.right = std::max(c.right, x);
  }
  // Pieces apart by more than the two pixels an antialiased edge can touch
  // never share a pixel; contours closer than that are filled together.
  constexpr double kApart = 2;
  std::vector<int> order(contours.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return contours[a].left < contours[b].left; });
  const QBrush brush(colour);
  const bool hadAntialiasing = p.testRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::Antialiasing, true);
  std::vector<int> piece;
  auto fillPiece = [&] {
    std::sort(piece.begin(), piece.end());  // the outline's own order
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int ci : piece) {
      const Contour& c = contours[ci];
      for (int i = c.first; i < c.end; ++i) {
        const QPainterPath::Element& e = all.elementAt(i);
        switch (e.type) {
          case QPainterPath::MoveToElement: path.moveTo(e.x, e.y); break;
          case QPainterPath::LineToElement: path.lineTo(e.x, e.y); break;
          case QPainterPath::CurveToElement: {
            const QPainterPath::Element& c2 = all.elementAt(i + 1);
            const QPainterPath::Element& to = all.elementAt(i + 2);
            path.cubicTo(e.x, e.y, c2.x, c2.y, to.x, to.y);
            i += 2;
            break;
          }
          case QPainterPath::CurveToDataElement: break;
        }
      }
    }
    p.fillPath(path, brush);
    ++gPiecesFilled;
    piece.clear();
  };
  double reach = -1e300;
  for (int ci : order) {
    if (!piece.empty() && contours[ci].left > reach + kApart) fillPiece();
    piece.push_back(ci);
    reach = std::max(reach, contours[ci].right);
  }
  if (!piece.empty()) fillPiece();
  p.setRenderHint(QPainter::Antialiasing, hadAntialiasing);
}

}  // namespace

void drawOutlineText(QPainter& p, const QFont& font, QPointF origin, const QString& text, const QColor& colour) {
  if (!inPieces(p, font)) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(origin, text);
    return;
  }
  fillInPieces(p, font, origin, text, colour);
}

void drawOutlineTextCentred(QPainter& p, const QFont& font, const QRectF& box, const QString& text,
                            const QColor& colour) {
  auto plain = [&] {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
  };
  // One line that fits, as the painter sets it: centred on its advance
  // across and on its ascent and descent down (no leading for one line).
  const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
                       !text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('&'));
  if (!oneLine || !inPieces(p, font)) return plain();
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(0x01000000);
  layout.endLayout();
  if (layout.lineCount() != 1) return plain();
  const double height = line.ascent() + line.descent();
  if (line.naturalTextWidth() > box.width() || height > box.height()) return plain();  // the painter clips
  const double xoff = (box.width() - line.horizontalAdvance()) / 2, yoff = (box.height() - height) / 2;
  fillInPieces(p, font, QPointF(box.x() + xoff, box.y() + yoff + line.ascent()), text, colour);
}

}  // namespace saltlab
