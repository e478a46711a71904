// Services of the runtime beyond the display tree: the system browser, the
// availability monitor, the web panel, the application's files and the
// peer-to-peer media group. Pages use these interfaces only; main puts in the
// real ones, tests their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace saltlab {

class VideoDisplay;

class Browser {
 public:
  virtual ~Browser() = default;
  // Opens `url` outside the application.
  virtual void open(const std::string& url) = 0;
};

// Watches whether an address answers. Reports (onStatus) the first result
// and every change after it, on the user-interface thread.
class AvailabilityMonitor {
 public:
  virtual ~AvailabilityMonitor() = default;
  virtual void start() = 0;
  virtual bool available() const = 0;
  virtual bool running() const = 0;
  std::function<void()> onStatus;
};

struct LocationChange {
  std::string location;
  bool cancelled = false;
  void cancel() { cancelled = true; }
};

// A native web view shown above the stage at a viewport in stage units.
class WebPanel {
 public:
  virtual ~WebPanel() = default;
  virtual void setViewport(const Rect& stageRect) = 0;
  virtual void loadUrl(const std::string& url) = 0;
  virtual std::string location() const = 0;
  // Takes the panel off the screen; it reports nothing after this.
  virtual void dispose() = 0;
  std::function<void(LocationChange&)> onLocationChanging;
  std::function<void(const std::string&)> onLocationChanged;
  std::function<void(const std::string&)> onError;
};

class AppFiles {
 public:
  virtual ~AppFiles() = default;
  // Path of `name` among the files that ship with the application.
  virtual std::string resolve(const std::string& name) = 0;
  // A new, unique temporary file private to the user; nothing on failure.
  virtual std::optional<std::string> newTemporaryFile() = 0;
  // Fills `to`, a temporary file it made, with the content of `from`.
  virtual bool copy(const std::string& from, const std::string& to) = 0;
  virtual std::string urlOf(const std::string& path) = 0;
};

// A one-line text field laid over the stage at a viewport in stage units:
// the toolkit's own, so typing, editing, the keyboard's way in and out (Tab)
// and screen readers work as in any text field. Takes at most the number
// of characters it was made for.
class TextEntry {
 public:
  virtual ~TextEntry() = default;
  virtual void setViewport(const Rect& stageRect) = 0;
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  // A field that is not enabled shows its text and takes no typing.
  virtual void setEnabled(bool enabled) = 0;
  // Takes the field off the screen; it reports nothing after this.
  virtual void dispose() = 0;
  std::function<void()> onSubmit;  // Enter pressed in it
};

// ---- the peer-to-peer media group ----
//
// A connection joins the participants of a group; streams opened on it
// publish the camera and microphone under a name, or play what the group
// publishes under a name. How participants find each other (a server, or
// none) is the transport's business: the same calls serve every transport.
//
// Every report arrives later, on the user-interface thread, in turn with all
// other handlers: never from inside the call that caused it, so a handler set
// right after a call still hears its outcome.

enum class MediaStatus {
  ConnectSucceeded,  // the connection is up: streams can be opened on it
  ConnectFailed,     // it could not be made
  StreamConnected,   // a stream has joined its group: it may publish or play (reported once)
  StreamFailed,      // a stream could not join, publish or play
  Closed,            // the connection or stream ended
  // The server could not be reached (or was lost): the connection tries
  // again in `retryInMs`. Reported at each failure.
  ConnectRetrying,
  // The connection is up again after ConnectRetrying (once it had been up).
  Reconnected,
  // A stream's class code is refused: the class's room takes another code,
  // or the server has no room for this code and lets nobody make one.
  WrongCode,
  // A playing stream shows another participant now (after nobody), or
  // nobody any more: the one shown went silent and nobody else is heard.
  // Its video display is cleared then. A stream that starts playing
  // reports NobodyElse until someone is heard.
  PeerShown,
  NobodyElse,
};

struct MediaReport {
  MediaStatus status;
  std::string detail;  // for the diagnostic log
  double retryInMs = 0;  // ConnectRetrying
};
using MediaStatusHandler = std::function<void(const MediaReport&)>;

// Names a group and what it allows.
struct GroupSpec {
  explicit GroupSpec(std::string groupName, std::string code = "")
      : name(std::move(groupName)), classCode(std::move(code)) {}
  std::string name;
  // The class code its members share (normalised: see
  // platform/services/class_code.h); "" for the open group. Participants
  // with different codes never meet.
  std::string classCode;
  bool serverChannelEnabled = false;  // members may reach a server through the group
  bool multicastEnabled = false;      // members may stream media to the whole group
};

// A capture device (or what stands in for one). Opened when first shown or
// sent, closed when the last user lets go.
class Camera {
 public:
  virtual ~Camera() = default;
  virtual std::string name() const = 0;
};

class Microphone {
 public:
  virtual ~Microphone() = default;
  virtual std::string name() const = 0;
};

class MediaStream {
 public:
  virtual ~MediaStream() = default;
  // What a published stream sends; without one of them (null) nothing of
  // that kind is sent.
  virtual void attachCamera(std::shared_ptr<Camera> camera) = 0;
  virtual void attachAudio(std::shared_ptr<Microphone> microphone) = 0;
  // Sends what is attached to the group under `name`.
  virtual void publish(const std::string& name) = 0;
  // Receives what the group publishes under `name`: pictures go to the video
  // display the stream is shown in, sound to the speakers.
  virtual void play(const std::string& name) = 0;
  MediaStatusHandler onStatus;
};

class MediaConnection {
 public:
  virtual ~MediaConnection() = default;
  // Connects in serverless mode (no server address). A second call changes nothing.
  virtual void connect() = 0;
  // A stream in `group` on this connection; it reports on its own onStatus
  // (failing if the connection is not up).
  virtual std::unique_ptr<MediaStream> openStream(const GroupSpec& group) = 0;
  MediaStatusHandler onStatus;
};

class MediaService {
 public:
  virtual ~MediaService() = default;
  virtual std::unique_ptr<MediaConnection> makeConnection() = 0;
  // The default devices; null where there is none.
  virtual std::shared_ptr<Camera> defaultCamera() = 0;
  virtual std::shared_ptr<Microphone> defaultMicrophone() = 0;
  // Shows a camera's picture, or a stream's incoming pictures, in `view`
  // (scaled into its size). A camera shown stays open while the view lives.
  virtual void show(const std::shared_ptr<Camera>& camera, const std::shared_ptr<VideoDisplay>& view) = 0;
  virtual void show(MediaStream& stream, const std::shared_ptr<VideoDisplay>& view) = 0;
  // Why the camera or microphone is missing, in a pupil's words, where the
  // service knows more than that there is none (a browser whose pupil did
  // not allow them); "" otherwise.
  virtual std::string deviceNote() const { return ""; }
};

struct Services {
  Browser* browser = nullptr;
  std::function<std::unique_ptr<AvailabilityMonitor>(const std::string& url)> makeMonitor;
  std::function<std::unique_ptr<WebPanel>()> makeWebPanel;
  // A text field named `name` (for screen readers) taking at most
  // `maxCharacters`; null where there is no window to lay it over.
  std::function<std::unique_ptr<TextEntry>(const std::string& name, int maxCharacters)> makeTextEntry;
  AppFiles* files = nullptr;
  MediaService* media = nullptr;
  // Said on the classroom page before joining: why the classroom's set-up
  // was not taken as given (a refused server address); "" when it was.
  std::string classroomNotice;
};

}  // namespace saltlab
