// The serverless media group for real: participants in one private network
// namespace send test pictures and tones to each other over multicast.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/media_display.h"
#include "platform/services/media_group.h"
#include "platform/services/media_wire.h"
#include "platform/services/multicast_interface.h"
#include "platform/services/real_services.h"
#include "platform/testing/media_participant.h"
#include "platform/testing/media_server.h"
#include "platform/testing/process_stats.h"
#include "tests/private_network.h"

using namespace saltlab;

namespace {

constexpr uint32_t kRed = 0xC03030, kBlue = 0x3070C0, kGreen = 0x30A040;

}  // namespace

TEST(MediaGroup, TwoParticipantsSeeAndHearEachOtherAndAnotherGroupHearsNothing) {
  RUN_IN_PRIVATE_NETWORK();
  MediaParticipant a(testDevices(kRed, 440)), b(testDevices(kBlue, 660)), other(testDevices(kGreen, 550));
  a.join("video chat");
  b.join("video chat");
  other.join("another class");
  bool both = runEventsUntil(
      [&] {
        return shareOfPictureNear(a.remote, kBlue) > 0.5 && shareOfPictureNear(b.remote, kRed) > 0.5 &&
               a.received().audioBuffers > 10 && b.received().audioBuffers > 10;
      },
      mediaDeadlineMs(10000));
  EXPECT_TRUE(both) << "a: " << a.received().framesShown << " pictures, " << a.received().audioBuffers
                    << " sounds; b: " << b.received().framesShown << " pictures, " << b.received().audioBuffers
                    << " sounds";
  // Each shows its own camera on the left.
  EXPECT_GT(shareOfPictureNear(a.local, kRed), 0.5);
  EXPECT_GT(shareOfPictureNear(b.local, kBlue), 0.5);
  // Own packets come back over the loop and are dropped; so is all of the other group's.
  EXPECT_GT(a.received().dropped, 0u);
  runEventsUntil([] { return false; }, 500);
  EXPECT_EQ(other.received().accepted, 0u);
  EXPECT_EQ(other.received().framesShown, 0u);
  EXPECT_EQ(other.received().audioBuffers, 0u);
  EXPECT_FALSE(other.seesPictures());
  EXPECT_GT(other.sent().sent, 0u);
  EXPECT_GT(shareOfPictureNear(other.local, kGreen), 0.5);
  // Each stream's connected report came once.
  for (auto* p : {&a, &b, &other}) {
    EXPECT_EQ(std::count(p->outReports.begin(), p->outReports.end(), MediaStatus::StreamConnected), 1);
    EXPECT_EQ(std::count(p->inReports.begin(), p->inReports.end(), MediaStatus::StreamConnected), 1);
  }
}

TEST(MediaGroup, WithoutDevicesAParticipantJoinsAndSendsNothing) {
  RUN_IN_PRIVATE_NETWORK();
  MediaSettings none;
  none.devices = MediaSettings::Devices::None;
  none.playSound = false;
  MediaParticipant mute(none), b(testDevices(kBlue, 660));
  mute.join("video chat");
  b.join("video chat");
  EXPECT_TRUE(runEventsUntil([&] { return shareOfPictureNear(mute.remote, kBlue) > 0.5; }, mediaDeadlineMs(10000)))
      << "the participant without devices still receives";
  runEventsUntil([] { return false; }, 500);
  ASSERT_TRUE(mute.local);
  EXPECT_FALSE(mute.local->frame());
  EXPECT_EQ(mute.sent().sent, 0u);
  EXPECT_EQ(b.received().accepted, 0u);
  EXPECT_FALSE(b.seesPictures());
}

namespace {

// Sends datagrams to a group's port as a hostile peer would.
class RawSender {
 public:
  RawSender() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~RawSender() { close(fd_); }
  void send(const media::GroupAddress& at, media::Kind kind, const std::vector<uint8_t>& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(at.address);
    to.sin_port = htons(at.port(kind));
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

 private:
  int fd_;
};

std::vector<uint8_t> rtp(uint8_t payloadType, uint16_t sequence, bool marker, std::vector<uint8_t> payload) {
  const uint8_t header[12] = {0x80, uint8_t((marker ? 0x80 : 0) | payloadType), uint8_t(sequence >> 8),
                              uint8_t(sequence), 0, 0, 0, 1, 0xAB, 0xCD, 0xEF, 0x01};
  payload.insert(payload.begin(), header, header + 12);
  return payload;
}

std::vector<uint8_t> datagram(media::Kind kind, const std::string& group, const std::string& stream, uint64_t sender,
                              uint32_t sequence, const std::vector<uint8_t>& inner) {
  std::vector<uint8_t> out;
  media::writePacket(out, kind, group, stream, sender, sequence, inner);
  return out;
}

}  // namespace

TEST(MediaGroup, NothingAHostilePeerSendsStopsTheRealOneShowing) {
  RUN_IN_PRIVATE_NETWORK();
  MediaSettings listening = testDevices(kRed, 440);
  listening.silenceMs = 500;
  MediaParticipant a(listening);
  a.join("video chat");
  ASSERT_TRUE(runEventsUntil([&] { return a.remote != nullptr; }, mediaDeadlineMs(5000)));
  size_t before = residentMemoryBytes();

  auto at = media::groupAddress("video chat");
  RawSender hostile;
  const uint64_t h = 0x4242;
  // A key frame announcing 16000 x 16000, in a well-formed VP8 RTP packet
  // (descriptor: start of partition 0; tag: key frame, shown).
  std::vector<uint8_t> hugeKey = {0x10, 0x50, 0x01, 0x00, 0x9D, 0x01, 0x2A, 0x80, 0x3E, 0x80, 0x3E};
  hugeKey.resize(200, 0x5A);
  std::vector<uint8_t> valid = datagram(media::Kind::Video, "video chat", "remotevideo", h, 1, rtp(96, 1, true, hugeKey));
  std::vector<std::vector<uint8_t>> junk = {
      {},
      std::vector<uint8_t>(valid.begin(), valid.begin() + 30),  // truncated in the header
      std::vector<uint8_t>(2000, 0xEE),                         // oversized
      datagram(media::Kind::Video, "video chat", "remotevideo", h, 2, std::vector<uint8_t>(40, 0x00)),
      datagram(media::Kind::Video, "other", "remotevideo", h, 3, rtp(96, 3, true, {0x10, 1, 2, 3})),
      datagram(media::Kind::Audio, "video chat", "remotevideo", h, 4, rtp(97, 4, false, std::vector<uint8_t>(80, 0xFF))),
  };
  for (int round = 0; round < 20; ++round) {
    for (auto& j : junk) hostile.send(at, media::Kind::Video, j);
    hostile.send(at, media::Kind::Audio, junk.back());
    valid = datagram(media::Kind::Video, "video chat", "remotevideo", h, 100 + round,
                     rtp(96, uint16_t(100 + round), true, hugeKey));
    hostile.send(at, media::Kind::Video, valid);
    runEventsUntil([] { return false; }, 20);
  }
  runEventsUntil([] { return false; }, 300);
  EXPECT_FALSE(a.seesPictures()) << "no picture may come of the hostile key frames";
  if (residentMemoryIsMeaningful()) {
    EXPECT_LT(residentMemoryBytes(), before + 100u * 1024 * 1024);
  }

  // The hostile peer falls silent; a real one joins and is shown.
  MediaParticipant b(testDevices(kBlue, 660));
  b.join("video chat");
  EXPECT_TRUE(runEventsUntil([&] { return shareOfPictureNear(a.remote, kBlue) > 0.5; }, mediaDeadlineMs(10000)));
}

namespace {

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

long reportsOf(const std::vector<MediaStatus>& reports, MediaStatus status) {
  return std::count(reports.begin(), reports.end(), status);
}

}  // namespace

// The one shown falls silent: the next one heard is shown once it has been
// silent for 2 s (its picture at once: it is asked for a key frame), and
// with nobody left the view is cleared then.
TEST(MediaGroup, ASilentPeerGivesWayAfterTwoSecondsAndWithNobodyLeftTheViewIsCleared) {
  RUN_IN_PRIVATE_NETWORK();
  MediaParticipant a(testDevices(kRed, 440)), b(testDevices(kBlue, 660));
  a.join("video chat", "remotevideo", "k7 q2 lab");
  b.join("video chat", "remotevideo", "k7 q2 lab");
  ASSERT_TRUE(runEventsUntil([&] { return shareOfPictureNear(a.remote, kBlue) > 0.5; }, mediaDeadlineMs(10000)));
  MediaParticipant c(testDevices(kGreen, 550));
  c.join("video chat", "remotevideo", "k7 q2 lab");
  ASSERT_TRUE(runEventsUntil([&] { return c.sent().sent > 20; }, mediaDeadlineMs(5000)));
  runEventsUntil([] { return false; }, 300);
  EXPECT_GT(shareOfPictureNear(a.remote, kBlue), 0.5) << "the first heard stays shown while it is heard";
  long shownBefore = reportsOf(a.inReports, MediaStatus::PeerShown);

  b.out.reset();  // b stops sending
  b.in.reset();
  double silent = nowMs();
  ASSERT_TRUE(runEventsUntil([&] { return reportsOf(a.inReports, MediaStatus::PeerShown) > shownBefore; }, 5000));
  double switched = nowMs() - silent;
  ASSERT_TRUE(runEventsUntil([&] { return shareOfPictureNear(a.remote, kGreen) > 0.5; }, mediaDeadlineMs(3000)));
  double pictured = nowMs() - silent;
  std::cout << "the next participant is followed " << int(switched) << " ms and shown " << int(pictured)
            << " ms after the one shown fell silent\n";
  // Not before the silence; how soon after is a figure (printed above; the
  // rule itself is checked on a virtual clock in media_wire_test.cpp).
  EXPECT_GE(switched, 1900);

  long nobodyBefore = reportsOf(a.inReports, MediaStatus::NobodyElse);
  c.out.reset();
  c.in.reset();
  silent = nowMs();
  ASSERT_TRUE(runEventsUntil([&] { return reportsOf(a.inReports, MediaStatus::NobodyElse) > nobodyBefore; }, 5000));
  double cleared = nowMs() - silent;
  std::cout << "the view is cleared " << int(cleared) << " ms after the last other fell silent\n";
  EXPECT_GE(cleared, 1900);
  EXPECT_FALSE(a.remote->frame()) << "no frozen picture";
}

namespace {

// Two interfaces besides loopback, the default route on ci0 and no route
// for multicast at all: participants must name the interface themselves.
bool prepareTwoInterfaces(std::string* why) {
  if (!prepareIceNetwork(why)) return false;
  for (const char* ip : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
    if (access(ip, X_OK) != 0) continue;
    std::string command = std::string(ip) + " route add default dev ci0";
    if (std::system(command.c_str()) == 0) return true;
    *why = "cannot add a default route on ci0";
    return false;
  }
  *why = "needs the ip program (iproute2)";
  return false;
}

}  // namespace

TEST(MediaGroup, OnAMachineWithSeveralInterfacesParticipantsMeetOnTheDefaultRoutesOne) {
  RUN_IN_PRIVATE_NETWORK_WITH(prepareTwoInterfaces);
  EXPECT_EQ(media::multicastInterface().name, "ci0");
  MediaParticipant a(testDevices(kRed, 440)), b(testDevices(kBlue, 660));
  a.join("video chat", "remotevideo", "k7 q2 lab");
  b.join("video chat", "remotevideo", "k7 q2 lab");
  EXPECT_TRUE(runEventsUntil(
      [&] { return shareOfPictureNear(a.remote, kBlue) > 0.5 && shareOfPictureNear(b.remote, kRed) > 0.5; },
      mediaDeadlineMs(10000)));
}
