// The one seam between the renderer and the toolkit beneath it: what the
// toolkit does for us (filling and stroking outlines with antialiasing,
// gradients, pictures through an affine map, clipping, text, SVG, PNG, the
// log, handing memory back) and nothing more. Every pixel buffer is ours
// (Image); the blend modes and the laying of pictures on a frame are our own
// loops (render/compose.cpp). The desktop's implementation is
// platform/qt/qt_backend.cpp; tests without a toolkit link
// platform/testing/test_backend.cpp instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/geometry.h"
#include "platform/surface/image.h"

namespace saltlab {

// A colour with 16 bits a channel, not premultiplied: a mix of two colours
// keeps the precision the toolkit's painter gives it.
struct Colour64 {
  uint16_t r = 0, g = 0, b = 0, a = 0xFFFF;
  friend bool operator==(const Colour64&, const Colour64&) = default;
};
// 0xRRGGBB at `alpha` (0..1, held there).
Colour64 colour64(uint32_t rgb, double alpha = 1);
// Channels 0..1 as floats (the precision a mix is worked out in).
Colour64 colour64F(float r, float g, float b, float a = 1);
float channelF(uint16_t c);

struct GradientStop {
  double at = 0;  // 0..1
  Colour64 colour;
};

// What fills an outline: one colour, or a gradient through `matrix` (the
// gradient's own space to the figure's).
struct Paint {
  enum Kind { Solid, Linear, Radial } kind = Solid;
  Colour64 colour;
  std::vector<GradientStop> stops;  // in order of `at`
  SpreadMethod spread = SpreadMethod::Pad;
  // Linear: from (x0, y0) to (x1, y1). Radial: centre (x0, y0), `radius`,
  // focal point (x1, y1).
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;
  Matrix matrix;
};

// What strokes an outline: `width` in the figure's space, or one device
// pixel wide (`hairline`); round caps and joins, or square caps and bevel
// joins.
struct Pen {
  Colour64 colour;
  double width = 1;
  bool hairline = false;
  bool round = true;
};

struct Font {
  std::string family;  // as installed (resolveFontFamily)
  int pixelSize = 12;
  bool bold = false, italic = false;
  friend bool operator==(const Font&, const Font&) = default;
};

struct FontMetrics {
  double ascent = 0, descent = 0, leading = 0;
};

// One glyph of one face at one pixel size: its coverage, a byte a pixel,
// with its top left at (dx, dy) from the glyph's origin on the baseline.
struct GlyphPicture {
  int dx = 0, dy = 0, w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

// A line of text laid out: runs of glyphs, each in one face, at positions
// from the line's top left (the baseline `ascent` below).
struct GlyphRun {
  uint64_t face = 0;       // the backend's name for the face (family, style, weight)
  double pixelSize = 0;    // of the run's font
  std::vector<uint32_t> glyphs;
  std::vector<Point> positions;
};
struct TextLine {
  bool valid = false;
  double ascent = 0;
  std::vector<GlyphRun> runs;
};

// A parsed SVG document.
class SvgDocument {
 public:
  virtual ~SvgDocument() = default;
  virtual bool valid() const = 0;
  virtual Rect viewBox() const = 0;
};

// Drawing on one Image. The state (transform, opacity, clip, hints) is kept
// by save() and restore().
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual Image& target() = 0;
  virtual void save() = 0;
  virtual void restore() = 0;
  // The figure's space to the image's pixels.
  virtual void setTransform(const Matrix& m) = 0;
  virtual Matrix transform() const = 0;
  virtual void setOpacity(double opacity) = 0;
  virtual double opacity() const = 0;
  virtual void setAntialiasing(bool on) = 0;
  // Pictures drawn through a transform are sampled between neighbours.
  virtual void setSmoothPictures(bool on) = 0;
  virtual void setTextAntialiasing(bool on) = 0;
  // Limits drawing to `r` in the current transform's space, within the clip so far.
  virtual void clipTo(const Rect& r) = 0;
  // Limits drawing to whole pixels `r` of the current space, in place of any clip.
  virtual void clipToPixels(const IntRect& r) = 0;
  virtual bool clipped() const = 0;

  // Outlines: even-odd filling; strokes with the pen's caps and joins.
  virtual void fill(const Drawing::Figure& f, const Paint& paint) = 0;
  virtual void stroke(const Drawing::Figure& f, const Pen& pen) = 0;
  // A rounded rectangle filled and stroked in one go.
  virtual void drawRoundRect(const Rect& r, double radius, const Paint& paint, const Pen& pen) = 0;
  virtual void fillRect(const Rect& r, Colour64 c) = 0;
  // Whole pixels of the current (translating) transform's space.
  virtual void fillPixels(const IntRect& r, Colour64 c) = 0;
  virtual void fillPolygon(const std::vector<Point>& corners, Colour64 c) = 0;
  // `img` with its top left at the current space's origin, through the
  // transform, at the canvas's opacity, laid over what is there.
  virtual void drawPicture(const Image& img) = 0;
  // `img` at whole pixels (x, y) of the image, the transform left aside.
  virtual void drawPictureAt(const Image& img, int x, int y) = 0;
  // Text with its baseline's left end at `origin`, or centred in `box`.
  virtual void drawText(const Font& font, Point origin, const std::string& text, Colour64 c) = 0;
  virtual void drawTextCentred(const Font& font, const Rect& box, const std::string& text, Colour64 c) = 0;
  // The document's view box drawn into `box` of the current space.
  virtual void drawSvg(const SvgDocument& doc, const Rect& box) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Brings the toolkit up where it needs to be (safe to call again).
  virtual void start() = 0;
  // A canvas on `target`: no transform, opacity 1, the toolkit's own hints.
  virtual std::unique_ptr<Canvas> canvas(Image& target) = 0;

  // Hit tests in the figure's own space.
  virtual bool fillContains(const Drawing::Figure& f, Point p) = 0;
  virtual bool strokeContains(const Drawing::Figure& f, double width, Point p) = 0;
  virtual Rect outlineBounds(const Drawing::Figure& f) = 0;

  // Text.
  virtual FontMetrics metrics(const Font& font) = 0;
  virtual double advance(const Font& font, const std::string& text) = 0;
  virtual TextLine layoutLine(const Font& font, const std::string& text) = 0;
  // The face a font's own glyphs come from, and its glyphs for `text`.
  virtual uint64_t faceOf(const Font& font) = 0;
  virtual std::vector<uint32_t> glyphsOf(uint64_t face, const std::string& text) = 0;
  virtual GlyphPicture rasteriseGlyph(uint64_t face, double pixelSize, uint32_t glyph) = 0;

  virtual std::shared_ptr<SvgDocument> parseSvg(const std::string& text) = 0;

  // PNG files of unpremultiplied pixels (an opaque picture without alpha).
  virtual bool savePng(const Image& img, const std::string& path) = 0;
  // Premultiplied; null on failure. `hasAlpha` says whether the file has an alpha channel.
  virtual Image loadPng(const std::string& path, bool& hasAlpha) = 0;

  // One line of the program's log.
  virtual void log(const std::string& line) = 0;
  // Hands freed memory back to the system at once, where it can.
  virtual void reclaimMemory() = 0;

  // Runs `work`, which draws through canvases of this backend, where the
  // toolkit draws it at least cost, and returns when it has run (rethrowing
  // what it threw). Here: on the caller's thread.
  virtual void runDrawing(const std::function<void()>& work) { work(); }
};

// The backend the program is linked with.
Backend& backend();

}  // namespace saltlab
