// The heating page as the introduction's next button builds it.
#include <gtest/gtest.h>

#include "lessons_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

// Covers the handover between two pages: the introduction's pieces must be gone, the shared texts
// emptied or rewritten, and the new page's buttons and fields in place.
TEST(HeatingPage, ReplacesTheIntroductionAndKeepsItsFurniture) {
  Lessons t(Page::Heating);
  auto& a = *t.app;
  // The introduction is gone, its texts empty.
  EXPECT_FALSE(a.bound || a.line || a.gobutton || a.qual || a.types || a.identification || a.swater || a.effect);
  EXPECT_EQ(a.cin->text(), "");
  EXPECT_EQ(a.cout->text(), "");
  EXPECT_EQ(a.output->text(), "sample heating of same salts");
  EXPECT_EQ((Point{a.onlineclassroom->x(), a.onlineclassroom->y()}), (Point{140, 375}));
  EXPECT_EQ(a.backgroundColor(), 0xFFFFFFu);
  // An assertion and not an expectation, because the next line dereferences gobuttontwo.
  ASSERT_TRUE(a.boundtwo && a.linetwo && a.gobuttontwo);
  EXPECT_EQ((Point{a.gobuttontwo->x(), a.gobuttontwo->y()}), (Point{250, 322}));

  struct Expected {
    std::shared_ptr<videobutton> mobileapp::*button;
    const char* caption;
    Point at;
    const char* handler;
  };
  // Captions and handler names are compared letter by letter, capitals included. The handler name
  // is the one under which the click listener is registered.
  const Expected buttons[] = {
      {&mobileapp::carbonatef, "carbonate salt samples", {28, 47}, "oncarbonatef"},
      {&mobileapp::nitratef, "Nitrate salt samples", {28, 87}, "onitratef"},
      {&mobileapp::sulphatef, "Sulphate salt samples", {28, 126}, "onsulphatef"},
      {&mobileapp::chloridef, "chloride salt samples", {31, 163}, "onchloridef"},
  };
  for (const auto& b : buttons) {
    const auto& button = a.*b.button;
    ASSERT_TRUE(button) << b.caption;
    EXPECT_EQ(button->buttonlabel->text(), b.caption);
    EXPECT_EQ((Point{button->x(), button->y()}), b.at);
    EXPECT_TRUE(button->listens(PointerEventType::Click, b.handler));
  }
  struct Field {
    TextFieldPtr mobileapp::*field;
    Point at;
  };
  // The last two fields start at 0, 0; the tubes give confirm its place when they write to it.
  for (const auto& f : {Field{&mobileapp::reporttext, {219.55, 318.45}}, Field{&mobileapp::sendtext, {220, 53}},
                        Field{&mobileapp::colortext, {0, 0}}, Field{&mobileapp::confirm, {0, 0}}}) {
    const auto& field = a.*f.field;
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ((Point{field->x(), field->y()}), f.at);
    EXPECT_EQ(field->parent(), &a);
  }
  // The backdrop lies above the moved discussion button, which the page's
  // furniture therefore covers only where they meet.
  EXPECT_LT(*a.indexOf(a.onlineclassroom.get()), *a.indexOf(a.boundtwo.get()));
}

// One releaseAll() call must take the buttons off the stage and also clear the fields that pointed
// to them.
TEST(HeatingPage, LeavingItReleasesItsButtonsInOneCall) {
  Lessons t(Page::Heating);
  auto& a = *t.app;
  size_t before = a.numChildren();
  a.heatingparts.releaseAll();
  // Six children go: four group buttons, gobuttontwo and the instruction line. A piece added to
  // heatingparts changes this number.
  EXPECT_EQ(a.numChildren(), before - 6) << "the buttons and the page's instruction line";
  EXPECT_FALSE(a.carbonatef || a.nitratef || a.sulphatef || a.chloridef || a.gobuttontwo || a.instruction);
  EXPECT_TRUE(a.boundtwo && a.linetwo && a.reporttext);  // kept for every later page
}
