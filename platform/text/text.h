// Text fields: shown text in one format, sized from the left to fit it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/display.h"

namespace saltlab {

// A format sets only what it names; the rest stays as it was.
struct TextFormat {
  std::optional<std::string> font;  // "san", "_san", "arial", "verdana" or a face name
  std::optional<double> size;       // pixels (stage units)
  std::optional<uint32_t> color;    // RGB
  std::optional<bool> bold;
  std::optional<bool> italic;
};

// Resolved format of a field.
struct TextStyle {
  std::string font = "Times New Roman";
  double size = 12;
  uint32_t color = 0x000000;
  bool bold = false;
  bool italic = false;
};

// The installed face that renders one of the lessons' font names.
std::string resolveFontFamily(const std::string& name);

enum class AutoSize { None, Left };

// A piece of a field's text set apart from the field's own format: another
// face, a smaller size, raised or lowered (a formula's subscripts and charges).
struct TextSpan {
  std::string text;
  std::optional<std::string> font;  // a face or font name; the field's when empty
  double scale = 1;                 // of the field's size
  double rise = 0;                  // baseline shift upwards, in the field's size
  std::optional<bool> italic;
};

class TextField : public DisplayObject {
 public:
  TextField();
  // Lines are separated by "\n" or "\r".
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  void appendText(const std::string& t);
  // The text in pieces (text() is their concatenation); setText undoes it.
  void setSpans(std::vector<TextSpan> spans);
  // Applies to the text set afterwards and, as the pages use one format per
  // field, to the whole field.
  void setDefaultTextFormat(const TextFormat& f);
  void setTextFormat(const TextFormat& f) { setDefaultTextFormat(f); }
  const TextStyle& style() const { return style_; }
  // Whether its text is read out to a screen reader user as it appears or
  // changes (a title, a lesson, an observation), as a sighted pupil sees it.
  bool spoken() const { return spoken_; }
  void setSpoken(bool on) { spoken_ = on; }

  AutoSize autoSize() const { return autoSize_; }
  void setAutoSize(AutoSize a);
  bool selectable() const { return selectable_; }
  void setSelectable(bool s) { selectable_ = s; }
  bool background() const { return background_; }
  void setBackground(bool on) { background_ = on; contentChanged(); }
  uint32_t backgroundColor() const { return backgroundColor_; }
  // Room between the text and the edges of its box (beyond the gutter).
  double padding() const { return padding_; }
  void setPadding(double p);
  void setBackgroundColor(uint32_t rgb) { backgroundColor_ = rgb; contentChanged(); }

  // The field's box; with AutoSize::Left it follows the text.
  double width() const { return width_; }
  double height() const { return height_; }
  void setSize(double w, double h);
  // Extent of the laid-out text.
  double textWidth() const;
  double textHeight() const;
  int numLines() const;

  Rect contentBounds() const override { return {0, 0, width_, height_}; }
  bool hitContent(Point p) const override { return contentBounds().contains(p.x, p.y); }
  void paintContent(PaintContext& ctx) const override;

  static constexpr double gutter = 2;

 private:
  void relayout();
  std::string text_;
  std::vector<TextSpan> spans_;  // the text in pieces; empty: all in the field's format
  TextStyle style_;
  AutoSize autoSize_ = AutoSize::None;
  bool selectable_ = true;
  bool spoken_ = false;
  bool background_ = false;
  uint32_t backgroundColor_ = 0xFFFFFF;
  double padding_ = 0;
  double width_ = 100, height_ = 100;
  double textW_ = 0, textH_ = 0;
  int lines_ = 1;
};

using TextFieldPtr = std::shared_ptr<TextField>;

// Glyph pictures made so far for large text (see glyphs.h): tests see
// whether a text's glyphs were made ahead of the frame that shows it.
size_t glyphPicturesMade();

// A shown (not selectable) field that sizes itself from the left, in `format`:
// how every caption, lesson and observation field starts.
TextFieldPtr makeTextField(const TextFormat& format);

}  // namespace saltlab
