// The media service by transport.
#include "platform/services/gst_media.h"

namespace saltlab {

std::unique_ptr<MediaService> makeMediaService(const MediaSettings& settings) {
  switch (settings.transport) {
    case MediaSettings::Transport::Serverless:
      return media::makeServerlessMedia(settings);
    case MediaSettings::Transport::Server:
      return media::makeServerMedia(settings);
  }
  // Reached only when the transport holds neither enumerator above; the caller then gets a null
  // pointer.
  return nullptr;
}

MediaStreamStats mediaStreamStats(MediaStream& stream) {
  // The pointer form of the cast gives null for a stream without statistics, which yields default
  // figures below.
  auto* s = dynamic_cast<media::StatsStream*>(&stream);
  return s ? s->stats() : MediaStreamStats{};
}

}  // namespace saltlab
