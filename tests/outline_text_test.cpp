// Large text the toolkit fills as outlines is filled in pieces
// (platform/qt/outline_text.h): the pixels must be exactly the toolkit's own
// drawing of the same text, which plain rendering keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/backend.h"
#include "platform/render/frame.h"
#include "platform/text/glyphs.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

// `got` is `want` pixel for pixel, and `want` shows the text.
void expectSameInkedPixels(const Image& got, const Image& want, const char* text) {
  int inked = 0, differing = 0;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      inked += want.row(y)[x] != 0;
      differing += want.row(y)[x] != got.row(y)[x];
    }
  EXPECT_GT(inked, 1000) << text;
  EXPECT_EQ(differing, 0) << text;
}

}  // namespace

TEST(OutlineText, PiecesFillTheSamePixelsAsTheToolkitsOwnText) {
  ensureToolkit();
  const struct {
    const char* text;
    Font font;
    Matrix m;
    double opacity;
    bool clip;
  } cases[] = {
      // A narrowed title at stage scales 6 and 3: slanted letters lean on their neighbours.
      {"indentifcation of cations and anions", {"Liberation Sans", 24, true, true}, {6 * 0.93, 0, 0, 6, 3.3, 1.7}, 1,
       false},
      {"identification of gases in the laboratory", {"Liberation Sans", 24, true, true}, {3 * 0.97, 0, 0, 3, 0.5, 0},
       1, true},
      // Formulae with characters from other faces, arrows and ligatures.
      {"CuSO₄ → Cu²⁺ + SO₄²⁻ (aq) ffi fl", {"Liberation Sans", 12, true, false}, {6, 0, 0, 6, 0.25, 0.75}, 0.6, false},
      {"Fe(OH)₃ ⇌ NH₃·H₂O", {"Liberation Serif", 14, false, true}, {7.5, 0, 0, 6.5, -3, 2}, 1, true},
      {"  WWAVAVA  ij  ", {"DejaVu Sans", 30, true, true}, {-4, 0, 0, 4, 1900, 10}, 1, false},
      // Just past the size the toolkit lays from its glyph cache.
      {"Cl2 bleaches damp litmus", {"Liberation Mono", 11, false, false}, {6, 0, 0, 6.5, 0, 0}, 1, false},
  };
  for (const auto& c : cases) {
    auto draw = [&](bool plain) {
      setPlainRendering(plain);
      Image img(2000, 260);
      auto canvas = backend().canvas(img);
      canvas->setTransform(c.m);
      canvas->setOpacity(c.opacity);
      if (c.clip) canvas->clipTo({10, 3, 150, 20});
      canvas->drawText(c.font, {2.2, 2 + backend().metrics(c.font).ascent}, c.text, colour64(0x1428C8));
      canvas.reset();
      setPlainRendering(false);
      return img;
    };
    const size_t before = outlineTextPiecesFilled();
    const Image got = draw(false);
    EXPECT_GT(outlineTextPiecesFilled(), before + 1) << c.text;
    const Image want = draw(true);
    expectSameInkedPixels(got, want, c.text);
  }
}

// A caption centred in its box (a button's): one line that fits is set where
// the toolkit sets it; what does not fit is left to the toolkit, which clips.
TEST(OutlineText, CentredCaptionsFillTheSamePixelsAsTheToolkitsOwn) {
  ensureToolkit();
  const struct {
    const char* text;
    Font font;
    Rect box;
    double scale;
    bool inPieces;
  } cases[] = {
      {"Video meeting", {"Liberation Sans", 13, true, false}, {0.5, 0.5, 169, 29}, 6, true},
      {"Video meeting", {"Liberation Sans", 13, true, false}, {1, 1, 169, 29}, 6, true},  // pressed
      {"Enter the lessons", {"Liberation Sans", 18, true, false}, {0.5, 0.5, 305, 43}, 3.7, true},
      {"A caption far too long for its little box", {"Liberation Sans", 18, true, false}, {0.5, 0.5, 120, 43}, 6, false},
      {"two\nlines", {"DejaVu Sans", 14, false, false}, {0, 0, 200, 60}, 6, false},
  };
  for (const auto& c : cases) {
    auto draw = [&](bool plain) {
      setPlainRendering(plain);
      Image img(static_cast<int>(c.box.right() * c.scale) + 4, static_cast<int>(c.box.bottom() * c.scale) + 4);
      auto canvas = backend().canvas(img);
      canvas->setTransform(Matrix::scaling(c.scale, c.scale));
      canvas->drawTextCentred(c.font, c.box, c.text, colour64(0xFFFFFF));
      canvas.reset();
      setPlainRendering(false);
      return img;
    };
    const size_t before = outlineTextPiecesFilled();
    const Image got = draw(false);
    EXPECT_EQ(outlineTextPiecesFilled() > before, c.inPieces) << c.text;
    const Image want = draw(true);
    expectSameInkedPixels(got, want, c.text);
  }
}

// Below that size the toolkit lays cached glyphs: that is left to it.
TEST(OutlineText, SmallTextIsLeftToTheToolkit) {
  ensureToolkit();
  Image img(400, 60);
  auto canvas = backend().canvas(img);
  canvas->setTransform(Matrix::scaling(3, 3));
  const size_t before = outlineTextPiecesFilled();
  canvas->drawText({"Liberation Sans", 12, true, false}, {2, 14}, "Click a dropper", colour64(0));
  EXPECT_EQ(outlineTextPiecesFilled(), before);
}
