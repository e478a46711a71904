// The renderer's picture type: aligned rows, shared pixels, and surfaces
// whose pixels outlive them while a picture of them lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/surface/image.h"
#include "platform/surface/surface.h"

namespace saltlab {
namespace {

TEST(Image, RowsStartOn16BytesAndAPartSharesThePixels) {
  Image img(13, 5);
  ASSERT_FALSE(img.null());
  EXPECT_EQ(img.stride() % 16, 0);
  for (int y = 0; y < img.height(); ++y) EXPECT_EQ(reinterpret_cast<uintptr_t>(img.row(y)) % 16, 0u) << y;
  EXPECT_EQ(img.row(4)[12], 0u);  // cleared
  Image part = img.part({2, 1, 4, 3});
  ASSERT_EQ(part.width(), 4);
  part.row(0)[0] = 0xFF112233u;
  EXPECT_EQ(img.row(1)[2], 0xFF112233u);
  Image own = img.copy();
  own.row(1)[2] = 0;
  EXPECT_EQ(img.row(1)[2], 0xFF112233u);
  EXPECT_TRUE(img.part({20, 20, 4, 4}).null());
  Image moved = std::move(own);
  EXPECT_TRUE(own.null());
  EXPECT_EQ(moved.row(1)[2], 0u);
}

TEST(Image, APictureOfASurfaceKeepsItsPixelsAfterTheSurfaceGoes) {
  Image kept;
  {
    BitmapSurface s(3, 2, true, 0xFF00FF00);
    kept = Image::over(s);
    s.dispose();
  }
  ASSERT_FALSE(kept.null());
  EXPECT_EQ(kept.row(1)[2], 0xFF00FF00u);
  BitmapSurface a(2, 2, false, 0xFF0000FF), b = a;
  b.setPixel32(0, 0, 0xFFFF0000);
  EXPECT_EQ(a.getPixel32(0, 0), 0xFF0000FFu);
  EXPECT_TRUE(Image::over(a).opaque());
}

}  // namespace
}  // namespace saltlab

TEST(Image, ANewImageIsClearWhereverItsMemoryCameFrom) {
  // Small buffers, large fresh ones, and large ones handed on from a picture
  // let go (each size once, then again after it was drawn on and dropped).
  for (int side : {8, 200, 1100}) {
    for (int round = 0; round < 2; ++round) {
      saltlab::Image img(side, side);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) ASSERT_EQ(0u, img.row(y)[x]) << side << " round " << round;
      for (int y = 0; y < side; ++y) std::fill(img.row(y), img.row(y) + side, 0xFF123456u);
    }
  }
}
