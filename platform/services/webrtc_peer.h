// One WebRTC peer connection (GStreamer's webrtcbin) with the classroom
// server: a publisher sends the camera's VP8 and the microphone's Opus RTP
// packets as they come from the devices; a subscriber receives one feed and
// decodes it into a video display and the speakers.
//
// webrtcbin is driven through its GObject signals and properties and the SDP
// library of the base plugins, so the build needs no headers of the "bad"
// plugins (whose development package pulls in a computer-vision stack).
//
// Everything a peer reports (its descriptions, its ICE candidates, failure)
// arrives on the user-interface thread. Private to platform/services.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/services/gst_media.h"
#include "platform/services/media_group.h"

namespace saltlab::media {

struct PeerEvents {
  // A local description made and set: the offer (publisher) or answer (subscriber).
  std::function<void(const std::string& sdp)> description;
  // A local ICE candidate for an m-line; an empty one ends them.
  std::function<void(int mline, const std::string& candidate)> candidate;
  std::function<void(const std::string& why)> failed;
  // Publisher: the server asks for a key frame. On a streaming thread.
  std::function<void()> keyFrame;
};

// What a playing stream's subscribers share: where pictures go, the one feed
// followed, and counts. Thread-safe.
class Reception {
 public:
  Reception(double silenceMs, bool playSound) : follower_(silenceMs), playSound_(playSound) {}
  // Whether RTP of `feed` may go on to the decoders now.
  bool admit(uint64_t feed);
  void gone(uint64_t feed);
  // Lets go of a followed feed silent for the silence time; the feed
  // followed now, if any.
  std::optional<uint64_t> following();
  void showIn(std::shared_ptr<FrameMailbox> mailbox);
  void picture(GstSample* sample);
  void sound() { ++sound_; }
  bool playSound() const { return playSound_; }
  MediaStreamStats stats();

 private:
  std::mutex mutex_;
  FollowedPeer follower_;
  std::shared_ptr<FrameMailbox> mailbox_;
  bool playSound_;
  std::atomic<uint64_t> accepted_{0}, dropped_{0}, sound_{0};
};

class WebRtcPeer {
 public:
  // Sends what it is given: audio, video or both. Null (and why) where
  // webrtcbin cannot be made. `turnServer`: a relay ICE may use
  // ("turns://USER:PASSWORD@HOST:PORT"; "" for none).
  static std::unique_ptr<WebRtcPeer> publisher(bool audio, bool video, int latencyMs, const std::string& turnServer,
                                               PeerEvents events, std::string* error);
  // Receives `feed` into `reception`.
  static std::unique_ptr<WebRtcPeer> subscriber(uint64_t feed, std::shared_ptr<Reception> reception, int latencyMs,
                                                const std::string& turnServer, PeerEvents events, std::string* error);
  ~WebRtcPeer();

  // Publisher: makes the offer (reported through events.description) as
  // soon as webrtcbin has the caps of every source, which each source's
  // streaming thread passes on once it runs. An offer made before leaves
  // out the m-line of a source still without caps, and webrtcbin then
  // aborts when that source's pad is linked after the answer.
  void offer();
  // The server's description: the answer to our offer, or (subscriber) the
  // offer we answer. False when it is not a valid description.
  bool remote(bool isOffer, const std::string& sdp);
  // Publisher: RTP packets of a device, from its streaming thread.
  void push(Kind kind, std::span<const uint8_t> rtp);
  uint64_t sent() const;

  struct Core;

 private:
  explicit WebRtcPeer(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

// Makes the process's DTLS certificate away from the user-interface thread
// (the first one takes a few tenths of a second), once; and waits for that
// to end (before the process may end: the crypto library's exit handlers
// must not run under it).
void warmUpDtls();
void finishDtlsWarmUp();

}  // namespace saltlab::media
