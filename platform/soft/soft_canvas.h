// The software canvas: every Canvas call drawn by our own rasteriser into
// the target image, with the painter's state (transform, opacity, hints,
// clip) kept by save() and restore().
#pragma once

#include <vector>

#include "platform/backend.h"
#include "platform/soft/paint.h"
#include "platform/soft/raster.h"

namespace saltlab::soft {

// The figure's outline in its own space, curves fine enough for `ppu`
// device pixels a unit.
Outline outlineOf(const Drawing::Figure& f, double ppu);

// Text with a fractional pixel size (SVG text).
struct TextRequest {
  Font font;
  double pixelSize = 12;
};

class SoftCanvas : public Canvas {
 public:
  explicit SoftCanvas(Image& target);
  Image& target() override { return target_; }
  void save() override { saved_.push_back(state_); }
  void restore() override;
  void setTransform(const Matrix& m) override { state_.m = m; }
  Matrix transform() const override { return state_.m; }
  void setOpacity(double o) override { state_.opacity = std::clamp(o, 0.0, 1.0); }
  double opacity() const override { return state_.opacity; }
  void setAntialiasing(bool on) override { state_.antialias = on; }
  void setSmoothPictures(bool on) override { state_.smooth = on; }
  void setTextAntialiasing(bool on) override { state_.textAntialias = on; }
  void clipTo(const Rect& r) override;
  void clipToPixels(const IntRect& r) override;
  bool clipped() const override { return state_.clipped; }

  void fill(const Drawing::Figure& f, const Paint& paint) override;
  void stroke(const Drawing::Figure& f, const Pen& pen) override;
  void drawRoundRect(const Rect& r, double radius, const Paint& paint, const Pen& pen) override;
  void fillRect(const Rect& r, Colour64 c) override;
  void fillPixels(const IntRect& r, Colour64 c) override;
  void fillPolygon(const std::vector<Point>& corners, Colour64 c) override;
  void drawPicture(const Image& img) override;
  void drawPictureAt(const Image& img, int x, int y) override;
  void drawText(const Font& font, Point origin, const std::string& text, Colour64 c) override;
  void drawTextCentred(const Font& font, const Rect& box, const std::string& text, Colour64 c) override;
  void drawSvg(const SvgDocument& doc, const Rect& box) override;

  // For the SVG renderer: gradients mixed channel by channel, outlines in
  // the current space.
  void setGradientsByComponent(bool on) { state_.byComponent = on; }
  double pixelsPerUnit() const;
  void fillOutline(Outline o, FillRule rule, const Paint& paint);
  void strokeOutline(const Outline& o, const StrokeStyle& style, const Paint& paint);
  // Text at a fractional size with its baseline's left end at `origin`.
  void drawGlyphs(const Font& font, double pixelSize, Point origin, const std::string& text, const Paint& paint);

 private:
  struct State {
    Matrix m;
    double opacity = 1;
    bool antialias = false, smooth = false, textAntialias = true, byComponent = false;
    bool clipped = false;
    ClipRegion clip;
  };
  void paintDevice(const std::vector<Contour>& contours, FillRule rule, const Source& src, bool antialias);
  void layCoverage(const GlyphPicture& g, int x, int y, const Source& src);
  void blit(const Image& img, int x, int y);

  Image& target_;
  State state_;
  std::vector<State> saved_;
};

}  // namespace saltlab::soft
