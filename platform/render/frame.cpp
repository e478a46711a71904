// The kept frame: the frame's drawing steps are collected afresh each update
// and compared with the last update's, step by step; where a step appeared,
// went, changed or moved in the stacking order, its pixels are drawn again
// (compose.cpp). Every step gives each pixel the same value however the
// frame is cut, so a partly drawn frame equals a whole one.
#include "platform/render/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/render/paint_context.h"
#include "platform/text/glyphs.h"

namespace saltlab {

namespace {

IntRect united(const IntRect& a, const IntRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  int r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
  return {l, t, r - l, btm - t};
}

}  // namespace

// ---- the kept frame ----

struct StageFrame::State {
  struct Step {
    uint64_t key, signature;
    IntRect rect;
  };
  int w = 0, h = 0;
  Image image;  // the frame's own pixels, for update()
  double scale = 0;
  Point offset;
  uint32_t background = 0;
  const Stage* stage = nullptr;
  bool whole = true;
  uint64_t scene = 0;
  std::vector<Step> last;
  std::vector<FrameItem> items;  // the steps of the frame as last prepared
  std::vector<IntRect> damage;
  uint64_t drawn = 0;

  // Pixels of its own, for update(): rows of w pixels, the buffer starting
  // on a page (a copy between two buffers that sit at the same offset
  // within their pages runs many times slower).
  void allocate() {
    image = {};
    const size_t bytes = (static_cast<size_t>(w) * h * 4 + 4095) / 4096 * 4096;
    void* p = std::aligned_alloc(4096, bytes);
    if (!p) throw std::bad_alloc();
    image = Image::over(p, w, h, static_cast<std::ptrdiff_t>(w) * 4, Image::Format::Opaque,
                        std::shared_ptr<void>(p, std::free));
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

bool renderAhead(double budgetMs) { return rasteriseGlyphsAhead(budgetMs); }

void setPlainRendering(bool on) { setPlainComposition(on); }

StageFrame::StageFrame() : s_(std::make_unique<State>()) {}
StageFrame::~StageFrame() = default;

void StageFrame::invalidate() { s_->whole = true; }
int StageFrame::width() const { return s_->w; }
int StageFrame::height() const { return s_->h; }
const uint32_t* StageFrame::pixels() const { return s_->image.null() ? nullptr : s_->image.row(0); }
uint64_t StageFrame::drawnPixels() const { return s_->drawn; }

BitmapSurface StageFrame::snapshot() const {
  BitmapSurface out(s_->w, s_->h, false, 0xFF000000);
  for (int y = 0; y < s_->h && !s_->image.null(); ++y) std::memcpy(out.row(y), s_->image.row(y), s_->w * 4u);
  out.touch();
  return out;
}

const std::vector<IntRect>& StageFrame::update(const Stage& stage, int width, int height, double scale, Point offset) {
  State& s = *s_;
  if (s.image.null() || std::max(1, width) != s.w || std::max(1, height) != s.h) {
    s.w = std::max(1, width);
    s.h = std::max(1, height);
    s.allocate();
  }
  prepare(stage, width, height, scale, offset);
  drawRegion(s.image, s.items, s.damage, s.background);
  return s.damage;
}

void StageFrame::draw(uint32_t* pixels, std::ptrdiff_t strideBytes, const IntRect& holds,
                      const std::vector<IntRect>& areas) const {
  const IntRect frame{0, 0, s_->w, s_->h};
  std::vector<IntRect> cut;
  for (const IntRect& a : areas)
    if (IntRect c = a.intersected(frame).intersected(holds); !c.empty()) cut.push_back(c);
  drawRegion(FrameTarget{reinterpret_cast<uint8_t*>(pixels), strideBytes, holds}, s_->items, cut, s_->background);
}

void StageFrame::draw(Image& target, const IntRect& holds, const std::vector<IntRect>& areas) const {
  if (target.null()) return;
  draw(target.row(0), target.stride(), holds, areas);
}

const std::vector<IntRect>& StageFrame::prepare(const Stage& stage, int width, int height, double scale, Point offset) {
  State& s = *s_;
  s.damage.clear();
  s.drawn = 0;
  width = std::max(1, width);
  height = std::max(1, height);
  if (width != s.w || height != s.h) {
    s.w = width;
    s.h = height;
    s.whole = true;
  }
  if (scale != s.scale || offset.x != s.offset.x || offset.y != s.offset.y ||
      stage.backgroundColor() != s.background || &stage != s.stage) {
    s.whole = true;
    s.scale = scale;
    s.offset = offset;
    s.background = stage.backgroundColor();
    s.stage = &stage;
  }
  if (!s.whole && s.scene == sceneVersion()) return s.damage;

  noteOutputScale(scale);
  std::vector<FrameItem>& items = s.items;
  items.clear();
  recordStage(stage, s.w, s.h, scale, offset, items);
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
  for (auto& r : s.damage) s.drawn += static_cast<uint64_t>(r.width) * r.height;
  s.last = std::move(steps);
  s.whole = false;
  // Drawing makes layers of its own; only what handlers change later counts.
  s.scene = sceneVersion();
  return s.damage;
}

}  // namespace saltlab
