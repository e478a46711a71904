// Large text (a lesson's lines at stage scale 6) is laid from glyph pictures
// made once, ahead of the frame that shows them; it must look as the
// toolkit's own drawing of the same text does.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/frame.h"
#include "platform/render/render.h"
#include "platform/text/text.h"

using namespace saltlab;

namespace {

struct Line {
  Clock clock;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(clock, 220, 24);
  TextFieldPtr field = makeTextField({.font = "arial", .size = 12, .color = 0x003366, .bold = true});
  explicit Line(const std::string& text) {
    field->setText(text);
    field->setPosition(3, 2);
    stage->addChild(field);
  }
};

// How much darker than the white page a pixel is, summed over its channels.
int ink(uint32_t rgb) { return 765 - int((rgb >> 16) & 0xFF) - int((rgb >> 8) & 0xFF) - int(rgb & 0xFF); }

}  // namespace

// Each glyph lies within half a pixel of where the toolkit puts it, so the
// two pictures agree but for the edges of the strokes: the same ink within
// 2 %, and on average within 3 levels a channel.
TEST(LargeText, GlyphPicturesLookAsTheToolkitsOwnDrawing) {
  const std::string text = "Most carbonates are insoluble, except Na and K!";
  for (double scale : {6.0, 8.5}) {
    Line plain(text), fast(text);
    setPlainRendering(true);
    BitmapSurface want = renderStage(*plain.stage, scale);
    setPlainRendering(false);
    BitmapSurface got = renderStage(*fast.stage, scale);
    ASSERT_EQ(got.width(), want.width());
    double inkGot = 0, inkWant = 0, diff = 0;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) {
        uint32_t g = got.getPixel(x, y), w = want.getPixel(x, y);
        inkGot += ink(g);
        inkWant += ink(w);
        for (int sh = 0; sh < 24; sh += 8) diff += std::abs(int((g >> sh) & 0xFF) - int((w >> sh) & 0xFF));
      }
    ASSERT_GT(inkWant, 0);
    EXPECT_NEAR(inkGot / inkWant, 1.0, 0.02) << "scale " << scale;
    EXPECT_LT(diff / (3.0 * got.width() * got.height()), 3.0) << "scale " << scale;
  }
}

// A lesson's new text, in a field that was on the stage before, needs no
// glyph drawn in the frame that first shows it: the idle moments before
// made them.
TEST(LargeText, AFieldsGlyphsAreMadeAheadOfTheFrameThatShowsThem) {
  Line line("Click a ball");
  StageFrame frame;
  frame.update(*line.stage, 220 * 6, 24 * 6, 6);
  while (renderAhead(1000)) {
  }
  const size_t made = glyphPicturesMade();
  line.field->setText("The nitrates of all metals are soluble (9 of 10 rules)?");
  ASSERT_FALSE(frame.update(*line.stage, 220 * 6, 24 * 6, 6).empty());
  EXPECT_EQ(glyphPicturesMade(), made);
}
