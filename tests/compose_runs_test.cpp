// A picture's rows are walked span by span (its alike runs joined), and its
// opaque core hides what lies beneath it: laid in pieces cut anywhere, even
// inside a span, the pictures give the pixels of every pixel laid plainly.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/paint_context.h"

using namespace saltlab;

namespace {

enum Run { Clear, PlainA, PlainB, Varied, Half };

// Rows of 32-pixel runs: alike plain runs side by side (one span), plain
// runs of two colours side by side (two), and every other kind between.
Image stripes() {
  const std::vector<std::vector<Run>> rows = {
      {PlainA, PlainA, PlainB, Clear, Varied, Half, PlainA, PlainA, Clear, PlainB},
      {Clear, Clear, Half, Half, PlainB, PlainA, PlainB, Varied, Varied, Clear},
      {Varied, PlainB, PlainB, PlainB, Clear, Half, Clear, PlainA, PlainA, PlainA},
  };
  constexpr int kRun = Coverage::kRun;
  Image img(kRun * 10 - 5, static_cast<int>(rows.size()) * 2);  // the last run short
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const uint32_t varied = 0xFF000000u | (x * 37 + y * 11) % 251 << 16 | (x * 5) % 256;
      const uint32_t pixel[] = {0, 0xFF2060A0u, 0xFFC04010u, varied, 0x80402010u};
      img.row(y)[x] = pixel[rows[static_cast<size_t>(y / 2)][static_cast<size_t>(x / kRun)]];
    }
  return img;
}

// A panel with clear corners (its edges not opaque), plain and varied inside:
// where it is opaque it hides the stripes beneath it.
Image panel() {
  constexpr int kRun = Coverage::kRun;
  Image img(kRun * 6 + 9, 9);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const bool corner = (y == 0 || y == img.height() - 1) && (x < kRun || x >= kRun * 6);
      img.row(y)[x] = corner ? 0 : y == 4 ? 0xFF000000u | (x * 29) % 256 << 8 : 0xFF30A050u;
    }
  return img;
}

Image backdrop(int w, int h) {
  Image img(w, h, Image::Format::Opaque);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.row(y)[x] = 0xFF000000u | (x * 3) % 256 << 8 | (y * 40) % 256;
  return img;
}

std::vector<uint32_t> pixelsOf(const Image& img) {
  std::vector<uint32_t> out;
  for (int y = 0; y < img.height(); ++y) out.insert(out.end(), img.row(y), img.row(y) + img.width());
  return out;
}

}  // namespace

TEST(ComposeRuns, PiecesCutInsideSpansMatchEveryPixelLaidPlainly) {
  const int w = 340, h = 12;
  const Image picture = stripes(), top = panel();
  for (double opacity : {1.0, 0.5}) {
    std::vector<FrameItem> items(3);
    items[0].rect = {0, 0, w, h};
    items[0].image = backdrop(w, h);
    items[0].coverage = Coverage::of(items[0].image);
    items[1].rect = {7, 0, picture.width(), picture.height()};
    items[1].image = picture;
    items[1].coverage = Coverage::of(picture);
    items[1].opacity = opacity;
    items[2].rect = {60, 2, top.width(), top.height()};
    items[2].image = top;
    items[2].coverage = Coverage::of(top);
    items[2].opacity = opacity;

    setPlainComposition(true);
    Image plain(w, h, Image::Format::Opaque);
    drawRegion(plain, items, {plain.rect()}, 0x000000);
    setPlainComposition(false);
    // Cuts at run edges, inside runs, and one pixel either side of them.
    std::vector<IntRect> pieces;
    const int cuts[] = {0, 1, 20, 38, 39, 40, 71, 100, 134, 135, 200, 262, 263, 300, 329, 333, w};
    for (size_t i = 0; i + 1 < std::size(cuts); ++i)
      for (int y = 0; y < h; y += 2) pieces.push_back({cuts[i], y, cuts[i + 1] - cuts[i], 2});
    for (const auto& areas : {std::vector<IntRect>{plain.rect()}, pieces}) {
      Image fast(w, h, Image::Format::Opaque);
      drawRegion(fast, items, areas, 0x000000);
      EXPECT_EQ(pixelsOf(fast), pixelsOf(plain)) << "opacity " << opacity << ", " << areas.size() << " pieces";
    }
  }
}
