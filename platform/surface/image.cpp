#include "platform/surface/image.h"

#include "platform/surface/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define SALTLAB_SYSTEM_PAGES 1
#endif

namespace saltlab {

namespace {

constexpr size_t kKeptFrom = 64u << 10;

// Buffers of kKeptFrom and more come straight from the system: page-aligned
// and already zero (no second pass to clear them). Those of 2 MB and more
// start on 2 MB and ask for large pages over their whole 2 MB parts: a
// fault for 512 pages, not one each, and a frame reading row after row of
// such pictures finds the translation of each row's page at hand. `fresh`
// says whether the memory is known to be zero.
constexpr size_t kLargePage = 2u << 20;

void* largeBuffer(size_t bytes, bool& fresh) {
#ifdef SALTLAB_SYSTEM_PAGES
  const size_t slack = bytes >= kLargePage ? kLargePage : 0;
  void* m = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  auto* p = static_cast<uint8_t*>(m);
  if (slack) {
    // Only the 2 MB-aligned part is kept; the rest goes back at once.
    const uintptr_t at = reinterpret_cast<uintptr_t>(m);
    const size_t head = (kLargePage - at % kLargePage) % kLargePage;
    if (head) munmap(p, head);
    if (slack - head) munmap(p + head + bytes, slack - head);
    p += head;
    madvise(p, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
  }
  fresh = true;
  return p;
#else
  fresh = false;
  return std::aligned_alloc(4096, bytes);
#endif
}

void releaseLarge(void* p, size_t bytes) {
#ifdef SALTLAB_SYSTEM_PAGES
  munmap(p, bytes);
#else
  (void)bytes;
  std::free(p);
#endif
}

// Large pixel buffers let go are kept a while for the next picture of the
// same size (an effect's picture is made anew every frame): fresh memory
// from the system costs a page fault and the kernel's zeroing per page.
class Freed {
 public:
  void* take(size_t bytes) {
    std::lock_guard<std::mutex> l(m_);
    for (size_t i = 0; i < kept_.size(); ++i)
      if (kept_[i].second == bytes) {
        void* p = kept_[i].first;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        total_ -= bytes;
        return p;
      }
    return nullptr;
  }
  void give(void* p, size_t bytes) {
    std::lock_guard<std::mutex> l(m_);
    if (bytes > kMost) return releaseLarge(p, bytes);
    while (total_ + bytes > kMost && !kept_.empty()) {
      releaseLarge(kept_.front().first, kept_.front().second);
      total_ -= kept_.front().second;
      kept_.erase(kept_.begin());
    }
    kept_.emplace_back(p, bytes);
    total_ += bytes;
  }

 private:
  static constexpr size_t kMost = 48u << 20;
  std::mutex m_;
  std::vector<std::pair<void*, size_t>> kept_;  // oldest first
  size_t total_ = 0;
};

// Never destroyed: pictures can be let go as the process ends.
Freed& freed() {
  static Freed* f = new Freed;
  return *f;
}

}  // namespace

Image::Image(int width, int height, Format format, Rows rows) {
  if (width <= 0 || height <= 0) return;
  const std::ptrdiff_t packed = static_cast<std::ptrdiff_t>(width) * 4;
  const std::ptrdiff_t stride = rows == Rows::Packed ? packed : (packed + 15) / 16 * 16;
  const size_t bytes = static_cast<size_t>(stride) * height;
  const size_t align = bytes >= kKeptFrom ? 4096 : 64;
  const size_t rounded = (bytes + align - 1) / align * align;
  const bool large = rounded >= kKeptFrom;
  bool fresh = false;
  void* p = large ? freed().take(rounded) : nullptr;
  if (!p) p = large ? largeBuffer(rounded, fresh) : std::aligned_alloc(align, rounded);
  if (!p) throw std::bad_alloc();
  if (!fresh) std::memset(p, 0, rounded);
  if (large)
    owner_ = std::shared_ptr<const void>(p, [rounded](const void* q) { freed().give(const_cast<void*>(q), rounded); });
  else
    owner_ = std::shared_ptr<const void>(p, [](const void* q) { std::free(const_cast<void*>(q)); });
  bits_ = static_cast<uint8_t*>(p);
  width_ = width;
  height_ = height;
  stride_ = stride;
  format_ = format;
}

Image& Image::operator=(Image&& o) noexcept {
  if (this == &o) return *this;
  bits_ = o.bits_;
  width_ = o.width_;
  height_ = o.height_;
  stride_ = o.stride_;
  format_ = o.format_;
  owner_ = std::move(o.owner_);
  o.bits_ = nullptr;
  o.width_ = o.height_ = 0;
  o.stride_ = 0;
  o.owner_.reset();
  return *this;
}

Image Image::copy() const {
  if (null()) return {};
  const bool packed = stride_ == static_cast<std::ptrdiff_t>(width_) * 4;
  Image c(width_, height_, format_, packed ? Rows::Packed : Rows::Aligned);
  for (int y = 0; y < height_; ++y) std::memcpy(c.row(y), row(y), static_cast<size_t>(width_) * 4);
  return c;
}

Image Image::over(void* pixels, int width, int height, std::ptrdiff_t stride, Format format,
                  std::shared_ptr<const void> owner) {
  Image i;
  if (!pixels || width <= 0 || height <= 0) return i;
  i.bits_ = static_cast<uint8_t*>(pixels);
  i.width_ = width;
  i.height_ = height;
  i.stride_ = stride;
  i.format_ = format;
  i.owner_ = std::move(owner);
  return i;
}

Image Image::over(BitmapSurface& s) {
  // The surface's own picture, which keeps its pixels while it lasts.
  Image i = s.image();
  if (i.null()) return i;
  i.format_ = s.transparent() ? Format::Premultiplied : Format::Opaque;
  return i;
}

IntRect Image::rect() const { return {0, 0, width_, height_}; }

Image Image::part(const IntRect& r) const {
  const IntRect in = r.intersected(rect());
  if (in.empty()) return {};
  Image i = *this;
  i.bits_ = bits_ + in.y * stride_ + in.x * 4;
  i.width_ = in.width;
  i.height_ = in.height;
  return i;
}

void Image::fill(uint32_t pixel) {
  for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, pixel);
}

}  // namespace saltlab
