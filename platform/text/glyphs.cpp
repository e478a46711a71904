/*
 * Keeps coverage pictures of large glyphs and blends them into the target, leaving other text to
 * the canvas. Pictures are made when drawn, or ahead of that: noted fonts and noted scales are
 * combined into a queue that rasteriseGlyphsAhead works off within a time budget. Both ways fill
 * one shared cache. When the cache grows past its limit it is emptied whole, and only once no
 * reference into it is in use.
 */
#include "platform/text/glyphs.h"

#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "platform/render/paint_context.h"
#include "platform/surface/pixel_ops.h"

namespace saltlab {

namespace {

// A face at one pixel size (to 1/64 pixel).
struct FaceKey {
  uint64_t face;
  // Sizes are compared as whole 64ths, since computed sizes may differ by tiny fractions: 72 and
  // 72.001 both give 4608 and share their pictures.
  int size64;
  auto tie() const { return std::tie(face, size64); }
  bool operator<(const FaceKey& o) const { return tie() < o.tie(); }
};

FaceKey keyOf(uint64_t face, double pixelSize) { return {face, static_cast<int>(std::lround(pixelSize * 64))}; }

struct Face {
  // The size of whoever asked first; later sizes with the same key use pictures made at this one.
  double pixelSize = 0;  // the glyphs' own
  std::map<uint32_t, std::shared_ptr<const GlyphPicture>> glyphs;
};

struct Pending {
  uint64_t face;
  double pixelSize;
  uint32_t glyph;
};

struct Cache {
  std::map<FaceKey, Face> faces;
  size_t bytes = 0;
  size_t made = 0;
  std::set<double> scales;
  // Kept so that a scale noted later can still queue the fonts noted before it.
  std::vector<Font> fonts;  // fonts in use, as noted
  std::set<std::tuple<std::string, int, int, int>> fontsSeen;
  std::deque<Pending> pending;  // glyphs to rasterise ahead
  // Faces and sizes whose common characters have been queued, so that they are not queued twice.
  std::set<FaceKey> queued;
};

Cache& cache() {
  static Cache c;
  return c;
}

// Past this the pictures are let go and made again as needed.
constexpr size_t kMaxBytes = 48u << 20;

// The reference survives the adding of other faces, as map entries stay in place, but not trim()
// or forgetGlyphPictures().
Face& faceFor(uint64_t face, double pixelSize) {
  Cache& c = cache();
  auto [it, added] = c.faces.try_emplace(keyOf(face, pixelSize));
  if (added) it->second.pixelSize = pixelSize;
  return it->second;
}

std::shared_ptr<const GlyphPicture> rasterise(Face& face, uint64_t faceId, uint32_t index) {
  auto g = std::make_shared<GlyphPicture>(backend().rasteriseGlyph(faceId, face.pixelSize, index));
  Cache& c = cache();
  // The extra 64 bytes make glyphs without any coverage count towards the limit too. Callers look
  // for the glyph first; making one twice would count its bytes twice.
  c.bytes += g->alpha.size() + 64;
  ++c.made;
  return face.glyphs[index] = g;
}

std::shared_ptr<const GlyphPicture> glyphOf(Face& face, uint64_t faceId, uint32_t index) {
  auto it = face.glyphs.find(index);
  if (it != face.glyphs.end()) return it->second;
  return rasterise(face, faceId, index);
}

// Callers must hold no Face reference here, as every face goes. Pictures still held by a shared
// pointer live on. The queue marks go too, so that the same sizes can be queued again.
void trim() {
  Cache& c = cache();
  if (c.bytes <= kMaxBytes) return;
  c.faces.clear();
  c.queued.clear();
  c.bytes = 0;
}

// The premultiplied pixel of `rgb` at every coverage, `alpha` applied.
struct Shades {
  uint32_t at[256];
  // One table per text run saves this arithmetic at every pixel. Half coverage at half opacity,
  // 128 and 128, gives (16384 + 127) / 255 = 64.
  Shades(uint32_t rgb, uint32_t alpha) {
    const uint32_t solid = 0xFF000000u | rgb;
    for (uint32_t cover = 0; cover < 256; ++cover)
      at[cover] = px::scale(solid, alpha != 255 ? (cover * alpha + 127) / 255 : cover);
  }
};

// Lays the coverage of `g` over the premultiplied `target` with its top left
// at (x, y), within `clip`.
void lay(Image& target, const GlyphPicture& g, int x, int y, const Shades& shades, const IntRect& clip) {
  // Cutting to the picture, the clip and the target keeps both row pointers within their images in
  // the loop below.
  IntRect r = IntRect{x, y, g.w, g.h}.intersected(clip).intersected(target.rect());
  if (r.empty()) return;
  for (int yy = r.y; yy < r.bottom(); ++yy) {
    uint32_t* d = target.row(yy);
    // Shifted by x so that target columns index it directly. With x = 10, a width of 5 and the
    // picture's third row, column 10 reads alpha[10], that row's first value.
    const uint8_t* a = g.alpha.data() + static_cast<size_t>(yy - y) * g.w - x;
    for (int xx = r.x; xx < r.right(); ++xx) {
      const uint32_t cover = a[xx];
      if (!cover) continue;
      // Over a clear pixel the shade itself.
      d[xx] = d[xx] ? px::over(shades.at[cover], d[xx]) : shades.at[cover];
    }
  }
}

// The common characters of a lesson's text.
const std::string& commonCharacters() {
  static const std::string s = [] {
    std::string t;
    for (char c = 0x20; c < 0x7F; ++c) t += c;
    t += "°→←↑↓⇌₀₁₂₃₄₅₆₇₈₉⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻";
    return t;
  }();
  return s;
}

void queueAhead(const Font& font, double scale) {
  Cache& c = cache();
  // A font of 12 pixels is queued at scale 6 (72 pixels) but not at scale 5 (60), which the canvas
  // draws itself.
  if (font.pixelSize * scale < kLargeGlyphPixels) return;
  const uint64_t face = backend().faceOf(font);
  if (!face) return;
  const double size = font.pixelSize * scale;
  // The size is marked before its glyphs are made; a second request for it ends here.
  if (!c.queued.insert(keyOf(face, size)).second) return;
  for (uint32_t index : backend().glyphsOf(face, commonCharacters()))
    if (index) c.pending.push_back({face, size, index});
}

// A run's glyphs and their places, kept between frames: they are the same at
// every scale (in the font's own pixels), so a change of scale lays the
// text again from them.
const TextLine& laidOut(const Font& font, const std::string& text) {
  // The key holds what changes the layout; colour and scale are left out, as they do not.
  struct Key {
    Font font;
    std::string text;
    auto tie() const { return std::tie(font.family, font.pixelSize, font.bold, font.italic, text); }
    bool operator<(const Key& o) const { return tie() < o.tie(); }
  };
  static std::map<Key, TextLine> lines;
  constexpr size_t kMostLines = 1024;
  Key key{font, text};
  auto it = lines.find(key);
  if (it != lines.end()) return it->second;
  // The table is emptied whole when full, so a returned line may be gone after the next call: use
  // it before asking for another.
  if (lines.size() >= kMostLines) lines.clear();
  return lines.emplace(std::move(key), backend().layoutLine(font, text)).first->second;
}

// A 16-bit channel as 8 bits, rounded as the toolkit rounds it.
uint32_t eightBits(uint16_t v) { return (v - (v >> 8) + 0x80) >> 8; }

}  // namespace

void drawTextRun(Canvas& p, const Font& font, Point origin, const std::string& text, Colour64 colour,
                 const Rect& clip) {
  const Matrix t = p.transform();
  Image& target = p.target();
  const double scale = t.a;
  const bool scaleOnly = std::abs(t.b) <= 1e-12 && std::abs(t.c) <= 1e-12;
  // Pictures can be moved but not turned, mirrored or stretched unevenly, so the transform must be
  // one positive scale in both directions. The target must also exist and not be opaque.
  const bool large = !plainComposition() && scaleOnly && scale > 0 && std::abs(t.d - scale) < 1e-9 &&
                     font.pixelSize * scale >= kLargeGlyphPixels && !target.null() && !target.opaque();
  if (!large) {
    p.drawText(font, origin, text, colour);
    return;
  }
  const TextLine& line = laidOut(font, text);
  if (!line.valid) return;
  // The clip in the target's pixels, whole pixels outwards.
  const double cx = t.a * clip.x + t.tx, cy = t.d * clip.y + t.ty, cw = t.a * clip.width, ch = t.d * clip.height;
  // Floor on the near side and ceil on the far side: a clip from 10.3 to 20.2 becomes pixels 10 to
  // 21, a width of 11.
  const int x0 = static_cast<int>(std::floor(cx)), y0 = static_cast<int>(std::floor(cy));
  const IntRect box{x0, y0, static_cast<int>(std::ceil(cx + cw)) - x0, static_cast<int>(std::ceil(cy + ch)) - y0};
  const uint32_t rgb = (eightBits(colour.r) << 16) | (eightBits(colour.g) << 8) | eightBits(colour.b);
  const Shades shades(rgb, eightBits(colour.a));
  for (const GlyphRun& run : line.runs) {
    // The size in target pixels. A run names its own face, so one line may draw from several.
    const double size = run.pixelSize * scale;
    Face& face = faceFor(run.face, size);
    for (size_t i = 0; i < run.glyphs.size() && i < run.positions.size(); ++i) {
      auto g = glyphOf(face, run.face, run.glyphs[i]);
      // Nothing to lay for a glyph without coverage, but its place in the line still counts.
      if (g->alpha.empty()) continue;
      // Places are in the font's own pixels and get scaled here. The line's ascent is taken off y,
      // because origin lies on the baseline while positions count from the line's top. Only the
      // final place is rounded, so rounding errors do not add up along the text.
      const double ax = t.a * (origin.x + run.positions[i].x) + t.tx;
      const double ay = t.d * (origin.y + (run.positions[i].y - line.ascent)) + t.ty;
      lay(target, *g, static_cast<int>(std::lround(ax)) + g->dx, static_cast<int>(std::lround(ay)) + g->dy, shades,
          box);
    }
  }
  // Only now, as the loop above holds references to faces that this may drop.
  trim();
}

void noteOutputScale(double pixelsPerUnit) {
  Cache& c = cache();
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(pixelsPerUnit > 0) || c.scales.count(pixelsPerUnit)) return;
  // Five scales are held at most; a sixth empties the set and starts it anew.
  if (c.scales.size() > 4) c.scales.clear();
  c.scales.insert(pixelsPerUnit);
  for (const Font& f : c.fonts) queueAhead(f, pixelsPerUnit);
}

void noteFontInUse(const Font& font) {
  Cache& c = cache();
  // Called at every layout of a field, so a font already seen must end here cheaply.
  if (!c.fontsSeen.insert({font.family, font.pixelSize, font.bold ? 1 : 0, font.italic ? 1 : 0}).second) return;
  c.fonts.push_back(font);
  // Whichever of a font and a scale is noted second queues the pair, so the order of the two calls
  // does not matter.
  for (double s : c.scales) queueAhead(font, s);
}

bool rasteriseGlyphsAhead(double budgetMs) {
  Cache& c = cache();
  const auto start = std::chrono::steady_clock::now();
  auto elapsedNs = [&] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  };
  // Time is checked between glyphs, so the last one may overrun the budget, and a budget of 0
  // makes none.
  while (!c.pending.empty() && elapsedNs() < budgetMs * 1e6) {
    Pending next = c.pending.front();
    c.pending.pop_front();
    Face& face = faceFor(next.face, next.pixelSize);
    // Drawing may have made the glyph since it was queued.
    if (!face.glyphs.count(next.glyph)) rasterise(face, next.face, next.glyph);
  }
  trim();
  return !c.pending.empty();
}

void forgetGlyphPictures() {
  Cache& c = cache();
  c.faces.clear();
  c.queued.clear();
  c.pending.clear();
  // With the scales forgotten, the next noteOutputScale queues every known font again; the fonts
  // themselves are kept for that.
  c.scales.clear();
  c.bytes = 0;
}

// Counts pictures since the program started; dropping them does not lower it.
size_t glyphPicturesMade() { return cache().made; }

}  // namespace saltlab
