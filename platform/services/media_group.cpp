#include "platform/services/media_group.h"

namespace saltlab::media {

namespace {

// FNV-1a, 32 bits: small, fixed and the same on every machine.
uint32_t fnv1a(std::string_view text, uint32_t seed = 2166136261u) {
  uint32_t h = seed;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

}  // namespace

GroupAddress groupAddress(std::string_view groupName, uint64_t place) {
  // The open class: from the name alone, as it always was.
  uint32_t h = place ? uint32_t(place >> 32) : fnv1a(groupName);
  uint32_t third = h % 255;               // 0..254: never 239.255.255.x
  uint32_t fourth = 1 + (h >> 8) % 254;   // 1..254
  uint32_t p = place ? uint32_t(place) : fnv1a(groupName, h);
  // Even ports in 20000..59998, video and the next even one for audio.
  uint16_t video = static_cast<uint16_t>(20000 + 2 * (p % 19999));
  GroupAddress g;
  g.address = (239u << 24) | (255u << 16) | (third << 8) | fourth;
  g.videoPort = video;
  g.audioPort = static_cast<uint16_t>(video + 2);
  return g;
}

std::string GroupAddress::text() const {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

bool FollowedPeer::follows(uint64_t peer, double nowMs, bool* tookOver) {
  if (tookOver) *tookOver = false;
  if (peer_ == peer) return true;
  if (peer_ && nowMs - lastHeard_ < silenceMs_) return false;
  peer_ = peer;
  lastHeard_ = nowMs;
  if (tookOver) *tookOver = true;
  return true;
}

bool SequenceWindow::take(uint32_t sequence, double nowMs) {
  if (!newest_) {
    newest_ = sequence;
    seen_ = 1;
    lastInWindow_ = nowMs;
    return true;
  }
  uint32_t ahead = sequence - *newest_, behind = *newest_ - sequence;
  if (ahead != 0 && ahead <= kAhead) {
    seen_ = ahead >= 64 ? 1 : (seen_ << ahead) | 1;
    newest_ = sequence;
    restart_.reset();
    lastInWindow_ = nowMs;
    return true;
  }
  if (behind < kBehind) {
    uint64_t bit = uint64_t(1) << behind;
    if (seen_ & bit) return false;  // a replay (or a duplicate)
    seen_ |= bit;
    lastInWindow_ = nowMs;
    return true;
  }
  // Far from the window: a restart only when it goes on in a row.
  run_ = restart_ && sequence == *restart_ + 1 ? run_ + 1 : 1;
  restart_ = sequence;
  if (run_ < kRestartRun || nowMs - lastInWindow_ < kRestartQuietMs) return false;
  newest_ = sequence;
  seen_ = 1;
  restart_.reset();
  lastInWindow_ = nowMs;
  return true;
}

IncomingFilter::IncomingFilter(std::string group, uint64_t self, SealCheck sealed, double silenceMs)
    : group_(std::move(group)), self_(self), sealed_(std::move(sealed)), peer_(silenceMs) {}

Verdict IncomingFilter::admit(std::span<const uint8_t> datagram, Kind port, double nowMs,
                              std::span<const uint8_t>* payload) {
  if (datagram.size() > kMaxDatagram || datagram.size() < kSealSize || !sealed_ || !sealed_(datagram))
    return Verdict::Forged;
  auto p = parsePacket(datagram.first(datagram.size() - kSealSize));
  if (!p) return Verdict::Malformed;
  if (p->kind == Kind::KeyFrameRequest) {
    // Requests come to the video port, from any other participant, and are
    // for us or not: nothing of them reaches a decoder. A replayed one asks
    // for one more key frame at most (the encoder takes few).
    if (port != Kind::Video) return Verdict::WrongPort;
    if (p->group != group_) return Verdict::ForeignGroup;
    if (p->sender == self_) return Verdict::Own;
    return keyFrameTarget(*p) == self_ ? Verdict::KeyFrameWanted : Verdict::ForeignStream;
  }
  if (p->kind != port) return Verdict::WrongPort;
  if (p->group != group_) return Verdict::ForeignGroup;
  if (stream_.empty() || p->stream != stream_) return Verdict::ForeignStream;
  if (p->sender == self_) return Verdict::Own;
  bool tookOver = false;
  if (!peer_.follows(p->sender, nowMs, &tookOver)) return Verdict::OtherPeer;
  if (tookOver) {
    sequences_[0].reset();
    sequences_[1].reset();
    newlyFollowed_ = p->sender;
  }
  if (!sequences_[p->kind == Kind::Video ? 0 : 1].take(p->sequence, nowMs)) return Verdict::Late;
  peer_.heard(nowMs);
  if (payload) *payload = p->rtp;
  return Verdict::Accepted;
}

}  // namespace saltlab::media
