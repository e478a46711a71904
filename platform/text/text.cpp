/*
 * Lays out and paints text fields whose text is either plain or made of spans with fonts of their
 * own. Each setter ends in relayout(), which splits the text into lines of one-font pieces,
 * measures them, notes their fonts for rasterising ahead and sets the field's size if it sizes
 * itself. Painting splits the text again by the same functions and draws each piece through
 * drawTextRun, so what is measured and what is drawn agree. All lines share the height of the
 * field's base font.
 */
#include "platform/text/text.h"

#include <algorithm>
#include <cctype>

#include "platform/backend.h"
#include "platform/render/paint_context.h"
#include "platform/text/glyphs.h"
#include "platform/toolkit.h"

namespace saltlab {

// Names are compared in lower case, so "Arial" and "ARIAL" give the same family. An unknown name
// comes back as it was, capitals included.
std::string resolveFontFamily(const std::string& name) {
  std::string n;
  // The cast matters: tolower is undefined for negative values, which plain chars of UTF-8 text
  // can have.
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "san" || n == "_san" || n == "_sans" || n == "arial" || n == "helvetica" || n == "sans")
    return "Liberation Sans";
  if (n == "verdana" || n == "tahoma") return "DejaVu Sans";
  if (n == "times new roman" || n == "_serif" || n == "times") return "Liberation Serif";
  if (n == "_typewriter" || n == "courier new") return "Liberation Mono";
  return name;
}

namespace {

Font fontFor(const TextStyle& s) {
  Font f;
  f.family = resolveFontFamily(s.font);
  // Whole pixels and at least one: 11.5 becomes 12, 0.3 becomes 1.
  f.pixelSize = std::max(1, static_cast<int>(std::lround(s.size)));
  f.bold = s.bold;
  f.italic = s.italic;
  return f;
}

// One piece of one line, in its own font.
struct LinePiece {
  std::string text;
  Font font;
  double rise = 0;  // pixels, upwards
};
using Line = std::vector<LinePiece>;

Font fontOf(const TextStyle& base, const TextSpan& s) {
  TextStyle st = base;
  if (s.font) st.font = *s.font;
  // A span's size is relative to the field's: scale 0.6 in a field of size 20 gives 12.
  st.size = base.size * s.scale;
  if (s.italic) st.italic = *s.italic;
  return fontFor(st);
}

std::vector<std::string> splitLines(const std::string& text);

// The field's lines, each as pieces of one font.
std::vector<Line> layoutLines(const std::string& text, const std::vector<TextSpan>& spans, const TextStyle& style) {
  // There is always at least one line, even for empty text.
  std::vector<Line> lines(1);
  auto add = [&](const std::string& t, const Font& f, double rise) {
    auto parts = splitLines(t);
    for (size_t i = 0; i < parts.size(); ++i) {
      // Only a line break opens a new line, so a span goes on where the one before ended: "a", LF,
      // "b" followed by the span "c" gives the lines "a" and "bc". An empty line gets no piece but
      // still takes its height.
      if (i > 0) lines.emplace_back();
      if (!parts[i].empty()) lines.back().push_back({parts[i], f, rise});
    }
  };
  if (spans.empty()) {
    add(text, fontFor(style), 0);
  } else {
    // The rise is a share of the field's size, not of the span's own: 0.4 at size 20 lifts by 8
    // pixels even if the span is smaller.
    for (auto& s : spans) add(s.text, fontOf(style, s), s.rise * style.size);
  }
  return lines;
}

double lineWidth(const Line& line) {
  double w = 0;
  for (auto& p : line) w += backend().advance(p.font, p.text);
  return w;
}

// Lines end at CR, LF or CR LF.
std::vector<std::string> splitLines(const std::string& all) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < all.size(); ++i) {
    char c = all[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      // Skips the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  // Text that ends in a break gets an empty last line, and empty text one empty line.
  lines.push_back(cur);
  return lines;
}

// Negative leading is ignored, so lines never come closer than ascent plus descent.
double lineHeight(const FontMetrics& fm) { return fm.ascent + fm.descent + std::max(0.0, fm.leading); }

}  // namespace

TextField::TextField() {
  // Comes first because relayout() already asks the backend for font metrics.
  ensureToolkit();
  relayout();
}

void TextField::setText(const std::string& t) {
  text_ = t;
  spans_.clear();
  relayout();
}

void TextField::appendText(const std::string& t) {
  text_ += t;
  // Once there are spans, layout reads only them, so the new text has to become one as well; it
  // takes the field's own format.
  if (!spans_.empty()) spans_.push_back({.text = t});
  relayout();
}

void TextField::setSpans(std::vector<TextSpan> spans) {
  text_.clear();
  // The plain text is kept in step with the spans, because tests for an empty field look at it
  // alone.
  for (auto& s : spans) text_ += s.text;
  spans_ = std::move(spans);
  relayout();
}

// Changes only the settings present in `f`; the others keep their values.
void TextField::setDefaultTextFormat(const TextFormat& f) {
  if (f.font) style_.font = *f.font;
  if (f.size) style_.size = *f.size;
  if (f.color) style_.color = *f.color & 0xFFFFFF;
  if (f.bold) style_.bold = *f.bold;
  if (f.italic) style_.italic = *f.italic;
  relayout();
}

void TextField::setPadding(double p) {
  padding_ = std::max(0.0, p);
  relayout();
}

void TextField::setAutoSize(AutoSize a) {
  autoSize_ = a;
  relayout();
}

void TextField::setSize(double w, double h) {
  // With automatic sizing on, relayout() replaces these values at once.
  width_ = std::max(0.0, w);
  height_ = std::max(0.0, h);
  relayout();
}

double TextField::textWidth() const { return textW_; }
double TextField::textHeight() const { return textH_; }
int TextField::numLines() const { return lines_; }

void TextField::relayout() {
  const FontMetrics fm = backend().metrics(fontFor(style_));
  auto lines = layoutLines(text_, spans_, style_);
  lines_ = static_cast<int>(lines.size());
  // Its glyphs can then be made ahead of the frame that first shows them.
  noteFontInUse(fontFor(style_));
  for (auto& l : lines)
    for (auto& piece : l) noteFontInUse(piece.font);
  double w = 0;
  for (auto& l : lines) w = std::max(w, lineWidth(l));
  double lineH = lineHeight(fm);
  // An empty field measures 0 by 0, although it still has one line.
  textW_ = text_.empty() ? 0 : w;
  textH_ = text_.empty() ? 0 : lineH * lines_;
  if (autoSize_ == AutoSize::Left) {
    width_ = textW_ + 2 * (gutter + padding_);
    // An empty field that sizes itself stays one line high. Gutter and padding count on both
    // sides, hence twice.
    height_ = (text_.empty() ? lineH : textH_) + 2 * (gutter + padding_);
  }
  // Last, when the lines and sizes are up to date.
  contentChanged();
}

void TextField::paintContent(PaintContext& ctx) const {
  // An empty field shows nothing, its background included (the colour is kept
  // for the next text).
  if (text_.empty()) return;
  ctx.paintLeaf(*this, contentBounds(), [&](Canvas& p) {
    if (background_) p.fillRect({0, 0, width_, height_}, colour64(backgroundColor_));
    const FontMetrics fm = backend().metrics(fontFor(style_));
    double lineH = lineHeight(fm);
    p.save();
    p.clipTo({0, 0, width_, height_});
    // The first baseline: text is placed by its baseline, so the ascent is added to the top
    // margin.
    double y = gutter + padding_ + fm.ascent;
    for (auto& line : layoutLines(text_, spans_, style_)) {
      double x = gutter + padding_;
      for (auto& piece : line) {
        // y grows downwards, so a positive rise is taken away. The baseline of the line itself is
        // not moved for later pieces.
        drawTextRun(p, piece.font, {x, y - piece.rise}, piece.text, colour64(style_.color), {0, 0, width_, height_});
        // The same advance as in lineWidth(), so pieces end where the measured width says.
        x += backend().advance(piece.font, piece.text);
      }
      y += lineH;
    }
    p.restore();
  });
}

}  // namespace saltlab

namespace saltlab {

// Gives a field that takes its size from its text. Each setter lays it out anew, so after the last
// one its size already fits the given format.
TextFieldPtr makeTextField(const TextFormat& format) {
  auto f = make<TextField>();
  f->setAutoSize(AutoSize::Left);
  f->setSelectable(false);
  f->setDefaultTextFormat(format);
  return f;
}

}  // namespace saltlab
