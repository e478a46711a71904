// Every lesson page and every panel opened on it says in one line what to
// do: in one place below the frame, clear of everything else, and spoken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lessons_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = mobileapp;
using Button = std::shared_ptr<videobutton> A::*;

struct PageCase {
  Page page;
  const char* name;
  std::vector<Button> topics;
};

const PageCase kPages[] = {
    {Page::Heating, "heating", {&A::carbonatef, &A::nitratef, &A::sulphatef, &A::chloridef}},
    {Page::Gases, "gases",
     {&A::oxtext, &A::carbondioxidetext, &A::ammoniatext, &A::chlorinetext, &A::hydrogenchloridetext,
      &A::sulphurdioxidetext, &A::nitrogendioxidegastext}},
    {Page::Ions, "ions",
     {&A::mag, &A::cal, &A::alu, &A::zin, &A::iron22, &A::iron3, &A::lead, &A::cup, &A::sulphateion,
      &A::chlorideion, &A::nitrateion, &A::carbonateion}},
    {Page::Confirmation, "confirmation",
     {&A::chlorideionone, &A::sulphateionone, &A::nitrateionone, &A::carbonateionone}},
};

// The line stands where it always does, reads as one line, was spoken, and
// lies on the stage clear of every other object shown.
void expectInstruction(Lessons& t, const std::string& where) {
  SCOPED_TRACE(where);
  auto& a = *t.app;
  ASSERT_TRUE(a.instruction);
  const std::string& line = a.instruction->text();
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(a.instruction->x(), A::kInstructionAt.x);
  EXPECT_EQ(a.instruction->y(), A::kInstructionAt.y);
  ASSERT_FALSE(a.announcements().empty());
  EXPECT_EQ(a.announcements().back(), line);
  const Rect r = a.instruction->bounds(&a);
  EXPECT_GE(r.left(), 0);
  EXPECT_LE(r.right(), 624);
  EXPECT_LE(r.bottom(), 400);
  for (size_t i = 0; i < a.numChildren(); ++i) {
    const DisplayObject* o = a.childAt(i).get();
    if (o == a.instruction.get() || !o->visible()) continue;
    const Rect b = o->bounds(&a);
    if (b.empty()) continue;
    EXPECT_FALSE(r.intersects(b)) << line << " covers " << o->name << " " << o->accessibleName();
  }
}

}  // namespace

TEST(Instruction, EveryPageAndEveryOpenedPanelSaysWhatToDoInOneFixedPlace) {
  for (const auto& p : kPages) {
    Lessons t(p.page);
    expectInstruction(t, p.name);
    const std::string pageLine = t.app->instruction->text();
    for (Button b : p.topics) {
      t.tapTopic(b);
      expectInstruction(t, std::string(p.name) + " panel " + (t.app.get()->*b)->accessibleName());
      EXPECT_NE(t.app->instruction->text(), pageLine) << "a panel says what to do in it";
      t.tapTopic(b);
      expectInstruction(t, std::string(p.name) + " closed");
      EXPECT_EQ(t.app->instruction->text(), pageLine);
    }
  }
}

TEST(Instruction, TheNextPageTakesTheLineAwayWithItsButtons) {
  Lessons t(Page::Classroom);
  EXPECT_FALSE(t.app->instruction);
}
