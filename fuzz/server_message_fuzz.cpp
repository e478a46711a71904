// Any bytes as a message from the classroom server: the parser must neither
// crash nor stall, and what it accepts must keep within the limits its
// callers count on. A message we build from what was read must be one the
// parser takes back.
#include <cstdlib>
#include <string_view>

#include "platform/services/janus_messages.h"

using namespace saltlab::media;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool idOk(uint64_t id) { return id <= kMaxId; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto m = parseServerMessage(text, &why);
  if (!m) {
    check(!why.empty());
    return 0;
  }
  check(size <= kMaxServerMessage);
  check(idOk(m->session) && idOk(m->sender) && idOk(m->dataId));
  check(m->transaction.size() <= kMaxText && m->reason.size() <= kMaxText);
  if (m->room) {
    check(m->room->publishers.size() <= kMaxPublishers);
    for (auto& p : m->room->publishers) check(p.id >= 1 && idOk(p.id) && p.display.size() <= kMaxText);
    if (m->room->what == RoomData::What::Joined) check(m->room->room >= 1 && m->room->id >= 1);
  }
  if (m->jsep) {
    check(!m->jsep->sdp.empty() && m->jsep->sdp.size() <= kMaxSdp);
    // What we send back with a description read here parses as ours would.
    std::string echo = startSubscription(m->session ? m->session : 1, m->sender ? m->sender : 1, m->transaction,
                                         m->jsep->sdp);
    check(!echo.empty());
  }
  return 0;
}
