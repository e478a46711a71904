// The media group's datagrams and what a receiver lets through, without a
// network: truncated, oversized, malformed and foreign packets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/services/media_group.h"
#include "platform/services/media_wire.h"

using namespace saltlab::media;

namespace {

std::vector<uint8_t> rtp(uint8_t payloadType, std::vector<uint8_t> payload = {1, 2, 3, 4}) {
  const uint8_t header[12] = {0x80, payloadType, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7};
  payload.insert(payload.begin(), header, header + 12);
  return payload;
}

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
  EXPECT_EQ(headerSize("video chat", "remotevideo"), kRtpAt);
}

TEST(MediaWire, EveryTruncationIsRefused) {
  auto bytes = packet();
  for (size_t n = 0; n < bytes.size(); ++n) {
    // The RTP packet is 16 bytes; it may lose its payload but not its header.
    if (n >= kRtpAt + kRtpFixedHeader) continue;
    EXPECT_FALSE(parsePacket({bytes.data(), n})) << "length " << n;
  }
}

TEST(MediaWire, MalformedAndOversizedDatagramsAreRefused) {
  auto base = packet();
  auto with = [&](size_t at, uint8_t value) {
    auto b = base;
    b[at] = value;
    return b;
  };
  std::vector<uint8_t> big = packet(Kind::Video, "video chat", "remotevideo", 5, 1,
                                    rtp(kVideoPayloadType, std::vector<uint8_t>(kMaxDatagram - kRtpAt - 12, 0)));
  ASSERT_EQ(big.size(), kMaxDatagram);
  EXPECT_TRUE(parsePacket(big)) << "the largest datagram is fine";
  auto oversized = big;
  oversized.push_back(0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"oversized", oversized},
      {"magic", with(0, 'X')},
      {"version", with(4, 2)},
      {"kind 0", with(5, 0)},
      {"kind 3", with(5, 3)},
      {"empty group name", with(6, 0)},
      {"group name past the end", with(6, 200)},
      {"group name of 65 bytes", [&] {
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
         auto b = with(kRtpAt, 0xA0);
         b.back() = 200;
         return b;
       }()},
  };
  for (auto& c : cases) EXPECT_FALSE(parsePacket(c.bytes)) << c.what;
}

TEST(MediaWire, WriterRefusesWhatItCannotSay) {
  std::vector<uint8_t> out = {1};
  EXPECT_FALSE(writePacket(out, Kind::Video, "", "remotevideo", 1, 1, rtp(96)));
  EXPECT_FALSE(writePacket(out, Kind::Video, std::string(65, 'g'), "remotevideo", 1, 1, rtp(96)));
  EXPECT_FALSE(writePacket(out, Kind::Video, "video chat", "remotevideo", 1, 1, std::vector<uint8_t>(kMaxDatagram, 0)));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(writePacket(out, Kind::Video, std::string(64, 'g'), std::string(64, 's'), 1, 1, rtp(96)));
}

TEST(MediaWire, Vp8FramesToTheDecoderAreBounded) {
  // Tag of a shown key frame, start code, then width and height (14 bits, little-endian).
  auto key = [](int w, int h) {
    return std::vector<uint8_t>{0x50, 0x01, 0x00, 0x9D, 0x01, 0x2A, uint8_t(w), uint8_t(w >> 8), uint8_t(h),
                                uint8_t(h >> 8), 0, 0};
  };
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
    ASSERT_EQ(g.address >> 16, 0xEFFFu);
    ASSERT_NE((g.address >> 8) & 255, 255u) << "239.255.255.x belongs to local discovery";
    ASSERT_NE(g.address & 255, 0u);
    ASSERT_GE(g.videoPort, 20000);
    ASSERT_EQ(g.audioPort, g.videoPort + 2);
    ASSERT_EQ(g.videoPort % 2, 0);
    addresses.insert(g.address);
  }
  EXPECT_GT(addresses.size(), 15000u) << "names spread over the addresses";
}

namespace {

struct Heard {
  std::vector<uint8_t> bytes;
  Kind port;
  double at;
  Verdict expected;
};

}  // namespace

TEST(MediaIncomingFilter, FollowsOnePeerAndDropsTheRest) {
  IncomingFilter filter("video chat", /*self*/ 1, /*silence*/ 2000);
  auto video = [](uint64_t sender, uint32_t sequence, std::string group = "video chat",
                  std::string stream = "remotevideo") {
    return packet(Kind::Video, group, stream, sender, sequence);
  };
  auto audio = [](uint64_t sender, uint32_t sequence) {
    return packet(Kind::Audio, "video chat", "remotevideo", sender, sequence, rtp(kAudioPayloadType));
  };
  std::span<const uint8_t> payload;
  EXPECT_EQ(filter.admit(video(2, 1), Kind::Video, 0, &payload), Verdict::ForeignStream) << "nothing played yet";
  filter.play("remotevideo");
  Heard cases[] = {
      {{1, 2, 3}, Kind::Video, 0, Verdict::Malformed},
      {video(2, 1, "other chat"), Kind::Video, 0, Verdict::ForeignGroup},
      {video(2, 1, "video chat", "othervideo"), Kind::Video, 0, Verdict::ForeignStream},
      {video(1, 1), Kind::Video, 0, Verdict::Own},
      {audio(2, 1), Kind::Video, 0, Verdict::WrongPort},
      {video(2, 10), Kind::Video, 10, Verdict::Accepted},  // first heard: followed
      {video(3, 1), Kind::Video, 20, Verdict::OtherPeer},
      {video(2, 10), Kind::Video, 30, Verdict::Late},      // duplicate
      {video(2, 9), Kind::Video, 40, Verdict::Late},
      {audio(2, 500), Kind::Audio, 50, Verdict::Accepted},  // each kind counts on its own
      {video(2, 11), Kind::Video, 1000, Verdict::Accepted},
      {video(3, 2), Kind::Video, 2999, Verdict::OtherPeer},  // 2 s after peer 2 was last heard...
      {video(3, 3), Kind::Video, 3000, Verdict::Accepted},   // ...peer 3 takes over
      {video(2, 12), Kind::Video, 3100, Verdict::OtherPeer},
      {video(3, 0xFFFFFFFF), Kind::Video, 3200, Verdict::Late},  // behind by far more than half the range
      {video(3, 0x7FFFFFFF), Kind::Video, 3300, Verdict::Accepted},
      {video(3, 0xFFFFFFFE), Kind::Video, 3400, Verdict::Accepted},
      {video(3, 0), Kind::Video, 3500, Verdict::Accepted},  // wraps around
  };
  for (auto& c : cases) {
    payload = {};
    EXPECT_EQ(filter.admit(c.bytes, c.port, c.at, &payload), c.expected) << "at " << c.at;
    if (c.expected == Verdict::Accepted) {
      EXPECT_EQ(payload.data(), c.bytes.data() + kRtpAt);
      EXPECT_EQ(payload.size(), c.bytes.size() - kRtpAt);
    }
  }
  EXPECT_EQ(filter.followed(), 3u);
}
