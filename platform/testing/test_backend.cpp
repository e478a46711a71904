/*
 * Stands in for a drawing toolkit with plain arithmetic. Its canvases keep transform, opacity and
 * clip state but only add the name of each drawing call to one list shared by the whole program.
 * Hit tests and bounds first turn a figure into polygons, then work on their edges. Text measuring
 * and line layout use the same fixed advance per character, so the two agree. backend() hands out
 * the single instance.
 */
#include "platform/testing/test_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"

namespace saltlab {

// The list is made at the first call and returned by reference, so a caller can clear it between
// checks.
std::vector<std::string>& recordedPaintCalls() {
  static std::vector<std::string> calls;
  return calls;
}

namespace {

void note(const char* name) {
  // The size is tested before adding: at 100001 entries the oldest 50000 go, 50001 stay, and the
  // new name follows them.
  auto& calls = recordedPaintCalls();
  // A long run keeps only its latest calls.
  if (calls.size() > 100000) calls.erase(calls.begin(), calls.begin() + 50000);
  calls.emplace_back(name);
}

// Characters of UTF-8 text (continuation bytes not counted).
size_t characters(const std::string& text) {
  size_t n = 0;
  // A continuation byte has the form 10xxxxxx. "°" is C2 B0 in UTF-8: C2 counts, B0 does not, so
  // it is one character.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The figure as closed polygons (quadratic curves in eight pieces each).
std::vector<std::vector<Point>> polygonsOf(const Drawing::Figure& f) {
  std::vector<std::vector<Point>> out;
  switch (f.kind) {
    case Drawing::Figure::Rectangle:
    case Drawing::Figure::RoundRect:
      // The rounding of corners is left out, so a point in the cut-off corner of a round rectangle
      // still counts as inside.
      out.push_back({{f.x, f.y}, {f.x + f.w, f.y}, {f.x + f.w, f.y + f.h}, {f.x, f.y + f.h}});
      break;
    case Drawing::Figure::Ellipse: {
      std::vector<Point> e;
      // 48 points around the centre, starting at the right edge: i = 0 gives (x + w, y + h / 2).
      // The closing edge is left to the callers.
      for (int i = 0; i < 48; ++i) {
        double t = i * 2 * M_PI / 48;
        e.push_back({f.x + f.w / 2 * (1 + std::cos(t)), f.y + f.h / 2 * (1 + std::sin(t))});
      }
      out.push_back(e);
      break;
    }
    case Drawing::Figure::Path: {
      // The end of the last segment, which is where the next curve begins.
      Point at{0, 0};
      for (const auto& s : f.path) {
        // Each Move opens a new polygon. A path that starts with another segment gets one too, so
        // that out.back() exists.
        if (s.kind == Drawing::Segment::Move || out.empty()) out.emplace_back();
        if (s.kind == Drawing::Segment::Move) {
          at = {s.x, s.y};
          out.back().push_back(at);
        } else if (s.kind == Drawing::Segment::Line) {
          at = {s.x, s.y};
          out.back().push_back(at);
        } else {
          // Starts at 1, as the curve's start is already the end of the segment before. At i = 8,
          // u is 0 and the point is the curve's end.
          for (int i = 1; i <= 8; ++i) {
            double t = i / 8.0, u = 1 - t;
            out.back().push_back({u * u * at.x + 2 * u * t * s.cx + t * t * s.x,
                                  u * u * at.y + 2 * u * t * s.cy + t * t * s.y});
          }
          at = {s.x, s.y};
        }
      }
      break;
    }
  }
  return out;
}

double distanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  // How far along the segment the nearest point lies. For p (3, 4) and a segment from (0, 0) to
  // (10, 0), t is 30 / 100 = 0.3 and the distance 4. A segment of no length keeps t at 0, which
  // avoids dividing by zero.
  double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
  // Beyond either end the nearest point is that end.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(Image& target) : target_(target) {}
  Image& target() override { return target_; }
  void save() override { saved_.push_back(state_); }
  void restore() override {
    // A restore without a matching save leaves the state as it is.
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
  }
  void setTransform(const Matrix& m) override { state_.transform = m; }
  Matrix transform() const override { return state_.transform; }
  void setOpacity(double o) override { state_.opacity = o; }
  double opacity() const override { return state_.opacity; }
  void setAntialiasing(bool) override {}
  void setSmoothPictures(bool) override {}
  void setTextAntialiasing(bool) override {}
  // Only the fact of clipping is kept, not the area. Nothing but a restore to an unclipped state
  // resets it.
  void clipTo(const Rect&) override { state_.clipped = true; }
  void clipToPixels(const IntRect&) override { state_.clipped = true; }
  bool clipped() const override { return state_.clipped; }
  void fill(const Drawing::Figure&, const Paint&) override { note("fill"); }
  void stroke(const Drawing::Figure&, const Pen&) override { note("stroke"); }
  void drawRoundRect(const Rect&, double, const Paint&, const Pen&) override { note("drawRoundRect"); }
  void fillRect(const Rect&, Colour64) override { note("fillRect"); }
  void fillPixels(const IntRect&, Colour64) override { note("fillPixels"); }
  void fillPolygon(const std::vector<Point>&, Colour64) override { note("fillPolygon"); }
  void drawPicture(const Image&) override { note("drawPicture"); }
  void drawPictureAt(const Image&, int, int) override { note("drawPictureAt"); }
  void drawText(const Font&, Point, const std::string&, Colour64) override { note("drawText"); }
  void drawTextCentred(const Font&, const Rect&, const std::string&, Colour64) override { note("drawTextCentred"); }
  void drawSvg(const SvgDocument&, const Rect&) override { note("drawSvg"); }

 private:
  struct State {
    Matrix transform;
    double opacity = 1;
    bool clipped = false;
  };
  // Held by reference: the image must outlive the canvas.
  Image& target_;
  State state_;
  std::vector<State> saved_;
};

// Knows the view box (or width and height) of the root element.
class ViewBoxOnly : public SvgDocument {
 public:
  explicit ViewBoxOnly(const std::string& text) {
    const size_t root = text.find("<svg");
    if (root == std::string::npos) return;
    // Only the root's opening tag is searched, so attributes of inner elements are not taken for
    // its own.
    const std::string head = text.substr(root, text.find('>', root) - root);
    auto attribute = [&](const char* name) -> std::string {
      // The leading space keeps "width" from matching inside "stroke-width". The value has to
      // stand in double quotes directly after the '='.
      const std::string key = std::string(" ") + name + "=\"";
      size_t at = head.find(key);
      if (at == std::string::npos) return {};
      at += key.size();
      return head.substr(at, head.find('"', at) - at);
    };
    double x = 0, y = 0, w = 0, h = 0;
    const std::string vb = attribute("viewBox");
    // Blanks or commas may part the numbers: "0 0 20 10" and "0,0,20,10" both give a box of 20 by
    // 10. With fewer than four numbers the width and height attributes are used instead.
    if (!vb.empty() && std::sscanf(vb.c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &x, &y, &w, &h) == 4) {
      box_ = {x, y, w, h};
    } else {
      // atof reads the leading number, so "120px" gives 120, while a missing attribute gives 0 and
      // leaves the document invalid.
      box_ = {0, 0, std::atof(attribute("width").c_str()), std::atof(attribute("height").c_str())};
    }
    valid_ = box_.width > 0 && box_.height > 0;
  }
  bool valid() const override { return valid_; }
  Rect viewBox() const override { return box_; }

 private:
  bool valid_ = false;
  Rect box_;
};

class TestBackend : public Backend {
 public:
  void start() override {}
  std::unique_ptr<Canvas> canvas(Image& target) override { return std::make_unique<RecordingCanvas>(target); }

  bool fillContains(const Drawing::Figure& f, Point p) override {
    // Even-odd rule over all polygons together: each edge crossed to the right of p flips the
    // answer, so a point in a hole crosses two outlines and ends outside.
    bool inside = false;
    for (const auto& poly : polygonsOf(f))
      for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point a = poly[i], b = poly[j];
        // Comparing with > at both ends counts a shared corner once, and lets only edges of
        // different heights through, so the division is never by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
      }
    return inside;
  }
  bool strokeContains(const Drawing::Figure& f, double width, Point p) override {
    // Shapes other than paths get the edge from the last point back to the first: a rectangle has
    // four edges, a path of four points three.
    const bool closed = f.kind != Drawing::Figure::Path;
    for (const auto& poly : polygonsOf(f))
      for (size_t i = 0; i + 1 < poly.size() + (closed ? 1 : 0); ++i)
        if (distanceToSegment(p, poly[i], poly[(i + 1) % poly.size()]) <= width / 2) return true;
    return false;
  }
  Rect outlineBounds(const Drawing::Figure& f) override {
    double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    for (const auto& poly : polygonsOf(f))
      for (const Point& q : poly) {
        l = std::min(l, q.x), t = std::min(t, q.y);
        r = std::max(r, q.x), b = std::max(b, q.y);
      }
    // Without any point the limits stay infinite and the wrong way round, and an empty rectangle
    // is returned.
    if (!(l <= r)) return {};
    return {l, t, r - l, b - t};
  }

  FontMetrics metrics(const Font& font) override {
    return {kTestAscent * font.pixelSize, kTestDescent * font.pixelSize, 0};
  }
  double advance(const Font& font, const std::string& text) override {
    // "abc" at 20 pixels measures 0.45 * 20 * 3 = 27.
    return kTestAdvance * font.pixelSize * static_cast<double>(characters(text));
  }
  TextLine layoutLine(const Font& font, const std::string& text) override {
    TextLine line;
    line.valid = true;
    line.ascent = kTestAscent * font.pixelSize;
    GlyphRun run;
    run.face = 1;
    run.pixelSize = font.pixelSize;
    double x = 0;
    // Steps by the same amount as advance(): at 20 pixels the glyphs stand at x = 0, 9, 18, with
    // their baseline at the ascent, 18.
    for (size_t i = 0; i < characters(text); ++i, x += kTestAdvance * font.pixelSize) {
      run.glyphs.push_back(1);
      run.positions.push_back({x, line.ascent});
    }
    line.runs.push_back(std::move(run));
    return line;
  }
  uint64_t faceOf(const Font&) override { return 1; }
  std::vector<uint32_t> glyphsOf(uint64_t, const std::string& text) override {
    // Number 1 for every character; 0 would be skipped by the code that queues glyphs ahead.
    return std::vector<uint32_t>(characters(text), 1);
  }
  GlyphPicture rasteriseGlyph(uint64_t, double, uint32_t) override { return {}; }

  std::shared_ptr<SvgDocument> parseSvg(const std::string& text) override {
    return std::make_shared<ViewBoxOnly>(text);
  }

  bool savePng(const Image&, const std::string&) override { return false; }
  Image loadPng(const std::string&, bool& hasAlpha) override {
    hasAlpha = false;
    return {};
  }
  void log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
  void reclaimMemory() override {}
};

}  // namespace

// Made at the first call and shared by all callers after that.
Backend& backend() {
  static TestBackend b;
  return b;
}

}  // namespace saltlab
