#include "platform/testing/inert_media.h"

#include <algorithm>
#include <cmath>

#include "platform/display/media_display.h"

namespace saltlab {

namespace {

// A head and shoulders on a plain wall, drawn as a webcam would frame a
// pupil at a desk: 160 x 120, opaque.
SurfacePtr standInPicture(uint32_t wall, uint32_t shirt) {
  constexpr int W = 160, H = 120;
  constexpr uint32_t skin = 0xD9A27E, hair = 0x3B2A20;
  auto s = std::make_shared<BitmapSurface>(W, H, false, 0xFF000000);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double px = x + 0.5, py = y + 0.5;
      // The wall darkens a little towards the floor.
      double shade = 1 - 0.25 * py / H;
      auto scaled = [shade](uint32_t c) {
        uint32_t r = uint32_t(((c >> 16) & 255) * shade), g = uint32_t(((c >> 8) & 255) * shade),
                 b = uint32_t((c & 255) * shade);
        return (r << 16) | (g << 8) | b;
      };
      uint32_t c = scaled(wall);
      double shoulders = std::pow((px - 80) / 58, 2) + std::pow((py - 128) / 40, 2);
      bool neck = std::abs(px - 80) < 11 && py > 60 && py < 100;
      double head = std::pow((px - 80) / 22, 2) + std::pow((py - 52) / 27, 2);
      double hairline = std::pow((px - 80) / 24, 2) + std::pow((py - 44) / 24, 2);
      if (shoulders < 1) c = shirt;
      else if (neck) c = skin;
      if (hairline < 1 && py < 46) c = hair;
      else if (head < 1) c = skin;
      // Eyes and a smile, so the picture reads as a face at a glance.
      for (double ex : {72.0, 88.0})
        if (std::pow(px - ex, 2) + std::pow(py - 52, 2) < 5) c = 0x2A1E18;
      double mouth = std::pow((px - 80) / 8, 2) + std::pow((py - 62) / 4, 2);
      if (mouth < 1 && py > 62) c = 0x9A3A3A;
      s->row(y)[x] = 0xFF000000u | c;
    }
  s->touch();
  return s;
}

}  // namespace

void InertMedia::feed(bool streams) {
  std::erase_if(shown, [](const Shown& s) { return s.view.expired(); });
  for (auto& s : shown) {
    auto view = s.view.lock();
    if (s.camera) view->setFrame(standInPicture(0xE8E0C8, 0x2F5FA8));
    else if (streams && s.playedNames && !s.playedNames->empty()) view->setFrame(standInPicture(0xC8DCE8, 0x3C8A4A));
  }
}

}  // namespace saltlab
