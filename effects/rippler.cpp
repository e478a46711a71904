/*
 * Steps a height field once per frame and bends the source picture by it through a displacement
 * filter. Two generations of heights take turns: each step writes the new one over the older,
 * stretches it into the map, then swaps, so drops drawn between frames land on the newest heights.
 * Once both generations are zero, frames return early until a buffer's version changes.
 */
#include "effects/rippler.h"

#include <cmath>

namespace saltlab {

Rippler::Rippler(Clock& clock, std::shared_ptr<DisplayObject> source, double strength, double scaleX,
                 double scaleY)
    : _source(std::move(source)), frame_(clock, [this] { handleEnterFrame(); }) {
  _scaleInvX = 1 / scaleX;
  _scaleInvY = 1 / scaleY;
  Rect box = _source->bounds();
  const double sourceW = box.width * _source->scaleX(), sourceH = box.height * _source->scaleY();
  const int bw = static_cast<int>(sourceW * _scaleInvX), bh = static_cast<int>(sourceH * _scaleInvY);
  _buffer1 = std::make_shared<BitmapSurface>(bw, bh, false, 0xFF000000);
  _buffer2 = std::make_shared<BitmapSurface>(bw, bh, false, 0xFF000000);
  _defData = std::make_shared<BitmapSurface>(static_cast<int>(sourceW), static_cast<int>(sourceH), false, 0xFF7F7F7F);
  // Sizes are cut to whole pixels, so the stretch is taken from them: a source 301 wide at scale 2
  // has 150 cells, and 301 / 150, not 2, fills the map.
  const double scaleMapX = bw > 0 ? double(_defData->width()) / bw : 1;
  const double scaleMapY = bh > 0 ? double(_defData->height()) / bh : 1;
  _fullRect = {0, 0, bw, bh};
  _drawRect = {};
  _filter = std::make_shared<DisplacementFilter>(_defData, _origin, Channel::Blue, Channel::Blue, strength, strength,
                                                 DisplacementMode::Wrap);
  _source->setFilters({_filter});
  frame_.start();
  // The weights sum to 6 and are divided by 3: neighbours all at 60 give 120, and a previous
  // height of 100 then leaves 20.
  _expandFilter = std::make_shared<ConvolutionFilter>(std::array<double, 9>{0.5, 1, 0.5, 1, 0, 1, 0.5, 1, 0.5}, 3);
  // Height 0 becomes mid-grey 128, and height 100 becomes 228.
  _colourTransform = ColorTransform{1, 1, 1, 1, 128, 128, 128, 0};
  _matrix = Matrix::scaling(scaleMapX, scaleMapY);
  kept_ = std::make_shared<BitmapSurface>(bw, bh, false, 0xFF000000);
}

Rippler::~Rippler() { destroy(); }

// Sets the heights rather than adding to them. Alpha counts twice: 0.5 gives 127, then 63.
void Rippler::drawRipple(int x, int y, int size, double alpha) {
  if (!_buffer1 || _buffer1->disposed()) return;
  const int half = size >> 1;
  // The colour's bytes are the height: alpha 1 gives pure blue 255.
  const auto value = static_cast<uint32_t>(static_cast<int64_t>(static_cast<int64_t>(alpha * 255) & 255) * alpha);
  // In doubles: x - half must not overflow at the ends of the integer range.
  _drawRect = {static_cast<int>(std::floor((double(x) - half) * _scaleInvX)),
               static_cast<int>(std::floor((double(y) - half) * _scaleInvY)),
               static_cast<int>(size * _scaleInvX), static_cast<int>(size * _scaleInvY)};
  _buffer1->fillRect(_drawRect, value & 0xFFFFFF);
}

namespace {

bool flat(const BitmapSurface& heights) {
  for (int y = 0; y < heights.height(); ++y) {
    const uint32_t* row = heights.row(y);
    for (int x = 0; x < heights.width(); ++x)
      if (row[x] & 0xFFFFFF) return false;
  }
  return true;
}

}  // namespace

void Rippler::handleEnterFrame() {
  if (!_buffer1 || _buffer1->disposed()) return;
  // A still surface: the step would leave the heights at 0 and the map as it
  // is, so it costs nothing (and the picture need not be drawn again).
  if (_buffer1->version() == flat1_ && _buffer2->version() == flat2_) return;
  // The convolution overwrites _buffer2, whose old heights the subtraction still needs.
  kept_->copyPixels(*_buffer2, _fullRect, 0, 0);
  _buffer2->applyFilter(*_buffer1, _fullRect, 0, 0, *_expandFilter);
  // New height = twice the neighbours' mean minus the previous height, held at 0.
  _buffer2->draw(*kept_, {}, {}, BlendMode::Subtract);
  _defData->draw(*_buffer2, _matrix, _colourTransform, BlendMode::Normal, nullptr, true);
  // The draw above has covered the whole map, so the cover must be laid again.
  if (still_) _defData->draw(*still_);
  _filter->setMap(_defData);
  _source->setFilters({_filter});
  switchBuffers();
  if (flat(*_buffer1) && flat(*_buffer2)) {
    flat1_ = _buffer1->version();
    flat2_ = _buffer2->version();
  }
}

// Applied at once, because a surface at rest skips its steps. The cover is disposed in destroy().
void Rippler::holdStill(SurfacePtr cover) {
  still_ = std::move(cover);
  if (!_defData || _defData->disposed() || !still_) return;
  _defData->draw(*still_);
  _filter->setMap(_defData);
  _source->setFilters({_filter});
}

void Rippler::switchBuffers() { std::swap(_buffer1, _buffer2); }

void Rippler::destroy() {
  frame_.stop();
  for (auto* s : {&_buffer1, &_buffer2, &_defData, &kept_, &still_})
    if (*s) (*s)->dispose();
}

}  // namespace saltlab
