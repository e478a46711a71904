// The media group's datagrams and what a receiver lets through, without a
// network: truncated, oversized, malformed and foreign packets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/services/class_code.h"
#include "platform/services/media_group.h"
#include "platform/services/media_wire.h"

using namespace saltlab::media;

namespace {

// A minimal RTP packet: a 12-byte header with version 2, sequence 1, timestamp 1 and source 7,
// then the payload. The payload type fills the whole second byte, so any value below 128 leaves
// the marker bit clear. With the default payload the packet is 16 bytes long.
std::vector<uint8_t> rtp(uint8_t payloadType, std::vector<uint8_t> payload = {1, 2, 3, 4}) {
  const uint8_t header[12] = {0x80, payloadType, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7};
  payload.insert(payload.begin(), header, header + 12);
  return payload;
}

// An unsealed datagram in which every field has a default, so that a test names only what it
// varies. The defaults give 41 + 16 = 57 bytes. A refusal by the writer is reported here, but the
// test goes on with whatever is in the buffer.
std::vector<uint8_t> packet(Kind kind = Kind::Video, std::string group = "video chat",
                            std::string stream = "remotevideo", uint64_t sender = 5, uint32_t sequence = 1,
                            std::vector<uint8_t> inner = rtp(kVideoPayloadType)) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(writePacket(out, kind, group, stream, sender, sequence, inner));
  return out;
}

// The header of packet() is 4+1+1 + 1+10 + 1+11 + 8+4 = 41 bytes; the RTP
// packet starts there.
constexpr size_t kRtpAt = 41;

}  // namespace

TEST(MediaWire, WritesAndParsesEveryField) {
  // Every byte of the sender and of the sequence is different, so a swapped, shifted or dropped
  // byte cannot go unnoticed.
  auto bytes = packet(Kind::Audio, "video chat", "remotevideo", 0x0102030405060708ull, 0xA0B0C0D0u,
                      rtp(kAudioPayloadType, {9, 9}));
  auto p = parsePacket(bytes);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, Kind::Audio);
  EXPECT_EQ(p->group, "video chat");
  EXPECT_EQ(p->stream, "remotevideo");
  EXPECT_EQ(p->sender, 0x0102030405060708ull);
  EXPECT_EQ(p->sequence, 0xA0B0C0D0u);
  EXPECT_EQ(std::vector<uint8_t>(p->rtp.begin(), p->rtp.end()), rtp(kAudioPayloadType, {9, 9}));
  // Ties kRtpAt, which the tests below use as an offset into datagrams, to the size the code under
  // test works out itself.
  EXPECT_EQ(headerSize("video chat", "remotevideo"), kRtpAt);
}

TEST(MediaWire, EveryTruncationIsRefused) {
  auto bytes = packet();
  for (size_t n = 0; n < bytes.size(); ++n) {
    // The RTP packet is 16 bytes; it may lose its payload but not its header.
    if (n >= kRtpAt + kRtpFixedHeader) continue;
    // With a 12-byte fixed RTP header this covers the lengths 0 to 52. The lengths 53 to 56 only
    // shorten the payload and are skipped above.
    EXPECT_FALSE(parsePacket({bytes.data(), n})) << "length " << n;
  }
}

TEST(MediaWire, MalformedAndOversizedDatagramsAreRefused) {
  auto base = packet();
  // Each case changes a copy, so faults never add up. The offsets follow the header: magic at 0 to
  // 3, version at 4, kind at 5, the group's length at 6 and its name at 7 to 16, the stream's
  // length at 17 and its name at 18 to 28, sender at 29 to 36, sequence at 37 to 40, RTP from 41.
  auto with = [&](size_t at, uint8_t value) {
    auto b = base;
    b[at] = value;
    return b;
  };
  // The payload is what remains of the limit after the 41-byte header and the 12 bytes of RTP
  // header, so the datagram ends exactly on the limit. One more byte makes the oversized case.
  std::vector<uint8_t> big = packet(Kind::Video, "video chat", "remotevideo", 5, 1,
                                    rtp(kVideoPayloadType, std::vector<uint8_t>(kMaxUnsealed - kRtpAt - 12, 0)));
  ASSERT_EQ(big.size(), kMaxUnsealed) << "room is left for the seal";
  EXPECT_TRUE(parsePacket(big)) << "the largest datagram is fine";
  auto oversized = big;
  oversized.push_back(0);
  // The RTP cases set bits of the first RTP byte. 0x82 announces two contributing sources, 8
  // bytes, where only 4 follow the fixed header. 0x90 announces an extension, whose length is then
  // read from the payload 1, 2, 3, 4 as 0x0304 = 772 words.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"oversized", oversized},
      {"magic", with(0, 'X')},
      {"version 1 (without seals)", with(4, 1)},
      {"version 3", with(4, 3)},
      {"kind 0", with(5, 0)},
      {"kind 3", with(5, 3)},
      {"empty group name", with(6, 0)},
      {"group name past the end", with(6, 200)},
      {"group name of 65 bytes", [&] {
         // The name starts at byte 7, so 65 bytes of it would already run past the end of the
         // 57-byte base; the large datagram has room for them.
         auto b = big;
         b[6] = 65;
         return b;
       }()},
      {"stream name length 0", with(17, 0)},
      {"stream name past the end", with(17, 255)},
      {"RTP version 1", with(kRtpAt, 0x40)},
      {"audio payload type on video", with(kRtpAt + 1, kAudioPayloadType)},
      {"more contributing sources than bytes", with(kRtpAt, 0x82)},
      {"extension header past the end", with(kRtpAt, 0x90)},
      {"padding longer than the packet", [&] {
         // 0xA0 is version 2 with the padding bit set. The last byte then tells how much padding
         // there is, and 200 is more than the 16 bytes of the RTP packet.
         auto b = with(kRtpAt, 0xA0);
         b.back() = 200;
         return b;
       }()},
  };
  for (auto& c : cases) EXPECT_FALSE(parsePacket(c.bytes)) << c.what;
}

TEST(MediaWire, WriterRefusesWhatItCannotSay) {
  // Starts with a byte in it, so that the check for emptiness below shows that refusing clears the
  // buffer instead of leaving old bytes to be sent.
  std::vector<uint8_t> out = {1};
  EXPECT_FALSE(writePacket(out, Kind::Video, "", "remotevideo", 1, 1, rtp(96)));
  EXPECT_FALSE(writePacket(out, Kind::Video, std::string(65, 'g'), "remotevideo", 1, 1, rtp(96)));
  // The inner packet alone fills a whole datagram, which leaves no room for the header.
  EXPECT_FALSE(writePacket(out, Kind::Video, "video chat", "remotevideo", 1, 1, std::vector<uint8_t>(kMaxDatagram, 0)));
  EXPECT_TRUE(out.empty());
  // 64 bytes is the longest name allowed, for the group and the stream alike; 65 was refused
  // above.
  EXPECT_TRUE(writePacket(out, Kind::Video, std::string(64, 'g'), std::string(64, 's'), 1, 1, rtp(96)));
}

TEST(MediaWire, Vp8FramesToTheDecoderAreBounded) {
  // Tag of a shown key frame, start code, then width and height (14 bits, little-endian).
  auto key = [](int w, int h) {
    // The lowest bit of the first byte is clear for a key frame (0x50) and set for an inter frame
    // (0x51). Width 640 is 0x0280 and is written as 0x80, 0x02. The two zeros at the end stand in
    // for picture data.
    return std::vector<uint8_t>{0x50, 0x01, 0x00, 0x9D, 0x01, 0x2A, uint8_t(w), uint8_t(w >> 8), uint8_t(h),
                                uint8_t(h >> 8), 0, 0};
  };
  // The limit is checked from both sides: 640 x 480 passes, while one more column or one more row
  // does not. 160 | 0xC000 is 0xC0A0, whose low 14 bits are still 160. An inter frame carries no
  // size, so only its 3-byte tag has to be there.
  struct Case {
    std::vector<uint8_t> frame;
    bool accepted;
  } cases[] = {
      {key(160, 120), true},
      {key(640, 480), true},
      {key(641, 480), false},
      {key(160, 481), false},
      {key(16000, 16000), false},
      {key(0, 120), false},
      {key(160 | 0xC000, 120), true},  // upscaling bits are not part of the size
      {{0x50, 0x01, 0x00, 0x9D, 0x01, 0x2B, 160, 0, 120, 0}, false},  // bad start code
      {{0x50, 0x01, 0x00, 0x9D, 0x01, 0x2A, 160, 0, 120}, false},     // cut short
      {{0x51, 0x01, 0x00}, true},                                     // inter frame
      {{0x51, 0x01}, false},
      {{}, false},
  };
  for (auto& c : cases) EXPECT_EQ(acceptableVp8Frame(c.frame), c.accepted) << c.frame.size();
}

TEST(MediaGroupAddress, DerivedFromTheNameAloneInTheLocalScope) {
  // Fixed: peers of every version must meet at the same place.
  GroupAddress chat = groupAddress("video chat");
  EXPECT_EQ(chat.text(), "239.255.179.117");
  EXPECT_EQ(chat.videoPort, 34246);
  EXPECT_EQ(chat.audioPort, 34248);
  std::set<uint32_t> addresses;
  for (int i = 0; i < 20000; ++i) {
    GroupAddress g = groupAddress("class " + std::to_string(i));
    // The address is a number with its first part in the top byte, so 0xEFFF stands for 239.255.
    ASSERT_EQ(g.address >> 16, 0xEFFFu);
    ASSERT_NE((g.address >> 8) & 255, 255u) << "239.255.255.x belongs to local discovery";
    ASSERT_NE(g.address & 255, 0u);
    ASSERT_GE(g.videoPort, 20000);
    ASSERT_EQ(g.audioPort, g.videoPort + 2);
    ASSERT_EQ(g.videoPort % 2, 0);
    addresses.insert(g.address);
  }
  // The checks above leave 255 x 255 = 65025 possible addresses. 20000 names spread evenly over
  // them would hit about 17200 different ones, so some sharing is expected and the bound leaves
  // room for it.
  EXPECT_GT(addresses.size(), 15000u) << "names spread over the addresses";
}

namespace {

// One datagram as it reaches the filter: the port it came in on, the time in milliseconds and the
// verdict due. The filter remembers earlier datagrams, so the order of a list of these is part of
// the test.
struct Heard {
  std::vector<uint8_t> bytes;
  Kind port;
  double at;
  Verdict expected;
};

// Derived on first use and kept until the program ends, so the helpers below can take it by
// reference as a default argument.
const ClassKeys& testKeys() {
  static ClassKeys keys = classKeys("video chat", "k7 q2 lab");
  return keys;
}

// Works on its own copy and adds the seal behind the datagram, so anything changed after this call
// no longer matches the seal.
std::vector<uint8_t> sealed(std::vector<uint8_t> bytes, const ClassKeys& keys = testKeys()) {
  sealDatagram(bytes, keys.seal);
  return bytes;
}

// The receiver has id 1, so datagrams from sender 1 count as its own. The check holds its own copy
// of the seal key and does not depend on the keys passed in staying alive.
IncomingFilter sealedFilter(double silenceMs = 2000, const ClassKeys& keys = testKeys()) {
  return IncomingFilter("video chat", /*self*/ 1,
                        [seal = keys.seal](std::span<const uint8_t> d) { return sealValid(d, seal); }, silenceMs);
}

// Only the datagram's own sequence varies. The RTP sequence inside stays 1, so verdicts about late
// or repeated packets cannot come from it.
std::vector<uint8_t> video(uint64_t sender, uint32_t sequence, std::string group = "video chat",
                           std::string stream = "remotevideo") {
  return sealed(packet(Kind::Video, group, stream, sender, sequence));
}

std::vector<uint8_t> audio(uint64_t sender, uint32_t sequence) {
  return sealed(packet(Kind::Audio, "video chat", "remotevideo", sender, sequence, rtp(kAudioPayloadType)));
}

// Carries the id of the sender being asked in place of an RTP packet, 8 bytes with the highest
// first: target 1 becomes seven zeros and a 1.
std::vector<uint8_t> request(uint64_t sender, uint64_t target) {
  std::vector<uint8_t> who(8);
  for (int i = 0; i < 8; ++i) who[i] = uint8_t(target >> (56 - 8 * i));
  return sealed(packet(Kind::KeyFrameRequest, "video chat", "remotevideo", sender, 1, who));
}

}  // namespace

TEST(MediaIncomingFilter, FollowsOnePeerAndDropsTheRest) {
  IncomingFilter filter = sealedFilter();
  std::span<const uint8_t> payload;
  EXPECT_EQ(filter.admit(video(2, 1), Kind::Video, 0, &payload), Verdict::ForeignStream) << "nothing played yet";
  filter.play("remotevideo");
  // The cases run in order on one filter. The first has a valid seal around bytes that do not
  // parse, hence malformed and not forged. Peer 2 was last accepted at 1000, so at 2999 it has
  // been silent for 1999 ms and still holds its place; at 3000 the 2000 ms are full. Peer 3's
  // refused datagram in between does not count as hearing peer 2.
  Heard cases[] = {
      {sealed({1, 2, 3}), Kind::Video, 0, Verdict::Malformed},
      {video(2, 1, "other chat"), Kind::Video, 0, Verdict::ForeignGroup},
      {video(2, 1, "video chat", "othervideo"), Kind::Video, 0, Verdict::ForeignStream},
      {video(1, 1), Kind::Video, 0, Verdict::Own},
      {audio(2, 1), Kind::Video, 0, Verdict::WrongPort},
      {video(2, 10), Kind::Video, 10, Verdict::Accepted},  // first heard: followed
      {video(3, 1), Kind::Video, 20, Verdict::OtherPeer},
      {video(2, 10), Kind::Video, 30, Verdict::Late},      // duplicate
      {video(2, 9), Kind::Video, 40, Verdict::Accepted},   // out of order, not seen yet
      {video(2, 9), Kind::Video, 45, Verdict::Late},       // ...but only once
      {audio(2, 500), Kind::Audio, 50, Verdict::Accepted},  // each kind counts on its own
      {video(2, 11), Kind::Video, 1000, Verdict::Accepted},
      {video(3, 2), Kind::Video, 2999, Verdict::OtherPeer},  // 2 s after peer 2 was last heard...
      {video(3, 3), Kind::Video, 3000, Verdict::Accepted},   // ...peer 3 takes over
      {video(2, 12), Kind::Video, 3100, Verdict::OtherPeer},
      {video(3, 3 + SequenceWindow::kAhead), Kind::Video, 3200, Verdict::Accepted},  // a gap: lost ones
      {video(3, 3 + SequenceWindow::kAhead - SequenceWindow::kBehind), Kind::Video, 3210, Verdict::Late},  // too old
      {video(3, 0xFFFFFFFF), Kind::Video, 3300, Verdict::Late},  // far: a stray
      // Requests for a key frame: for us, for another, on the wrong port, our own.
      {request(4, 1), Kind::Video, 3400, Verdict::KeyFrameWanted},
      {request(4, 3), Kind::Video, 3410, Verdict::ForeignStream},
      {request(4, 1), Kind::Audio, 3420, Verdict::WrongPort},
      {request(1, 1), Kind::Video, 3430, Verdict::Own},
  };
  for (auto& c : cases) {
    // Cleared so that a payload left from an earlier case cannot pass for this one's.
    payload = {};
    EXPECT_EQ(filter.admit(c.bytes, c.port, c.at, &payload), c.expected) << "at " << c.at;
    if (c.expected == Verdict::Accepted) {
      // The payload is a view into the datagram, not a copy, so it is good only as long as the
      // datagram's bytes are.
      EXPECT_EQ(payload.data(), c.bytes.data() + kRtpAt);
      EXPECT_EQ(payload.size(), c.bytes.size() - kRtpAt - kSealSize);
    }
  }
  // The requests from peer 4 were answered or dropped without making it the one followed.
  EXPECT_EQ(filter.followed(), 3u);
}

// What a stranger on the network might send into a class with a code, and
// what a replaying or forging one might try with a live sender's datagrams:
// none of it is let through, and the live sender goes on being shown.
TEST(MediaIncomingFilter, ForgedReplayedAndStrayDatagramsChangeNothing) {
  const ClassKeys open = classKeys("video chat", "");
  const ClassKeys otherClass = classKeys("video chat", "another code");
  auto live = [](uint32_t sequence) { return video(2, sequence); };
  // Flips one bit after sealing. Byte 36 is the last of the sender, 40 the last of the sequence,
  // 55 lies in the payload, and 60 is the fourth byte of the seal, which starts at 57.
  auto flipped = [&](size_t at) {
    auto b = live(50);
    b[at] ^= 0x01;
    return b;
  };
  auto resealed = [&](uint32_t sequence, const ClassKeys& keys) {
    return sealed(packet(Kind::Video, "video chat", "remotevideo", 2, sequence), keys);
  };
  auto unsealedLive = packet(Kind::Video, "video chat", "remotevideo", 2, 50);
  auto shortSeal = live(50);
  shortSeal.resize(shortSeal.size() - 1);
  // The three bare bytes are judged forged here, while the same bytes with a seal were malformed
  // in the test above: the seal is checked before anything is parsed.
  struct Forgery {
    const char* what;
    std::vector<uint8_t> bytes;
    Verdict expected;
  };
  const Forgery forgeries[] = {
      {.what = "no seal at all", .bytes = unsealedLive, .expected = Verdict::Forged},
      {.what = "a seal cut short", .bytes = shortSeal, .expected = Verdict::Forged},
      {.what = "shorter than a seal", .bytes = {1, 2, 3}, .expected = Verdict::Forged},
      {.what = "sealed with the open class's key", .bytes = resealed(50, open), .expected = Verdict::Forged},
      {.what = "sealed with another class's key", .bytes = resealed(50, otherClass), .expected = Verdict::Forged},
      {.what = "a sender id changed", .bytes = flipped(kRtpAt - 5), .expected = Verdict::Forged},
      {.what = "a sequence changed", .bytes = flipped(kRtpAt - 1), .expected = Verdict::Forged},
      {.what = "a payload byte changed", .bytes = flipped(kRtpAt + 14), .expected = Verdict::Forged},
      {.what = "a seal byte changed", .bytes = flipped(kRtpAt + 16 + 3), .expected = Verdict::Forged},
      {.what = "oversized", .bytes = std::vector<uint8_t>(kMaxDatagram + 1, 0), .expected = Verdict::Forged},
      {.what = "a replay of one just shown", .bytes = live(49), .expected = Verdict::Late},
      {.what = "a replay from long ago", .bytes = live(3), .expected = Verdict::Late},
      {.what = "a genuine one far ahead", .bytes = live(49 + (1u << 30)), .expected = Verdict::Late},
  };
  IncomingFilter filter = sealedFilter();
  filter.play("remotevideo");
  for (uint32_t s = 3; s < 50; ++s) ASSERT_EQ(filter.admit(live(s), Kind::Video, s, nullptr), Verdict::Accepted);
  // Serves as both the time and the next live sequence, 50 following the 49 just taken. The first
  // forgery also bears number 50, so the live 50 accepted right after it shows that a forged
  // datagram does not use up its number.
  double at = 50;
  for (auto& f : forgeries) {
    EXPECT_EQ(filter.admit(f.bytes, Kind::Video, at, nullptr), f.expected) << f.what;
    EXPECT_EQ(filter.admit(live(uint32_t(at)), Kind::Video, at, nullptr), Verdict::Accepted)
        << "the live sender goes on after " << f.what;
    at += 1;
  }
  // Old datagrams replayed in runs between live ones never move the window.
  for (uint32_t s = 10; s < 20; ++s) EXPECT_EQ(filter.admit(live(s), Kind::Video, at, nullptr), Verdict::Late);
  // Thirteen forgeries have moved the count from 50 to 63, and 63 is still accepted as the next in
  // line after the replays.
  EXPECT_EQ(filter.admit(live(uint32_t(at)), Kind::Video, at, nullptr), Verdict::Accepted);
  EXPECT_EQ(filter.followed(), 2u);
}

TEST(MediaSequenceWindow, AFarJumpIsARestartOnlyWhenItGoesOnInARowAfterAPause) {
  SequenceWindow w;
  // Each call moves this clock on before using it. The first ten end at 200 ms, and the restart at
  // 0 comes at 1220 ms.
  double t = 0;
  for (uint32_t s = 100; s < 110; ++s) ASSERT_TRUE(w.take(s, t += 20));
  // The sender starts afresh at 0 after a pause: the first few are held
  // back, then the window follows.
  t += 1000;
  EXPECT_FALSE(w.take(0, t += 20));
  EXPECT_FALSE(w.take(1, t += 20));
  EXPECT_FALSE(w.take(2, t += 20));
  // The fourth in a row is the first let through; the three before it are lost to the viewer.
  EXPECT_TRUE(w.take(3, t += 20));
  EXPECT_TRUE(w.take(4, t += 20));
  // Far ones not in a row never move it.
  for (uint32_t s : {5000u, 9000u, 5001u, 1u << 31, 5002u, 5003u}) EXPECT_FALSE(w.take(s, t += 300)) << s;
  // 1820 ms have passed since 4 was taken, yet the window still stands there. The longest run
  // among the far ones was 5002, 5003, so a pause without a long enough run changes nothing.
  EXPECT_TRUE(w.take(5, t += 20));
  // Wrapping round 2^32 is no jump.
  SequenceWindow wrap;
  EXPECT_TRUE(wrap.take(0xFFFFFFFE, 0));
  EXPECT_TRUE(wrap.take(0xFFFFFFFF, 1));
  // The distance is taken modulo 2^32, so 0 is one step after 0xFFFFFFFF.
  EXPECT_TRUE(wrap.take(0, 2));
  EXPECT_TRUE(wrap.take(1, 3));
}

TEST(MediaFollowedPeer, ASilentPeerIsLetGoAfterTheSilenceEvenWithNobodyElse) {
  FollowedPeer peer(2000);
  EXPECT_TRUE(peer.follows(7, 0));
  // Being heard starts the silence afresh, so it ends at 500 + 2000 = 2500 and not at 2000. The
  // limit itself counts as silent: 2499 is too early, 2500 is enough.
  peer.heard(500);
  EXPECT_FALSE(peer.expire(2499));
  EXPECT_EQ(peer.followed(), 7u);
  EXPECT_TRUE(peer.expire(2500));
  EXPECT_FALSE(peer.followed());
  EXPECT_FALSE(peer.expire(9000)) << "once";
}

TEST(ClassCode, TypedCodesAreTidiedAndLengthsChecked) {
  // No value means the code is refused. Blanks at the ends go and capitals become small before the
  // length is measured, while blanks inside stay. From 4 to 32 characters are allowed, counted as
  // characters and not as bytes.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", ""},
      {"   ", ""},
      {"ab1", std::nullopt},
      {"ab12", "ab12"},
      {"  K7 Q2 Lab ", "k7 q2 lab"},
      {std::string(32, 'x'), std::string(32, 'x')},
      {std::string(33, 'x'), std::nullopt},
      {"\u00e9\u00e9\u00e9", std::nullopt},  // three characters, six bytes
      {"\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9"},
  };
  for (auto& [typed, code] : cases) EXPECT_EQ(normalisedClassCode(typed), code) << "[" << typed << "]";
}

TEST(ClassCode, EachCodeHasItsOwnKeysPlaceRoomAndPin) {
  // The second and third differ only in the last letter of the code, the second and fourth only in
  // the group name, so both have to enter the keys.
  ClassKeys open = classKeys("video chat", ""), a = classKeys("video chat", "k7 q2 lab"),
            b = classKeys("video chat", "k7 q2 lad"), other = classKeys("another class", "k7 q2 lab");
  // The open class is where it always was, and its room has no pin.
  EXPECT_EQ(open.room, 3089411862988601u);
  EXPECT_EQ(open.pin, "");
  EXPECT_EQ(groupAddress("video chat", open.place).text(), "239.255.179.117");
  // Equal values fall together in a set, so four entries in each at the end mean that no two
  // classes share one.
  std::set<uint64_t> rooms, places;
  std::set<std::string> pins;
  std::set<std::array<uint8_t, 32>> seals;
  for (auto* k : {&open, &a, &b, &other}) {
    rooms.insert(k->room);
    places.insert(k->place);
    pins.insert(k->pin);
    seals.insert(k->seal);
    EXPECT_GE(k->room, 1u);
    // Up to 2^53 - 1 a double holds every whole number exactly, so a room number survives being
    // read as one.
    EXPECT_LE(k->room, (uint64_t(1) << 53) - 1);
  }
  EXPECT_EQ(rooms.size(), 4u);
  EXPECT_EQ(places.size(), 4u);
  EXPECT_EQ(pins.size(), 4u);
  EXPECT_EQ(seals.size(), 4u);
  EXPECT_EQ(a.pin.size(), 32u);
  // Different places alone do not prove this: many places fall on each of the few addresses in the
  // range, so the pair is compared directly.
  EXPECT_NE(groupAddress("video chat", a.place).address, groupAddress("video chat", b.place).address);
  // The same for everyone who types it.
  EXPECT_EQ(classKeys("video chat", "k7 q2 lab").seal, a.seal);
  EXPECT_NE(randomSecret(), randomSecret());
  EXPECT_EQ(randomSecret().size(), 48u);
}
