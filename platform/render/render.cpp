// The software renderer: draws the display tree through the backend's
// canvas. Leaves are rasterised once per output scale and blitted while
// their content stays the same; objects with a blend mode, a colour
// transform or filters are drawn into a layer of their own first.
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend.h"
#include "platform/display/media_display.h"
#include "platform/render/frame.h"
#include "platform/render/paint_context.h"
#include "platform/text/glyphs.h"
#include "platform/toolkit.h"

namespace saltlab {

namespace {

// Kept pictures of an older generation than this are made afresh
// (forgetPictures).
uint64_t gPictures = 1;

struct LeafCache {
  uint64_t generation = gPictures;
  uint64_t content = 0;
  double sx = 0, sy = 0;
  Image image;
  int dx = 0, dy = 0;  // pixel offset of the image from the object's origin
  IntRect solid;       // where the image is one opaque colour (its own pixels)
  uint32_t solidColour = 0;
  IntRect opaque;      // where the image is all opaque (its own pixels)
  std::shared_ptr<const Coverage> coverage;
  // A picture with a large part that its drawing leaves clear or fills with
  // one colour is made without that part (`left`): no pixels of it are
  // drawn, touched or read, and the rest of the picture is made in pieces
  // around it (`image` is then null).
  struct Piece {
    IntRect at;  // in the picture's pixels
    Image image;
    std::shared_ptr<const Coverage> coverage;
  };
  std::vector<Piece> pieces;
  KnownPixels left;
  bool pieced() const { return !left.r.empty(); }
};

// Pictures are made in pieces around a known part of at least this many
// pixels that is at least a quarter of the picture: only for pictures so
// large that coming by their memory costs more than laying more steps.
constexpr int64_t kPiecesFrom = 1024 * 1024;

// The largest of `known` within `bounds` where it is worth leaving out.
const KnownPixels* leftOut(const std::vector<KnownPixels>& known, const IntRect& bounds) {
  const KnownPixels* best = nullptr;
  int64_t most = std::max(kPiecesFrom, int64_t(bounds.width) * bounds.height / 4) - 1;
  for (const KnownPixels& k : known) {
    const IntRect r = k.r.intersected(bounds);
    if (int64_t(r.width) * r.height > most && (k.kept || (k.colour >> 24) == 0xFF)) {
      most = int64_t(r.width) * r.height;
      best = &k;
    }
  }
  return best;
}

// The inside of a picture (less the edges that antialiasing may have left
// partly clear) where it is all opaque, or none: a backdrop hides what lies
// beneath it.
// The runs of `coverage` (of `img`) that lie wholly inside are known
// opaque or not without reading their pixels again.
IntRect opaqueInside(const Image& img, const Coverage& coverage) {
  constexpr int kEdge = 2, kRun = Coverage::kRun;
  const int w = img.width(), h = img.height();
  if (w < 16 + 2 * kEdge || h < 16 + 2 * kEdge) return {};
  const bool runs = !img.opaque() && coverage.runs == (w + kRun - 1) / kRun;
  const int firstRun = runs ? (kEdge + kRun - 1) / kRun : 0, endRun = runs ? (w - kEdge) / kRun : 0;
  const int readTo = firstRun < endRun ? firstRun * kRun : w - kEdge;
  const int readFrom = firstRun < endRun ? endRun * kRun : w - kEdge;
  for (int y = kEdge; y < h - kEdge; ++y) {
    const uint32_t* row = img.row(y);
    uint32_t all = 0xFF000000u;
    for (int x = kEdge; x < readTo; ++x) all &= row[x];
    for (int x = readFrom; x < w - kEdge; ++x) all &= row[x];
    const uint8_t* kind = runs ? coverage.kind.data() + static_cast<size_t>(y) * coverage.runs : nullptr;
    for (int k = firstRun; k < endRun; ++k)
      if (kind[k] != Coverage::Opaque && kind[k] != Coverage::Plain) return {};
    if ((all >> 24) != 0xFF) return {};
  }
  return {kEdge, kEdge, w - 2 * kEdge, h - 2 * kEdge};
}

bool blittable(const Matrix& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

uint8_t clamp255(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

void applyColorTransform(BitmapSurface& s, const ColorTransform& t) {
  const bool isTint = t.redMultiplier == 0 && t.greenMultiplier == 0 && t.blueMultiplier == 0 &&
                      t.alphaMultiplier == 1 && t.alphaOffset == 0;
  const uint32_t tintRgb = (static_cast<uint32_t>(clamp255(t.redOffset)) << 16) |
                           (static_cast<uint32_t>(clamp255(t.greenOffset)) << 8) | clamp255(t.blueOffset);
  uint32_t* p = s.data();
  size_t n = static_cast<size_t>(s.width()) * s.height();
  // A clear pixel stays clear unless alpha is added; a pixel like the one
  // before gets the same value (layers are mostly clear, or plain).
  const bool clearStays = clamp255(t.alphaOffset) == 0;
  uint32_t last = 0, lastOut = 0;
  bool known = false;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = p[i];
    if (c == 0 && clearStays) continue;
    if (known && c == last) {
      p[i] = lastOut;
      continue;
    }
    known = true;
    last = c;
    if (isTint) {
      if (c >> 24) p[i] = premultiply((c & 0xFF000000) | tintRgb);
      lastOut = p[i];
      continue;
    }
    uint32_t u = unpremultiply(c);
    double a = (u >> 24), r = (u >> 16) & 0xFF, g = (u >> 8) & 0xFF, b = u & 0xFF;
    uint32_t out = (static_cast<uint32_t>(clamp255(a * t.alphaMultiplier + t.alphaOffset)) << 24) |
                   (static_cast<uint32_t>(clamp255(r * t.redMultiplier + t.redOffset)) << 16) |
                   (static_cast<uint32_t>(clamp255(g * t.greenMultiplier + t.greenOffset)) << 8) |
                   clamp255(b * t.blueMultiplier + t.blueOffset);
    p[i] = lastOut = premultiply(out);
  }
  s.touch();
}

// Subtract blend: the destination's colour minus the source's, held at 0.
void subtractOnto(Image& dst, const Image& src, int atX, int atY, double opacity) {
  IntRect r = IntRect{atX, atY, src.width(), src.height()}.intersected(dst.rect());
  for (int y = r.y; y < r.bottom(); ++y) {
    uint32_t* d = dst.row(y);
    const uint32_t* s = src.row(y - atY);
    for (int x = r.x; x < r.right(); ++x) {
      uint32_t sp = s[x - atX];
      if (!(sp >> 24)) continue;
      uint32_t dp = d[x];
      auto ch = [&](int sh) {
        int dv = (dp >> sh) & 0xFF, sv = static_cast<int>(((sp >> sh) & 0xFF) * opacity);
        return static_cast<uint32_t>(std::max(0, dv - sv)) << sh;
      };
      d[x] = (dp & 0xFF000000) | ch(16) | ch(8) | ch(0);
    }
  }
}

bool needsLayer(const DisplayObject& o) {
  return o.blendMode() != BlendMode::Normal || !o.filters().empty() || !o.colorTransform().identity();
}

void paintSelfAndChildren(const DisplayObject& o, PaintContext& ctx, const Matrix& m, double op);

struct LayerCache {
  uint64_t generation = gPictures;
  uint64_t signature;
  double scale;
  Rect area;
  BitmapSurface layer;
  // A filtered layer whose filters change while what it shows does not (a
  // flame's flicker, a liquid's waves) keeps its pixels from before the
  // filters, so that each frame runs only the filters.
  uint64_t drawnContent = 0;  // what the layer showed when last drawn
  uint64_t keptContent = 0;   // what `unfiltered` shows
  BitmapSurface unfiltered{0, 0};
  std::shared_ptr<const Coverage> coverage;  // worked out once the layer is reused
};

uint64_t matrixSignature(uint64_t h, const Matrix& m) {
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) h = mixed(h, bitsOf(v));
  return h;
}

// A fingerprint of everything that decides the pixels of `o`'s layer, or 0
// where the subtree holds what can change without saying so (video). For the
// layer's own object only its drawing, colour transform and filters count,
// not where it stands.
uint64_t stillSignature(const DisplayObject& o, bool layerRoot, bool ownFilters = true) {
  if (dynamic_cast<const VideoDisplay*>(&o)) return 0;
  uint64_t h = 14695981039346656037ull;
  for (auto& f : ownFilters ? o.filters() : FilterList{}) {
    uint64_t k = f ? f->fingerprint() : 1;
    if (!k) return 0;
    h = mixed(h, k);
  }
  if (layerRoot) {
    const ColorTransform& t = o.colorTransform();
    h = mixed(h, o.contentVersion());
    for (double v : {t.redMultiplier, t.greenMultiplier, t.blueMultiplier, t.alphaMultiplier, t.redOffset,
                     t.greenOffset, t.blueOffset, t.alphaOffset})
      h = mixed(h, bitsOf(v));
  } else {
    h = mixed(h, o.version());
  }
  if (auto* b = dynamic_cast<const BitmapView*>(&o)) {
    if (!b->surface()) return h | 1;
    h = mixed(mixed(h, reinterpret_cast<uintptr_t>(b->surface().get())), b->surface()->version());
  }
  if (auto* c = dynamic_cast<const Container*>(&o)) {
    for (auto& ch : c->children()) {
      uint64_t k = stillSignature(*ch, false);
      if (!k) return 0;
      h = mixed(mixed(h, reinterpret_cast<uintptr_t>(ch.get())), k);
    }
  }
  return h | 1;
}

void renderLayered(const DisplayObject& o, PaintContext& ctx, const Matrix& m, double op) {
  double pad = 0;
  Rect local = o.bounds(nullptr);
  if (local.empty()) return;
  for (auto& f : o.filters())
    if (f) {
      pad += f->padding();
      local = f->reach(local);
    }
  local = local.adjusted(1);
  // Only what can reach the target (plus the filters' reach) is drawn.
  Rect visible = m.inverted().mapRect({0, 0, double(ctx.image.width()), double(ctx.image.height())});
  if (ctx.record) visible = m.inverted().mapRect({0, 0, double(ctx.frameWidth), double(ctx.frameHeight)});
  Rect lr = local.intersected(visible.adjusted(pad + 2));
  if (lr.empty()) return;
  double s = std::sqrt(std::abs(m.determinant()));
  if (!(s > 1e-6)) return;
  s = std::min(s, 16.0);
  int w = std::min(8192, static_cast<int>(std::ceil(lr.width * s)));
  int h = std::min(8192, static_cast<int>(std::ceil(lr.height * s)));
  if (w <= 0 || h <= 0) return;
  // A layer whose subtree has not changed since it was last drawn at this
  // scale is reused: a tinted salt or a multiplied picture costs a blit.
  const uint64_t signature = stillSignature(o, true);
  auto cache = std::static_pointer_cast<LayerCache>(o.layerCache);
  // The plain reference (tests) draws every layer afresh and keeps none.
  const bool plain = plainComposition();
  if (plain || (cache && cache->generation != gPictures)) cache = nullptr;
  const bool drawnBefore = signature && cache && cache->signature == signature && cache->scale == s && cache->area == lr;
  if (!drawnBefore) {
    // A layer drawn anew every frame (an effect's) keeps its buffer: the
    // pixels of a fresh one cost more to come by than to clear.
    const uint64_t content = o.filters().empty() ? 0 : stillSignature(o, true, false);
    const bool kept = content && cache && cache->keptContent == content && cache->unfiltered.width() == w &&
                      cache->unfiltered.height() == h && cache->scale == s && cache->area == lr;
    std::shared_ptr<LayerCache> fresh;
    if (cache && cache.use_count() == 2 && cache->layer.width() == w && cache->layer.height() == h) {
      fresh = cache;
      if (!kept) fresh->layer.fill(0);
      fresh->scale = s;
      fresh->area = lr;
    } else {
      fresh = std::make_shared<LayerCache>(LayerCache{gPictures, 0, s, lr, BitmapSurface(w, h, true, 0)});
      if (cache) {
        fresh->drawnContent = cache->drawnContent;
        fresh->keptContent = cache->keptContent;
        fresh->unfiltered = std::move(cache->unfiltered);
      }
    }
    BitmapSurface& pixels = fresh->layer;
    if (kept) {
      std::memcpy(pixels.data(), fresh->unfiltered.data(), static_cast<size_t>(w) * h * 4);
    } else {
      {
        Image layerImage = Image::over(pixels);
        auto lp = backend().canvas(layerImage);
        lp->setAntialiasing(ctx.antialias);
        PaintContext lctx(layerImage, lp.get());
        lctx.antialias = ctx.antialias;
        lctx.smoothBitmaps = ctx.smoothBitmaps;
        lctx.record = nullptr;
        Matrix toLayer = Matrix::translation(-lr.x, -lr.y).then(Matrix::scaling(s, s));
        paintSelfAndChildren(o, lctx, toLayer, 1.0);
      }
      if (!o.colorTransform().identity()) applyColorTransform(pixels, o.colorTransform());
      // Drawn twice alike: it is worth keeping.
      if (content && content == fresh->drawnContent) {
        fresh->unfiltered = pixels;
        fresh->keptContent = content;
      }
      fresh->drawnContent = content;
    }
    pixels.touch();  // painted or copied in: what it holds is new
    FilterSpace space{s, {lr.x, lr.y}};
    for (auto& f : o.filters())
      if (f) f->applyToLayer(pixels, space);
    fresh->signature = signature;
    fresh->coverage.reset();  // of the pixels before
    cache = fresh;
    if (!plain) o.layerCache = signature ? fresh : nullptr;
  }
  const BitmapSurface& layer = cache->layer;

  Matrix layerToTarget = Matrix::scaling(1 / s, 1 / s).then(Matrix::translation(lr.x, lr.y)).then(m);
  const Image li = Image::over(const_cast<uint32_t*>(layer.data()), layer.width(), layer.height(),
                               static_cast<std::ptrdiff_t>(layer.width()) * 4, Image::Format::Premultiplied, cache);
  const bool aligned = blittable(layerToTarget) && std::abs(layerToTarget.a - 1) < 1e-9 &&
                       std::abs(layerToTarget.d - 1) < 1e-9;
  // The layer's pixels: its subtree, drawn at this scale over this area
  // (unknown: new every frame).
  const uint64_t content = signature ? matrixSignature(signature, {s, lr.x, lr.y, lr.width, lr.height, 0})
                                     : nextSerial();
  const bool plainOver = o.blendMode() == BlendMode::Normal || o.blendMode() == BlendMode::Layer;
  if (o.blendMode() == BlendMode::Subtract || (!aligned && (ctx.record || !plainOver))) {
    // Bring the layer into target pixels first.
    Rect dr = layerToTarget.mapRect({0, 0, double(w), double(h)});
    const int atX = static_cast<int>(std::floor(dr.x)), atY = static_cast<int>(std::floor(dr.y));
    Image tmp(static_cast<int>(std::ceil(dr.right())) - atX + 1, static_cast<int>(std::ceil(dr.bottom())) - atY + 1);
    {
      auto tp = backend().canvas(tmp);
      tp->setSmoothPictures(true);
      tp->setTransform(layerToTarget.then(Matrix::translation(-atX, -atY)));
      tp->drawPicture(li);
    }
    if (ctx.record) {
      FrameItem item;
      item.kind = o.blendMode() == BlendMode::Subtract ? FrameItem::Subtract : FrameItem::Blit;
      item.key = o.serial();
      item.signature = nextSerial();
      item.rect = {atX, atY, tmp.width(), tmp.height()};
      item.image = tmp;
      item.mode = o.blendMode();
      item.opacity = op;
      ctx.record->push_back(std::move(item));
      return;
    }
    if (o.blendMode() == BlendMode::Subtract) subtractOnto(ctx.image, tmp, atX, atY, op);
    else layOnto(ctx, tmp, atX, atY, o.blendMode(), op);
    return;
  }
  if (ctx.record) {
    FrameItem item;
    item.key = o.serial();
    const int atX = static_cast<int>(std::lround(layerToTarget.tx)), atY = static_cast<int>(std::lround(layerToTarget.ty));
    // Only the layer's drawn part: its margin for the filters' reach is
    // mostly clear, and a clear pixel changes nothing in any blend.
    const IntRect drawn = layer.drawnRect();
    if (drawn.empty()) return;
    item.rect = {atX + drawn.x, atY + drawn.y, drawn.width, drawn.height};
    item.image = li.part(drawn);
    // A layer shown again as it was: its runs are worth knowing.
    if (drawnBefore && !cache->coverage) cache->coverage = Coverage::of(item.image);
    item.coverage = cache->coverage;
    item.mode = o.blendMode();
    item.opacity = op;
    item.signature = mixed(mixed(mixed(mixed(content, uint64_t(atX)), uint64_t(atY)), bitsOf(op)),
                           uint64_t(item.mode));
    ctx.record->push_back(std::move(item));
    return;
  }
  const int atX = static_cast<int>(std::lround(layerToTarget.tx)), atY = static_cast<int>(std::lround(layerToTarget.ty));
  if (aligned && layOnto(ctx, li, atX, atY, o.blendMode(), op)) return;
  // A plain layer on an opaque image, clipped, faded or turned.
  Canvas& p = *ctx.canvas;
  p.save();
  p.setOpacity(op);
  if (aligned) {
    p.drawPictureAt(li, atX, atY);
  } else {
    p.setSmoothPictures(true);
    p.setTransform(layerToTarget);
    p.drawPicture(li);
  }
  p.restore();
}

void renderChild(const DisplayObject& c, PaintContext& ctx, const Matrix& parentToTarget, double opacity) {
  if (!c.visible()) return;
  double op = opacity * c.alpha();
  if (op <= 0) return;
  Matrix m = c.localMatrix().then(parentToTarget);
  if (needsLayer(c))
    renderLayered(c, ctx, m, op);
  else
    paintSelfAndChildren(c, ctx, m, op);
}

void paintSelfAndChildren(const DisplayObject& o, PaintContext& ctx, const Matrix& m, double op) {
  ctx.device = m;
  ctx.opacity = op;
  ctx.current = &o;
  o.paintContent(ctx);
  if (auto* c = dynamic_cast<const Container*>(&o)) {
    for (auto& ch : c->children()) renderChild(*ch, ctx, m, op);
  }
}

}  // namespace

void renderTree(const DisplayObject& o, PaintContext& ctx, const Matrix& toTarget, double opacity) {
  paintSelfAndChildren(o, ctx, toTarget, opacity);
}

void PaintContext::drawSurface(const BitmapSurface& surface, const Rect& localRect, bool smooth) {
  // Effects' surfaces are mostly clear: a step of the plume is its band only.
  const IntRect drawn = surface.drawnRect();
  if (drawn.empty()) return;
  drawImageAs(Image::over(surface), localRect, smooth, surface.version(), &drawn);
}

namespace {

// `paint` drawn through `m` (any affine map) into an image of its own at
// whole-pixel offset, so that it can be laid on a frame like a blit.
Image transformedPicture(const Rect& local, const Matrix& m, bool antialias,
                         const std::function<void(Canvas&)>& paint, int& atX, int& atY) {
  Rect dr = m.mapRect(local.adjusted(1));
  int x0 = static_cast<int>(std::floor(dr.x)), y0 = static_cast<int>(std::floor(dr.y));
  int w = std::clamp(static_cast<int>(std::ceil(dr.right())) - x0, 1, 8192);
  int h = std::clamp(static_cast<int>(std::ceil(dr.bottom())) - y0, 1, 8192);
  Image img(w, h);
  {
    auto p = backend().canvas(img);
    p->setAntialiasing(antialias);
    p->setTextAntialiasing(true);
    p->setSmoothPictures(true);
    p->setTransform(m.then(Matrix::translation(-x0, -y0)));
    paint(*p);
  }
  atX = x0;
  atY = y0;
  return img;
}

// The inside of a drawing that is one plain opaque rectangle (its stroke
// left out), in the pixels of an image whose origin lies at (-dx, -dy)
// when drawn at (sx, sy) pixels per unit.
IntRect solidInside(const Drawing& d, double sx, double sy, int dx, int dy, uint32_t& colour) {
  if (d.figures().empty()) return {};
  const Drawing::Figure& f = d.figures().back();
  if (f.kind != Drawing::Figure::Rectangle || !f.solid || f.solidAlpha < 1) return {};
  double inset = f.line.thickness >= 0 ? std::max(f.line.thickness, 1.0) / 2 : 0;
  double l = std::min(f.x, f.x + f.w) + inset, r = std::max(f.x, f.x + f.w) - inset;
  double t = std::min(f.y, f.y + f.h) + inset, b = std::max(f.y, f.y + f.h) - inset;
  int x0 = static_cast<int>(std::ceil(l * sx)) + 1, x1 = static_cast<int>(std::floor(r * sx)) - 1;
  int y0 = static_cast<int>(std::ceil(t * sy)) + 1, y1 = static_cast<int>(std::floor(b * sy)) - 1;
  if (x1 <= x0 || y1 <= y0) return {};
  colour = 0xFF000000u | *f.solid;
  return {x0 - dx, y0 - dy, x1 - x0, y1 - y0};
}

}  // namespace

void PaintContext::drawImageAs(const Image& img, const Rect& localRect, bool smooth, uint64_t version,
                               const IntRect* drawn) {
  if (img.null()) return;
  Matrix m = Matrix::scaling(localRect.width / img.width(), localRect.height / img.height())
                 .then(Matrix::translation(localRect.x, localRect.y))
                 .then(device);
  const bool unit = blittable(m) && std::abs(m.a - 1) < 1e-9 && std::abs(m.d - 1) < 1e-9;
  if (record) {
    FrameItem item;
    item.key = current ? current->serial() : 0;
    item.opacity = opacity;
    if (unit) {
      const int atX = static_cast<int>(std::lround(m.tx)), atY = static_cast<int>(std::lround(m.ty));
      item.rect = {atX, atY, img.width(), img.height()};
      item.image = img;
      if (drawn && !(*drawn == IntRect{0, 0, img.width(), img.height()})) {
        // The drawn part only, in place: the image shares the pixels.
        item.rect = {atX + drawn->x, atY + drawn->y, drawn->width, drawn->height};
        item.image = img.part(*drawn);
      }
    } else if (blittable(m)) {
      item.kind = FrameItem::Scaled;
      item.image = img;
      item.a = m.a;
      item.d = m.d;
      item.tx = m.tx;
      item.ty = m.ty;
      item.smooth = smooth;
      // Pixels whose centres fall inside the picture.
      int x0 = static_cast<int>(std::ceil(m.tx - 0.5)), x1 = static_cast<int>(std::ceil(m.tx + m.a * img.width() - 0.5));
      int y0 = static_cast<int>(std::ceil(m.ty - 0.5)), y1 = static_cast<int>(std::ceil(m.ty + m.d * img.height() - 0.5));
      item.rect = {x0, y0, x1 - x0, y1 - y0};
      if (drawn) {
        // Pixels whose sample (or, smoothed, its neighbour) falls in the drawn part.
        const int reach = smooth ? 1 : 0;
        int dx0 = static_cast<int>(std::ceil(m.tx + m.a * (drawn->x - reach) - 0.5));
        int dx1 = static_cast<int>(std::ceil(m.tx + m.a * (drawn->right() + reach) - 0.5));
        int dy0 = static_cast<int>(std::ceil(m.ty + m.d * (drawn->y - reach) - 0.5));
        int dy1 = static_cast<int>(std::ceil(m.ty + m.d * (drawn->bottom() + reach) - 0.5));
        item.rect = item.rect.intersected({dx0, dy0, dx1 - dx0, dy1 - dy0});
      }
    } else {
      int atX = 0, atY = 0;
      item.image = transformedPicture({0, 0, double(img.width()), double(img.height())},
                                      Matrix::scaling(1, 1).then(m), false,
                                      [&](Canvas& p) { p.drawPicture(img); }, atX, atY);
      item.rect = {atX, atY, item.image.width(), item.image.height()};
    }
    item.signature = mixed(matrixSignature(mixed(version, smooth), m), bitsOf(opacity));
    // An opaque bitmap, unturned, hides all it covers.
    if (blittable(m) && img.opaque() && opacity >= 1) item.opaque = item.rect;
    if (!item.rect.empty()) record->push_back(std::move(item));
    return;
  }
  Canvas& painter = *canvas;
  painter.save();
  painter.setOpacity(opacity);
  if (unit) {
    painter.drawPictureAt(img, static_cast<int>(std::lround(m.tx)), static_cast<int>(std::lround(m.ty)));
  } else {
    painter.setSmoothPictures(smooth);
    painter.setTransform(m);
    painter.drawPicture(img);
  }
  painter.restore();
}

bool PaintContext::outsideFrame(const Rect& r) const {
  // A picture no part of which can be seen is not made until it can: its
  // step would draw nothing, so the frame is the same without it.
  return record && frameWidth > 0 && frameHeight > 0 &&
         (r.right() <= 0 || r.bottom() <= 0 || r.x >= frameWidth || r.y >= frameHeight);
}

void PaintContext::paintLeaf(const DisplayObject& o, const Rect& local,
                             const std::function<void(Canvas&)>& paintLocal, const Drawing* drawing,
                             std::shared_ptr<void>* shared) {
  if (local.empty()) return;
  const Matrix& m = device;
  if (!blittable(m)) {
    if (record) {
      // Turned or slanted: drawn into a picture of its own, kept while
      // neither the content nor the placement changes.
      auto cache = std::static_pointer_cast<LeafCache>(o.rasterCache);
      uint64_t key = matrixSignature(o.contentVersion(), m);
      if (!cache || cache->content != key || cache->generation != gPictures) {
        if (outsideFrame(m.mapRect(local.adjusted(1)).adjusted(1))) return;
        cache = std::make_shared<LeafCache>();
        cache->image = transformedPicture(local, m, antialias, paintLocal, cache->dx, cache->dy);
        cache->content = key;
        o.rasterCache = cache;
      }
      FrameItem item;
      item.key = o.serial();
      item.rect = {cache->dx, cache->dy, cache->image.width(), cache->image.height()};
      item.image = cache->image;
      item.opacity = opacity;
      item.signature = mixed(key, bitsOf(opacity));
      record->push_back(std::move(item));
      return;
    }
    Canvas& painter = *canvas;
    painter.save();
    painter.setAntialiasing(antialias);
    painter.setSmoothPictures(true);
    painter.setTransform(m);
    painter.setOpacity(opacity);
    paintLocal(painter);
    painter.restore();
    return;
  }
  // Objects that show the same content share their picture of it.
  std::shared_ptr<void>& slot = shared ? *shared : o.rasterCache;
  const uint64_t content = shared ? 1 : o.contentVersion();
  auto cache = std::static_pointer_cast<LeafCache>(slot);
  // Pieces are laid by a frame at full opacity only; elsewhere the picture
  // is made whole.
  const bool piecesLaid = record && opacity >= 1;
  if (!cache || cache->content != content || cache->sx != m.a || cache->sy != m.d ||
      cache->generation != gPictures || (cache->pieced() && !piecesLaid)) {
    // One pixel of margin takes the antialiased edges.
    int x0 = static_cast<int>(std::floor(local.x * m.a)) - 1, y0 = static_cast<int>(std::floor(local.y * m.d)) - 1;
    int x1 = static_cast<int>(std::ceil(local.right() * m.a)) + 1;
    int y1 = static_cast<int>(std::ceil(local.bottom() * m.d)) + 1;
    int w = std::clamp(x1 - x0, 1, 8192), h = std::clamp(y1 - y0, 1, 8192);
    const double atX = std::lround(m.tx) + x0, atY = std::lround(m.ty) + y0;
    if (outsideFrame({atX, atY, double(w), double(h)})) return;
    cache = std::make_shared<LeafCache>();
    slot = cache;
    const Matrix toPicture{m.a, 0, 0, m.d, double(-x0), double(-y0)};
    const std::vector<KnownPixels> known = drawing ? knownPixels(*drawing, toPicture) : std::vector<KnownPixels>{};
    auto paintInto = [&](Image& img, int ox, int oy) {
      auto cp = backend().canvas(img);
      cp->setAntialiasing(antialias);
      cp->setTextAntialiasing(true);
      cp->setSmoothPictures(true);
      cp->setTransform(toPicture.then(Matrix::translation(-ox, -oy)));
      paintLocal(*cp);
    };
    const KnownPixels* out = piecesLaid ? leftOut(known, {0, 0, w, h}) : nullptr;
    if (out) {
      const IntRect k = out->r.intersected({0, 0, w, h});
      cache->left = {k, out->colour, out->kept};
      for (const IntRect& at : {IntRect{0, 0, w, k.y}, IntRect{0, k.bottom(), w, h - k.bottom()},
                                IntRect{0, k.y, k.x, k.height}, IntRect{k.right(), k.y, w - k.right(), k.height}}) {
        if (at.empty()) continue;
        LeafCache::Piece piece{at, Image(at.width, at.height), nullptr};
        paintInto(piece.image, at.x, at.y);
        piece.coverage = Coverage::of(piece.image);
        cache->pieces.push_back(std::move(piece));
      }
    } else {
      cache->image = Image(w, h);
      paintInto(cache->image, 0, 0);
      cache->solid = drawing ? solidInside(*drawing, m.a, m.d, x0, y0, cache->solidColour) : IntRect{};
      // The picture was clear: what the drawing left as it was is clear still.
      cache->coverage = Coverage::of(cache->image, known);
      if (cache->solid.empty()) cache->opaque = opaqueInside(cache->image, *cache->coverage);
    }
    cache->content = content;
    cache->sx = m.a;
    cache->sy = m.d;
    cache->dx = x0;
    cache->dy = y0;
  }
  const int atX = static_cast<int>(std::lround(m.tx)) + cache->dx, atY = static_cast<int>(std::lround(m.ty)) + cache->dy;
  // What a step shows: a frame redraws it when this changes.
  auto signatureOf = [&] {
    return mixed(mixed(mixed(mixed(mixed(o.contentVersion(), bitsOf(m.a)), bitsOf(m.d)), uint64_t(atX)), uint64_t(atY)),
                 bitsOf(opacity));
  };
  if (record && cache->pieced()) {
    const uint64_t signature = signatureOf();
    // Each piece is a step of its own.
    uint64_t n = 0;
    auto step = [&] {
      FrameItem item;
      item.key = n ? mixed(o.serial(), n) : o.serial();
      item.signature = mixed(signature, n++);
      item.opacity = opacity;
      return item;
    };
    for (const LeafCache::Piece& piece : cache->pieces) {
      FrameItem item = step();
      item.rect = {atX + piece.at.x, atY + piece.at.y, piece.at.width, piece.at.height};
      item.image = piece.image;
      item.coverage = piece.coverage;
      record->push_back(std::move(item));
    }
    if (!cache->left.kept) {
      // One colour: filled, never read.
      FrameItem item = step();
      item.rect = {atX + cache->left.r.x, atY + cache->left.r.y, cache->left.r.width, cache->left.r.height};
      item.solid = item.rect;
      item.solidColour = cache->left.colour;
      record->push_back(std::move(item));
    }
    return;
  }
  if (record) {
    FrameItem item;
    item.key = o.serial();
    item.rect = {atX, atY, cache->image.width(), cache->image.height()};
    item.image = cache->image;
    item.opacity = opacity;
    item.signature = signatureOf();
    if (!cache->solid.empty() && opacity >= 1) {
      item.solid = {cache->solid.x + atX, cache->solid.y + atY, cache->solid.width, cache->solid.height};
      item.solidColour = cache->solidColour;
    }
    if (!cache->opaque.empty() && opacity >= 1)
      item.opaque = {cache->opaque.x + atX, cache->opaque.y + atY, cache->opaque.width, cache->opaque.height};
    item.coverage = cache->coverage;
    record->push_back(std::move(item));
    return;
  }
  if (layOnto(*this, cache->image, atX, atY, BlendMode::Normal, opacity)) return;
  canvas->save();
  canvas->setOpacity(opacity);
  canvas->drawPictureAt(cache->image, atX, atY);
  canvas->restore();
}

void forgetPictures() {
  ++gPictures;
  forgetGlyphPictures();
}

void recordStage(const Stage& stage, int width, int height, double scale, Point offset, std::vector<FrameItem>& out) {
  ensureToolkit();
  Image none;
  PaintContext ctx(none, nullptr);
  ctx.antialias = true;
  ctx.record = &out;
  ctx.frameWidth = width;
  ctx.frameHeight = height;
  Matrix root = stage.localMatrix().then(Matrix::scaling(scale, scale)).then(Matrix::translation(offset.x, offset.y));
  if (!stage.visible() || stage.alpha() <= 0) return;
  // The steps make the pictures they lack as they go: drawn where the
  // backend draws cheapest.
  backend().runDrawing([&] {
    if (needsLayer(stage))
      renderLayered(stage, ctx, root, stage.alpha());
    else
      paintSelfAndChildren(stage, ctx, root, stage.alpha());
  });
  // The keyboard focus ring lies over everything, in steps of its own.
  recordFocusRing(stage, scale, offset, out);
}

void renderStageInto(const Stage& stage, Image& target, double scale, Point offset) {
  std::vector<FrameItem> items;
  recordStage(stage, target.width(), target.height(), scale, offset, items);
  drawRegion(target, items, {target.rect()}, stage.backgroundColor());
}

BitmapSurface renderStage(const Stage& stage, double scale) {
  ensureToolkit();
  int w = std::max(1, static_cast<int>(std::ceil(stage.stageWidth() * scale)));
  int h = std::max(1, static_cast<int>(std::ceil(stage.stageHeight() * scale)));
  BitmapSurface out(w, h, false, 0xFF000000 | stage.backgroundColor());
  Image img = Image::over(out);
  renderStageInto(stage, img, scale);
  out.touch();
  return out;
}

static void drawIntoImpl(BitmapSurface& target, const std::function<void(PaintContext&, const Matrix&)>& paint,
                         const Matrix& matrix, const ColorTransform& colour, BlendMode blend,
                         const IntRect* clip, bool smoothing) {
  ensureToolkit();
  Image timg = Image::over(target);
  if (timg.null()) return;
  bool simple = colour.identity() && blend == BlendMode::Normal;
  auto p = backend().canvas(timg);
  if (clip) p->clipToPixels(*clip);
  PaintContext ctx(timg, p.get());
  if (clip) ctx.clip = *clip;
  ctx.smoothBitmaps = smoothing;
  if (simple) {
    paint(ctx, matrix);
  } else {
    // Through a layer the size of the target, so the colour transform and
    // blend apply to what is drawn only.
    BitmapSurface layer(target.width(), target.height(), true, 0);
    Image limg = Image::over(layer);
    {
      auto lp = backend().canvas(limg);
      PaintContext lctx(limg, lp.get());
      lctx.smoothBitmaps = smoothing;
      paint(lctx, matrix);
    }
    if (!colour.identity()) applyColorTransform(layer, colour);
    if (blend == BlendMode::Subtract) {
      p.reset();
      Image whole = limg;
      if (clip) {
        // Only what lies inside the clip.
        Image masked(limg.width(), limg.height());
        const IntRect c = clip->intersected(limg.rect());
        for (int y = c.y; y < c.bottom(); ++y) std::memcpy(masked.row(y) + c.x, limg.row(y) + c.x, c.width * 4u);
        whole = masked;
      }
      subtractOnto(timg, whole, 0, 0, 1.0);
    } else if (blend == BlendMode::Normal || blend == BlendMode::Layer) {
      p->drawPictureAt(limg, 0, 0);
    } else {
      p.reset();
      layPicture(timg, limg, 0, 0, blend, 1.0, clip ? *clip : timg.rect());
    }
  }
  p.reset();
  if (!target.transparent()) {
    uint32_t* d = target.data();
    size_t n = static_cast<size_t>(target.width()) * target.height();
    for (size_t i = 0; i < n; ++i) d[i] |= 0xFF000000;
  }
  target.touch();
}

void drawInto(BitmapSurface& target, const DisplayObject& source, const Matrix& matrix,
              const ColorTransform& colour, BlendMode blend, const IntRect* clip, bool smoothing) {
  drawIntoImpl(
      target,
      [&](PaintContext& ctx, const Matrix& m) {
        if (needsLayer(source))
          renderLayered(source, ctx, m, source.alpha());
        else
          paintSelfAndChildren(source, ctx, m, source.alpha());
      },
      matrix, colour, blend, clip, smoothing);
}

void drawInto(BitmapSurface& target, const BitmapSurface& source, const Matrix& matrix,
              const ColorTransform& colour, BlendMode blend, const IntRect* clip, bool smoothing) {
  const Image src = Image::over(source);
  drawIntoImpl(
      target,
      [&](PaintContext& ctx, const Matrix& m) {
        if (src.null()) return;
        ctx.canvas->save();
        ctx.canvas->setSmoothPictures(smoothing);
        ctx.canvas->setTransform(m);
        ctx.canvas->drawPicture(src);
        ctx.canvas->restore();
      },
      matrix, colour, blend, clip, smoothing);
}

bool savePng(const BitmapSurface& s, const std::string& path) {
  ensureToolkit();
  return backend().savePng(Image::over(s), path);
}

BitmapSurface loadPng(const std::string& path) {
  ensureToolkit();
  bool hasAlpha = false;
  Image img = backend().loadPng(path, hasAlpha);
  if (img.null()) return BitmapSurface(0, 0);
  BitmapSurface s(img.width(), img.height(), hasAlpha, 0);
  for (int y = 0; y < img.height(); ++y) std::memcpy(s.row(y), img.row(y), static_cast<size_t>(img.width()) * 4);
  s.touch();
  return s;
}

}  // namespace saltlab
