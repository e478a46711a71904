// Services of the runtime beyond the display tree: the system browser, the
// availability monitor, the web panel and the application's files. Pages use
// these interfaces only; main puts in the real ones, tests their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace saltlab {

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

struct Services {
  Browser* browser = nullptr;
  std::function<std::unique_ptr<AvailabilityMonitor>(const std::string& url)> makeMonitor;
  std::function<std::unique_ptr<WebPanel>()> makeWebPanel;
  AppFiles* files = nullptr;
};

}  // namespace saltlab
