// The label buttons, litmus strip and precipitate cloud.
#include <gtest/gtest.h>

#include "platform/testing/headless.h"
#include "platform/random.h"
#include "widgets/contrast.h"
#include "widgets/labelbutton.h"
#include "widgets/litmus.h"
#include "widgets/startbuttons.h"
#include "widgets/whiteppt.h"

using namespace saltlab;

TEST(LabelButton, BoxIsAsWideAsTheLabelAndTwentyHigh) {
  for (const char* caption : {"Qualitative", "solubility of salts in water", "online discussion of chemistry"}) {
    auto b = make<videobutton>(caption);
    // The box height is fixed, so a caption that wrapped onto a second line would run out of it.
    // The captions differ in length to show that the width grows instead.
    EXPECT_EQ(b->buttonlabel->numLines(), 1) << caption;
    Rect box = b->graphics().bounds();
    EXPECT_DOUBLE_EQ(box.width, b->buttonlabel->width()) << caption;
    EXPECT_DOUBLE_EQ(box.height, 20) << caption;
    // The box takes its width from the label's field, and that field must be wider than the
    // measured text, so the caption never touches both edges.
    EXPECT_GT(box.width, b->buttonlabel->textWidth()) << caption;
    EXPECT_EQ(b->buttonlabel->style().font, "verdana");
    EXPECT_FALSE(b->buttonlabel->selectable());
  }
}

TEST(LabelButton, SetLabelKeepsTheBoxWidth) {
  auto b = make<chembutton>("black", 0xFF33CC);
  // The width has to be read before the caption changes, as bounds() afterwards describes the box
  // as it is then.
  double w = b->graphics().bounds().width;
  b->setlabel("a much longer caption than before");
  EXPECT_EQ(b->buttonlabel->text(), "a much longer caption than before");
  EXPECT_DOUBLE_EQ(b->graphics().bounds().width, w);
}

TEST(LabelButton, BoxColourIsTheGivenOneAndSameCaptionsAreIndependent) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock, 200, 60);
  auto grey = make<videobutton>("white solution");
  auto red = make<chembutton>("white solution", 0xFF0000);
  // Boxes are 20 high, so the grey one covers rows 0 to 20 and the red one rows 30 to 50, with a
  // gap between them.
  red->setY(30);
  stage->addChild(grey);
  stage->addChild(red);
  BitmapSurface img = renderStage(*stage);
  // Right end of the box, past the caption's text.
  int x = static_cast<int>(grey->buttonlabel->width()) - 1;
  // Rows 10 and 40 are the middles of the two boxes. One x serves both because the captions are
  // the same. The grey button is given no colour, so this also fixes its default.
  EXPECT_EQ(img.getPixel(x, 10), 0xCCCCCCu);
  EXPECT_EQ(img.getPixel(x, 40), 0xFF0000u);
  // Both buttons began with equal text. If they shared a label, this change would show on the grey
  // one too.
  red->setlabel("changed");
  EXPECT_EQ(grey->buttonlabel->text(), "white solution");
}

TEST(LabelButton, ClickOnLabelOrBoxIsAClickOnTheButton) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto b = make<videobutton>("Types of ions");
  b->setPosition(0, 120);
  stage->addChild(b);
  int clicks = 0;
  // The listener sits on the button while the pointer may land on the label inside it, so the
  // count rises only if such a click also reaches the button.
  b->on(PointerEventType::Click, "count", [&](const PointerEvent&) { ++clicks; });
  Driver d(*stage);
  d.click(5, 130);                          // on the label
  // The button spans y 120 to 140, so this point lies one unit inside its lower right corner, well
  // away from the first click.
  d.click(b->buttonlabel->width() - 1, 139);  // on the box's lower edge
  EXPECT_EQ(clicks, 2);
}

TEST(Litmus, BoxIsTheDrawnRectangleWithItsOffset) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto strip = make<litmus>(litmus::blue, 30);
  strip->setPosition(100, 200);
  strip->setScaleX(0.5);
  stage->addChild(strip);
  // In its own coordinates the strip keeps its drawn size: the position and the half scale set
  // above must not show here.
  EXPECT_EQ(strip->bounds(), (Rect{30, 0, 100, 50}));
  // The offset is scaled along with the strip: 100 + 30 * 0.5 = 115, and the width is 100 * 0.5 =
  // 50. Only x is scaled, so the height stays 50.
  EXPECT_EQ(strip->bounds(stage.get()), (Rect{115, 200, 50, 50}));
  EXPECT_EQ(strip->_color, 0x0000FFu);
  EXPECT_EQ(strip->_xpos, 30);
  EXPECT_EQ(make<litmus>(litmus::red)->bounds(), (Rect{0, 0, 100, 50}));
}

TEST(Litmus, TintRecoloursTheWholeStrip) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock, 140, 60);
  stage->setBackgroundColor(0xFFFFFF);
  auto strip = make<litmus>(litmus::blue, 30);
  stage->addChild(strip);
  strip->tint(0xFF0000);
  BitmapSurface img = renderStage(*stage);
  // The strip runs from x 30 to 130, so these samples lie near its left edge, in its middle and
  // near its right edge. The point at x 10 below is left of it and must keep the background.
  for (int x : {31, 80, 128}) EXPECT_EQ(img.getPixel(x, 25), 0xFF0000u) << x;
  EXPECT_EQ(img.getPixel(10, 25), 0xFFFFFFu);
}

TEST(Litmus, TurningShowsTheColourAndTellsItOnceInItsNameAndAloud) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock, 140, 60);
  auto strip = make<litmus>(litmus::red, 30);
  stage->addChild(strip);
  strip->turn(litmus::red);  // the colour it shows: nothing happens
  EXPECT_TRUE(stage->announcements().empty());
  strip->turn(0x0000FF);
  // The name keeps the colour the paper was made with and adds the one it shows now, so a listener
  // can still tell which paper it was.
  EXPECT_EQ(strip->accessibleName(), "red litmus paper, turned blue");
  EXPECT_EQ(stage->announcements(), std::deque<std::string>{"red litmus paper turned blue"});
  EXPECT_EQ(renderStage(*stage).getPixel(80, 25), 0x0000FFu);
  strip->turn(0x0000FF);  // a plume's every tick turns it again
  EXPECT_EQ(stage->announcements().size(), 1u);
  strip->turn(0xFFFFFF);  // bleached
  // A second change replaces the first in the name: "turned blue" is gone, and the original "red"
  // remains.
  EXPECT_EQ(strip->accessibleName(), "red litmus paper, turned white");
  EXPECT_EQ(stage->announcements().back(), "red litmus paper turned white");
}

TEST(Whiteppt, CountZeroIsEmptyAndCountHundredStaysInItsPatch) {
  auto none = make<whiteppt>(0, 0xFFFFFF);
  EXPECT_TRUE(none->bounds().empty());
  EXPECT_EQ(none->basket.size(), 0u);
  auto cloud = make<whiteppt>(100, 0xFFFFFF);
  EXPECT_EQ(cloud->basket.size(), 100u);
  // After construction this member refers to the particle added last, not to the whole cloud.
  EXPECT_EQ(cloud->particles, cloud->basket.back());
  Rect r = cloud->bounds();
  // All hundred particles must stay within a patch 9 units square, x 18 to 27 and y 33 to 42, in
  // the cloud's own coordinates.
  EXPECT_GE(r.left(), 18);
  EXPECT_LE(r.right(), 27);
  EXPECT_GE(r.top(), 33);
  EXPECT_LE(r.bottom(), 42);
}

TEST(Whiteppt, EachCloudHasANewArrangement) {
  // The fixed seed makes the number of coincidences the same on every run. It is set once, so the
  // second cloud goes on from where the first left the random sequence.
  setRandomSeed(7);
  auto a = make<whiteppt>(100, 0xFFFFFF);
  auto b = make<whiteppt>(100, 0xFFFFFF);
  int same = 0;
  for (size_t i = 0; i < 100; ++i)
    same += a->basket[i]->x() == b->basket[i]->x() && a->basket[i]->y() == b->basket[i]->y();
  // A few particles may share a place by chance, so up to four matches in a hundred pass. A
  // repeated arrangement would give a hundred.
  EXPECT_LT(same, 5);
}

TEST(StartButtons, AreClickableAsAWhole) {
  Clock clock;
  auto stage = std::make_shared<Stage>(clock);
  auto enter = make<lessonbutton>();
  enter->setPosition(167, 343);
  stage->addChild(enter);
  int clicks = 0;
  enter->on(PointerEventType::Click, "count", [&](const PointerEvent&) { ++clicks; });
  Driver d(*stage);
  // The driver clicks at stage positions, so the box is asked for in the stage's coordinates, not
  // the button's own.
  Rect box = enter->bounds(stage.get());
  d.click(box.x + box.width / 2, box.y + box.height / 2);
  // Two units inside the corner, where a button that answered only on its caption could miss the
  // click.
  d.click(box.x + 2, box.y + 2);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(stage->handCursorAt({box.x + 5, box.y + 5}));
  EXPECT_FALSE(make<zoomclass>()->bounds().empty());
}

TEST(LabelButton, ContrastRatioMatchesKnownPairs) {
  // The lighter colour comes first in some pairs and second in others, so the order must not
  // matter. Red on black, for example, is (0.2126 + 0.05) / 0.05 = 5.25, and equal colours give 1.
  struct {
    uint32_t a, b;
    double ratio;
  } pairs[] = {{0x000000, 0xFFFFFF, 21.0}, {0xFFFFFF, 0xFFFFFF, 1.0}, {0x777777, 0xFFFFFF, 4.48},
               {0x0000FF, 0xFFFFFF, 8.59}, {0xFF0000, 0x000000, 5.25}};
  // The expected ratios are rounded to two decimals, hence the tolerance.
  for (auto& p : pairs) EXPECT_NEAR(contrastRatio(p.a, p.b), p.ratio, 0.01) << std::hex << p.a << " on " << p.b;
}
