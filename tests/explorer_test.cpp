// The coloured solutions explorer: colour buttons, the six panels and the
// topic button that must not close the topic under an open panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/surface/drop_shadow_filter.h"
#include "lessons_fixture.h"
#include "widgets/contrast.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {
using Chem = std::shared_ptr<chembutton> mobileapp::*;
using Pic = ContainerPtr mobileapp::*;
// Pointers to members, not to buttons, so the same index works for any mobileapp, including the
// fresh ones made in a loop below.
const Chem kColour[] = {&mobileapp::chembuttonone,   &mobileapp::chembuttontwo, &mobileapp::chembuttonthree,
                        &mobileapp::chembuttonfour,  &mobileapp::chembuttonfive, &mobileapp::chembuttonsix};

// Opens the identification topic before each test, so the six colour buttons are already on the
// board.
struct ExplorerTest : ::testing::Test {
  Intro t;
  // Bound to the app that t owns, so it has to be declared after t.
  mobileapp& a = *t.app;
  void SetUp() override { t.tapTopic(&mobileapp::identification); }
  void tapColour(int i) { t.tap(*(a.*kColour[i])); }
};
}  // namespace

TEST_F(ExplorerTest, ColourButtonsHaveTheTablesBoxesNotTheirCaptionsColours) {
  struct Row {
    const char* caption;
    uint32_t box;
    double y;
  } rows[] = {{"white solution", 0xFF0000, 120.65}, {"Green solution", 0x009933, 157.55},
              {"Blue solution", 0x0000FF, 188.85},  {"yellow solution", 0xFFFF00, 217.3},
              {"brown/orange", 0x990000, 253.05},   {"black", 0xFF33CC, 286.05}};
  for (int i = 0; i < 6; ++i) {
    const auto& b = a.*kColour[i];
    ASSERT_TRUE(b) << i;
    EXPECT_EQ(b->buttonlabel->text(), rows[i].caption);
    // The button's first figure is its coloured box, whose colour often differs from the one the
    // caption names: "white solution" sits on red, for example.
    const auto& fig = static_cast<const Container&>(*b).graphics().figures().at(0);
    EXPECT_EQ(fig.solid, rows[i].box) << rows[i].caption;
    EXPECT_DOUBLE_EQ(b->x(), 210.6);
    EXPECT_DOUBLE_EQ(b->y(), rows[i].y);
    EXPECT_EQ(b->handCursor(), i == 3) << rows[i].caption;
  }
  EXPECT_EQ(a.cout->text(), "Click again to go back home or to see other options");
  EXPECT_EQ(a.cin->numLines(), 2);
  // Buttons below the lesson, not over it.
  EXPECT_LT(a.cin->bounds(t.app.get()).bottom(), 120.65);
}

// What one panel should show. boxMultiplied matters only when box is set, liquidPicture is null
// when there is no liquid, and each substance pairs the app's field with the picture name it must
// hold.
struct PanelCase {
  int button;
  bool box, boxMultiplied, tube, liquid;
  const char* liquidPicture;
  std::vector<std::pair<Pic, const char*>> substances;
};

TEST_F(ExplorerTest, EachPanelShowsItsBoxTubeLiquidAndSubstancesAndLeavesNothing) {
  const PanelCase cases[] = {
      {0, true, true, true, true, "whitecolor",
       {{&mobileapp::nh, "ammonium"}, {&mobileapp::mg, "magnesium"}, {&mobileapp::ca, "calicium"},
        {&mobileapp::ba, "barium"}, {&mobileapp::al, "aluminium"}, {&mobileapp::pb, "leadii"}}},
      {1, true, false, true, true, "green",
       {{&mobileapp::copperc, "coppercarbonate"}, {&mobileapp::coppercl, "copperchloride"},
        {&mobileapp::iron2, "ironii"}}},
      {2, true, false, true, true, "blue", {{&mobileapp::coppermetal, "copper"}}},
      {3, true, false, true, true, "yellow",
       {{&mobileapp::bariumc, "bariumchromate"}, {&mobileapp::leadc, "leadchromate"},
        {&mobileapp::leadi, "leadiodide"}, {&mobileapp::leado, "leadoxide"}, {&mobileapp::fe3, "ironiii"}}},
      {4, true, false, true, true, "yellow", {{&mobileapp::ion3, "ironiii"}}},
      {5, false, false, false, false, nullptr,
       {{&mobileapp::ion2, "ironii"}, {&mobileapp::copperm, "copper"}, {&mobileapp::blackholder, "blackcontainer"}}},
  };
  // Baselines taken with the topic open and no panel. They are compared after each closing, so a
  // leftover object or frame subscription is reported against the panel that caused it.
  size_t tree = treeSize(a), live = liveDisplayObjects(), ticks = a.clock().frameSubscribers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    tapColour(c.button);
    EXPECT_FALSE(a.buttonshow);
    // The tapped button has to stay visible because it is also the one that closes the panel.
    for (int j = 0; j < 6; ++j) EXPECT_EQ((a.*kColour[j])->visible(), j == c.button);
    EXPECT_FALSE(a.identification->responsive());

    EXPECT_EQ(bool(a.blackbox), c.box);
    EXPECT_EQ(bool(a.tube), c.tube);
    EXPECT_EQ(bool(a.htwoo), c.liquid);
    if (c.box) {
      // Multiplied marks the white panel, which nests the tube and liquid inside its box; in the
      // other boxed panels the tube is a direct child of the app.
      EXPECT_EQ(a.blackbox->blendMode(), c.boxMultiplied ? BlendMode::Multiply : BlendMode::Normal);
      // The white panel's container is empty but for tube and liquid; the others are a black 60 x 90 box.
      if (c.boxMultiplied) {
        EXPECT_TRUE(static_cast<const Container&>(*a.blackbox).graphics().empty());
        EXPECT_EQ(a.tube->parent(), a.blackbox.get());
        EXPECT_EQ(a.htwoo->parent(), a.blackbox.get());
        EXPECT_EQ(a.htwoo->blendMode(), BlendMode::Normal);
        ASSERT_EQ(a.htwoo->filters().size(), 1u);
        EXPECT_EQ(a.htwoo->filters()[0], a.waterdropfilter);
        auto* shadow = dynamic_cast<const DropShadowFilter*>(a.waterdropfilter.get());
        // The cast gives null for any other kind of filter, so the test stops here before params()
        // is read through it.
        ASSERT_TRUE(shadow);
        EXPECT_TRUE(shadow->params().inner && shadow->params().knockout && shadow->params().hideObject);
        EXPECT_EQ(shadow->params().colour, 0xFFFFFFu);
      } else {
        const auto& fig = static_cast<const Container&>(*a.blackbox).graphics().figures().at(0);
        EXPECT_EQ(fig.solid, 0x000000u);
        EXPECT_EQ(fig.w, 60);
        EXPECT_EQ(fig.h, 90);
        EXPECT_EQ(a.tube->parent(), t.app.get());
        // The green panel, button 1, is the exception: its tube is drawn normally, while the blue,
        // yellow and brown ones are added to what lies beneath.
        EXPECT_EQ(a.tube->blendMode(), c.button == 1 ? BlendMode::Normal : BlendMode::Add);
        EXPECT_EQ(a.htwoo->blendMode(), BlendMode::Multiply);
        EXPECT_FALSE(a.waterdropfilter);
        // The liquid lies over the box, the tube over both.
        EXPECT_LT(*a.indexOf(a.blackbox.get()), *a.indexOf(a.tube.get()));
      }
    }
    // Held weakly so that the test does not keep the ripple alive itself. After the closing tap it
    // must have expired, which shows that nothing else still owns it.
    std::weak_ptr<Ripple> liquid = a.htwoo;
    if (c.liquid) {
      EXPECT_TRUE(a.htwoo->running());  // ripples from the opening on
      EXPECT_DOUBLE_EQ(a.htwoo->x(), 512.3);
      EXPECT_DOUBLE_EQ(a.htwoo->y(), 172.65);
      EXPECT_DOUBLE_EQ(a.tube->x(), 519.55);
      // The liquid picture is only a source, never shown itself.
      ContainerPtr pictures[] = {a.white, a.greencolor, a.bluecolor, a.ht};
      // Exactly one of the four fields may be filled. The copies in pictures end with this block,
      // before the closing tap, so they cannot upset the live object count taken afterwards.
      int held = 0;
      for (auto& p : pictures)
        if (p) {
          ++held;
          EXPECT_EQ(p->name, c.liquidPicture);
          EXPECT_FALSE(p->parent());
        }
      EXPECT_EQ(held, 1);
    }
    for (auto [field, picture] : c.substances) {
      // Checked before the name is read, because a field that was not filled would be dereferenced
      // on the next line.
      ASSERT_TRUE(a.*field) << picture;
      EXPECT_EQ((a.*field)->name, picture);
      EXPECT_EQ((a.*field)->parent(), t.app.get());
    }
    if (c.button == 5) {
      EXPECT_DOUBLE_EQ(a.blackholder->scaleX(), 0.5);
    }
    // The hint stays on the board, below the substances' captions.
    EXPECT_LE(a.cout->bounds(t.app.get()).bottom(), 364.25);
    // Lower than 318.45, the height the other topics use, so the hint has moved down while this
    // topic is open.
    EXPECT_GT(a.cout->y(), 340);
    if (c.button == 0) {
      // The ammonium picture must come before the magnesium one, which multiplies with whatever is
      // already drawn under it.
      EXPECT_LT(*a.indexOf(a.nh.get()), *a.indexOf(a.mg.get()));
      EXPECT_EQ(a.mg->blendMode(), BlendMode::Multiply);
    }

    // A second tap on the same button closes the panel, and everything it created must go with it.
    tapColour(c.button);
    EXPECT_TRUE(a.buttonshow);
    for (int j = 0; j < 6; ++j) EXPECT_TRUE((a.*kColour[j])->visible());
    EXPECT_TRUE(a.identification->responsive());
    EXPECT_FALSE(a.blackbox || a.tube || a.htwoo || a.white || a.ht || a.waterdropfilter);
    EXPECT_TRUE(liquid.expired());
    for (auto [field, picture] : c.substances) EXPECT_FALSE(a.*field) << picture;
    EXPECT_EQ(treeSize(a), tree);
    EXPECT_EQ(liveDisplayObjects(), live);
    EXPECT_EQ(a.clock().frameSubscribers(), ticks);
  }
}

TEST_F(ExplorerTest, TheTopicButtonDoesNothingWhileAPanelIsOpen) {
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // A new app for each button, because every pass ends by closing the topic and taking its
    // colour buttons away.
    Intro fresh;
    auto& b = *fresh.app;
    fresh.tapTopic(&mobileapp::identification);
    fresh.tap(*(b.*kColour[i]));
    t.driver.frames(3);
    fresh.tapTopic(&mobileapp::identification);
    // showing is false while a topic is open and turns true once it closes, so this tap must have
    // changed nothing.
    EXPECT_FALSE(b.showing);
    EXPECT_TRUE(b.chembuttonone && b.chembuttonsix);
    EXPECT_FALSE(b.gobutton->visible());
    fresh.tap(*(b.*kColour[i]));
    // The lesson and hint stay while panels open and close.
    EXPECT_EQ(b.cout->text(), "Click again to go back home or to see other options");
    // The same tap that was ignored above now closes the topic, since no panel is open any more.
    fresh.tapTopic(&mobileapp::identification);
    EXPECT_TRUE(b.showing);
    EXPECT_FALSE(b.chembuttonone || b.chembuttonsix);
    EXPECT_EQ(b.cin->text(), "");
    EXPECT_EQ(b.cout->text(), "");
    EXPECT_DOUBLE_EQ(b.cout->y(), 318.45);  // back where the other topics write their hints
    EXPECT_TRUE(b.gobutton->visible());
  }
}

TEST(Explorer, EveryLabelButtonCaptionReadsOnItsBox) {
  Intro t;
  t.tapTopic(&mobileapp::identification);
  // Plain pointers are enough: the app owns the buttons, and nothing is tapped after they are
  // collected.
  std::vector<const labelbutton*> buttons;
  for (auto b : {&mobileapp::chembuttonone, &mobileapp::chembuttontwo, &mobileapp::chembuttonthree,
                 &mobileapp::chembuttonfour, &mobileapp::chembuttonfive, &mobileapp::chembuttonsix})
    buttons.push_back((t.app.get()->*b).get());
  buttons.push_back(t.app->identification.get());
  for (const auto* b : buttons) {
    ASSERT_TRUE(b);
    const auto& box = b->graphics().figures().front();
    // The fill colour is optional, so it must be present before the contrast is worked out from
    // it. The ratio of 4.5 is the usual WCAG minimum for normal text.
    ASSERT_TRUE(box.solid);
    EXPECT_GE(contrastRatio(b->buttonlabel->style().color, *box.solid), 4.5) << b->buttonlabel->text();
  }
}

namespace {
// Hue (degrees), saturation and value of a mean colour.
struct Hsv {
  // For channels from 0 to 255, h runs from 0 up to but not including 360, while s and v run from
  // 0 to 1.
  double h, s, v;
};
Hsv hsvOf(double r, double g, double b) {
  double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  // Greys have no spread between channels, so they skip the divisions below and keep hue 0; black
  // also gets saturation 0 instead of dividing by zero.
  double h = 0;
  if (d > 0) {
    // Adding 6 before the remainder keeps reds that lean to blue from going negative. For (200, 0,
    // 100), -0.5 becomes 5.5, giving a hue of 330.
    if (mx == r) h = 60 * std::fmod((g - b) / d + 6, 6);
    else if (mx == g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  return {h, mx > 0 ? d / mx : 0, mx / 255};
}
}  // namespace

TEST_F(ExplorerTest, EachColouredLiquidReadsAsItsColourDownToTheTubesBottom) {
  struct {
    int button;
    // Panels 3 and 4 share one range because both draw their liquid from the yellow picture.
    double hueFrom, hueTo;
  } panels[] = {{1, 95, 150}, {2, 200, 235}, {3, 42, 62}, {4, 42, 62}};  // green, blue, yellow, brown/orange
  for (auto p : panels) {
    tapColour(p.button);
    t.driver.frames(3);
    for (double scale : {1.0, 3.0}) {
      BitmapSurface frame = t.driver.render(scale);
      // Inside the tube's walls, from under the liquid's surface to its round bottom.
      for (auto [top, bottom] : {std::pair{180.0, 190.0}, std::pair{194.0, 199.0}}) {
        // Channels are summed and averaged before the hue is taken, as hues are angles and do not
        // average directly. At scale 1 the upper band covers 10 rows of 16 pixels, 160 in all.
        double r = 0, g = 0, b = 0, n = 0;
        for (double y = top; y < bottom; y += 1 / scale)
          for (double x = 531; x < 547; x += 1 / scale) {
            uint32_t px = frame.getPixel32(int(x * scale), int(y * scale));
            r += (px >> 16) & 0xFF, g += (px >> 8) & 0xFF, b += px & 0xFF, ++n;
          }
        Hsv c = hsvOf(r / n, g / n, b / n);
        EXPECT_GE(c.h, p.hueFrom) << p.button << " at " << top << " scale " << scale;
        EXPECT_LE(c.h, p.hueTo) << p.button << " at " << top << " scale " << scale;
        // A hue alone would pass for a washed-out or nearly black liquid, so saturation and
        // brightness have lower limits too.
        EXPECT_GT(c.s, 0.45) << p.button;
        EXPECT_GT(c.v, 0.55) << p.button;
      }
    }
    // Closes the panel, because an open one hides the other five buttons and the next pass needs
    // to tap one of them.
    tapColour(p.button);
  }
}

TEST_F(ExplorerTest, TheWhiteLiquidsGlowLeavesTheTubesOutlineWhole) {
  tapColour(0);
  t.driver.frames(3);
  BitmapSurface frame = t.driver.render(3);
  // Down the tube's left wall, across the liquid's glowing edge at y 173.
  double wall = a.tube->localToGlobal({2, 0}).x;
  for (double y = 160; y < 190; y += 1) {
    // Starts at the brightest value, then keeps the darkest green reading from seven pixels around
    // the wall. At scale 3 that reaches one unit to either side, so a softened or slightly shifted
    // outline is still found.
    uint32_t darkest = 0xFF;
    for (int dx = -3; dx <= 3; ++dx) {
      uint32_t px = frame.getPixel32(int(wall * 3) + dx, int(y * 3));
      darkest = std::min(darkest, (px >> 8) & 0xFF);
    }
    EXPECT_LT(darkest, 0x90u) << "outline missing at y " << y;
  }
}
