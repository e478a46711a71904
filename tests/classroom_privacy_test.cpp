// A class with a code on a real classroom server, inside a private network
// namespace: a stranger's script that knows the server (and even the room's
// number) but not the code gets nowhere, and pupils sent out of the room
// (kicked, the room destroyed) are brought back.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "platform/services/class_code.h"
#include "platform/services/real_services.h"
#include "platform/testing/media_participant.h"
#include "platform/testing/media_server.h"
#include "platform/testing/raw_signal_client.h"
#include "tests/private_network.h"

using namespace saltlab;

namespace {

constexpr uint32_t kRed = 0xC03030, kBlue = 0x3070C0;
constexpr int kMeetMs = mediaDeadlineMs(10000);
constexpr const char* kCode = "k7 q2 lab";

MediaSettings throughServer(MediaSettings s, const std::string& url) {
  s.transport = MediaSettings::Transport::Server;
  s.serverUrl = url;
  s.reconnectFirstMs = 200;
  s.reconnectLongestMs = 2000;
  return s;
}

#define NEEDS_MEDIA_SERVER()                                                                              \
  if (TestMediaServer::program().empty()) GTEST_SKIP() << "the media server (janus) is not installed"; \
  RUN_IN_PRIVATE_NETWORK_WITH(prepareIceNetwork)

// Two pupils of the class, red and blue, who see each other.
struct TwoPupils {
  explicit TwoPupils(const std::string& url)
      : a(throughServer(testDevices(kRed, 440), url)), b(throughServer(testDevices(kBlue, 660), url)) {
    a.join("video chat", "remotevideo", kCode);
    b.join("video chat", "remotevideo", kCode);
  }
  bool meet(int ms) {
    return runEventsUntil(
        [&] { return shareOfPictureNear(a.remote, kBlue) > 0.5 && shareOfPictureNear(b.remote, kRed) > 0.5; }, ms);
  }
  // Both receive new pictures for a while.
  bool stillSee(int ms) {
    auto ra = a.received().framesShown, rb = b.received().framesShown;
    return runEventsUntil([&] { return a.received().framesShown > ra + 10 && b.received().framesShown > rb + 10; }, ms);
  }
  MediaParticipant a, b;
};

std::string room() { return std::to_string(media::classKeys("video chat", kCode).room); }

}  // namespace

// The room saltlab makes for the code: its pin from the code, its secret
// known to nobody.
TEST(ClassroomPrivacy, AStrangerWithoutTheCodeCanNeitherListJoinWatchKickEditNorDestroy) {
  // The stranger knows the server and, worse than it could, the room's number.
  NEEDS_MEDIA_SERVER();
  TestMediaServer server;  // has only the open class's room set up
  std::string why;
  ASSERT_TRUE(server.start(&why)) << why;
  TwoPupils pupils(server.url());
  ASSERT_TRUE(pupils.meet(kMeetMs)) << server.logTail();

  RawSignalClient stranger;
  ASSERT_TRUE(stranger.open(server.url()));
  const std::string r = room(), open = std::to_string(media::classKeys("video chat", "").room);
  const struct {
    std::string what;
    std::string body;
  } actions[] = {
      {"list the rooms", R"({"request":"list"})"},
      // The server lists the pupils of any room whose number is asked for,
      // pin or not: the number comes from the code, so a stranger finds
      // neither it among the listed rooms nor the class where the group's
      // name alone would put it.
      {"list the pupils", R"({"request":"listparticipants","room":)" + open + "}"},
      {"join", R"({"request":"join","ptype":"publisher","room":)" + r + R"(,"display":"remotevideo"})"},
      {"join with a guessed pin", R"({"request":"join","ptype":"publisher","room":)" + r + R"(,"pin":"1234"})"},
      {"watch", R"({"request":"join","ptype":"subscriber","room":)" + r + R"(,"streams":[{"feed":1}]})"},
      {"kick", R"({"request":"kick","room":)" + r + R"(,"id":1})"},
      {"edit the pin", R"({"request":"edit","room":)" + r + R"(,"new_pin":"stolen"})"},
      {"destroy", R"({"request":"destroy","room":)" + r + "}"},
      {"make it again", R"({"request":"create","room":)" + r + "}"},
  };
  for (auto& act : actions) {
    std::string answer = stranger.request(act.body);
    ASSERT_FALSE(answer.empty()) << act.what << ": no answer";
    if (act.what.starts_with("list")) {
      EXPECT_EQ(answer.find(r), std::string::npos) << act.what << " shows the class's room: " << answer;
      EXPECT_EQ(answer.find("remotevideo"), std::string::npos) << act.what << " shows pupils: " << answer;
    } else {
      EXPECT_NE(answer.find("error_code"), std::string::npos) << act.what << " was let through: " << answer;
    }
  }
  EXPECT_TRUE(pupils.stillSee(mediaDeadlineMs(3000))) << "the class goes on\n" << server.logTail();
  // A pupil with another code is in another room: it sees nobody of the class.
  MediaParticipant wrong(throughServer(testDevices(0x30A040, 550), server.url()));
  wrong.join("video chat", "remotevideo", "not our code");
  runEventsUntil([] { return false; }, 1500);
  EXPECT_EQ(wrong.received().framesShown, 0u);
  EXPECT_TRUE(pupils.stillSee(mediaDeadlineMs(3000)));
}

// The room a school sets up for the code, with its pin and the teacher's
// secret (README): whoever holds the secret may send pupils out or destroy
// the room, and the pupils come back each time.
TEST(ClassroomPrivacy, KickedPupilsAndPupilsOfADestroyedRoomAreBroughtBack) {
  NEEDS_MEDIA_SERVER();
  TestMediaServer server("video chat", kCode, "teacher secret");
  std::string why;
  ASSERT_TRUE(server.start(&why)) << why;
  TwoPupils pupils(server.url());
  ASSERT_TRUE(pupils.meet(kMeetMs)) << server.logTail();
  RawSignalClient teacher;
  ASSERT_TRUE(teacher.open(server.url()));
  const std::string r = room();

  std::string list = teacher.request(R"({"request":"listparticipants","room":)" + r + "}");
  size_t at = list.find(R"("id":)");
  ASSERT_NE(at, std::string::npos) << list;
  std::string id = list.substr(at + 5, list.find_first_not_of("0123456789", at + 5) - at - 5);
  std::string kicked =
      teacher.request(R"({"request":"kick","room":)" + r + R"(,"secret":"teacher secret","id":)" + id + "}");
  EXPECT_EQ(kicked.find("error_code"), std::string::npos) << kicked;
  auto start = std::chrono::steady_clock::now();
  auto since = [&] {
    return int(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  };
  EXPECT_TRUE(pupils.stillSee(kMeetMs)) << "both see each other again after the kick\n" << server.logTail();
  std::cout << "both see each other again " << since() << " ms after the kick\n";

  std::string destroyed = teacher.request(R"({"request":"destroy","room":)" + r + R"(,"secret":"teacher secret"})");
  EXPECT_EQ(destroyed.find("error_code"), std::string::npos) << destroyed;
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(pupils.stillSee(kMeetMs)) << "the pupils made the room again and met there\n" << server.logTail();
  std::cout << "both see each other again " << since() << " ms after the room was destroyed\n";
}
