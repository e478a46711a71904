// The kept frame: the frame's drawing steps are collected afresh each update
// and compared with the last update's, step by step; where a step appeared,
// went, changed or moved in the stacking order, its pixels are drawn again,
// from the background up, in tiles. Every step gives each pixel the same
// value however the frame is cut, so a partly drawn frame equals a whole one.
#pragma GCC optimize("O3")  // the per-pixel loops gain much from vectorising
#include "platform/render/frame.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/qt/paint_context.h"
#include "platform/surface/pixel_ops.h"

namespace saltlab {

namespace {

constexpr int kTile = 256;

IntRect united(const IntRect& a, const IntRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  int r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
  return {l, t, r - l, btm - t};
}

bool contains(const IntRect& outer, const IntRect& inner) {
  return !outer.empty() && inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

uint32_t* rowOf(uchar* base, qsizetype stride, int y) { return reinterpret_cast<uint32_t*>(base + y * stride); }

void fill(uchar* base, qsizetype stride, const IntRect& r, uint32_t colour) {
  for (int y = r.y; y < r.bottom(); ++y) std::fill_n(rowOf(base, stride, y) + r.x, r.width, colour);
}

// Multiply onto an opaque frame: each channel d x (s + 1 - source alpha).
void multiply(uchar* base, qsizetype stride, const FrameItem& it, const IntRect& r) {
  const uint32_t o = static_cast<uint32_t>(std::lround(std::clamp(it.opacity, 0.0, 1.0) * 255));
  for (int y = r.y; y < r.bottom(); ++y) {
    const uint32_t* s = reinterpret_cast<const uint32_t*>(it.image.constScanLine(y - it.rect.y)) + (r.x - it.rect.x);
    uint32_t* d = rowOf(base, stride, y) + r.x;
    for (int i = 0; i < r.width; ++i) {
      uint32_t sp = o == 255 ? s[i] : px::scale(s[i], o);
      uint32_t sa = sp >> 24;
      if (!sa) continue;
      uint32_t dp = d[i], out = 0xFF000000u;
      for (int sh = 0; sh < 24; sh += 8) {
        uint32_t t = ((dp >> sh) & 0xFF) * (((sp >> sh) & 0xFF) + 255 - sa) + 128;
        out |= (((t + (t >> 8)) >> 8) & 0xFF) << sh;
      }
      d[i] = out;
    }
  }
}

void subtract(uchar* base, qsizetype stride, const FrameItem& it, const IntRect& r) {
  for (int y = r.y; y < r.bottom(); ++y) {
    const uint32_t* s = reinterpret_cast<const uint32_t*>(it.image.constScanLine(y - it.rect.y)) + (r.x - it.rect.x);
    uint32_t* d = rowOf(base, stride, y) + r.x;
    for (int i = 0; i < r.width; ++i) {
      uint32_t sp = s[i];
      if (!(sp >> 24)) continue;
      uint32_t dp = d[i];
      auto ch = [&](int sh) {
        int dv = (dp >> sh) & 0xFF, sv = static_cast<int>(((sp >> sh) & 0xFF) * it.opacity);
        return static_cast<uint32_t>(std::max(0, dv - sv)) << sh;
      };
      d[i] = (dp & 0xFF000000u) | ch(16) | ch(8) | ch(0);
    }
  }
}

// A bitmap scaled onto the frame; each frame pixel samples by its own
// position, nearest or between four neighbours.
void scaled(uchar* base, qsizetype stride, const FrameItem& it, const IntRect& r) {
  const QImage& img = it.image;
  const int sw = img.width(), sh = img.height();
  const bool opaqueSource = img.format() == QImage::Format_RGB32;
  const uint32_t o = static_cast<uint32_t>(std::lround(std::clamp(it.opacity, 0.0, 1.0) * 255));
  struct Tap {
    int i0, i1;
    uint32_t w;
  };
  auto tap = [&](double scale, double offset, int n, int at) {
    double u = (at + 0.5 - offset) / scale;
    if (!it.smooth) {
      int i = std::clamp(static_cast<int>(std::floor(u)), 0, n - 1);
      return Tap{i, i, 0};
    }
    double f = std::clamp(u - 0.5, 0.0, double(n - 1));
    int i = static_cast<int>(f);
    return Tap{i, std::min(i + 1, n - 1), static_cast<uint32_t>(std::lround((f - i) * 256))};
  };
  std::vector<Tap> cols(r.width);
  for (int i = 0; i < r.width; ++i) cols[i] = tap(it.a, it.tx, sw, r.x + i);
  std::vector<uint32_t> blended(it.smooth ? sw : 0);
  const uint32_t force = opaqueSource ? 0xFF000000u : 0;
  for (int y = r.y; y < r.bottom(); ++y) {
    Tap row = tap(it.d, it.ty, sh, y);
    const uint32_t* ra = reinterpret_cast<const uint32_t*>(img.constScanLine(row.i0));
    if (it.smooth) {
      const uint32_t* rb = reinterpret_cast<const uint32_t*>(img.constScanLine(row.i1));
      int lo = cols.front().i0, hi = cols.back().i1;
      for (int k = lo; k <= hi; ++k) blended[k] = row.w ? px::mix(ra[k] | force, rb[k] | force, row.w) : ra[k] | force;
      ra = blended.data();
    }
    uint32_t* d = rowOf(base, stride, y) + r.x;
    for (int i = 0; i < r.width; ++i) {
      const Tap& c = cols[i];
      uint32_t s = it.smooth ? px::mix(ra[c.i0], ra[c.i1], c.w) : ra[c.i0] | force;
      if (!s) continue;  // effects' surfaces are mostly clear
      if (o != 255) s = px::scale(s, o);
      d[i] = px::over(s, d[i]) | 0xFF000000u;
    }
  }
}

void blitPart(QPainter& p, uchar* base, qsizetype stride, const FrameItem& it, const IntRect& r) {
  if (r.empty()) return;
  if (it.mode == QPainter::CompositionMode_Multiply) {
    multiply(base, stride, it, r);
    return;
  }
  p.setCompositionMode(it.mode);
  p.setOpacity(it.opacity);
  p.drawImage(QPoint(r.x, r.y), it.image, QRect(r.x - it.rect.x, r.y - it.rect.y, r.width, r.height));
}

void drawItem(QPainter& p, uchar* base, qsizetype stride, const FrameItem& it, const IntRect& piece) {
  IntRect r = it.rect.intersected(piece);
  if (r.empty()) return;
  switch (it.kind) {
    case FrameItem::Scaled: scaled(base, stride, it, r); return;
    case FrameItem::Subtract: subtract(base, stride, it, r); return;
    case FrameItem::Blit: break;
  }
  IntRect s = it.solid.intersected(r);
  if (s.empty()) {
    blitPart(p, base, stride, it, r);
    return;
  }
  // The plain inside is filled; the rest of the picture is laid as usual.
  fill(base, stride, s, it.solidColour);
  blitPart(p, base, stride, it, {r.x, r.y, r.width, s.y - r.y});
  blitPart(p, base, stride, it, {r.x, s.bottom(), r.width, r.bottom() - s.bottom()});
  blitPart(p, base, stride, it, {r.x, s.y, s.x - r.x, s.height});
  blitPart(p, base, stride, it, {s.right(), s.y, r.right() - s.right(), s.height});
}

// Whether every pixel of the item's rectangle is replaced by an opaque one:
// an image without alpha (a video picture, an opaque surface) laid plainly.
bool coversOpaquely(const FrameItem& it) {
  return (it.kind == FrameItem::Blit || it.kind == FrameItem::Scaled) &&
         it.mode == QPainter::CompositionMode_SourceOver && it.opacity >= 1 &&
         it.image.format() == QImage::Format_RGB32;
}

void drawPiece(QPainter& p, uchar* base, qsizetype stride, const std::vector<FrameItem>& items, const IntRect& piece,
               uint32_t background) {
  // Start at the topmost step that hides the whole piece.
  size_t first = 0;
  bool hidden = false;
  for (size_t i = items.size(); i-- > 0;) {
    if (contains(items[i].solid, piece) || (coversOpaquely(items[i]) && contains(items[i].rect, piece))) {
      first = i;
      hidden = true;
      break;
    }
  }
  if (!hidden) fill(base, stride, piece, 0xFF000000u | background);
  for (size_t i = first; i < items.size(); ++i) drawItem(p, base, stride, items[i], piece);
}

}  // namespace

void drawRegion(QImage& target, const std::vector<FrameItem>& items, const std::vector<IntRect>& areas,
                uint32_t background) {
  if (target.isNull()) return;
  uchar* base = target.bits();
  const qsizetype stride = target.bytesPerLine();
  const IntRect whole{0, 0, target.width(), target.height()};
  QPainter p(&target);
  for (const IntRect& area : areas) {
    IntRect a = area.intersected(whole);
    if (a.empty()) continue;
    for (int ty = a.y / kTile * kTile; ty < a.bottom(); ty += kTile)
      for (int tx = a.x / kTile * kTile; tx < a.right(); tx += kTile) {
        IntRect piece = IntRect{tx, ty, kTile, kTile}.intersected(a);
        if (!piece.empty()) drawPiece(p, base, stride, items, piece, background);
      }
  }
}

// ---- the kept frame ----

struct StageFrame::State {
  struct Step {
    uint64_t key, signature;
    IntRect rect;
  };
  uint32_t* buffer = nullptr;
  int w = 0, h = 0;
  QImage image;
  double scale = 0;
  Point offset;
  uint32_t background = 0;
  const Stage* stage = nullptr;
  bool whole = true;
  uint64_t scene = 0;
  std::vector<Step> last;
  std::vector<IntRect> damage;
  uint64_t drawn = 0;

  ~State() { std::free(buffer); }

  void resize(int width, int height) {
    std::free(buffer);
    w = std::max(1, width);
    h = std::max(1, height);
    // Page-aligned rows: a copy between two buffers that sit at the same
    // offset within their pages runs many times slower.
    size_t bytes = (static_cast<size_t>(w) * h * 4 + 4095) / 4096 * 4096;
    buffer = static_cast<uint32_t*>(std::aligned_alloc(4096, bytes));
    image = QImage(reinterpret_cast<uchar*>(buffer), w, h, w * 4, QImage::Format_RGB32);
    whole = true;
  }
};

namespace {

// Joins overlapping areas (and areas so close that one is cheaper than two)
// until none overlaps another.
void merge(std::vector<IntRect>& rects) {
  constexpr int kNear = 16;
  if (rects.size() > 48) {
    IntRect all;
    for (auto& r : rects) all = united(all, r);
    rects = {all};
    return;
  }
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < rects.size() && !again; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const IntRect& a = rects[i];
        IntRect grown{a.x - kNear, a.y - kNear, a.width + 2 * kNear, a.height + 2 * kNear};
        if (grown.intersected(rects[j]).empty()) continue;
        rects[i] = united(a, rects[j]);
        rects.erase(rects.begin() + static_cast<long>(j));
        again = true;
        break;
      }
  }
}

}  // namespace

StageFrame::StageFrame() : s_(std::make_unique<State>()) {}
StageFrame::~StageFrame() = default;

void StageFrame::invalidate() { s_->whole = true; }
int StageFrame::width() const { return s_->w; }
int StageFrame::height() const { return s_->h; }
const uint32_t* StageFrame::pixels() const { return s_->buffer; }
uint64_t StageFrame::drawnPixels() const { return s_->drawn; }

BitmapSurface StageFrame::snapshot() const {
  BitmapSurface out(s_->w, s_->h, false, 0xFF000000);
  for (int y = 0; y < s_->h; ++y) std::memcpy(out.row(y), s_->buffer + static_cast<size_t>(y) * s_->w, s_->w * 4u);
  out.touch();
  return out;
}

QImage frameImage(const StageFrame& f) {
  return QImage(reinterpret_cast<const uchar*>(f.pixels()), f.width(), f.height(), f.width() * 4,
                QImage::Format_RGB32);
}

const std::vector<IntRect>& StageFrame::update(const Stage& stage, int width, int height, double scale, Point offset) {
  State& s = *s_;
  s.damage.clear();
  s.drawn = 0;
  if (!s.buffer || width != s.w || height != s.h) s.resize(width, height);
  if (scale != s.scale || offset.x != s.offset.x || offset.y != s.offset.y ||
      stage.backgroundColor() != s.background || &stage != s.stage) {
    s.whole = true;
    s.scale = scale;
    s.offset = offset;
    s.background = stage.backgroundColor();
    s.stage = &stage;
  }
  if (!s.whole && s.scene == sceneVersion()) return s.damage;

  std::vector<FrameItem> items;
  recordStage(stage, QSize(s.w, s.h), scale, QPointF(offset.x, offset.y), items);
  const IntRect frame{0, 0, s.w, s.h};
  std::vector<State::Step> steps;
  steps.reserve(items.size());
  for (auto& it : items) steps.push_back({it.key, it.signature, it.rect.intersected(frame)});

  if (s.whole) {
    s.damage.push_back(frame);
  } else {
    std::unordered_map<uint64_t, size_t> before;
    before.reserve(s.last.size() * 2);
    for (size_t i = 0; i < s.last.size(); ++i) before.emplace(s.last[i].key, i);
    std::vector<bool> seen(s.last.size(), false);
    size_t highest = 0;
    bool any = false;
    auto add = [&](const IntRect& r) {
      if (!r.empty()) s.damage.push_back(r);
    };
    for (const auto& st : steps) {
      auto f = before.find(st.key);
      if (f == before.end()) {
        add(st.rect);
        continue;
      }
      const State::Step& old = s.last[f->second];
      seen[f->second] = true;
      if (old.signature != st.signature || !(old.rect == st.rect)) {
        add(old.rect);
        add(st.rect);
      } else if (any && f->second < highest) {
        add(st.rect);  // it changed places in the stacking order
      }
      highest = any ? std::max(highest, f->second) : f->second;
      any = true;
    }
    for (size_t i = 0; i < s.last.size(); ++i)
      if (!seen[i]) add(s.last[i].rect);
    merge(s.damage);
  }
  drawRegion(s.image, items, s.damage, s.background);
  for (auto& r : s.damage) s.drawn += static_cast<uint64_t>(r.width) * r.height;
  s.last = std::move(steps);
  s.whole = false;
  // Drawing makes layers of its own; only what handlers change later counts.
  s.scene = sceneVersion();
  return s.damage;
}

}  // namespace saltlab
