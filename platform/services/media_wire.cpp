/*
 * Builds and parses the datagrams of the serverless group, and checks the RTP and VP8 data they
 * carry. writePacket and parsePacket must keep the same field order: fixed start, two
 * length-prefixed names, sender, sequence, then payload, with numbers big-endian. Parsing stops at
 * the first field that does not fit. A parsed packet's names and payload are views into the
 * datagram, so its buffer must outlive them.
 */
#include "platform/services/media_wire.h"

#include <cstring>

namespace saltlab::media {

namespace {

constexpr uint8_t kMagic[4] = {'S', 'L', 'M', 'G'};
constexpr uint8_t kVersion = 2;
// magic, version, kind, two name lengths, sender, sequence
constexpr size_t kFixedPart = 4 + 1 + 1 + 1 + 1 + 8 + 4;

// Reads forward through a datagram; every read checks what is left.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool byte(uint8_t& v) {
    if (left() < 1) return false;
    v = bytes_[at_++];
    return true;
  }
  // Big-endian; a size above 8 would shift the first bytes out of the result.
  bool number(uint64_t& v, size_t size) {
    if (left() < size) return false;
    v = 0;
    for (size_t i = 0; i < size; ++i) v = (v << 8) | bytes_[at_++];
    return true;
  }
  bool name(std::string_view& v) {
    uint8_t n;
    // Refuses the same lengths as validName, so a written name can be read back.
    if (!byte(n) || n == 0 || n > kMaxName || left() < n) return false;
    v = {reinterpret_cast<const char*>(bytes_.data() + at_), n};
    at_ += n;
    return true;
  }
  bool skip(const uint8_t* expected, size_t size) {
    if (left() < size || std::memcmp(bytes_.data() + at_, expected, size) != 0) return false;
    at_ += size;
    return true;
  }
  std::span<const uint8_t> rest() const { return bytes_.subspan(at_); }
  // Cannot wrap below zero: at_ moves only after a check that enough bytes remain.
  size_t left() const { return bytes_.size() - at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

uint8_t payloadTypeOf(Kind kind) { return kind == Kind::Video ? kVideoPayloadType : kAudioPayloadType; }

bool validRtp(std::span<const uint8_t> rtp, Kind kind) {
  if (rtp.size() < kRtpFixedHeader) return false;
  if ((rtp[0] >> 6) != 2) return false;
  if ((rtp[1] & 0x7F) != payloadTypeOf(kind)) return false;
  // The low four bits count 4-byte entries: two of them make a 12-byte header 20.
  size_t header = kRtpFixedHeader + 4 * size_t(rtp[0] & 0x0F);  // contributing sources
  if (rtp[0] & 0x10) {                                           // header extension
    if (rtp.size() < header + 4) return false;
    // The extension's length counts 32-bit words after its own 4 bytes, so a length of 1 adds 8.
    // The check above keeps both length bytes readable.
    header += 4 + 4 * ((size_t(rtp[header + 2]) << 8) | rtp[header + 3]);
  }
  // With the padding bit set, the last byte says how many bytes at the end are padding.
  size_t padding = (rtp[0] & 0x20) ? rtp.back() : 0;
  return header + padding <= rtp.size();
}

}  // namespace

bool validName(std::string_view name) { return !name.empty() && name.size() <= kMaxName; }

// The fixed part is 20 bytes, so names of 5 and 6 characters give 31.
size_t headerSize(std::string_view group, std::string_view stream) {
  return kFixedPart + group.size() + stream.size();
}

bool writePacket(std::vector<uint8_t>& out, Kind kind, std::string_view group, std::string_view stream,
                 uint64_t sender, uint32_t sequence, std::span<const uint8_t> rtp) {
  // Cleared before the checks, so a refusal leaves the buffer empty. The payload's content is not
  // checked here, only its size.
  out.clear();
  if (!validName(group) || !validName(stream)) return false;
  if (headerSize(group, stream) + rtp.size() > kMaxUnsealed) return false;
  out.reserve(headerSize(group, stream) + rtp.size());
  out.insert(out.end(), kMagic, kMagic + 4);
  out.push_back(kVersion);
  out.push_back(static_cast<uint8_t>(kind));
  for (std::string_view name : {group, stream}) {
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
  }
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(sender >> shift));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(sequence >> shift));
  out.insert(out.end(), rtp.begin(), rtp.end());
  return true;
}

std::optional<Packet> parsePacket(std::span<const uint8_t> datagram) {
  if (datagram.size() > kMaxUnsealed) return std::nullopt;
  Reader in(datagram);
  Packet p;
  uint8_t version, kind;
  uint64_t sender, sequence;
  if (!in.skip(kMagic, 4) || !in.byte(version) || version != kVersion || !in.byte(kind)) return std::nullopt;
  if (kind != uint8_t(Kind::Video) && kind != uint8_t(Kind::Audio) && kind != uint8_t(Kind::KeyFrameRequest))
    return std::nullopt;
  p.kind = static_cast<Kind>(kind);
  if (!in.name(p.group) || !in.name(p.stream)) return std::nullopt;
  if (!in.number(sender, 8) || !in.number(sequence, 4)) return std::nullopt;
  p.sender = sender;
  p.sequence = static_cast<uint32_t>(sequence);
  p.rtp = in.rest();
  // A request carries no RTP, just the 8-byte number that keyFrameTarget decodes, so it returns
  // before validRtp.
  if (p.kind == Kind::KeyFrameRequest) return p.rtp.size() == 8 ? std::optional(p) : std::nullopt;
  if (!validRtp(p.rtp, p.kind)) return std::nullopt;
  return p;
}

uint64_t keyFrameTarget(const Packet& p) {
  if (p.kind != Kind::KeyFrameRequest || p.rtp.size() != 8) return 0;
  uint64_t v = 0;
  for (uint8_t b : p.rtp) v = (v << 8) | b;
  return v;
}

bool acceptableVp8Frame(std::span<const uint8_t> frame) {
  if (frame.size() < 3) return false;
  bool keyFrame = (frame[0] & 0x01) == 0;
  // Only key frames carry dimensions; other frames pass unmeasured.
  if (!keyFrame) return true;
  // Tag (3), start code (3), then width and height: 14 bits each, little-endian,
  // with two bits of upscaling above them.
  if (frame.size() < 10 || frame[3] != 0x9D || frame[4] != 0x01 || frame[5] != 0x2A) return false;
  // The mask drops the upscaling bits: bytes 0x80 0x42 give 0x4280, then 0x0280, a width of 640.
  int width = (frame[6] | (frame[7] << 8)) & 0x3FFF;
  int height = (frame[8] | (frame[9] << 8)) & 0x3FFF;
  return width >= 1 && width <= kMaxVideoWidth && height >= 1 && height <= kMaxVideoHeight;
}

}  // namespace saltlab::media
