// The classroom server's side of things that need no server: which address
// is taken, what its messages must look like to be believed, and how long
// the client waits before trying again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/services/janus_messages.h"
#include "platform/services/janus_session.h"
#include "platform/services/real_services.h"
#include "platform/testing/media_participant.h"
#include "platform/testing/scripted_server.h"
#include "platform/toolkit.h"
#include "tests/private_network.h"

using namespace saltlab;
using namespace saltlab::media;
using Transport = MediaSettings::Transport;

TEST(ClassroomServer, OnlyCheckedOrLoopbackAddressesAreTaken) {
  struct Case {
    std::string build;
    std::optional<std::string> commandLine;
    Transport transport;
    std::string url;      // for Server
    std::string refusal;  // part of it, for a refused one
  };
  const Case cases[] = {
      {.build = "", .transport = Transport::Serverless},
      {.build = "wss://class.example.org/rooms", .transport = Transport::Server, .url = "wss://class.example.org/rooms"},
      {.build = "wss://class.example.org:8989/", .transport = Transport::Server, .url = "wss://class.example.org:8989/"},
      // The command line wins, and "" there asks for serverless.
      {.build = "wss://a.example.org/", .commandLine = "wss://b.example.org/", .transport = Transport::Server,
       .url = "wss://b.example.org/"},
      {.build = "wss://a.example.org/", .commandLine = "", .transport = Transport::Serverless},
      // Unencrypted only on loopback.
      {.commandLine = "ws://127.0.0.1:8188/", .transport = Transport::Server, .url = "ws://127.0.0.1:8188/"},
      {.commandLine = "ws://127.0.0.2:8188", .transport = Transport::Server, .url = "ws://127.0.0.2:8188"},
      {.commandLine = "ws://[::1]:8188/", .transport = Transport::Server, .url = "ws://[::1]:8188/"},
      {.commandLine = "ws://localhost:8188/", .transport = Transport::Server, .url = "ws://localhost:8188/"},
      {.commandLine = "ws://class.example.org/", .transport = Transport::Serverless, .refusal = "use wss://"},
      {.commandLine = "ws://10.0.0.5:8188/", .transport = Transport::Serverless, .refusal = "use wss://"},
      {.commandLine = "ws://127.example.org/", .transport = Transport::Serverless, .refusal = "use wss://"},
      {.build = "https://class.example.org/", .transport = Transport::Serverless, .refusal = "must be a wss://"},
      {.commandLine = "class.example.org", .transport = Transport::Serverless, .refusal = "not a valid address"},
      {.commandLine = "wss://", .transport = Transport::Serverless, .refusal = "not a valid address"},
      {.commandLine = "wss://pupil:secret@class.example.org/", .transport = Transport::Serverless,
       .refusal = "user name or password"},
  };
  for (auto& c : cases) {
    std::string shown = c.build + " | " + (c.commandLine ? "[" + *c.commandLine + "]" : "none");
    TransportChoice t = classroomTransport(c.build, c.commandLine);
    EXPECT_EQ(t.transport, c.transport) << shown;
    EXPECT_EQ(t.serverUrl, c.url) << shown;
    if (c.refusal.empty()) {
      EXPECT_EQ(t.refusal, "") << shown;
    } else {
      EXPECT_NE(t.refusal.find(c.refusal), std::string::npos) << shown << ": " << t.refusal;
      EXPECT_NE(t.refusal.find("stays serverless"), std::string::npos) << t.refusal;
    }
  }
}

TEST(ServerMessages, WhatTheServerSaysIsReadFieldByField) {
  auto joined = parseServerMessage(
      R"({"janus":"event","session_id":11,"sender":22,"transaction":"t3","plugindata":{"plugin":"janus.plugin.videoroom",)"
      R"("data":{"videoroom":"joined","room":3089411862988601,"id":4503599627370495,"private_id":7,)"
      R"("publishers":[{"id":5,"display":"remotevideo","streams":[]},{"id":6}]}}})");
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->type, ServerMessage::Type::Event);
  EXPECT_EQ(joined->session, 11u);
  EXPECT_EQ(joined->sender, 22u);
  EXPECT_EQ(joined->transaction, "t3");
  ASSERT_TRUE(joined->room);
  EXPECT_EQ(joined->room->what, RoomData::What::Joined);
  EXPECT_EQ(joined->room->room, 3089411862988601u);
  EXPECT_EQ(joined->room->id, 4503599627370495u);
  EXPECT_EQ(joined->room->privateId, 7u);
  ASSERT_EQ(joined->room->publishers.size(), 2u);
  EXPECT_EQ(joined->room->publishers[0].display, "remotevideo");
  EXPECT_EQ(joined->room->publishers[1].display, "");

  auto answer = parseServerMessage(
      R"({"janus":"event","sender":22,"transaction":"t4","plugindata":{"plugin":"janus.plugin.videoroom",)"
      R"("data":{"videoroom":"event","configured":"ok","unpublished":5,"leaving":"ok"}},"jsep":{"type":"answer","sdp":"v=0\r\n"}})");
  ASSERT_TRUE(answer && answer->room && answer->jsep);
  EXPECT_TRUE(answer->room->configured);
  EXPECT_EQ(answer->room->unpublished, 5u);
  EXPECT_TRUE(answer->room->selfGone);
  EXPECT_EQ(answer->jsep->type, Jsep::Type::Answer);

  auto created = parseServerMessage(R"({"janus":"success","transaction":"t1","data":{"id":99}})");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->dataId, 99u);
  auto refused = parseServerMessage(R"({"janus":"error","transaction":"t2","error":{"code":458,"reason":"No such session"}})");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->errorCode, 458);
  EXPECT_EQ(refused->reason, "No such session");
}

TEST(ServerMessages, MalformedUnexpectedAndOversizedMessagesAreRefusedWithAReason) {
  const std::string plugin = R"("plugindata":{"plugin":"janus.plugin.videoroom","data":)";
  std::string manyPublishers = std::string(R"({"janus":"event","sender":1,)").append(plugin).append(R"({"videoroom":"event","publishers":[)");
  for (int i = 1; i <= 65; ++i) manyPublishers.append(i > 1 ? "," : "").append(R"({"id":)").append(std::to_string(i)).append("}");
  manyPublishers += "]}}}";
  const std::pair<std::string, std::string> cases[] = {
      {"", "not JSON"},
      {"{\"janus\":", "not JSON"},
      {"[1,2]", "not a JSON object"},
      {"\"ack\"", "not"},
      {R"({"transaction":"t"})", "janus: missing"},
      {R"({"janus":7})", "janus: not text"},
      {R"({"janus":"hello"})", "unexpected kind"},
      {R"({"janus":"ack","transaction":5})", "transaction: not text"},
      {R"({"janus":"ack","transaction":")" + std::string(300, 'x') + "\"}", "transaction: too long"},
      {R"({"janus":"ack","session_id":"12"})", "session_id: not an identifier"},
      {R"({"janus":"ack","session_id":-3})", "session_id: not an identifier"},
      {R"({"janus":"ack","session_id":0})", "session_id: not an identifier"},
      {R"({"janus":"ack","session_id":1.5})", "session_id: not an identifier"},
      {R"({"janus":"ack","session_id":9007199254740992})", "session_id: not an identifier"},
      {R"({"janus":"ack","sender":1e300})", "sender: not an identifier"},
      {R"({"janus":"success","data":{"id":"x"}})", "data id"},
      {R"({"janus":"success","data":[1]})", "data: not an object"},
      {R"({"janus":"error","transaction":"t"})", "error: missing"},
      {R"({"janus":"error","error":{"code":"bad"}})", "error code"},
      {R"({"janus":"event","sender":1})", "plugindata: missing"},
      {R"({"janus":"event","sender":1,"plugindata":{"plugin":"janus.plugin.echotest","data":{}}})", "not the video room"},
      {R"({"janus":"event","sender":1,"plugindata":{"plugin":"janus.plugin.videoroom"}})", "data: missing"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"joined","room":5}}})", "without room or id"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event","publishers":{"id":1}}}})", "publishers"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event","publishers":[7]}}})", "not an object"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event","publishers":[{"display":"x"}]}}})",
       "id: missing"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event","publishers":[{"id":2,"display":3}]}}})",
       "display: not text"},
      {manyPublishers, "at most 64"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event","unpublished":"nobody"}}})", "unpublished"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event"}},"jsep":{"type":"pranswer","sdp":"v=0"}})",
       "neither offer nor answer"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event"}},"jsep":{"type":"offer","sdp":""}})",
       "sdp: empty"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event"}},"jsep":{"type":"offer"}})", "sdp: missing"},
      {R"({"janus":"event","sender":1,)" + plugin + R"({"videoroom":"event"}},"jsep":{"type":"offer","sdp":")" +
           std::string(kMaxSdp + 1, 'a') + "\"}}",
       "sdp: too long"},
      {R"({"janus":"ack","pad":")" + std::string(kMaxServerMessage, ' ') + "\"}", "oversized"},
      {std::string(100000, '[') , "oversized"},
      {std::string(5000, '[') + std::string(5000, ']'), "not JSON"},
  };
  for (auto& [text, reason] : cases) {
    std::string why;
    EXPECT_FALSE(parseServerMessage(text, &why)) << text.substr(0, 120);
    EXPECT_NE(why.find(reason), std::string::npos) << text.substr(0, 120) << "\n  said: " << why;
  }
}

TEST(ServerMessages, TheRoomComesFromTheGroupNameAlone) {
  EXPECT_EQ(roomOf("video chat"), roomOf(std::string("video chat")));
  EXPECT_NE(roomOf("video chat"), roomOf("video chat "));
  for (const char* name : {"", "video chat", "another class", "x"}) {
    EXPECT_GE(roomOf(name), 1u);
    EXPECT_LE(roomOf(name), kMaxId);
  }
  // Part of the protocol: the number a school's server is set up with.
  EXPECT_EQ(roomOf("video chat"), 3089411862988601u);
}

TEST(ServerSession, TheWaitBeforeTryingAgainDoublesUpToTheLongest) {
  const struct {
    int failures;
    double random01, wait;
  } cases[] = {
      {1, 0, 500}, {2, 0, 1000}, {3, 0, 2000}, {7, 0, 30000}, {40, 0, 30000}, {0, 0, 500}, {1, 1, 400}, {7, 1, 24000},
  };
  for (auto& c : cases)
    EXPECT_DOUBLE_EQ(reconnectWaitMs(c.failures, 500, 30000, c.random01), c.wait) << c.failures << " " << c.random01;
}

// A live session with a server that mixes junk into its answers: each piece
// is logged and ignored, the session goes on, and it comes back when the
// server closes it.
// In a private network like every test that starts the media elements (the
// sanitizer run reads their libraries' start-up allocations only there).
TEST(ServerSession, JunkFromTheServerIsLoggedAndIgnoredAndTheSessionGoesOn) {
  RUN_IN_PRIVATE_NETWORK();
  ensureToolkit();
  ScriptedSignalServer server;
  std::vector<std::string> log;
  DiagnosticCapture capture([&](const std::string& line) { log.push_back(line); });
  const std::string plugin = R"("plugindata":{"plugin":"janus.plugin.videoroom","data":)";
  const std::vector<std::string> junk = {
      "not json",
      "[]",
      R"({"janus":"hello"})",
      R"({"janus":"success","transaction":7})",
      R"({"janus":"success","transaction":"t999","data":{"id":5}})",       // an answer nobody asked for
      R"({"janus":"event","sender":77,)" + plugin + R"({"videoroom":"event"}}})",  // a handle we do not have
      R"({"janus":"ack","pad":")" + std::string(200000, ' ') + "\"}",         // oversized
      "binary:300",
  };
  auto reply = [](const std::string& t, const std::string& rest) {
    return R"({"janus":)" + rest.substr(0, rest.find('|')) + R"(,"transaction":")" + t + "\"" + rest.substr(rest.find('|') + 1) + "}";
  };
  server.answer = [&](const std::string& m) -> std::vector<std::string> {
    std::string t = transactionOf(m);
    std::vector<std::string> out = junk;
    if (m.find(R"("janus":"create")") != std::string::npos) out.push_back(reply(t, R"("success"|,"data":{"id":1234})"));
    else if (m.find(R"("janus":"attach")") != std::string::npos) out.push_back(reply(t, R"("success"|,"data":{"id":55})"));
    else if (m.find(R"("request":"exists")") != std::string::npos)
      out.push_back(reply(t, R"("success"|,"sender":55,)" + plugin + R"({"videoroom":"success","exists":true}})"));
    else if (m.find(R"("request":"join")") != std::string::npos)
      out.push_back(reply(t, R"("event"|,"sender":55,)" + plugin + R"({"videoroom":"joined","room":9,"id":3,"publishers":[]}})"));
    else return {};
    return out;
  };
  MediaSettings none;
  none.devices = MediaSettings::Devices::None;
  none.playSound = false;
  none.transport = MediaSettings::Transport::Server;
  none.serverUrl = server.url();
  none.reconnectFirstMs = 50;
  MediaParticipant p(none);
  p.join("video chat");
  auto connected = [](const std::vector<MediaStatus>& r) { return std::count(r.begin(), r.end(), MediaStatus::StreamConnected); };
  EXPECT_TRUE(runEventsUntil([&] { return connected(p.outReports) == 1 && connected(p.inReports) == 1; }, 5000));
  size_t ignored = std::count_if(log.begin(), log.end(), [](auto& l) { return l.find("ignored") != std::string::npos; });
  EXPECT_GE(ignored, 4 * junk.size()) << "every piece of junk is logged, at each of the four steps";
  server.closeClients();
  EXPECT_TRUE(runEventsUntil([&] { return server.connections() == 2; }, 5000)) << "the client comes back";
}
