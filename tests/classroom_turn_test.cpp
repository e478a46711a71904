// Pupils behind a network that lets no UDP through to the classroom
// server's media ports: their media go through a TURN relay (Debian's
// coturn, started by the test) inside the test's private network.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/services/real_services.h"
#include "platform/testing/media_participant.h"
#include "platform/testing/media_server.h"
#include "tests/private_network.h"
#include "tests/subprocess.h"

using namespace saltlab;

namespace {

std::string credentials(const std::string& text) {
  char path[] = "/tmp/saltlab-turn-XXXXXX";
  int fd = mkstemp(path);
  if (fd >= 0) {
    (void)!write(fd, text.data(), text.size());
    close(fd);
  }
  return path;
}

}  // namespace

TEST(ClassroomTurn, OnlyTurnsOrLoopbackRelaysWithCredentialsFromTheFileAreTaken) {
  std::string good = credentials("pupil\nrelay pass:@s3cr3t\n");
  std::string oneLine = credentials("pupil\n");
  const struct {
    std::string build;
    std::optional<std::string> commandLine;
    std::string file, server, refusal;
  } cases[] = {
      {.build = "", .file = good},
      {.build = "turns:relay.example.org:443", .file = good,
       .server = "turns://pupil:relay%20pass%3A%40s3cr3t@relay.example.org:443"},
      {.build = "turns:relay.example.org:443", .commandLine = "", .file = good},
      {.commandLine = "turn:127.0.0.2:3478", .file = good, .server = "turn://pupil:relay%20pass%3A%40s3cr3t@127.0.0.2:3478"},
      {.commandLine = "turn:relay.example.org:3478", .file = good, .refusal = "use turns:"},
      {.commandLine = "turns://relay.example.org:443", .file = good, .refusal = "not of the form"},
      {.commandLine = "turns:relay.example.org", .file = good, .refusal = "not of the form"},
      {.commandLine = "turns:user:pw@relay.example.org:443", .file = good, .refusal = "not of the form"},
      {.commandLine = "stun:relay.example.org:3478", .file = good, .refusal = "not of the form"},
      {.commandLine = "turns:relay.example.org:443", .file = "/nonexistent/turn", .refusal = "cannot be read"},
      {.commandLine = "turns:relay.example.org:443", .file = oneLine, .refusal = "second"},
  };
  for (auto& c : cases) {
    TurnChoice t = classroomTurn(c.build, c.commandLine, c.file);
    std::string shown = c.build + " | " + c.commandLine.value_or("none");
    EXPECT_EQ(t.server, c.server) << shown;
    if (c.refusal.empty()) {
      EXPECT_EQ(t.refusal, "") << shown;
    } else {
      EXPECT_NE(t.refusal.find(c.refusal), std::string::npos) << shown << ": " << t.refusal;
    }
    // The password is never in what may be printed.
    EXPECT_EQ(t.refusal.find("s3cr3t"), std::string::npos) << t.refusal;
    EXPECT_EQ(t.shown.find("s3cr3t"), std::string::npos) << t.shown;
  }
  unlink(good.c_str());
  unlink(oneLine.c_str());
}

TEST(ClassroomTurn, WithUdpToTheMediaPortsBlockedMediaGoThroughTheRelay) {
  std::string turnserver = testproc::findOnPath("turnserver"), nft = testproc::findOnPath("nft");
  if (turnserver.empty()) turnserver = access("/usr/bin/turnserver", X_OK) == 0 ? "/usr/bin/turnserver" : "";
  if (nft.empty()) nft = access("/usr/sbin/nft", X_OK) == 0 ? "/usr/sbin/nft" : "";
  if (TestMediaServer::program().empty() || turnserver.empty() || nft.empty())
    GTEST_SKIP() << "needs janus, coturn (turnserver) and nftables (nft)";
  RUN_IN_PRIVATE_NETWORK_WITH(prepareIceNetwork);
  auto env = testproc::environmentWith({});
  // The relay answers on 127.0.0.2 and relays from its ports 30000-30999;
  // nothing else may send UDP to or from the server's media ports.
  int status = 0;
  std::string rules =
      "table inet saltlab { chain out { type filter hook output priority 0; "
      "udp dport 20000-20999 udp sport != 30000-30999 drop; udp sport 20000-20999 udp dport != 30000-30999 drop; }; }";
  testproc::run({nft, rules}, env, &status);
  ASSERT_EQ(testproc::exitCode(status), 0) << "nft refused the rules";
  std::string log = "/tmp/saltlab-turn-log-" + std::to_string(getpid());
  int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t relay = testproc::spawn({turnserver, "-n", "--listening-ip=127.0.0.2", "--relay-ip=127.0.0.2",
                                 "--listening-port=3478", "--min-port=30000", "--max-port=30999", "--lt-cred-mech",
                                 "--user=pupil:relay secret", "--realm=saltlab.test", "--no-tls", "--no-dtls",
                                 "--no-cli", "--allow-loopback-peers", "--log-file=stdout", "--simple-log", "--verbose",
                                 "--pidfile=" + log + ".pid", "--userdb=" + log + ".db"},
                                env, logFd, logFd);
  close(logFd);
  ASSERT_GT(relay, 0);
  // Ended however the test ends.
  struct Stop {
    pid_t pid;
    ~Stop() { testproc::stop(pid); }
  } stopRelay{relay};
  TestMediaServer server;
  std::string why;
  ASSERT_TRUE(server.start(&why)) << why;

  std::string file = credentials("pupil\nrelay secret\n");
  TurnChoice turn = classroomTurn("", "turn:127.0.0.2:3478", file);
  ASSERT_EQ(turn.refusal, "");
  auto relayed = [&](MediaSettings s) {
    s.transport = MediaSettings::Transport::Server;
    s.serverUrl = server.url();
    s.turnServer = turn.server;
    return s;
  };
  MediaParticipant a(relayed(testDevices(0xC03030, 440))), b(relayed(testDevices(0x3070C0, 660)));
  a.join("video chat");
  b.join("video chat");
  bool met = runEventsUntil(
      [&] { return shareOfPictureNear(a.remote, 0x3070C0) > 0.5 && shareOfPictureNear(b.remote, 0xC03030) > 0.5; },
      mediaDeadlineMs(15000));
  std::ifstream in(log);
  std::string relayLog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(met) << server.logTail() << "\nrelay:\n" << relayLog.substr(relayLog.size() > 6000 ? relayLog.size() - 6000 : 0);
  EXPECT_NE(relayLog.find("ALLOCATE processed, success"), std::string::npos) << "the relay was asked for its addresses";

  // Without the relay, nothing comes through.
  MediaSettings direct = testDevices(0x30A040, 550);
  direct.transport = MediaSettings::Transport::Server;
  direct.serverUrl = server.url();
  MediaParticipant c(direct);
  c.join("video chat");
  runEventsUntil([] { return false; }, 3000);
  EXPECT_FALSE(c.seesPictures()) << "the blocked network lets no media through directly";
  unlink(file.c_str());
  if (!::testing::Test::HasFailure()) for (const std::string& f : {log, log + ".pid", log + ".db"}) unlink(f.c_str());
}
