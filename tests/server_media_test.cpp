// The media group through a real classroom server: the media server runs as
// a child of the test with a configuration of its own, inside a private
// network namespace that the test makes, and participants with test sources
// meet through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/services/real_services.h"
#include "platform/testing/media_participant.h"
#include "platform/testing/media_server.h"
#include "tests/private_network.h"

using namespace saltlab;

namespace {

constexpr uint32_t kRed = 0xC03030, kBlue = 0x3070C0, kGreen = 0x30A040;

constexpr int kMeetMs = mediaDeadlineMs(10000);

MediaSettings throughServer(MediaSettings s, const std::string& url) {
  s.transport = MediaSettings::Transport::Server;
  s.serverUrl = url;
  s.reconnectFirstMs = 200;
  s.reconnectLongestMs = 2000;
  return s;
}

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string counts(const char* who, MediaParticipant& p) {
  auto r = p.received();
  return std::string(who) + ": " + std::to_string(r.framesShown) + " pictures, " + std::to_string(r.audioBuffers) +
         " sounds, " + std::to_string(p.sent().sent) + " packets sent; ";
}

#define NEEDS_MEDIA_SERVER()                                                                  \
  if (TestMediaServer::program().empty()) GTEST_SKIP() << "the media server (janus) is not installed"; \
  RUN_IN_PRIVATE_NETWORK_WITH(prepareIceNetwork)

}  // namespace

TEST(ServerMedia, TwoParticipantsMeetAnotherGroupHearsNothingAndAllComeBackAfterTheServerRestarts) {
  NEEDS_MEDIA_SERVER();
  TestMediaServer server;
  std::string why;
  ASSERT_TRUE(server.start(&why)) << why;
  MediaParticipant a(throughServer(testDevices(kRed, 440), server.url()));
  MediaParticipant b(throughServer(testDevices(kBlue, 660), server.url()));
  MediaParticipant other(throughServer(testDevices(kGreen, 550), server.url()));
  a.join("video chat");
  b.join("video chat");
  other.join("another class");
  auto meeting = [&] {
    return shareOfPictureNear(a.remote, kBlue) > 0.5 && shareOfPictureNear(b.remote, kRed) > 0.5 &&
           a.received().audioBuffers > 10 && b.received().audioBuffers > 10;
  };
  double start = nowMs();
  ASSERT_TRUE(runEventsUntil(meeting, kMeetMs)) << counts("a", a) << counts("b", b) << "\n" << server.logTail();
  std::cout << "both see and hear each other " << int(nowMs() - start) << " ms after joining\n";
  EXPECT_GT(shareOfPictureNear(a.local, kRed), 0.5);
  EXPECT_GT(shareOfPictureNear(b.local, kBlue), 0.5);
  // The other group publishes into its own room and hears nothing of this one.
  runEventsUntil([] { return false; }, 500);
  EXPECT_GT(other.sent().sent, 0u);
  EXPECT_EQ(other.received().accepted, 0u);
  EXPECT_EQ(other.received().framesShown, 0u);
  EXPECT_EQ(other.received().audioBuffers, 0u);
  EXPECT_FALSE(other.seesPictures());

  // The server dies mid-call and comes back: both sides find each other again.
  server.kill();
  runEventsUntil([] { return false; }, 1000);
  auto aBefore = a.received(), bBefore = b.received();
  ASSERT_TRUE(server.start(&why)) << why;
  start = nowMs();
  bool again = runEventsUntil(
      [&] {
        auto ra = a.received(), rb = b.received();
        return ra.framesShown > aBefore.framesShown + 15 && rb.framesShown > bBefore.framesShown + 15 &&
               ra.audioBuffers > aBefore.audioBuffers + 10 && rb.audioBuffers > bBefore.audioBuffers + 10;
      },
      kMeetMs + 5000);
  EXPECT_TRUE(again) << counts("a", a) << counts("b", b) << "\n" << server.logTail();
  std::cout << "pictures and sound flow again " << int(nowMs() - start) << " ms after the server restarted\n";
  EXPECT_GT(shareOfPictureNear(a.remote, kBlue), 0.5);
  EXPECT_GT(shareOfPictureNear(b.remote, kRed), 0.5);
  EXPECT_EQ(other.received().framesShown, 0u);
  // Each stream said it was connected once, through all of it.
  for (auto* p : {&a, &b, &other}) {
    EXPECT_EQ(std::count(p->outReports.begin(), p->outReports.end(), MediaStatus::StreamConnected), 1);
    EXPECT_EQ(std::count(p->inReports.begin(), p->inReports.end(), MediaStatus::StreamConnected), 1);
  }
}

TEST(ServerMedia, WithoutDevicesAParticipantJoinsAndSendsNothing) {
  NEEDS_MEDIA_SERVER();
  TestMediaServer server;
  std::string why;
  ASSERT_TRUE(server.start(&why)) << why;
  MediaSettings none;
  none.devices = MediaSettings::Devices::None;
  none.playSound = false;
  MediaParticipant mute(throughServer(none, server.url())), b(throughServer(testDevices(kBlue, 660), server.url()));
  mute.join("video chat");
  b.join("video chat");
  EXPECT_TRUE(runEventsUntil([&] { return shareOfPictureNear(mute.remote, kBlue) > 0.5; }, kMeetMs))
      << "the participant without devices still receives; " << counts("mute", mute) << "\n" << server.logTail();
  runEventsUntil([] { return false; }, 500);
  ASSERT_TRUE(mute.local);
  EXPECT_FALSE(mute.local->frame());
  EXPECT_EQ(mute.sent().sent, 0u);
  EXPECT_EQ(b.received().accepted, 0u);
  EXPECT_FALSE(b.seesPictures());
}
