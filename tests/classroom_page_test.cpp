// The classroom page on the stand-in media service, and two classrooms on
// the real one inside a private network.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services/real_services.h"
#include "platform/testing/media_participant.h"
#include "tests/lessons_fixture.h"
#include "tests/private_network.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

// The classroom as the confirmation page's next button builds it, with the
// confirmation page's objects watched as they go.
struct Classroom : Lessons {
  // Lessons brings the app as far as the confirmation page, so the services can still be changed
  // before reach() builds the classroom. A null media keeps the inert service. With another
  // service passed in, media() still returns the inert one, which that app no longer uses, so
  // connection(), out() and in() tell nothing about such a classroom.
  explicit Classroom(Services with = {}) : Lessons(Page::Confirmation) {
    if (with.media) app->services.media = with.media;
    app->services.classroomNotice = with.classroomNotice;
    // Held as weak pointers, so that watching does not itself keep the objects alive, and
    // collected before reach(), after which the app's own fields are empty.
    for (auto field : {&mobileapp::chlorideionone, &mobileapp::sulphateionone, &mobileapp::nitrateionone,
                       &mobileapp::carbonateionone})
      confirmation.push_back(app.get()->*field);
    confirmation.push_back(app->nextvideobutton);
    reach(Page::Classroom);
  }
  InertMedia& media() { return services.media; }
  void joinClass() { tap(*app->join); }
  // The first connection ever made. Before joining there is none and at() throws; after a second
  // join this still gives the old one.
  InertConnection& connection() { return *media().connections.at(0); }
  // Streams are told apart by the order in which the page makes them, outgoing first and incoming
  // second. Both exist from the connection's ConnectSucceeded on; earlier, at() throws.
  InertStream& out() { return *media().streams.at(0); }
  InertStream& in() { return *media().streams.at(1); }
  // Connected, then each stream's report in the order given.
  void connectAll(bool incomingFirst = false) {
    // This has to come first: the page makes its two streams in answer to it, and out() and in()
    // would throw without them.
    connection().report(MediaStatus::ConnectSucceeded);
    if (incomingFirst) in().report(MediaStatus::StreamConnected);
    out().report(MediaStatus::StreamConnected);
    if (!incomingFirst) in().report(MediaStatus::StreamConnected);
  }
  std::vector<std::weak_ptr<DisplayObject>> confirmation;
};

// Walks up the parents until it meets the stage. A null object or one whose chain ends elsewhere
// gives false; the stage itself counts as on stage.
bool onStage(const DisplayObject* o, const Stage& stage) {
  for (; o; o = o->parent())
    if (o == &stage) return true;
  return false;
}

}  // namespace

TEST(Classroom, BuildingReleasesTheConfirmationPageAndOffersOneButton) {
  Classroom c;
  for (auto& w : c.confirmation) EXPECT_TRUE(w.expired()) << "a confirmation page object is still held";
  EXPECT_FALSE(c.app->chlorideionone || c.app->sulphateionone || c.app->nitrateionone ||
               c.app->carbonateionone || c.app->nextvideobutton);
  EXPECT_EQ(c.app->output->text(), "online video conference classroom");
  ASSERT_TRUE(c.app->join);
  EXPECT_EQ(c.app->join->buttonlabel->text(), "joining classroom");
  EXPECT_EQ(c.app->join->x(), 74);
  EXPECT_EQ(c.app->join->y(), 80);
  EXPECT_TRUE(onStage(c.app->join.get(), *c.app));
  EXPECT_TRUE(c.media().connections.empty());
  EXPECT_FALSE(c.app->zoomicon);
}

TEST(Classroom, JoiningDrawsTheFramesAndConnectsOnlyOnce) {
  Classroom c;
  c.joinClass();
  ASSERT_TRUE(c.app->zoomicon);
  EXPECT_TRUE(onStage(c.app->zoomicon.get(), *c.app));
  EXPECT_EQ(c.app->zoomicon->scaleX(), 0.5);
  EXPECT_EQ(c.app->zoomicon->x(), 500);
  EXPECT_EQ(c.app->zoomicon->y(), 350);
  ASSERT_EQ(c.media().connections.size(), 1u);
  EXPECT_EQ(c.connection().connects, 1);
  // The frames are there before any report: black outlines, empty inside.
  EXPECT_TRUE(c.media().streams.empty());
  EXPECT_FALSE(c.app->localview || c.app->remoteview);
  BitmapSurface picture = c.driver.render(1);
  // Points on the outlines of two 160 by 120 frames. The left one starts at 71,126, so its right
  // edge is at 71 + 160 = 231; the right one starts at 291,129, so its right edge is at 451 and
  // its bottom at 129 + 120 = 249.
  for (Point edge : {Point{71, 180}, Point{231, 180}, Point{150, 126}, Point{291, 190}, Point{451, 190},
                     Point{370, 249}})
    EXPECT_EQ(picture.getPixel(int(edge.x), int(edge.y)), 0x000000u) << edge.x << "," << edge.y;
  // 150,186 is about the middle of the left frame, and 261,186 lies in the gap between the frames
  // (231 to 291). Equal colours mean that the frame has no fill.
  EXPECT_EQ(picture.getPixel(150, 186), picture.getPixel(261, 186)) << "inside the frame is the page itself";

  // Kept for comparison: a second press must leave the same icon in place and add no child to the
  // page, besides making no second connection.
  auto icon = c.app->zoomicon;
  size_t children = c.app->numChildren();
  c.joinClass();
  EXPECT_EQ(c.media().connections.size(), 1u);
  EXPECT_EQ(c.connection().connects, 1);
  EXPECT_EQ(c.app->zoomicon, icon);
  EXPECT_EQ(c.app->numChildren(), children);
}

TEST(Classroom, EachReportLeadsToItsStepOnceInEitherOrder) {
  for (bool incomingFirst : {false, true}) {
    Classroom c;
    c.joinClass();
    c.connection().report(MediaStatus::ConnectSucceeded);
    ASSERT_TRUE(c.app->groups);
    EXPECT_EQ(c.app->groups->name, "video chat");
    EXPECT_TRUE(c.app->groups->serverChannelEnabled);
    EXPECT_TRUE(c.app->groups->multicastEnabled);
    ASSERT_EQ(c.media().streams.size(), 2u);
    EXPECT_EQ(c.out().group.name, "video chat");
    EXPECT_EQ(c.in().group.name, "video chat");

    // The second round repeats each report after everything is set up, the connection's too. The
    // counts below would double if a step ran again.
    for (int twice = 0; twice < 2; ++twice) {
      if (incomingFirst) c.in().report(MediaStatus::StreamConnected);
      c.out().report(MediaStatus::StreamConnected);
      if (!incomingFirst) c.in().report(MediaStatus::StreamConnected);
      c.connection().report(MediaStatus::ConnectSucceeded);
    }
    EXPECT_EQ(c.media().streams.size(), 2u);
    ASSERT_TRUE(c.app->localview && c.app->remoteview);
    EXPECT_EQ(c.app->localview->x(), 71);
    EXPECT_EQ(c.app->localview->y(), 126);
    EXPECT_EQ(c.app->remoteview->x(), 291);
    EXPECT_EQ(c.app->remoteview->y(), 129);
    EXPECT_EQ(c.app->localview->width(), 160);
    EXPECT_EQ(c.app->localview->height(), 120);
    EXPECT_EQ(c.out().camera, c.media().camera);
    EXPECT_EQ(c.out().microphone, c.media().microphone);
    // Exactly one entry, although the report came twice. The incoming stream plays this same name,
    // which is how one classroom finds the other's picture.
    EXPECT_EQ(c.out().published, std::vector<std::string>{"remotevideo"});
    EXPECT_EQ(*c.in().played, std::vector<std::string>{"remotevideo"});
    EXPECT_TRUE(c.in().published.empty());
    ASSERT_EQ(c.media().shown.size(), 2u) << "one local view, one remote view";
    c.media().feed();
    EXPECT_TRUE(c.app->localview->frame());
    EXPECT_TRUE(c.app->remoteview->frame());
  }
}

TEST(Classroom, FailuresAndOtherReportsAreIgnored) {
  // StreamConnected is a success, but one that belongs to a stream; coming from the connection it
  // must not start the streams.
  for (MediaStatus status : {MediaStatus::ConnectFailed, MediaStatus::Closed, MediaStatus::StreamConnected}) {
    Classroom c;
    c.joinClass();
    c.connection().report(status);
    if (status == MediaStatus::ConnectFailed) {
      EXPECT_NE(c.app->joinline, "joining...") << "a connection that cannot be made is not shown as still joining";
    }
    EXPECT_FALSE(c.app->groups);
    EXPECT_TRUE(c.media().streams.empty());
    // Pressing again after the failure must not connect a second time: the count stays at 1.
    c.joinClass();
    EXPECT_EQ(c.connection().connects, 1) << "the button does not work again";
  }
  // The same check one step later: the streams exist now, and ConnectSucceeded is the report that
  // comes from the wrong object. Nothing may be published, played or shown.
  for (MediaStatus status : {MediaStatus::StreamFailed, MediaStatus::Closed, MediaStatus::ConnectSucceeded}) {
    Classroom c;
    c.joinClass();
    c.connection().report(MediaStatus::ConnectSucceeded);
    c.out().report(status);
    c.in().report(status);
    EXPECT_FALSE(c.app->localview || c.app->remoteview);
    EXPECT_TRUE(c.out().published.empty());
    EXPECT_TRUE(c.in().played->empty());
  }
}

TEST(Classroom, WithoutCameraOrMicrophoneItJoinsWithAnEmptyLocalView) {
  Classroom c;
  // Set before joining, so that the page finds no devices when it sets up the outgoing stream.
  c.media().hasCamera = false;
  c.media().hasMicrophone = false;
  c.joinClass();
  c.connectAll();
  ASSERT_TRUE(c.app->localview);
  EXPECT_FALSE(c.out().camera);
  EXPECT_FALSE(c.out().microphone);
  // The stream is published even with neither device attached; joining does not depend on having
  // them.
  EXPECT_EQ(c.out().published, std::vector<std::string>{"remotevideo"});
  c.media().feed();
  EXPECT_FALSE(c.app->localview->frame());
  EXPECT_TRUE(c.app->remoteview->frame()) << "the other side still shows";
  const auto& said = c.app->announcements();
  EXPECT_NE(std::find(said.begin(), said.end(), "joined the classroom: no camera found, no microphone found"),
            said.end());
}

TEST(Classroom, JoiningIsToldAndBothVideoViewsAreInTheAccessibleTree) {
  Classroom c;
  c.joinClass();
  {
    // Looked up before connectAll(), so the announcement must come from the press itself and not
    // from a later report.
    const auto& said = c.app->announcements();
    EXPECT_NE(std::find(said.begin(), said.end(), "joining the classroom"), said.end());
  }
  c.connectAll();
  const auto& said = c.app->announcements();
  EXPECT_NE(std::find(said.begin(), said.end(), "joined the classroom: camera found, microphone found"), said.end());
  std::vector<std::string> pictures;
  for (auto& n : c.app->focus().nodes())
    if (n.role == AccessibleRole::Picture) pictures.push_back(n.name);
  for (const char* view : {"your camera", "video from the classroom"})
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), view), pictures.end()) << view;
}

TEST(Classroom, TwoClassroomsOnTheRealServiceSeeEachOther) {
  RUN_IN_PRIVATE_NETWORK();
  // Each side films its own colour, so blue in the red side's remote view can only have come
  // across the network. The services are declared before the classrooms and so outlive them, as
  // the classrooms hold plain pointers to them.
  auto redMedia = makeMediaService(testDevices(0xC03030, 440));
  auto blueMedia = makeMediaService(testDevices(0x3070C0, 660));
  Services red, blue;
  red.media = redMedia.get();
  blue.media = blueMedia.get();
  Classroom a(red), b(blue);
  a.joinClass();
  b.joinClass();
  EXPECT_TRUE(runEventsUntil(
      [&] {
        return shareOfPictureNear(a.app->remoteview, 0x3070C0) > 0.5 &&
               shareOfPictureNear(b.app->remoteview, 0xC03030) > 0.5 &&
               shareOfPictureNear(a.app->localview, 0xC03030) > 0.5;
      },
      mediaDeadlineMs(10000)));
}

namespace {

InertTextEntry& codeField(Classroom& c) { return *c.services.entries.at(0); }

// Looks for the whole text anywhere in what has been announced so far, so it does not show that
// the text was the latest.
bool said(Classroom& c, const std::string& text) {
  auto& a = c.app->announcements();
  return std::find(a.begin(), a.end(), text) != a.end();
}

}  // namespace

TEST(Classroom, TheClassCodeTypedBesideTheButtonNamesTheGroupsCode) {
  const struct {
    // An empty code is accepted and stays empty. In the other, the outer spaces go and the letters
    // become small, while the spaces between the words stay.
    std::string typed, code;
  } cases[] = {{.typed = "", .code = ""}, {.typed = "  K7 Q2 Lab ", .code = "k7 q2 lab"}};
  for (auto& k : cases) {
    Classroom c;
    ASSERT_EQ(c.services.entries.size(), 1u);
    EXPECT_EQ(codeField(c).name, "class code");
    EXPECT_EQ(codeField(c).maxCharacters, 32);
    EXPECT_GT(codeField(c).viewport.x, c.app->join->x() + 100) << "beside the button";
    EXPECT_EQ(codeField(c).viewport.y, c.app->join->y());
    codeField(c).submit(k.typed);  // Enter in the field joins
    ASSERT_EQ(c.media().connections.size(), 1u);
    EXPECT_FALSE(codeField(c).enabled) << "the code is fixed once joined";
    EXPECT_EQ(c.app->joinstate->text(), "joining...");
    c.connectAll();
    EXPECT_EQ(c.out().group.classCode, k.code);
    EXPECT_EQ(c.in().group.classCode, k.code);
    EXPECT_EQ(c.app->joinstate->text(), "connected");
    EXPECT_TRUE(said(c, "joining...") && said(c, "connected"));
  }
}

TEST(Classroom, ACodeOfTheWrongLengthIsRefusedAndCanBeMended) {
  Classroom c;
  // Three characters, one too few; the "ab12" typed afterwards has four, the shortest code
  // allowed. The refusal comes before any connection is made, and the button must still work after
  // it.
  codeField(c).typed = "ab1";
  c.joinClass();
  EXPECT_TRUE(c.media().connections.empty());
  EXPECT_EQ(c.app->joinstate->text(), "a class code has 4 to 32 characters");
  EXPECT_TRUE(said(c, "a class code has 4 to 32 characters"));
  codeField(c).typed = "ab12";
  c.joinClass();
  EXPECT_EQ(c.media().connections.size(), 1u);
}

TEST(Classroom, WhatIsHappeningIsWrittenUnderTheFramesAndSaid) {
  Classroom c;
  c.media().hasCamera = false;
  c.joinClass();
  // 3600 ms is told as 4 s; cutting off the fraction would promise 3 s, too early.
  MediaReport retry{.status = MediaStatus::ConnectRetrying, .detail = "", .retryInMs = 3600};
  // The whole report is handed to onStatus, because report() takes just a status and could not
  // carry the waiting time.
  c.connection().onStatus(retry);
  EXPECT_EQ(c.app->joinstate->text(), "the classroom server cannot be reached: trying again in 4 s");
  EXPECT_TRUE(said(c, "the classroom server cannot be reached: trying again in 4 s"));
  c.connectAll();
  // The first line is the state of the connection and changes with each report; the note about the
  // missing camera stays below it throughout.
  EXPECT_EQ(c.app->joinstate->text(), "connected\nno camera found: others will hear you but not see you");
  EXPECT_TRUE(said(c, "no camera found: others will hear you but not see you"));
  // The server is lost mid-lesson and comes back.
  c.connection().onStatus(retry);
  EXPECT_EQ(c.app->joinstate->text(), "the classroom server cannot be reached: trying again in 4 s\n"
                                      "no camera found: others will hear you but not see you");
  c.connection().report(MediaStatus::Reconnected);
  EXPECT_EQ(c.app->joinstate->text(), "connected\nno camera found: others will hear you but not see you");
  // Under the frames, inside the page, readable.
  c.connection().onStatus({.status = MediaStatus::ConnectRetrying, .detail = "", .retryInMs = 30000});
  // Measured during a retry with a two-digit wait, which makes the line longer than the 4 s one
  // above.
  EXPECT_LE(c.app->joinstate->x() + c.app->joinstate->width(), 555) << "inside the page's frame";
  c.connection().report(MediaStatus::Reconnected);
  // The right frame ends at 249, so 250 is the first row below both frames.
  EXPECT_GE(c.app->joinstate->y(), 250);
  EXPECT_LE(c.app->joinstate->y() + c.app->joinstate->height(), 330);
}

TEST(Classroom, WithNobodyElseTheRightFrameIsDarkWithANote) {
  Classroom c;
  c.joinClass();
  c.connectAll();
  c.in().report(MediaStatus::NobodyElse);
  ASSERT_TRUE(c.app->nobodyview);
  EXPECT_TRUE(c.app->nobodyview->visible());
  EXPECT_TRUE(said(c, "nobody else has joined yet"));
  BitmapSurface picture = c.driver.render(1);
  // A point just inside the right frame's top left corner, 9 across and 11 down from 291,129.
  EXPECT_EQ(picture.getPixel(300, 140), 0x202428u) << "dark, not a frozen picture";
  // A picture arriving hides the note but keeps the object, which is shown again when the others
  // leave.
  c.in().report(MediaStatus::PeerShown);
  EXPECT_FALSE(c.app->nobodyview->visible());
  c.in().report(MediaStatus::NobodyElse);
  EXPECT_TRUE(c.app->nobodyview->visible());
}

TEST(Classroom, ARefusedCodeIsSaidAndAnotherCanBeTyped) {
  Classroom c;
  codeField(c).typed = "wrong code";
  c.joinClass();
  c.connectAll();
  // The refusal arrives on the outgoing stream after both streams have connected, so there is a
  // local view to take down as well.
  c.out().report(MediaStatus::WrongCode);
  EXPECT_EQ(c.app->joinstate->text(), "the class code is wrong");
  EXPECT_TRUE(said(c, "the class code is wrong"));
  // Connection, streams and view must all be let go, so that the next join starts afresh instead
  // of being ignored as a repeated press.
  EXPECT_FALSE(c.app->netconnection || c.app->outstream || c.app->instream || c.app->localview);
  EXPECT_TRUE(codeField(c).enabled);
  codeField(c).submit("right code");
  ASSERT_EQ(c.media().connections.size(), 2u);
  // The service's list keeps the refused connection at 0, so the new one is at 1 and the fixture's
  // connection() would give the wrong one. For the same reason the new stream is taken from the
  // back of the list.
  c.media().connections.at(1)->report(MediaStatus::ConnectSucceeded);
  EXPECT_EQ(c.media().streams.back()->group.classCode, "right code");
}

TEST(Classroom, ARefusedSetUpIsWrittenOnThePageBeforeJoining) {
  Services with;
  // Only the notice is set; media stays null, so the inert service is used. The text must be on
  // the page and announced without any press of the button.
  with.classroomNotice = "the classroom server was refused: meeting on this network only";
  Classroom c(with);
  EXPECT_EQ(c.app->joinstate->text(), with.classroomNotice);
  EXPECT_TRUE(said(c, with.classroomNotice));
  EXPECT_LE(c.app->joinstate->x() + c.app->joinstate->width(), 555) << "inside the page's frame";
}
