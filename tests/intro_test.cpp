// The introduction page: its build, the one-topic-at-a-time rule, the next
// button's first appearance and the two text topics.
#include <gtest/gtest.h>

#include <vector>

#include "lessons_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {
using Btn = std::shared_ptr<videobutton> mobileapp::*;
// The order matters, because the tests use a topic's index for its caption, its place on the page
// and the flag it clears. Index 2 is the identification topic, which clears `showing` where the
// other four clear `qualityshow`, and index 3 is the shooter, whose play may change the lesson
// text.
const Btn kTopics[] = {&mobileapp::qual, &mobileapp::types, &mobileapp::identification, &mobileapp::swater,
                       &mobileapp::effect};
}  // namespace

TEST(IntroPage, BuildsTheBoardFieldsAndButtonsInStackingOrder) {
  Intro t;
  auto& a = *t.app;
  std::vector<DisplayObject*> expected = {a.bound.get(), a.line.get(), a.gobutton.get(), a.output.get(),
                                          a.cin.get(),   a.cout.get(), a.qual.get(),     a.types.get(),
                                          a.identification.get(), a.swater.get(), a.effect.get()};
  // In this stacking order (the meeting button is raised above the backdrop among them).
  size_t last = 0;
  // `last` holds the index of the object before, so the first object has nothing to be compared
  // with. The comparison is strict, but other children may lie between two expected ones.
  for (size_t i = 0; i < expected.size(); ++i) {
    auto at = a.indexOf(expected[i]);
    ASSERT_TRUE(at) << i;
    if (i > 0) {
      EXPECT_GT(*at, last) << i;
    }
    last = *at;
  }

  EXPECT_EQ(a.output->text(), "INTRODUCTION");
  EXPECT_EQ(a.cin->text(), "");
  EXPECT_EQ(a.cout->text(), "");
  EXPECT_DOUBLE_EQ(a.cin->x(), 191.6);
  EXPECT_DOUBLE_EQ(a.cout->y(), 318.45);
  EXPECT_FALSE(a.gobutton->visible());
  EXPECT_TRUE(a.gobutton->handCursor());
  EXPECT_EQ(a.gobutton->x(), 16);
  EXPECT_EQ(a.gobutton->y(), 345);

  const char* captions[] = {"Qualitative", "Types of ions", "identification of ions",
                            "solubility of salts in water", "Effect of heart on salt"};
  // Captions and buttons are matched by index, and the buttons stand 60 apart: the fourth, i = 3,
  // is at y = 60 + 180 = 240.
  for (int i = 0; i < 5; ++i) {
    auto& b = a.*kTopics[i];
    EXPECT_EQ(b->buttonlabel->text(), captions[i]);
    EXPECT_EQ(b->x(), 0);
    EXPECT_EQ(b->y(), 60 + 60 * i);
  }
  auto board = a.line->bounds(t.app.get());
  EXPECT_NEAR(board.x, 177.65 - 1, 1e-9);  // half of the 2-thick outline outside
  EXPECT_NEAR(board.width, 402, 1e-9);
  EXPECT_EQ(a.bound->graphics().figures().at(0).solid, 0xFF00F4u);
  EXPECT_EQ(a.bound->graphics().figures().at(0).line.thickness, 5);
}

// Each topic, opened first, hides everything else; its close is the first
// time the next button shows.
TEST(IntroPage, OneTopicAtATimeAndTheNextButtonAfterTheFirstClose) {
  // A fresh page for each topic, since the next button's first appearance can be seen just once on
  // a page.
  for (int i = 0; i < 5; ++i) {
    Intro t;
    auto& a = *t.app;
    t.tapTopic(kTopics[i]);
    for (int j = 0; j < 5; ++j) EXPECT_EQ((a.*kTopics[j])->visible(), i == j) << i << " " << j;
    EXPECT_FALSE(a.gobutton->visible()) << i;
    EXPECT_FALSE(i == 2 ? a.showing : a.qualityshow) << i;
    // Where the hidden buttons were, clicks open nothing.
    std::string lesson = a.cin->text();
    // A hidden button still has bounds, so the tap goes to the place where it would stand if it
    // were shown.
    for (int j = 0; j < 5; ++j)
      if (j != i) t.tapTopic(kTopics[j]);
    EXPECT_FALSE(i == 2 ? a.showing : a.qualityshow) << i;
    // The flag that belongs to the other kind of topic must be untouched, which shows that the
    // taps above opened nothing beside the open topic.
    EXPECT_TRUE(i == 2 ? a.qualityshow : a.showing) << i;
    if (i != 3) {
      EXPECT_EQ(a.cin->text(), lesson) << i;  // the shooter may have fired meanwhile
    }

    t.tapTopic(kTopics[i]);
    for (int j = 0; j < 5; ++j) EXPECT_TRUE((a.*kTopics[j])->visible()) << i << " " << j;
    EXPECT_TRUE(a.gobutton->visible()) << i;
    EXPECT_TRUE(a.qualityshow && a.showing) << i;
    EXPECT_EQ(a.cin->text(), "") << i;
    EXPECT_EQ(a.cout->text(), "") << i;
    // ...and it stays shown whenever no topic is open.
    t.tapTopic(kTopics[(i + 1) % 5]);
    // The following topic is opened on the same page, wrapping from the last to the first: i = 4
    // opens topic 0. By now the next button has been shown once, and it must still hide while a
    // topic is open.
    EXPECT_FALSE(a.gobutton->visible()) << i;
    t.tapTopic(kTopics[(i + 1) % 5]);
    EXPECT_TRUE(a.gobutton->visible()) << i;
  }
}

TEST(IntroPage, TheNextButtonRunsTheHeatingBuilder) {
  Intro t;
  // The next button is hidden until a topic has been closed, so one is opened and closed before
  // the button can be tapped.
  t.tapTopic(&mobileapp::types);
  t.tapTopic(&mobileapp::types);
  int heard = 0;
  // A second listener under its own name counts the clicks without replacing the one called
  // "next".
  t.app->gobutton->on(PointerEventType::Click, "probe", [&](const PointerEvent&) { ++heard; });
  EXPECT_TRUE(t.app->gobutton->listens(PointerEventType::Click, "next"));
  t.tap(*t.app->gobutton);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(t.app->output->text(), "sample heating of same salts");
}

// A null `heading1` means that no headings are looked for, and `heading2` is then not read.
struct TextTopicCase {
  Btn button;
  const char* hint;
  int lines;
  const char* heading1;
  const char* heading2;
  bool picture;
};

TEST(IntroTextTopics, OpenWritesHintLessonAndPictureCloseClearsAll) {
  const TextTopicCase cases[] = {
      {&mobileapp::qual, "click again to go back home  or to see the options", 7, nullptr, nullptr, true},
      {&mobileapp::types, "CLICK TO GO BACK HOME OR SEE OTHER OPTIONS", 7, "Cation:", "Anion:", false},
  };
  for (const auto& c : cases) {
    Intro t;
    auto& a = *t.app;
    // Both counts are taken before the first opening and compared after each close, so that
    // anything left over in round one or two shows up.
    size_t tree = treeSize(a);
    size_t live = liveDisplayObjects();
    for (int round = 0; round < 2; ++round) {
      t.tapTopic(c.button);
      EXPECT_EQ(a.cout->text(), c.hint);
      EXPECT_EQ(lessonLines(a.cin->text()), c.lines) << a.cin->text();
      if (c.heading1) {
        // Searching backwards from position 0 can match at the very start alone, so this checks
        // that the lesson begins with the first heading on a line of its own.
        EXPECT_EQ(a.cin->text().rfind(std::string(c.heading1) + "\n", 0), 0u);
        EXPECT_NE(a.cin->text().find(std::string("\n") + c.heading2 + "\n"), std::string::npos);
      }
      // The lesson stays on the board.
      Rect r = a.cin->bounds(t.app.get());
      // The board's fill starts at 177.65 and is 400 wide, which puts its right edge at 577.65.
      EXPECT_LE(r.right(), 577.65) << a.cin->text();
      if (c.picture) {
        ASSERT_TRUE(a.example);
        EXPECT_EQ(a.example->name, "exampleone");
        EXPECT_EQ(a.example->x(), 295);
        EXPECT_EQ(a.example->y(), 200);
        EXPECT_DOUBLE_EQ(a.example->scaleX(), 0.6);
        EXPECT_DOUBLE_EQ(a.example->scaleY(), 0.6);
        EXPECT_EQ(a.example->parent(), t.app.get());
      } else {
        EXPECT_FALSE(a.example);
      }
      t.tapTopic(c.button);
      EXPECT_FALSE(a.example);
      EXPECT_EQ(a.cin->text(), "");
      EXPECT_EQ(a.cout->text(), "");
      EXPECT_EQ(treeSize(a), tree);
      EXPECT_EQ(liveDisplayObjects(), live);
    }
  }
}

TEST(IntroPage, EnteringTheLessonsBuildsThePageOnce) {
  Clock clock;
  InertServices services;
  auto app = std::make_shared<mobileapp>(clock, services.services(),
                                        Addresses{"https://d.test/", "https://m.test/", "https://c.test/"});
  Driver d(*app);
  // `Intro` calls `init()` itself, so this test builds the app by hand and goes in as a user does:
  // the click creates a monitor, and its report builds the page.
  d.click(320, 365);
  ASSERT_EQ(services.monitors.size(), 1u);
  services.monitors[0]->report(true);
  ASSERT_TRUE(app->output && app->qual && app->effect && app->gobutton);
  EXPECT_EQ(app->output->text(), "INTRODUCTION");
  EXPECT_FALSE(app->gobutton->visible());
  auto* qual = app->qual.get();
  services.monitors[0]->report(true);  // a later report builds nothing more
  EXPECT_EQ(app->qual.get(), qual);
  // The page works beneath the web panel already.
  Rect r = app->types->bounds(app.get());
  d.click(r.x + 4, r.y + 10);
  EXPECT_EQ(app->cout->text(), "CLICK TO GO BACK HOME OR SEE OTHER OPTIONS");
}
