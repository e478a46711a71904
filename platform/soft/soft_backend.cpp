/*
 * Answers the platform's drawing, text and picture requests with the software renderer. Hit tests
 * and path bounds flatten a figure into an outline and ask about its contours; font requests pass
 * straight to the soft font functions, which name a face by a 64-bit id. PNG files go through stb,
 * converting between the image's premultiplied 32-bit pixels and the file's straight RGBA bytes.
 * The backend object holds no state of its own.
 */
#include "platform/soft/soft_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/soft/fonts.h"
#include "platform/soft/raster.h"
#include "platform/soft/soft_canvas.h"
#include "platform/soft/svg.h"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace saltlab {

namespace {

// Fine enough for hit tests in stage units.
soft::Outline outlineOf(const Drawing::Figure& f) { return soft::outlineOf(f, 16); }

// Bounds of the figure (its curves flattened finely), as the toolkit gives them.
Rect figureBounds(const Drawing::Figure& f) {
  if (f.kind != Drawing::Figure::Path) return Rect{f.x, f.y, f.w, f.h};
  // Measured on the flattened curve, so a control point the curve does not reach leaves the box
  // alone. At 16 pixels a unit the tolerance is 0.2 / 16 = 0.0125 units.
  return outlineOf(f).bounds();
}

class SoftBackend : public Backend {
 public:
  void start() override {}
  std::unique_ptr<Canvas> canvas(Image& target) override { return std::make_unique<soft::SoftCanvas>(target); }

  bool fillContains(const Drawing::Figure& f, Point p) override {
    // Even-odd as in SoftCanvas::fill, so a hole in the drawn figure is a hole here too.
    return soft::outlineContains(outlineOf(f).contours(), soft::FillRule::EvenOdd, p);
  }
  bool strokeContains(const Drawing::Figure& f, double width, Point p) override {
    soft::StrokeStyle s;
    s.width = width;
    // Non-zero, because a widened path overlaps itself at joins and even-odd would turn those
    // overlaps into holes.
    return soft::outlineContains(soft::strokeOutline(outlineOf(f), s).contours(), soft::FillRule::NonZero, p);
  }
  Rect outlineBounds(const Drawing::Figure& f) override { return figureBounds(f); }

  FontMetrics metrics(const Font& font) override { return soft::metricsOf(font); }
  double advance(const Font& font, const std::string& text) override { return soft::advanceOf(font, text); }
  TextLine layoutLine(const Font& font, const std::string& text) override { return soft::layout(font, text); }
  uint64_t faceOf(const Font& font) override { return soft::faceOf(font); }
  std::vector<uint32_t> glyphsOf(uint64_t face, const std::string& text) override {
    return soft::glyphsIn(face, text);
  }
  GlyphPicture rasteriseGlyph(uint64_t face, double pixelSize, uint32_t glyph) override {
    return soft::rasteriseGlyph(face, pixelSize, glyph);
  }

  std::shared_ptr<SvgDocument> parseSvg(const std::string& text) override {
    return std::make_shared<soft::SvgDrawing>(text);
  }

  bool savePng(const Image& img, const std::string& path) override {
    if (img.null() || img.width() <= 0 || img.height() <= 0) return false;
    const int w = img.width(), h = img.height();
    // An opaque image is written without alpha, and the top byte of its pixels is ignored.
    const int channels = img.opaque() ? 3 : 4;
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
      const uint32_t* row = img.row(y);
      unsigned char* o = out.data() + static_cast<size_t>(y) * w * channels;
      for (int x = 0; x < w; ++x, o += channels) {
        const uint32_t p = row[x];
        uint32_t a = img.opaque() ? 255 : p >> 24;
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // With a = 128 a stored 64 becomes (64 * 255 + 64) / 128 = 128. Alpha 0 gives black
        // instead of dividing by zero, and min holds a channel larger than its alpha to 255.
        if (a != 255) {
          // Unpremultiplied, rounded.
          r = a ? std::min(255u, (r * 255 + a / 2) / a) : 0;
          g = a ? std::min(255u, (g * 255 + a / 2) / a) : 0;
          b = a ? std::min(255u, (b * 255 + a / 2) / a) : 0;
        }
        o[0] = static_cast<unsigned char>(r), o[1] = static_cast<unsigned char>(g), o[2] = static_cast<unsigned char>(b);
        if (channels == 4) o[3] = static_cast<unsigned char>(a);
      }
    }
    return stbi_write_png(path.c_str(), w, h, channels, out.data(), w * channels) != 0;
  }

  Image loadPng(const std::string& path, bool& hasAlpha) override {
    hasAlpha = false;
    int w = 0, h = 0, n = 0;
    // The 4 makes stb deliver RGBA whatever the file holds; n still reports the file's own channel
    // count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return {};
    // Multiplied in 64 bits so that large sides cannot overflow; 16384 x 16384 is exactly the
    // limit and passes.
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > (1 << 28)) {
      stbi_image_free(data);
      return {};
    }
    // Two channels are grey with alpha, four are RGBA.
    hasAlpha = n == 2 || n == 4;
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
      uint32_t* row = out.row(y);
      const unsigned char* s = data + static_cast<size_t>(y) * w * 4;
      for (int x = 0; x < w; ++x, s += 4) {
        const uint32_t a = s[3];
        // Premultiplies, rounding to nearest: 128 at alpha 128 gives (16384 + 127) / 255 = 64,
        // which savePng turns back into 128.
        auto pm = [&](uint32_t c) { return (c * a + 127) / 255; };
        row[x] = (a << 24) | (pm(s[0]) << 16) | (pm(s[1]) << 8) | pm(s[2]);
      }
    }
    stbi_image_free(data);
    return out;
  }

  void log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
  void reclaimMemory() override {}
};

}  // namespace

Backend& softBackend() {
  // Built on the first call and shared by all callers, so the reference stays good until the
  // program exits.
  static SoftBackend b;
  return b;
}

void setSoftFontFolders(std::vector<std::string> folders) { soft::setFontFolders(std::move(folders)); }

}  // namespace saltlab
