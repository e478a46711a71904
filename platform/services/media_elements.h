// Every GStreamer element the classroom makes, by factory name: the capture
// pipelines (gst_devices.cpp), the serverless group (serverless_media.cpp),
// the server's WebRTC peers (webrtc_peer.cpp, server_media.cpp, and what
// webrtcbin makes inside itself) and the sound output. The package depends on
// the plugin packages that hold them; a test checks each against them.
#pragma once

#include <array>

namespace saltlab::media {

inline constexpr std::array kClassroomElements = {
    // core
    "queue", "tee", "valve", "capsfilter", "fakesink", "funnel",
    // pictures and sound
    "videotestsrc", "audiotestsrc", "videoconvert", "videoscale", "videorate", "audioconvert", "audioresample",
    "appsrc", "appsink", "vp8enc", "vp8dec", "opusenc", "opusdec",
    // the serverless group's packets
    "udpsrc", "rtpvp8pay", "rtpvp8depay", "rtpopuspay", "rtpopusdepay",
    // WebRTC through a server
    "webrtcbin", "rtpbin", "rtpjitterbuffer", "nicesrc", "nicesink", "dtlsdec", "dtlsenc", "dtlssrtpenc",
    "dtlssrtpdec", "srtpenc", "srtpdec",
    // what autoaudiosink plays through
    "autoaudiosink"};

// autoaudiosink needs one of these (the package depends on the first's
// package or the second's).
inline constexpr std::array kSoundOutputs = {"alsasink", "pulsesink"};

}  // namespace saltlab::media
