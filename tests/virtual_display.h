// A private X display for tests that drive the real application window, and
// the window's place on it (through xdotool).
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "subprocess.h"

namespace testproc {

class VirtualDisplay {
 public:
  // Starts `xvfb` with one screen of `width` by `height`; name() is empty if
  // it did not come up.
  VirtualDisplay(const std::string& xvfb, int width, int height) {
    // Xvfb writes its display number once it listens; on a busy machine one
    // of several servers starting at once can still lose its display after
    // that, so the display is checked and another started until one answers.
    for (int attempt = 0; attempt < 6 && name_.empty(); ++attempt) {
      int fds[2];
      if (pipe(fds) != 0) return;
      server_ = spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                       std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                      environmentWith({}));
      close(fds[1]);
      std::string number;
      char c;
      while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
      close(fds[0]);
      if (server_ > 0 && !number.empty() && answers(number)) {
        name_ = ":" + number;
      } else {
        stop(server_);
        server_ = -1;
      }
    }
  }
  ~VirtualDisplay() { stop(server_); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return name_; }

 private:
  // Whether the server still runs and takes connections on display `number`.
  bool answers(const std::string& number) {
    for (int i = 0; i < 40; ++i) {
      int st;
      if (waitpid(server_, &st, WNOHANG) == server_) return false;
      int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
      bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      if (s >= 0) close(s);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  pid_t server_ = -1;
  std::string name_;
};

struct WindowGeometry {
  double x = 0, y = 0, width = 0, height = 0;
};

// The id of the shown window titled "saltlab" on the display of `env`,
// waited for up to about 10 s; empty if none appeared.
inline std::string findAppWindow(const std::string& xdotool, const std::vector<std::string>& env) {
  std::string window;
  for (int i = 0; i < 250 && window.empty(); ++i) {
    std::istringstream(run({xdotool, "search", "--onlyvisible", "--name", "^saltlab$"}, env)) >> window;
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return window;
}

inline WindowGeometry windowGeometry(const std::string& xdotool, const std::string& window,
                                     const std::vector<std::string>& env) {
  WindowGeometry g;
  std::istringstream shell(run({xdotool, "getwindowgeometry", "--shell", window}, env));
  std::string line;
  while (std::getline(shell, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    double v = std::atof(line.c_str() + eq + 1);
    if (key == "X") g.x = v;
    if (key == "Y") g.y = v;
    if (key == "WIDTH") g.width = v;
    if (key == "HEIGHT") g.height = v;
  }
  return g;
}

}  // namespace testproc
