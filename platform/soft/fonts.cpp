#include "platform/soft/fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace saltlab::soft {

namespace {

struct FaceData {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  int unitsPerEm = 2048;
  int ascent = 0, descent = 0, lineGap = 0;  // font units, descent positive
};

// The files of one family: regular, bold, italic, bold italic.
struct Family {
  const char* name;
  const char* files[4];
  bool serif;
};

constexpr Family kFamilies[] = {
    {"liberation sans",
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
      "LiberationSans-BoldItalic.ttf"},
     false},
    {"liberation serif",
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
      "LiberationSerif-BoldItalic.ttf"},
     true},
    {"liberation mono",
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
      "LiberationMono-BoldItalic.ttf"},
     false},
    {"dejavu sans",
     {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
     false},
    {"dejavu serif",
     {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"},
     true},
    {"dejavu sans mono",
     {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-BoldOblique.ttf"},
     false},
};
constexpr int kDejaVuSans = 3, kDejaVuSerif = 4;

struct GlyphKey {
  uint64_t face;
  int size64;
  uint32_t glyph;
  int sub;
  auto tie() const { return std::tie(face, size64, glyph, sub); }
  bool operator<(const GlyphKey& o) const { return tie() < o.tie(); }
};

// Past this the cached glyph pictures are let go and made again.
constexpr size_t kMostGlyphBytes = 24u << 20;

struct Library {
  std::mutex mutex;
  std::vector<std::string> folders{"/usr/share/fonts/truetype/liberation", "/usr/share/fonts/truetype/liberation2",
                                    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype"};
  std::map<std::string, uint64_t> byFile;           // 0: missing
  std::vector<std::unique_ptr<FaceData>> faces;     // by id - 1, never moved once loaded
  std::map<GlyphKey, std::shared_ptr<const GlyphPicture>> glyphs;
  size_t glyphBytes = 0;
};

Library& library() {
  static Library l;
  return l;
}

// Loads the file once; 0 where no folder has it. Called with the lock held.
uint64_t loadLocked(Library& lib, const std::string& file) {
  auto it = lib.byFile.find(file);
  if (it != lib.byFile.end()) return it->second;
  uint64_t id = 0;
  for (const std::string& folder : lib.folders) {
    std::FILE* f = std::fopen((folder + "/" + file).c_str(), "rb");
    if (!f) continue;
    auto face = std::make_unique<FaceData>();
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size > 0 && size < (64l << 20)) {
      face->bytes.resize(static_cast<size_t>(size));
      if (std::fread(face->bytes.data(), 1, face->bytes.size(), f) != face->bytes.size()) face->bytes.clear();
    }
    std::fclose(f);
    if (face->bytes.empty() || !stbtt_InitFont(&face->info, face->bytes.data(), 0)) continue;
    const unsigned char* head = face->bytes.data() + stbtt__find_table(face->bytes.data(), 0, "head");
    if (head != face->bytes.data()) face->unitsPerEm = std::max(16, (head[18] << 8) | head[19]);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&face->info, &a, &d, &g);
    face->ascent = a, face->descent = -d, face->lineGap = g;
    lib.faces.push_back(std::move(face));
    id = lib.faces.size();
    break;
  }
  lib.byFile[file] = id;
  return id;
}

const FaceData* data(uint64_t id) {
  Library& lib = library();
  std::lock_guard lock(lib.mutex);
  return id && id <= lib.faces.size() ? lib.faces[id - 1].get() : nullptr;
}

std::string lower(const std::string& s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int familyIndex(const std::string& name) {
  const std::string n = lower(name);
  for (int i = 0; i < static_cast<int>(std::size(kFamilies)); ++i)
    if (n == kFamilies[i].name) return i;
  return -1;
}

// The font's own face and, after it, those its missing glyphs come from.
std::vector<uint64_t> facesFor(const Font& font) {
  const int style = (font.bold ? 1 : 0) + (font.italic ? 2 : 0);
  int fam = familyIndex(font.family);
  const int fallback = fam >= 0 && kFamilies[fam].serif ? kDejaVuSerif : kDejaVuSans;
  if (fam < 0) fam = kDejaVuSans;
  Library& lib = library();
  std::lock_guard lock(lib.mutex);
  std::vector<uint64_t> out;
  auto add = [&](int family, int st) {
    uint64_t id = loadLocked(lib, kFamilies[family].files[st]);
    if (id && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  };
  add(fam, style);
  if (out.empty()) add(fam, 0);  // the regular face where the styled one is missing
  add(fallback, style);
  add(kDejaVuSans, style);
  add(kDejaVuSans, 0);
  return out;
}

double scaleOf(const FaceData& f, double pixelSize) { return pixelSize / f.unitsPerEm; }

// A length in font units at a pixel size, to the 1/64 pixel the desktop keeps.
double sixtyFourths(double units, double pixelSize, int unitsPerEm, bool truncate) {
  const double v = units * pixelSize * 64 / unitsPerEm;
  return (truncate ? std::floor(v + 1e-9) : std::round(v)) / 64;
}

}  // namespace

void setFontFolders(std::vector<std::string> folders) {
  Library& lib = library();
  std::lock_guard lock(lib.mutex);
  lib.folders = std::move(folders);
  lib.byFile.clear();  // faces loaded stay (their ids are handed out); new lookups use the new folders
}

std::vector<uint32_t> codePoints(const std::string& text) {
  std::vector<uint32_t> out;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

uint64_t faceOf(const Font& font) {
  auto faces = facesFor(font);
  return faces.empty() ? 0 : faces[0];
}

FontMetrics metricsOf(const Font& font) { return metricsAt(font, std::max(1, font.pixelSize)); }

FontMetrics metricsAt(const Font& font, double px) {
  const FaceData* f = data(faceOf(font));
  if (!f) return {};
  return {sixtyFourths(f->ascent, px, f->unitsPerEm, false), sixtyFourths(f->descent, px, f->unitsPerEm, false),
          sixtyFourths(f->lineGap, px, f->unitsPerEm, false)};
}

std::vector<uint32_t> glyphsIn(uint64_t face, const std::string& text) {
  std::vector<uint32_t> out;
  const FaceData* f = data(face);
  if (!f) return out;
  for (uint32_t cp : codePoints(text)) out.push_back(static_cast<uint32_t>(stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp))));
  return out;
}

namespace {

// The pen's walk along a line: each character's glyph from the first face
// that has it, kerned against the glyph before it in the same face, with
// advances rounded as the desktop rounds them. `place(face, glyph, x)` is
// told each glyph's position; returns the line's advance.
template <typename Place>
double walkLine(const std::vector<const FaceData*>& fd, double px, const std::string& text, Place&& place) {
  double x = 0;
  int lastFace = -1, lastGlyph = -1;
  for (uint32_t cp : codePoints(text)) {
    if (cp == '\t') cp = ' ';
    int which = 0;
    int glyph = stbtt_FindGlyphIndex(&fd[0]->info, static_cast<int>(cp));
    for (size_t k = 1; glyph == 0 && k < fd.size(); ++k) {
      const int g = stbtt_FindGlyphIndex(&fd[k]->info, static_cast<int>(cp));
      if (g) glyph = g, which = static_cast<int>(k);
    }
    const FaceData& f = *fd[which];
    if (which == lastFace && lastGlyph >= 0)
      x += sixtyFourths(stbtt_GetGlyphKernAdvance(&f.info, lastGlyph, glyph), px, f.unitsPerEm, false);
    place(which, static_cast<uint32_t>(glyph), x);
    int aw = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, glyph, &aw, &lsb);
    x += sixtyFourths(aw, px, f.unitsPerEm, true);
    lastFace = which;
    lastGlyph = glyph;
  }
  return x;
}

}  // namespace

TextLine layout(const Font& font, const std::string& text) { return layoutAt(font, std::max(1, font.pixelSize), text); }

TextLine layoutAt(const Font& font, double px, const std::string& text) {
  TextLine line;
  const auto faces = facesFor(font);
  if (faces.empty()) return line;
  std::vector<const FaceData*> fd;
  for (uint64_t id : faces) fd.push_back(data(id));
  line.valid = true;
  line.ascent = sixtyFourths(fd[0]->ascent, px, fd[0]->unitsPerEm, false);
  std::vector<bool> used(faces.size(), false);
  used[0] = true;
  struct Placed {
    int face;
    uint32_t glyph;
    double x;
  };
  std::vector<Placed> placed;
  walkLine(fd, px, text, [&](int which, uint32_t glyph, double x) {
    placed.push_back({which, glyph, x});
    used[which] = true;
  });
  for (size_t k = 0; k < faces.size(); ++k)
    if (used[k]) line.ascent = std::max(line.ascent, sixtyFourths(fd[k]->ascent, px, fd[k]->unitsPerEm, false));
  // Runs of one face, in order.
  for (const Placed& p : placed) {
    if (line.runs.empty() || line.runs.back().face != faces[p.face]) {
      GlyphRun r;
      r.face = faces[p.face];
      r.pixelSize = px;
      line.runs.push_back(std::move(r));
    }
    line.runs.back().glyphs.push_back(p.glyph);
    line.runs.back().positions.push_back({p.x, line.ascent});
  }
  return line;
}

double advanceOf(const Font& font, const std::string& text) { return advanceAt(font, std::max(1, font.pixelSize), text); }

double advanceAt(const Font& font, double px, const std::string& text) {
  const auto faces = facesFor(font);
  if (faces.empty()) return 0;
  std::vector<const FaceData*> fd;
  for (uint64_t id : faces) fd.push_back(data(id));
  return walkLine(fd, px, text, [](int, uint32_t, double) {});
}

void glyphOutline(uint64_t face, double pixelSize, uint32_t glyph, Point origin, Outline& out) {
  const FaceData* f = data(face);
  if (!f) return;
  stbtt_vertex* v = nullptr;
  const int n = stbtt_GetGlyphShape(&f->info, static_cast<int>(glyph), &v);
  const double s = scaleOf(*f, pixelSize);
  auto at = [&](double x, double y) { return Point{origin.x + x * s, origin.y - y * s}; };
  bool open = false;
  for (int i = 0; i < n; ++i) {
    const stbtt_vertex& e = v[i];
    switch (e.type) {
      case STBTT_vmove:
        if (open) out.close();
        out.moveTo(at(e.x, e.y));
        open = true;
        break;
      case STBTT_vline: out.lineTo(at(e.x, e.y)); break;
      case STBTT_vcurve: out.quadTo(at(e.cx, e.cy), at(e.x, e.y)); break;
      case STBTT_vcubic: out.cubicTo(at(e.cx, e.cy), at(e.cx1, e.cy1), at(e.x, e.y)); break;
      default: break;
    }
  }
  if (open) out.close();
  stbtt_FreeShape(&f->info, v);
}

namespace {

// The outline's coverage over the pixels its bounds touch, `margin` more each side.
GlyphPicture pictureOf(uint64_t face, double pixelSize, uint32_t glyph, double subX, int margin) {
  GlyphPicture g;
  Outline o;
  glyphOutline(face, pixelSize, glyph, {subX, 0}, o);
  const Rect b = o.bounds();
  if (o.empty() || !(b.width > 0) || !(b.height > 0)) return g;
  g.dx = static_cast<int>(std::floor(b.x)) - margin;
  g.dy = static_cast<int>(std::floor(b.y)) - margin;
  g.w = static_cast<int>(std::ceil(b.right())) + margin - g.dx;
  g.h = static_cast<int>(std::ceil(b.bottom())) + margin - g.dy;
  if (g.w <= 0 || g.h <= 0 || static_cast<int64_t>(g.w) * g.h > (16 << 20)) return {};
  g.alpha.assign(static_cast<size_t>(g.w) * g.h, 0);
  for (auto& c : o.contours())
    for (auto& p : c.points) p = {p.x - g.dx, p.y - g.dy};
  ClipRegion clip{0, 0, g.w, g.h, {}};
  rasterise(o.contours(), FillRule::NonZero, clip, true, [&](int y, int x, int len, const uint8_t* cov, int k) {
    uint8_t* out = g.alpha.data() + static_cast<size_t>(y) * g.w + x;
    if (cov) std::copy(cov, cov + len, out);
    else std::fill(out, out + len, static_cast<uint8_t>(k));
  });
  return g;
}

}  // namespace

GlyphPicture rasteriseGlyph(uint64_t face, double pixelSize, uint32_t glyph) {
  return pictureOf(face, pixelSize, glyph, 0, 1);
}

std::shared_ptr<const GlyphPicture> glyphPicture(uint64_t face, double pixelSize, uint32_t glyph, double subX) {
  const GlyphKey key{face, static_cast<int>(std::lround(pixelSize * 64)), glyph, static_cast<int>(std::lround(subX * 4))};
  Library& lib = library();
  {
    std::lock_guard lock(lib.mutex);
    auto it = lib.glyphs.find(key);
    if (it != lib.glyphs.end()) return it->second;
  }
  auto g = std::make_shared<GlyphPicture>(pictureOf(face, pixelSize, glyph, subX, 0));
  std::lock_guard lock(lib.mutex);
  if (lib.glyphBytes > kMostGlyphBytes) {
    lib.glyphs.clear();
    lib.glyphBytes = 0;
  }
  lib.glyphBytes += g->alpha.size() + 64;
  lib.glyphs[key] = g;
  return g;
}

}  // namespace saltlab::soft
