// The datagrams of the serverless media group. Every datagram is one RTP
// packet behind a small header of ours, all numbers big-endian:
//
//   offset  size  field
//   0       4     magic "SLMG"
//   4       1     version (2)
//   5       1     kind: 1 video (VP8, payload type 96), 2 audio (Opus, 97),
//                 3 a request for a key frame (sent to the video port)
//   6       1     group name length G, 1..64
//   7       G     group name (bytes as given)
//   7+G     1     stream name length S, 1..64
//   8+G     S     stream name
//   8+G+S   8     sender: a random number its connection chose
//   16+G+S  4     sequence: per sender and kind, one more for every datagram
//   20+G+S  ...   the RTP packet (version 2, at least its fixed header); for
//                 a request, the 8-byte sender asked for a key frame
//   end-32  32    seal: HMAC-SHA-256 of everything before it, keyed from
//                 the class code (platform/services/class_code.h)
//
// The functions here read and write the datagram without its seal; a
// receiver checks the seal first and reads nothing of a datagram without a
// valid one.
//
// Nothing here trusts the bytes it reads: every length is checked against
// what is there before it is used. No toolkit here, so the fuzzer builds it
// alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace saltlab::media {

enum class Kind : uint8_t { Video = 1, Audio = 2, KeyFrameRequest = 3 };

inline constexpr size_t kMaxName = 64;
// Larger datagrams are refused: ours stay well under one Ethernet frame.
inline constexpr size_t kMaxDatagram = 1472;
inline constexpr size_t kSealSize = 32;
// The longest datagram without its seal.
inline constexpr size_t kMaxUnsealed = kMaxDatagram - kSealSize;
inline constexpr size_t kRtpFixedHeader = 12;
inline constexpr uint8_t kVideoPayloadType = 96;
inline constexpr uint8_t kAudioPayloadType = 97;
// The RTP packets our payloaders make fit behind the longest header.
inline constexpr size_t kRtpMtu = 1200;

// A parsed datagram. The views point into the bytes it was parsed from
// (`rtp`: for a request, the 8 bytes of the sender asked).
struct Packet {
  Kind kind = Kind::Video;
  std::string_view group;
  std::string_view stream;
  uint64_t sender = 0;
  uint32_t sequence = 0;
  std::span<const uint8_t> rtp;
};

// The header's length for these names.
size_t headerSize(std::string_view group, std::string_view stream);

// Whether a name can go into a header.
bool validName(std::string_view name);

// Writes the header and `rtp` after it into `out` (cleared first). Gives
// false, and leaves `out` empty, when a name is invalid or the datagram
// would be too large once sealed.
bool writePacket(std::vector<uint8_t>& out, Kind kind, std::string_view group, std::string_view stream,
                 uint64_t sender, uint32_t sequence, std::span<const uint8_t> rtp);

// The packet in `datagram` (without its seal), or nothing when it is not one of ours or is
// malformed: too short or too long, a bad magic, version or kind, a name
// length out of range or past the end, or an RTP packet that is not version
// 2, not of the kind's payload type, or shorter than its own header says.
std::optional<Packet> parsePacket(std::span<const uint8_t> datagram);

// The sender a key frame request asks (0 for any other kind).
uint64_t keyFrameTarget(const Packet& p);

// Largest picture a received VP8 key frame may announce; ours are 160 x 120.
inline constexpr int kMaxVideoWidth = 640;
inline constexpr int kMaxVideoHeight = 480;

// Whether a whole VP8 frame (as the depayloader gives it) may go to the
// decoder: an inter frame of at least its 3-byte tag, or a key frame with its
// start code and a picture of 1..640 x 1..480.
bool acceptableVp8Frame(std::span<const uint8_t> frame);

}  // namespace saltlab::media
