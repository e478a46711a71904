// The runtime's real services behind the interfaces of platform/services.h:
// an HTTP availability monitor, a web view panel over the stage window, the
// system browser, the application's files and the media service. This header stays free of
// toolkit types so tests can use it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/services.h"
#include "platform/surface/surface.h"

namespace saltlab {

class StageWindow;

// Call before the application object is made: the web view needs shared GL
// contexts, and as root (only then) it has to run without its sandbox.
void prepareWebEngine();

// Ends the event loop on SIGTERM, SIGINT and SIGHUP, so the application
// closes normally (and removes its temporary files). Needs the application
// object.
void quitOnTerminationSignals();

struct MonitorTiming {
  int intervalMs = 5000;  // pause between probes
  int timeoutMs = 4000;   // a probe that takes longer counts as no answer
};

// Probes `url` with HEAD (GET where the server refuses HEAD) right after
// start() and then every interval, for as long as it lives. Reports the
// first result and every change, from the event loop.
std::unique_ptr<AvailabilityMonitor> makeHttpMonitor(const std::string& url, MonitorTiming timing = {});

// A web view laid over `host` at a viewport in stage units. Gives nothing
// (and logs why) where the web engine cannot run.
std::unique_ptr<WebPanel> makeWebViewPanel(StageWindow& host);

// A text field over `host` (see TextEntry).
std::unique_ptr<TextEntry> makeTextEntry(StageWindow& host, const std::string& name, int maxCharacters);

// Opens http, https and mailto addresses with the desktop's opener
// (xdg-open, started directly with the address as its one argument);
// anything else is refused and logged.
class SystemBrowser : public Browser {
 public:
  void open(const std::string& url) override;
  // Whether `url` may leave the application: http(s) with a host, or
  // mailto; never one with a user name or password, never over kLongest.
  static bool allowed(const std::string& url);
  static constexpr size_t kLongest = 2048;
  // The opener is started at most once in this time; what is asked for
  // meanwhile (a page that navigates in a loop) is dropped, and logged once.
  static constexpr double kLaunchGapMs = 1000;

 private:
  double lastLaunchMs_ = -1e18;
  bool droppedNoted_ = false;
};

// Private temporary copies of the application's files, for pages that must
// be shown from a file of their own.
// - Folder: the per-user runtime folder ($XDG_RUNTIME_DIR), else $TMPDIR,
//   else /tmp; each taken only when it is an absolute path to a directory
//   that the user may write in and that others cannot tamper with (the
//   user's own with no access for others, or a shared one with the sticky
//   bit). None usable: no copies.
// - Each copy is a new file "saltlab-XXXXXX.html", owner-only, opened once
//   and written only through that descriptor, so a name swapped for a link
//   or another file is noticed and never written through. It is locked while
//   open: a copy of ours that nobody holds is left over from a run that
//   ended without cleaning up (a kill, a crash, a lost display) and is
//   removed when the next TemporaryCopies starts.
// - Only a regular file of at most kLargestCopy bytes is copied: a FIFO, a
//   device or an oversized file is refused at once.
class TemporaryCopies {
 public:
  static constexpr long kLargestCopy = 4L << 20;
  TemporaryCopies();
  // In `folder`, checked as above.
  explicit TemporaryCopies(const std::string& folder);
  ~TemporaryCopies();
  TemporaryCopies(const TemporaryCopies&) = delete;
  TemporaryCopies& operator=(const TemporaryCopies&) = delete;

  // Where the copies go; empty when no folder is usable.
  const std::string& folder() const { return folder_; }
  std::optional<std::string> make();
  // Replaces the content of `to`, a copy made here and still in place, with
  // that of `from`.
  bool copy(const std::string& from, const std::string& to);

 private:
  struct Made {
    std::string path;
    int fd;
  };
  void removeStale();
  std::string folder_;
  std::vector<Made> made_;
};

// Files that ship with the application: looked up next to the binary, then
// in ../share/saltlab (the installed layout). Its temporary files are
// TemporaryCopies, removed when it goes.
class ApplicationFiles : public AppFiles {
 public:
  ApplicationFiles();
  explicit ApplicationFiles(std::vector<std::string> searchDirs);
  ~ApplicationFiles() override;
  std::string resolve(const std::string& name) override;
  std::optional<std::string> newTemporaryFile() override;
  bool copy(const std::string& from, const std::string& to) override;
  std::string urlOf(const std::string& path) override;

 private:
  std::vector<std::string> dirs_;
  TemporaryCopies copies_;
};

// Whether `path` names a regular file, links followed. Anything that cannot
// be looked at (a loop of links, a dangling one, a name too long, a folder
// we may not enter) is not one; never throws.
bool isRegularFile(const std::string& path);

// For tests of the web view panel: whether its page has finished loading,
// the value of a script run in the page (as text; empty after the wait), and
// a real pointer click at a point of the page (in page units).
bool webPanelLoaded(WebPanel& panel);
std::string webPanelEvaluate(WebPanel& panel, const std::string& script, int timeoutMs);
bool webPanelClick(WebPanel& panel, double pageX, double pageY);
// Whether the keyboard is inside the panel's page, and a Tab (Shift+Tab with
// `back`) pressed there.
bool webPanelHasFocus(WebPanel& panel);
bool webPanelTab(WebPanel& panel, bool back = false);
// Where the panel sits in its window (window pixels) and its page zoom.
Rect webPanelArea(WebPanel& panel);
double webPanelZoom(WebPanel& panel);

// The peer-to-peer media service, by transport.
struct MediaSettings {
  // How participants meet. Serverless: by IP multicast on the local
  // network, at an address and ports derived from the group name.
  // Server: through a media server's video rooms (the classroom server),
  // reached over a WebSocket at `serverUrl`, one room per group name.
  enum class Transport { Serverless, Server };
  Transport transport = Transport::Serverless;
  std::string serverUrl;  // for Server: an address classroomTransport accepted
  // Where the default camera and microphone come from: the system's
  // devices, test sources standing in for them (a moving ball on a colour,
  // a tone), or nowhere.
  enum class Devices { System, TestSources, None };
  Devices devices = Devices::System;
  uint32_t testColour = 0x3070C0;
  double testToneHz = 440;
  // False: received sound is decoded and dropped instead of played.
  bool playSound = true;
  // A followed peer silent this long gives way to the next one heard.
  double silenceMs = 2000;
  // Server: the first wait before connecting again after the server is lost
  // or cannot be reached, doubled at each failure up to the longest.
  double reconnectFirstMs = 500;
  double reconnectLongestMs = 30000;
  // Server: the TURN relay ICE may use as webrtcbin takes it
  // ("turns://USER:PASSWORD@HOST:PORT", from classroomTurn); "" for none.
  // A secret: never logged.
  std::string turnServer;
};

// The classroom's transport from the build's server address and the one on
// the command line (which wins when given; "" there asks for serverless).
// An address is taken only as wss:// (the server's certificate is checked),
// or as ws:// to a loopback address (127.0.0.0/8, ::1, localhost), without a
// user name or password in it. Any other address is refused: the classroom
// stays serverless and `refusal` says why, for the user.
struct TransportChoice {
  MediaSettings::Transport transport = MediaSettings::Transport::Serverless;
  std::string serverUrl;
  std::string refusal;
};
TransportChoice classroomTransport(const std::string& buildServer, const std::optional<std::string>& commandLine);

// The TURN relay from the build's and the command line's setting (the
// command line wins; "" there asks for none) and the credentials file: the
// address as turns:HOST:PORT (TLS; turn:HOST:PORT, without it, only to a
// loopback address, for tests); the file's first line the user name, its
// second the password, neither empty nor longer than 256 bytes. `server` is
// what webrtcbin takes; `refusal` says why there is none (never with the
// password), and `shown` is the relay's address for the log.
struct TurnChoice {
  std::string server, shown, refusal;
};
TurnChoice classroomTurn(const std::string& buildTurn, const std::optional<std::string>& commandLine,
                         const std::string& credentialsFile);
std::unique_ptr<MediaService> makeMediaService(const MediaSettings& settings = {});

// What a stream of the media service has done so far, for tests and measurements.
struct MediaStreamStats {
  uint64_t accepted = 0;      // datagrams let through to the decoders
  uint64_t dropped = 0;       // datagrams refused
  uint64_t framesShown = 0;   // pictures handed to its video display
  uint64_t audioBuffers = 0;  // stretches of sound decoded
  uint64_t sent = 0;          // datagrams sent
};
MediaStreamStats mediaStreamStats(MediaStream& stream);

// Folder of the running executable.
std::string applicationDirectory();

// Runs the toolkit's event loop until `done()` holds or `timeoutMs` passes;
// returns done(). For programs and tests that wait on the services.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs);

// A shown window for a stage, for programs that have none of their own.
class StageWindowHandle {
 public:
  explicit StageWindowHandle(class Stage& stage, int width = 640, int height = 400);
  ~StageWindowHandle();
  StageWindow& window();
  void resize(int width, int height);
  // Gives the window the keyboard.
  void focus();
  // What the window shows once what changed so far is presented, and the
  // same frame drawn whole afresh.
  BitmapSurface presented();
  BitmapSurface wholeRedraw();
  // One pixel (0xRRGGBB) of what the window shows now, at a point in its
  // own units (the toolkit's copy of the window; 0 where it has none).
  uint32_t shownPixel(double x, double y);

 private:
  std::unique_ptr<StageWindow> window_;
};

}  // namespace saltlab
