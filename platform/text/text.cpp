#include "platform/text/text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cctype>

#include "platform/qt/paint_context.h"
#include "platform/toolkit.h"

namespace saltlab {

std::string resolveFontFamily(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "san" || n == "_san" || n == "_sans" || n == "arial" || n == "helvetica" || n == "sans")
    return "Liberation Sans";
  if (n == "verdana" || n == "tahoma") return "DejaVu Sans";
  if (n == "times new roman" || n == "_serif" || n == "times") return "Liberation Serif";
  if (n == "_typewriter" || n == "courier new") return "Liberation Mono";
  return name;
}

namespace {

QFont fontFor(const TextStyle& s) {
  QFont f(QString::fromStdString(resolveFontFamily(s.font)));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(s.size))));
  f.setBold(s.bold);
  f.setItalic(s.italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  return f;
}

std::vector<QString> splitLines(const std::string& text) {
  std::vector<QString> lines;
  QString cur;
  QString all = QString::fromStdString(text);
  for (qsizetype i = 0; i < all.size(); ++i) {
    QChar c = all[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

}  // namespace

TextField::TextField() {
  ensureToolkit();
  relayout();
}

void TextField::setText(const std::string& t) {
  text_ = t;
  relayout();
}

void TextField::appendText(const std::string& t) {
  text_ += t;
  relayout();
}

void TextField::setDefaultTextFormat(const TextFormat& f) {
  if (f.font) style_.font = *f.font;
  if (f.size) style_.size = *f.size;
  if (f.color) style_.color = *f.color & 0xFFFFFF;
  if (f.bold) style_.bold = *f.bold;
  if (f.italic) style_.italic = *f.italic;
  relayout();
}

void TextField::setAutoSize(AutoSize a) {
  autoSize_ = a;
  relayout();
}

void TextField::setSize(double w, double h) {
  width_ = std::max(0.0, w);
  height_ = std::max(0.0, h);
  relayout();
}

double TextField::textWidth() const { return textW_; }
double TextField::textHeight() const { return textH_; }
int TextField::numLines() const { return lines_; }

void TextField::relayout() {
  QFontMetricsF fm(fontFor(style_));
  auto lines = splitLines(text_);
  lines_ = static_cast<int>(lines.size());
  double w = 0;
  for (auto& l : lines) w = std::max(w, fm.horizontalAdvance(l));
  double lineH = fm.ascent() + fm.descent() + std::max(0.0, fm.leading());
  textW_ = text_.empty() ? 0 : w;
  textH_ = text_.empty() ? 0 : lineH * lines_;
  if (autoSize_ == AutoSize::Left) {
    width_ = textW_ + 2 * gutter;
    height_ = (text_.empty() ? lineH : textH_) + 2 * gutter;
  }
  contentChanged();
}

void TextField::paintContent(PaintContext& ctx) const {
  if (!background_ && text_.empty()) return;
  ctx.paintLeaf(*this, contentBounds(), [&](QPainter& p) {
    if (background_) p.fillRect(QRectF(0, 0, width_, height_), toQColor(backgroundColor_));
    if (text_.empty()) return;
    QFont f = fontFor(style_);
    QFontMetricsF fm(f);
    double lineH = fm.ascent() + fm.descent() + std::max(0.0, fm.leading());
    p.save();
    p.setClipRect(QRectF(0, 0, width_, height_), Qt::IntersectClip);
    p.setFont(f);
    p.setPen(toQColor(style_.color));
    double y = gutter + fm.ascent();
    for (auto& l : splitLines(text_)) {
      p.drawText(QPointF(gutter, y), l);
      y += lineH;
    }
    p.restore();
  });
}

}  // namespace saltlab

namespace saltlab {

TextFieldPtr makeTextField(const TextFormat& format) {
  auto f = make<TextField>();
  f->setAutoSize(AutoSize::Left);
  f->setSelectable(false);
  f->setDefaultTextFormat(format);
  return f;
}

}  // namespace saltlab
