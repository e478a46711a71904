// Large text the toolkit would fill as one outline, filled in pieces.
//
// Past a size the toolkit's painter fills a line of text as a single outline
// of all its glyphs, and its rasteriser's work grows much faster than the
// outline does: it walks the whole outline again for every band of rows its
// small working memory holds (a lesson's title at stage scale 6: about 25 ms
// for one line). Pieces of the outline whose pixels no other piece touches
// come out the same filled one by one, each pixel blended once with the same
// coverage; here the outline is cut into such pieces, left to right.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace saltlab {

// Whether the painter, at its present transform, would fill `font`'s glyphs
// as outlines rather than lay them from its glyph cache.
bool drawnAsOutlines(const QPainter& p, const QFont& font);

// Draws `text` as p.drawText(origin, text) in `font` and `colour` would,
// pixel for pixel: in pieces where drawnAsOutlines holds, the text is
// antialiased and the transform only scales and moves; otherwise through
// p.drawText itself.
void drawOutlineText(QPainter& p, const QFont& font, QPointF origin, const QString& text, const QColor& colour);
// The same for p.drawText(box, Qt::AlignCenter, text): one line that fits
// in pieces, anything else through the painter.
void drawOutlineTextCentred(QPainter& p, const QFont& font, const QRectF& box, const QString& text,
                            const QColor& colour);

}  // namespace saltlab
