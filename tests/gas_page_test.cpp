// The gas page and its seven gas test panels.
#include <gtest/gtest.h>

#include "app/gas_tests.h"
#include "lessons_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

TEST(GasPage, ReplacesTheHeatingButtonsWithTheSevenGasesAndANextButton) {
  Lessons t(Page::Gases);
  auto& a = *t.app;
  EXPECT_FALSE(a.carbonatef || a.nitratef || a.sulphatef || a.chloridef || a.gobuttontwo);
  EXPECT_TRUE(a.heatingparts.empty());
  EXPECT_TRUE(a.boundtwo && a.linetwo && a.reporttext && a.sendtext && a.colortext && a.confirm);
  EXPECT_EQ(a.output->text(), "identification of gases in the laboratory");

  struct Expected {
    std::shared_ptr<videobutton> mobileapp::*button;
    const char* caption;
    const char* handler;
  };
  const Expected buttons[] = {
      {&mobileapp::oxtext, "Oxygen gas", "ontextclick"},
      {&mobileapp::carbondioxidetext, "carbondioxide gas", "oncarbondioxidetext"},
      {&mobileapp::ammoniatext, "Ammonia gas", "onammoniatext"},
      {&mobileapp::chlorinetext, "chlorine gas", "onchlorinetext"},
      {&mobileapp::hydrogenchloridetext, "hydrogenchloride gas", "onhydrogenchloridetext"},
      {&mobileapp::sulphurdioxidetext, "sulphurdioxide gas", "onsulphurdioxidetext"},
      {&mobileapp::nitrogendioxidegastext, "nitrogendioxide gas", "onnitrogendioxidegastext"},
  };
  double lastY = 0;
  for (const auto& b : buttons) {
    const auto& button = a.*b.button;
    ASSERT_TRUE(button) << b.caption;
    EXPECT_EQ(button->buttonlabel->text(), b.caption);
    EXPECT_TRUE(button->listens(PointerEventType::Click, b.handler)) << b.caption;
    EXPECT_TRUE(button->visible());
    // One column at the left edge, top to bottom in this order, none touching.
    EXPECT_LT(button->x(), 40);
    EXPECT_GT(button->y(), lastY + 20) << b.caption;
    lastY = button->y();
  }
  ASSERT_TRUE(a.nextbuttonthree);
  EXPECT_EQ((Point{a.nextbuttonthree->x(), a.nextbuttonthree->y()}), (Point{263, 326}));
  EXPECT_TRUE(a.nextbuttonthree->visible());
}

TEST(GasPage, LeavingItReleasesItsButtonsInOneCall) {
  Lessons t(Page::Gases);
  auto& a = *t.app;
  size_t before = a.numChildren();
  a.gasparts.releaseAll();
  EXPECT_EQ(a.numChildren(), before - 8);
  EXPECT_FALSE(a.oxtext || a.chlorinetext || a.nitrogendioxidegastext || a.nextbuttonthree);
  EXPECT_TRUE(a.boundtwo && a.reporttext);
}
