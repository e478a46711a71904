// Any bytes as a datagram of the media group: the parser and the receiver's
// filter must neither crash nor read outside them, and what they accept must
// say back exactly what was read. The same bytes as a VP8 frame for the
// decoder's gate.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/services/media_group.h"
#include "platform/services/media_wire.h"

using namespace saltlab::media;

namespace {

bool inside(const void* p, size_t n, const uint8_t* data, size_t size) {
  auto* b = static_cast<const uint8_t*>(p);
  return n == 0 || (b >= data && b + n <= data + size);
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (auto p = parsePacket(bytes)) {  // read as a datagram without its seal
    check(inside(p->group.data(), p->group.size(), data, size));
    check(inside(p->stream.data(), p->stream.size(), data, size));
    check(inside(p->rtp.data(), p->rtp.size(), data, size));
    std::vector<uint8_t> again;
    check(writePacket(again, p->kind, p->group, p->stream, p->sender, p->sequence, p->rtp));
    check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  }
  for (Kind port : {Kind::Video, Kind::Audio}) {
    // Every seal taken: what follows it is what must hold up.
    IncomingFilter filter("video chat", 1, [](std::span<const uint8_t>) { return true; });
    filter.play("remotevideo");
    std::span<const uint8_t> payload;
    Verdict first = filter.admit(bytes, port, 0, &payload);
    if (first == Verdict::Accepted) {
      check(inside(payload.data(), payload.size(), data, size));
      check(filter.admit(bytes, port, 1, &payload) == Verdict::Late);
    }
  }
  (void)acceptableVp8Frame(bytes);
  return 0;
}
